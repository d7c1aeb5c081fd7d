/*
 * Paints each control through an off-screen bitmap. Invalidate, a resize, or a font or palette
 * change only marks the bitmap for rebuilding. The next paintEvent then brings the bitmap to the
 * control's size and font, lets the descendant's PaintBuffer draw into it, and copies it to the
 * screen. PaintFrame and PaintBevel draw nested borders from the outside in, and each step shrinks
 * the rectangle so the next one lands just inside.
 */
#include "framework/controls/uDWinControl.h"

#include <QEvent>
#include <QPainter>

namespace {

// The sunken border of bsSingle.
constexpr int SingleBorder = 2;

}  // namespace

TDWinControl::TDWinControl(QWidget* Parent) : QWidget(Parent) {
  // The paint covers every pixel, so the window is never erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
}

QString TDWinControl::QualifiedName() const {
  if (parentWidget() == nullptr) return objectName();
  return parentWidget()->objectName() + '.' + objectName();
}

void TDWinControl::Invalidate() {
  FRebuild = true;
  update();
}

void TDWinControl::PrepareBuffer() {
  FBitmap.Canvas.Font = font();
  FRebuild = false;
  FBitmap.SetSize(width(), height(), BackgroundColor());
}

void TDWinControl::PaintBuffer(TDBitmap&) {}

// Keeps the low 24 bits of the QRgb, dropping its alpha byte.
TColor TDWinControl::BackgroundColor() const { return palette().color(backgroundRole()).rgb() & 0xFFFFFF; }

void TDWinControl::paintEvent(QPaintEvent*) {
  if (FRebuild) PrepareBuffer();
  QPainter Painter(this);
  // An empty bitmap is covered with the work-space colour and PaintBuffer is not called; otherwise
  // PaintBuffer runs on every paint, not only after a rebuild.
  if (FBitmap.Empty()) {
    Painter.fillRect(rect(), QColor::fromRgb(ColorToRGB(clAppWorkSpace)));
    return;
  }
  PaintBuffer(FBitmap);
  FBitmap.DrawTo(Painter);
}

void TDWinControl::resizeEvent(QResizeEvent* Event) {
  FRebuild = true;
  QWidget::resizeEvent(Event);
}

void TDWinControl::focusInEvent(QFocusEvent* Event) {
  FIsFocused = true;
  update();
  QWidget::focusInEvent(Event);
}

void TDWinControl::focusOutEvent(QFocusEvent* Event) {
  FIsFocused = false;
  update();
  QWidget::focusOutEvent(Event);
}

void TDWinControl::changeEvent(QEvent* Event) {
  // PrepareBuffer copies the font and takes the background from the palette, so either change
  // needs a rebuild.
  if (Event->type() == QEvent::FontChange || Event->type() == QEvent::PaletteChange) Invalidate();
  QWidget::changeEvent(Event);
}

void PaintBevel(TDBitmap& Buffer, QRect& R, TBevelCut Cut, int Width, TEffect Effect) {
  if (Cut == bvNone) return;
  if (Cut == bvLowered)
    Buffer.Border(R, clBtnShadow, clBtnHighlight, Width, Effect);
  else
    Buffer.Border(R, clBtnHighlight, clBtnShadow, Width, Effect);
  R.adjust(Width, Width, -Width, -Width);
}

QRect PaintFrame(TDBitmap& Buffer, QRect& R, const TFrame& Frame) {
  if (Frame.BorderStyle == bsSingle) {
    Buffer.Border(R, clBtnShadow, clBtnHighlight, 1, Frame.Effect);
    Buffer.Border(R.adjusted(1, 1, -1, -1), cl3DDkShadow, cl3DLight, 1, Frame.Effect);
    R.adjust(SingleBorder, SingleBorder, -SingleBorder, -SingleBorder);
  }
  PaintBevel(Buffer, R, Frame.Outer, Frame.BevelWidth, Frame.Effect);
  if (Frame.Color != clNone) {
    const int Lines = Frame.BorderWidth;
    for (int I = 0; I < Lines; ++I) Buffer.Rect(R.adjusted(I, I, -I, -I), Frame.Color, Frame.Effect);
    R.adjust(Lines, Lines, -Lines, -Lines);
  }
  // Example: a 100x40 R with bsSingle, a 1-pixel outer bevel, a Color with BorderWidth 2 and a
  // 1-pixel inner bevel shrinks to 96x36, then 94x34, then 90x30, which is returned, and finally
  // 88x28.
  const QRect BeforeInner = R;
  PaintBevel(Buffer, R, Frame.Inner, Frame.BevelWidth, Frame.Effect);
  return BeforeInner;
}
