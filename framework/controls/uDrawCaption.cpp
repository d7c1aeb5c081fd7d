/*
 * Draws a caption into a rectangle of a TDBitmap. DrawCaption measures the line height, works out
 * how many whole lines fit, and has CutLines split the caption, wrapping only when WordWrap is
 * set. FirstTop places the block of lines vertically. Each non-empty line is then shortened by
 * Shorten if still too wide, placed by LineLeft, and drawn by DrawShadowed. The helpers keep no
 * state; DrawShadowed changes the canvas only for the shadow copies and then restores it.
 */
#include "framework/controls/uDrawCaption.h"

#include <QStringList>
#include <algorithm>

#include "framework/controls/uDBitmap.h"

namespace {

const QString Ellipsis = QStringLiteral("...");
constexpr TColor ShadowColor = clGray;

// Cuts at CR, LF and CR LF; while fewer than WrapLines lines are cut, also
// where a line would grow wider than Width: at its last space (dropped), else
// before the character that would not fit.
QStringList CutLines(const TDBitmap& Bitmap, const QString& Caption, int Width, int WrapLines) {
  QStringList Lines;
  QString Line;
  for (qsizetype I = 0; I < Caption.size(); ++I) {
    const QChar C = Caption[I];
    if (C == '\r' || C == '\n') {
      Lines << Line;
      Line.clear();
      // CR LF counts as one break, while a lone CR or LF each end a line, so "a\r\n\nb" gives "a",
      // "" and "b".
      if (C == '\r' && I + 1 < Caption.size() && Caption[I + 1] == '\n') ++I;
      continue;
    }
    // Explicit breaks also count toward WrapLines, and WrapLines 0 or less never wraps. Example:
    // if "ab cd" plus 'e' is too wide, "ab" is cut off, "cd" carries over, and 'e' makes it "cde".
    if (Lines.size() < WrapLines && !Line.isEmpty() && Bitmap.TextWidth(Line + C) > Width) {
      const qsizetype Space = Line.lastIndexOf(' ');
      Lines << Line.left(Space < 0 ? Line.size() : Space);
      Line = Space < 0 ? QString() : Line.mid(Space + 1);
    }
    Line += C;
  }
  // The last piece is always added, so an empty caption gives one empty line and a trailing break
  // gives a trailing empty line.
  Lines << Line;
  return Lines;
}

// The longest start of Line that fits with "..." after it, or "..." cut to fit.
QString Shorten(const TDBitmap& Bitmap, const QString& Line, int Width) {
  // Tries each start from the longest down to none. Example: "Hello" gives "Hell...", then
  // "Hel..." and so on. If even "..." alone is too wide, dots are dropped, down to an empty
  // string.
  for (qsizetype Length = Line.size() - 1; Length >= 0; --Length) {
    const QString Candidate = Line.left(Length) + Ellipsis;
    if (Bitmap.TextWidth(Candidate) <= Width) return Candidate;
  }
  QString Dots = Ellipsis;
  while (!Dots.isEmpty() && Bitmap.TextWidth(Dots) > Width) Dots.chop(1);
  return Dots;
}

// Shadow pixels are kept free at the right for the offset copies. Example: left 0, width 100,
// shadow 2 and a 40-pixel line give 59 when right-justified and (100-2-40+1)/2 = 29 when centred.
int LineLeft(const QRect& T, TAlignment Alignment, int Shadow, int LineWidth) {
  switch (Alignment) {
    case taRightJustify:
      return T.left() + T.width() - Shadow - LineWidth + 1;
    case taCenter:
      return T.left() + (T.width() - Shadow - LineWidth + 1) / 2;
    default:
      return T.left();
  }
}

// Example: a height of 40 and a 30-pixel block give top+11 at the bottom and top+5 in the centre.
// A block taller than T starts above it.
int FirstTop(const QRect& T, TTextLayout Layout, int LinesHeight) {
  switch (Layout) {
    case tlBottom:
      return T.top() + T.height() - LinesHeight + 1;
    case tlCenter:
      return T.top() + (T.height() - LinesHeight + 1) / 2;
    default:
      return T.top();
  }
}

// The shadow copies use a clear brush so they do not blank each other. They go from the deepest
// offset to 1, then the text is drawn with the saved colour and brush. A depth of 0 or less draws
// only the text.
void DrawShadowed(TDBitmap& Bitmap, int X, int Y, const QString& Line, int Shadow) {
  const TDBitmap::TCanvas Saved = Bitmap.Canvas;
  Bitmap.Canvas.FontColor = ShadowColor;
  Bitmap.Canvas.BrushClear = true;
  for (int Offset = Shadow; Offset >= 1; --Offset) Bitmap.TextOut(X + Offset, Y + Offset, Line);
  Bitmap.Canvas = Saved;
  Bitmap.TextOut(X, Y, Line);
}

}  // namespace

bool DrawCaption(TDBitmap& Bitmap, const QString& Caption, const QRect& T, TAlignment Alignment, TTextLayout Layout,
                 bool WordWrap, int ShadowDepth) {
  // A minimum of 1 keeps the division below from being by zero.
  const int LineHeight = std::max(Bitmap.TextHeight(), 1);
  const int Fit = T.height() / LineHeight;
  const QStringList Lines = CutLines(Bitmap, Caption, T.width(), WordWrap ? Fit - 1 : 0);
  // The block height counts every line, including those beyond Fit.
  int Top = FirstTop(T, Layout, LineHeight * static_cast<int>(Lines.size()));
  bool Shortened = false;
  // Taken by value so Shorten can replace it.
  for (QString Line : Lines) {
    if (!Line.isEmpty()) {
      int Width = Bitmap.TextWidth(Line);
      if (Width > T.width()) {
        Line = Shorten(Bitmap, Line, T.width());
        Width = Bitmap.TextWidth(Line);
        Shortened = true;
      }
      DrawShadowed(Bitmap, LineLeft(T, Alignment, ShadowDepth, Width), Top, Line, ShadowDepth);
    }
    // Empty lines are not drawn but still take up a line's height.
    Top += LineHeight;
  }
  return Shortened;
}
