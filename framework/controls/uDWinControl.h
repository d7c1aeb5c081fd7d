// The base of the framework's painted windowed controls: an off-screen bitmap
// that a descendant paints from its state alone and that reaches the screen in one copy.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

#include "framework/controls/uDBitmap.h"

enum TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

enum TBorderStyle : std::uint8_t { bsNone, bsSingle };

// A bevel of Width pixels just inside R under Effect (none for bvNone); R then
// shrinks to what lies inside it.
void PaintBevel(TDBitmap& Buffer, QRect& R, TBevelCut Cut, int Width, TEffect Effect);

// How the gauge and the label frame themselves, from the outside in.
struct TFrame {
  TBorderStyle BorderStyle = bsNone;  // bsSingle: a sunken border two pixels wide
  TBevelCut Outer = bvNone;
  TBevelCut Inner = bvNone;
  int BevelWidth = 1;
  int BorderWidth = 0;  // lines in Color between the bevels; none when Color is clNone
  TColor Color = clNone;
  TEffect Effect = ef16;
};
// Paints Frame just inside R; R then shrinks to what lies inside all of it.
// Returns R as it was before the inner bevel.
QRect PaintFrame(TDBitmap& Buffer, QRect& R, const TFrame& Frame);

class TDWinControl : public QWidget {
 public:
  explicit TDWinControl(QWidget* Parent = nullptr);

  // What the last paint drew.
  const TDBitmap& Bitmap() const { return FBitmap; }
  bool IsFocused() const { return FIsFocused; }
  // The parent's name, ".", and the control's name; the name alone without a parent.
  QString QualifiedName() const;
  // Repaints, with the bitmap brought to the control's size and font first.
  void Invalidate();

 protected:
  // Gives the bitmap the control's font and size; a new size fills it with
  // the background colour. Runs at the next paint after Invalidate or a resize.
  virtual void PrepareBuffer();
  // A descendant draws its content into the bitmap here; the base draws nothing.
  virtual void PaintBuffer(TDBitmap& Buffer);

  // The control's background, resolved now.
  TColor BackgroundColor() const;

  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  TDBitmap FBitmap;
  bool FIsFocused = false;
  bool FRebuild = true;
};
