// The framework's gauge: a framed bar that fills from the left in proportion to
// Position within Min .. Max and shows the proportion as a percentage with one
// decimal, in letters or in segments; it repaints only when the shown tenth of a percent changes.
#pragma once

#include <QString>
#include <cstdint>

#include "framework/controls/uDWinControl.h"
#include "framework/controls/uDispl.h"

// (Position - Min) * 1000 div (Max - Min) in 64-bit arithmetic, truncated toward
// zero and not clamped; 0 unless Min < Max.
std::int32_t GaugePerMille(std::int32_t Min, std::int32_t Position, std::int32_t Max);

class TDGauge : public TDWinControl {
 public:
  explicit TDGauge(QWidget* Parent = nullptr);

  // An unchanged value does nothing; a changed one repaints only when the
  // per-mille value changes with it.
  std::int32_t Min() const { return FMin; }
  void SetMin(std::int32_t Value);
  std::int32_t Position() const { return FPosition; }
  void SetPosition(std::int32_t Value);
  std::int32_t Max() const { return FMax; }
  void SetMax(std::int32_t Value);
  // What the gauge shows: above 1000 beyond Max, negative below Min.
  std::int32_t PerMille() const { return FPerMille; }
  // The percentage shown, e.g. "50.0%", in the locale's number format.
  QString Caption() const;

  // The unfilled part and the border lines; clNone leaves both out.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // The blend of the frames, border lines and unfilled part.
  TEffect BackEffect() const { return FBackEffect; }
  void SetBackEffect(TEffect Value);
  // Shadow depth of the percentage.
  int FontShadow() const { return FFontShadow; }
  void SetFontShadow(int Value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  // At least 1.
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value);
  // One-pixel lines in Color between the bevels; at least 0.
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  // bsSingle: a sunken two-pixel border outside everything.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // Stored only.
  bool BackPaint() const { return FBackPaint; }
  void SetBackPaint(bool Value) { FBackPaint = Value; }
  // The percentage in segments while Displ().Enabled(); a change of it repaints.
  TDispl& Displ() { return FDispl; }

 protected:
  void PaintBuffer(TDBitmap& Buffer) override;

 private:
  void SetRange(std::int32_t& Field, std::int32_t Value);
  void PaintFrames(TDBitmap& Buffer, QRect& R, QRect& R2) const;
  void PaintBar(TDBitmap& Buffer, const QRect& R, const QRect& R2) const;
  void PaintCaption(TDBitmap& Buffer, const QRect& R);

  std::int32_t FMin = 0;
  std::int32_t FPosition = 0;
  std::int32_t FMax = 100;
  std::int32_t FPerMille = 0;
  TColor FColor = clWindow;
  TEffect FBackEffect = ef16;
  int FFontShadow = 0;
  TBevelCut FBevelInner = bvLowered;
  TBevelCut FBevelOuter = bvRaised;
  int FBevelWidth = 2;
  int FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;
  bool FBackPaint = false;
  TDispl FDispl;
};
