// The settings of a seven- and fourteen-segment digit display, and the drawing
// of a text with them: the gauge shows its percentage through it.
#pragma once

#include <QLine>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/controls/uDBitmap.h"

// Segment n lit = bit n. 0 top, 1 upper left, 2 upper right, 3 middle (seven-
// segment cells only), 4 lower left, 5 lower right, 6 bottom, 7 upper-left
// diagonal, 8 upper centre, 9 upper-right diagonal, 10 lower-left diagonal,
// 11 lower centre, 12 lower-right diagonal, 13 middle left half, 14 middle right half.
// Letters in either case; anything but "-", digits and letters is blank.
std::uint16_t SevenSegments(QChar Character);
std::uint16_t FourteenSegments(QChar Character);

// What a format character makes of its cell.
enum TDisplCellKind : std::uint8_t {
  dcDigit,    // "8": seven segments
  dcBlank,    // " ": takes a character and shows nothing
  dcPoint,    // "." or the locale's decimal separator
  dcColon,    // ":": two square dots
  dcComma,    // ",": a dot that reaches back into the cell before
  dcSegments  // any other: fourteen segments
};

struct TDisplCell {
  TDisplCellKind Kind;
  // From the text's start; a comma may draw left of it.
  int Left;
  // The character shown by a digit or fourteen-segment cell (blank: ' ').
  QChar Character;
  // Whether a point, colon or comma is lit.
  bool Lit;
};

class TDispl {
 public:
  // Called after each change that shows: Enabled and Format always, the sizes
  // and colours only while Enabled.
  std::function<void()> OnChange;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  // One character per cell.
  const QString& Format() const { return FFormat; }
  void SetFormat(const QString& Value);
  // Lengths of horizontal and vertical segments.
  std::uint8_t SizeX() const { return FSizeX; }
  void SetSizeX(std::uint8_t Value);
  std::uint8_t SizeY() const { return FSizeY; }
  void SetSizeY(std::uint8_t Value);
  // Gaps around the segments.
  std::uint8_t SpaceSX() const { return FSpaceSX; }
  void SetSpaceSX(std::uint8_t Value);
  std::uint8_t SpaceSY() const { return FSpaceSY; }
  void SetSpaceSY(std::uint8_t Value);
  // Segment thickness in pixels.
  std::uint8_t SizeT() const { return FSizeT; }
  void SetSizeT(std::uint8_t Value);
  // Extra gap after each cell.
  std::uint8_t Spacing() const { return FSpacing; }
  void SetSpacing(std::uint8_t Value);
  // Lit and unlit segments; clNone leaves them out.
  TColor ColorA() const { return FColorA; }
  void SetColorA(TColor Value);
  TColor ColorD() const { return FColorD; }
  void SetColorD(TColor Value);
  // Presets 0 .. 4 overwrite SizeT, Spacing, SizeX, SizeY, SpaceSX and SpaceSY;
  // a larger value is only stored.
  std::uint8_t Size() const { return FSize; }
  void SetSize(std::uint8_t Value);

  // The cells of Format, left to right, filled from the text's end backwards.
  std::vector<TDisplCell> Layout(const QString& Text) const;
  // Of the laid-out cells.
  QSize TextSize(const QString& Text) const;
  // The lines of a segment of a digit or fourteen-segment cell whose top-left is (0, 0).
  std::vector<QLine> SegmentLines(int Segment) const;
  // Text centred in R.
  void DrawText(TDBitmap& Bitmap, const QString& Text, const QRect& R) const;

 private:
  void DrawDot(TDBitmap& Bitmap, const QRect& Dot, bool Lit) const;
  void DrawSegments(TDBitmap& Bitmap, const TDisplCell& Cell, QPoint At) const;
  void Set(std::uint8_t& Field, std::uint8_t Value);
  void Set(TColor& Field, TColor Value);
  void Changed(bool Shows) const;

  bool FEnabled = false;
  QString FFormat;
  std::uint8_t FSizeX = 4;
  std::uint8_t FSizeY = 4;
  std::uint8_t FSpaceSX = 2;
  std::uint8_t FSpaceSY = 2;
  std::uint8_t FSizeT = 1;
  std::uint8_t FSpacing = 0;
  TColor FColorA = clRed;
  TColor FColorD = RGBColor(128, 0, 0);
  std::uint8_t FSize = 0;
};
