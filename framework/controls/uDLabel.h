// The framework's painted label: a caption on a double-faded face inside bevels
// and border lines, with a shadow, blended, turned, or in segments.
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>

#include "framework/controls/uDWinControl.h"
#include "framework/controls/uDispl.h"
#include "framework/controls/uDrawCaption.h"

class TDLabel : public TDWinControl {
 public:
  explicit TDLabel(QWidget* Parent = nullptr);
  ~TDLabel() override;

  // Every setter repaints; the text and the enumerations only when they change.
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // The face colour; clNone leaves the face and the border lines out.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // The blend of the text; ef00 hides it.
  TEffect FontEffect() const { return FFontEffect; }
  void SetFontEffect(TEffect Value);
  // The text's turn counter-clockwise in 1/1024 of a full turn.
  std::int16_t FontAngle() const { return FFontAngle; }
  void SetFontAngle(std::int16_t Value);
  int FontShadow() const { return FFontShadow; }
  void SetFontShadow(int Value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // Takes the focus when the caption's accelerator key ("&" before a letter) is pressed.
  QWidget* FocusControl() const { return FFocusControl; }
  void SetFocusControl(QWidget* Value);
  // Stored only; the drawing does not depend on it.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value) { FTransparent = Value; }
  // The caption in segments while Displ().Enabled(); a change of it repaints.
  TDispl& Displ() { return FDispl; }

 protected:
  void PaintBuffer(TDBitmap& Buffer) override;
  bool event(QEvent* Event) override;

 private:
  template <typename T>
  void SetChanged(T& Field, T Value);
  void PaintText(TDBitmap& Buffer, QRect R);
  void PaintSegments(TDBitmap& Target, const QRect& R) const;
  void GrabAccelerator();

  QString FCaption;
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlCenter;
  bool FWordWrap = false;
  TColor FColor = clBtnFace;
  TEffect FFontEffect = ef16;
  std::int16_t FFontAngle = 0;
  int FFontShadow = 0;
  TBevelCut FBevelInner = bvNone;
  TBevelCut FBevelOuter = bvRaised;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;
  QPointer<QWidget> FFocusControl;
  bool FTransparent = false;
  TDispl FDispl;
  // The text when it is blended or turned, made at the first need.
  TDBitmap TextBitmap;
  int AcceleratorId = 0;
};
