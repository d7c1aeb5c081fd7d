// The framework's 32-bit off-screen bitmap into which every control paints:
// fills, shapes, fades and other bitmaps laid over it under a blend (TEffect),
// text through QPainter, image files, and the copy to a window in one step.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <cstdint>
#include <string>

class QPainter;

// The blend of a drawing operation. ef00 .. ef16 lay n/16 of the new colour over
// the old (ef00 draws nothing, ef16 replaces); the rest combine each channel of
// the old colour d with the new one s: efAdd d + s capped at 255, efSub d - s
// floored at 0, efAdd127 d + s - 127 and efSub127 d - s + 127 kept within 0 .. 255,
// efXor the exclusive-or of the colours, efNeg 255 where d < 127 and 0 elsewhere,
// efDif |d - s|.
enum TEffect : std::uint8_t {
  ef00,
  ef01,
  ef02,
  ef03,
  ef04,
  ef05,
  ef06,
  ef07,
  ef08,
  ef09,
  ef10,
  ef11,
  ef12,
  ef13,
  ef14,
  ef15,
  ef16,
  efAdd,
  efSub,
  efAdd127,
  efSub127,
  efXor,
  efNeg,
  efDif
};

// A colour: 0x00RRGGBB, a system colour (clSystemColor + index) that is looked
// up in the application's palette when drawn, or clNone.
using TColor = std::uint32_t;

constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clNone = 0x1FFFFFFF;

constexpr TColor clBlack = 0x000000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0xFF0000;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0x0000FF;
constexpr TColor clYellow = 0xFFFF00;
constexpr TColor clFuchsia = 0xFF00FF;

constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;

constexpr TColor RGBColor(int R, int G, int B) {
  return TColor((unsigned(R) & 0xFF) << 16 | (unsigned(G) & 0xFF) << 8 | (unsigned(B) & 0xFF));
}
// The colour as an opaque QRgb, system colours resolved from QApplication's
// palette (clBtnFace Button, clBtnText ButtonText, clBtnShadow Dark,
// clBtnHighlight Light, clHighlight Highlight, clAppWorkSpace Mid, ...). clNone gives 0.
QRgb ColorToRGB(TColor Color);
// The resolved colour as 0x00RRGGBB.
TColor ResolveColor(TColor Color);
// The colour with its HLS lightness (on 0 .. 255) moved by Amount and kept
// within 0 .. 255; hue and saturation stay.
TColor LightenColor(TColor Color, int Amount);

// Draws Color at n/16 (or by the channel rule of Effect) over the pixel Target;
// a fill rounds the weighted blends down, a bitmap's pixels (Fill = false) to
// nearest with halves up, except ef08, which always rounds down.
QRgb BlendPixel(QRgb Target, QRgb Source, TEffect Effect, bool Fill);

// Rectangles are QRects: every pixel from topLeft() to bottomRight() inclusive.
// Drawing is clipped to the bitmap; a colour of clNone draws nothing.
class TDBitmap {
 public:
  // Font, text colour and background of TextOut, which keep what they are set to.
  struct TCanvas {
    QFont Font;
    TColor FontColor = clBtnText;
    TColor BrushColor = clBtnFace;
    // The text background is left as it is.
    bool BrushClear = true;
  };

  TDBitmap() = default;
  TDBitmap(int Width, int Height, TColor Color = clBlack);

  int Width() const { return FImage.width(); }
  int Height() const { return FImage.height(); }
  bool Empty() const { return FImage.isNull(); }
  QRect ClientRect() const { return FImage.rect(); }
  const QImage& Image() const { return FImage; }
  QImage& Image() { return FImage; }
  QRgb Pixel(int X, int Y) const { return FImage.pixel(X, Y); }

  // Returns true when the size changed; a changed bitmap is filled with Color.
  // A size of 0 in either direction empties the bitmap.
  bool SetSize(int Width, int Height, TColor Color = clBlack);

  // Pixels of this colour are left out where the bitmap is drawn over another
  // and where a one-colour fill draws over it; clNone: none.
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor Color);

  // Every pixel becomes Color.
  void Fill(TColor Color);
  void Bar(const QRect& R, TColor Color, TEffect Effect);
  // One-pixel outline.
  void Rect(const QRect& R, TColor Color, TEffect Effect);
  // A rounded rectangle whose corners are quarters of a CornerWidth x
  // CornerHeight ellipse; with a corner of 0 a plain rectangle.
  void RoundBar(const QRect& R, int CornerWidth, int CornerHeight, TColor Color, TEffect Effect);
  void RoundRect(const QRect& R, int CornerWidth, int CornerHeight, TColor Color, TEffect Effect);
  // Both end points are drawn.
  void Line(QPoint From, QPoint To, TColor Color, TEffect Effect);
  // A 3-D frame of Width lines inward: top and left in TopLeft, bottom and right in BottomRight.
  void Border(const QRect& R, TColor TopLeft, TColor BottomRight, int Width, TEffect Effect);
  // At each pixel the average of a horizontal blend (A at the left column to B
  // at the right one) and a vertical one (A at the top row to B at the bottom
  // row), rounded to nearest: A at the top-left corner, B at the bottom-right.
  void FadeDouble(const QRect& R, TColor A, TColor B, TEffect Effect);

  // Source's top-left at (X, Y); its transparent colour is left out.
  void Bmp(int X, int Y, const TDBitmap& Source, TEffect Effect);
  // Source turned by Angle in 1/1024 of a full turn (counter-clockwise on the
  // screen) about its centre, which lands on (CenterX, CenterY); each target
  // pixel takes the source pixel its centre falls on, transparent colour left out.
  void RotatedBmp(double CenterX, double CenterY, const TDBitmap& Source, int Angle, TEffect Effect);
  // Tile repeated from the top-left corner over the whole bitmap.
  void Texture(const TDBitmap& Tile, TEffect Effect);
  // Scales to the given size, smoothly; a pixel of the transparent colour stays
  // transparent, and the edge between keeps no blend of the two.
  void Scale(int Width, int Height);

  // PNG, GIF, JPEG, BMP, ICO (and whatever else Qt reads). A file whose pixels
  // are transparent gets a transparent colour that no opaque pixel has, and
  // pixels less than half opaque take it. A file that cannot be read is
  // reported; the bitmap is then empty and false is returned.
  bool LoadFromFile(const std::string& FileName);

  TCanvas Canvas;
  // Measured with the canvas font and without accelerator markers.
  int TextWidth(const QString& Text) const;
  int TextHeight() const;
  // One line with its top-left at (X, Y), unclipped; "&" underlines the next
  // character and "&&" shows one "&".
  void TextOut(int X, int Y, const QString& Text);

  // Copies the bitmap at (X, Y) in one step, e.g. from a paintEvent.
  void DrawTo(QPainter& Painter, int X = 0, int Y = 0) const;

 private:
  void BlendSpan(int Y, int X1, int X2, QRgb Color, TEffect Effect);
  void ShapeSpans(const QRect& R, int CornerWidth, int CornerHeight, bool Outline, TColor Color, TEffect Effect);

  QImage FImage;
  TColor FTransparentColor = clNone;
};

// The pixels of a RoundBar over R, e.g. for a window's shape.
QRegion RoundRectRegion(const QRect& R, int CornerWidth, int CornerHeight);

// The text without accelerator markers: a single "&" is dropped, "&&" becomes "&".
QString RemoveAccelerators(const QString& Text);
