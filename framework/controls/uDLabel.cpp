/*
 * Paints the label into its buffer as a background fill, the frames, a double fade of the face
 * colour and then the caption. The caption is drawn directly, through a separate bitmap when it is
 * blended or turned, or in segments. Plain setters share SetChanged, which repaints only on a
 * changed value. While a focus control is set, the caption's accelerator is held as a window
 * shortcut, and event passes the focus on when it fires; SetCaption and SetFocusControl both grab
 * anew, since the key depends on each.
 */
#include "framework/controls/uDLabel.h"

#include <QEvent>
#include <QKeySequence>
#include <QShortcutEvent>
#include <algorithm>

namespace {

constexpr int DefaultSize = 64;
// The face fades this far above and below the colour's lightness.
constexpr int FadeLightness = 64;
// Segments keep this distance from the edge they are aligned to.
constexpr int SegmentMargin = 2;

}  // namespace

TDLabel::TDLabel(QWidget* Parent) : TDWinControl(Parent) {
  resize(DefaultSize, DefaultSize);
  FDispl.OnChange = [this] { update(); };
}

// The handler captures this; clearing it keeps FDispl from calling back into a label being
// destroyed.
TDLabel::~TDLabel() { FDispl.OnChange = nullptr; }

template <typename T>
void TDLabel::SetChanged(T& Field, T Value) {
  if (Value == Field) return;
  Field = Value;
  update();
}

void TDLabel::SetCaption(const QString& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  GrabAccelerator();
  update();
}

void TDLabel::SetAlignment(TAlignment Value) { SetChanged(FAlignment, Value); }
void TDLabel::SetLayout(TTextLayout Value) { SetChanged(FLayout, Value); }
void TDLabel::SetWordWrap(bool Value) { SetChanged(FWordWrap, Value); }
void TDLabel::SetColor(TColor Value) { SetChanged(FColor, Value); }
void TDLabel::SetFontEffect(TEffect Value) { SetChanged(FFontEffect, Value); }
void TDLabel::SetFontAngle(std::int16_t Value) { SetChanged(FFontAngle, Value); }
void TDLabel::SetFontShadow(int Value) { SetChanged(FFontShadow, Value); }
void TDLabel::SetBevelInner(TBevelCut Value) { SetChanged(FBevelInner, Value); }
void TDLabel::SetBevelOuter(TBevelCut Value) { SetChanged(FBevelOuter, Value); }
// Clamped before the comparison, so setting 0 while the width is already 1 repaints nothing.
void TDLabel::SetBevelWidth(int Value) { SetChanged(FBevelWidth, std::max(Value, 1)); }
void TDLabel::SetBorderWidth(int Value) { SetChanged(FBorderWidth, std::max(Value, 0)); }
void TDLabel::SetBorderStyle(TBorderStyle Value) { SetChanged(FBorderStyle, Value); }

void TDLabel::SetFocusControl(QWidget* Value) {
  FFocusControl = Value;
  GrabAccelerator();
}

// The caption's accelerator reaches the label as a shortcut of its window.
void TDLabel::GrabAccelerator() {
  // An id of 0 means no grab. The old shortcut is released first, or a caption change would leave
  // the old key active.
  if (AcceleratorId != 0) releaseShortcut(AcceleratorId);
  AcceleratorId = 0;
  const QKeySequence Key = QKeySequence::mnemonic(FCaption);
  if (FFocusControl && !Key.isEmpty()) AcceleratorId = grabShortcut(Key);
}

bool TDLabel::event(QEvent* Event) {
  if (Event->type() != QEvent::Shortcut || static_cast<QShortcutEvent*>(Event)->shortcutId() != AcceleratorId)
    return TDWinControl::event(Event);
  // The shortcut counts as handled even when the focus cannot move, for example while the label or
  // its control is disabled.
  if (FFocusControl && isEnabled() && FFocusControl->isEnabled() && FFocusControl->focusPolicy() != Qt::NoFocus)
    FFocusControl->setFocus(Qt::ShortcutFocusReason);
  return true;
}

void TDLabel::PaintBuffer(TDBitmap& Buffer) {
  Buffer.Fill(FColor == clNone ? BackgroundColor() : FColor);
  QRect R = Buffer.ClientRect();
  PaintFrame(Buffer, R, {FBorderStyle, FBevelOuter, FBevelInner, FBevelWidth, FBorderWidth, FColor, ef16});
  // PaintFrame has shrunk R to the area inside the frames, so the fade covers only the face.
  if (FColor != clNone)
    Buffer.FadeDouble(R, LightenColor(FColor, FadeLightness), LightenColor(FColor, -FadeLightness), ef16);
  if (!FCaption.isEmpty() && FFontEffect != ef00) PaintText(Buffer, R);
}

// Straight into the buffer when the text is neither blended nor turned;
// otherwise into a bitmap of the face colour that is then laid over the
// buffer whole, turned about its centre or blended.
void TDLabel::PaintText(TDBitmap& Buffer, QRect R) {
  const bool Direct = FFontAngle == 0 && FFontEffect == ef16;
  if (!Direct) {
    // The bitmap is as big as the whole buffer, not just R, so turning it about the buffer's
    // centre keeps the text in place.
    TextBitmap.SetSize(Buffer.Width(), Buffer.Height(), FColor);
    TextBitmap.Fill(FColor);
  }
  TDBitmap& Target = Direct ? Buffer : TextBitmap;
  Target.Canvas.Font = font();
  Target.Canvas.FontColor = palette().color(foregroundRole()).rgb() & 0xFFFFFF;
  Target.Canvas.BrushClear = true;
  // Keeps the text one pixel inside the face.
  R.adjust(1, 1, -1, -1);
  if (FDispl.Enabled())
    PaintSegments(Target, R);
  else
    DrawCaption(Target, FCaption, R, FAlignment, FLayout, FWordWrap, FFontShadow);
  // A turn takes precedence and also applies FontEffect. An unturned ef16 text is already in the
  // buffer.
  if (FFontAngle != 0)
    Buffer.RotatedBmp(Buffer.Width() / 2.0, Buffer.Height() / 2.0, TextBitmap, FFontAngle, FFontEffect);
  else if (FFontEffect != ef16)
    Buffer.Bmp(0, 0, TextBitmap, FFontEffect);
}

void TDLabel::PaintSegments(TDBitmap& Target, const QRect& R) const {
  // The accelerator marks are taken out before measuring and drawing.
  const QString Text = RemoveAccelerators(FCaption);
  const QSize Size = FDispl.TextSize(Text);
  QRect Place = R;
  if (FAlignment == taLeftJustify) Place.setLeft(R.left() + SegmentMargin);
  // Right alignment ends the text SegmentMargin before R's right edge: with R from 0 to 99 and a
  // 30-pixel text, the text runs from 68 to 97.
  if (FAlignment == taRightJustify) Place.setLeft(R.right() - SegmentMargin - Size.width() + 1);
  // Centred text keeps all of R's width; likewise, tlCenter keeps all of its height.
  if (FAlignment != taCenter) Place.setWidth(Size.width());
  if (FLayout == tlTop) Place.setTop(R.top() + SegmentMargin);
  if (FLayout == tlBottom) Place.setTop(R.bottom() - SegmentMargin - Size.height() + 1);
  if (FLayout != tlCenter) Place.setHeight(Size.height());
  FDispl.DrawText(Target, Text, Place);
}
