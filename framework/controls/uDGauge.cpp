/*
 * Paints the gauge into its buffer in three steps: frames, then bar, then percentage. It also
 * keeps the per-mille value that the caption shows in step with Min, Position and Max. The range
 * setters go through SetRange, which repaints only when that value moves. PaintFrames hands
 * PaintBar two rectangles, the bar's reach and the unfilled part, and PaintCaption draws over
 * both.
 */
#include "framework/controls/uDGauge.h"

#include <algorithm>

#include "framework/controls/uDrawCaption.h"
#include "framework/numbers/uOutputFormat.h"

namespace {

constexpr int Width = 128;
constexpr int Height = 32;
// The bar's fade runs from the button face this much lighter to this much darker.
constexpr int BarShade = 64;

}  // namespace

std::int32_t GaugePerMille(std::int32_t Min, std::int32_t Position, std::int32_t Max) {
  // Widened before subtracting, so neither Max - Min nor the product can overflow 32 bits. For
  // example, Min 0, Max 200 and Position 50 give 50 * 1000 / 200 = 250.
  if (Min >= Max) return 0;
  return std::int32_t((std::int64_t(Position) - Min) * 1000 / (std::int64_t(Max) - Min));
}

TDGauge::TDGauge(QWidget* Parent) : TDWinControl(Parent) {
  FDispl.SetFormat("88");
  FDispl.OnChange = [this] { Invalidate(); };
  resize(Width, Height);
}

QString TDGauge::Caption() const { return QString::fromStdString(FormatNumber(FPerMille, 1, nsLocale)) + '%'; }

void TDGauge::SetRange(std::int32_t& Field, std::int32_t Value) {
  if (Value == Field) return;
  Field = Value;
  const std::int32_t PerMille = GaugePerMille(FMin, FPosition, FMax);
  // Moving Position from 1 to 2 with Min 0 and Max 100000 keeps 0 per mille, so the field changes
  // but nothing repaints.
  if (PerMille == FPerMille) return;
  FPerMille = PerMille;
  Invalidate();
}

void TDGauge::SetMin(std::int32_t Value) { SetRange(FMin, Value); }
void TDGauge::SetPosition(std::int32_t Value) { SetRange(FPosition, Value); }
void TDGauge::SetMax(std::int32_t Value) { SetRange(FMax, Value); }

void TDGauge::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Invalidate();
}

void TDGauge::SetBackEffect(TEffect Value) {
  if (Value == FBackEffect) return;
  FBackEffect = Value;
  Invalidate();
}

void TDGauge::SetFontShadow(int Value) {
  if (Value == FFontShadow) return;
  FFontShadow = Value;
  Invalidate();
}

void TDGauge::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  Invalidate();
}

void TDGauge::SetBevelInner(TBevelCut Value) {
  FBevelInner = Value;
  Invalidate();
}

void TDGauge::SetBevelOuter(TBevelCut Value) {
  FBevelOuter = Value;
  Invalidate();
}

void TDGauge::SetBevelWidth(int Value) {
  FBevelWidth = std::max(Value, 1);
  Invalidate();
}

void TDGauge::SetBorderWidth(int Value) {
  FBorderWidth = std::max(Value, 0);
  Invalidate();
}

void TDGauge::PaintBuffer(TDBitmap& Buffer) {
  const QWidget* Parent = parentWidget() != nullptr ? parentWidget() : this;
  // The parent's background shows around the bevels; the mask drops the alpha byte.
  Buffer.Fill(Parent->palette().color(Parent->backgroundRole()).rgb() & 0xFFFFFF);
  QRect R = Buffer.ClientRect(), R2;
  PaintFrames(Buffer, R, R2);
  PaintBar(Buffer, R, R2);
  PaintCaption(Buffer, R);
}

// R ends inside every frame but half of the inner bevel, which the bar covers
// and the unfilled part R2 does not.
void TDGauge::PaintFrames(TDBitmap& Buffer, QRect& R, QRect& R2) const {
  const QRect BeforeInner =
      PaintFrame(Buffer, R, {FBorderStyle, FBevelOuter, FBevelInner, FBevelWidth, FBorderWidth, FColor, FBackEffect});
  R2 = R;
  // A BevelWidth of 2 or 3 gives a Half of 1, so the bar reaches 1 pixel into the inner bevel on
  // each side.
  const int Half = FBevelInner != bvNone ? FBevelWidth / 2 : 0;
  R = BeforeInner.adjusted(Half, Half, -Half, -Half);
}

void TDGauge::PaintBar(TDBitmap& Buffer, const QRect& R, const QRect& R2) const {
  const std::int64_t Range = std::int64_t(FMax) - FMin;
  int X = R.left();
  if (Range != 0) {
    // Done is capped at Range, so above Max, X lands at R.right() + 1 and no unfilled part is
    // left. With R 100 wide, Min 0, Max 200 and Position 50, X is R.left() + 25 and the fade
    // covers 25 columns.
    const std::int64_t Done = std::min(std::int64_t(FPosition) - FMin, Range);
    // Below Min the bar is empty however far: one column left of R is enough.
    X = R.left() + int(std::clamp<std::int64_t>(R.width() * Done / Range, -1, R.width()));
  }
  if (X > R.left())
    Buffer.FadeDouble(QRect(R.topLeft(), QPoint(X - 1, R.bottom())), LightenColor(clBtnFace, BarShade),
                      LightenColor(clBtnFace, -BarShade), ef16);
  // R2 lies Half inside R, so an empty or negative bar leaves all of R2 unfilled.
  X = std::max(X, R2.left());
  if (X <= R2.right()) Buffer.Bar(QRect(QPoint(X, R2.top()), R2.bottomRight()), FColor, FBackEffect);
}

void TDGauge::PaintCaption(TDBitmap& Buffer, const QRect& R) {
  const QString Text = Caption();
  Buffer.Canvas.Font = font();
  Buffer.Canvas.FontColor = palette().color(foregroundRole()).rgb() & 0xFFFFFF;
  Buffer.Canvas.BrushColor = FColor;
  // A clear brush lets the bar and the unfilled part show through the text.
  Buffer.Canvas.BrushClear = true;
  if (FDispl.Enabled())
    FDispl.DrawText(Buffer, Text, R);
  else
    DrawCaption(Buffer, Text, R, taCenter, tlCenter, true, FFontShadow);
}
