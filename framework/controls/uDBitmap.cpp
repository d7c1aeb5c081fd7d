/*
 * Implements the off-screen bitmap over a 32-bit ARGB QImage, together with its colour helpers.
 * TColor values pass through ColorToRGB, which looks system colours up in the application palette.
 * Every one-colour shape (bar, rounded rectangle, outline, line, border) is cut into row spans
 * that go through BlendSpan, which clips to the bitmap and leaves the bitmap's transparent-colour
 * pixels alone. Bitmaps, rotated bitmaps, textures and fades write pixels directly through
 * BlendPixel, and BlendChannel supplies the per-channel rules. Image files are loaded as ARGB32
 * with their translucent pixels keyed to an otherwise unused colour, which Scale preserves; text
 * is the only drawing done through QPainter.
 */
#include "framework/controls/uDBitmap.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "framework/messages/uMsg.h"

namespace {

// ORed onto a 24-bit colour to make it an opaque QRgb.
constexpr QRgb Opaque = 0xFF000000;
constexpr QRgb RGBMask = 0x00FFFFFF;
// A pixel at least this opaque in an image file is drawn; any other is transparent.
constexpr int HalfOpaque = 128;

struct TPaletteColor {
  QPalette::ColorGroup Group;
  QPalette::ColorRole Role;
};

// The palette entry of each system colour, by its index.
TPaletteColor PaletteColorOf(unsigned Index) {
  constexpr QPalette::ColorGroup Active = QPalette::Active;
  // Indexed by the low byte of a system colour, so the order must match the clXxx indices of the
  // header; e.g. clBtnFace (15) reads the active Button role.
  static const TPaletteColor Table[] = {
      {Active, QPalette::Button},                 // 0 scroll bar
      {Active, QPalette::Window},                 // 1 desktop
      {Active, QPalette::Highlight},              // 2 active caption
      {QPalette::Inactive, QPalette::Highlight},  // 3 inactive caption
      {Active, QPalette::Window},                 // 4 menu
      {Active, QPalette::Base},                   // 5 window
      {Active, QPalette::Shadow},                 // 6 window frame
      {Active, QPalette::WindowText},             // 7 menu text
      {Active, QPalette::Text},                   // 8 window text
      {Active, QPalette::HighlightedText},        // 9 caption text
      {Active, QPalette::Window},                 // 10 active border
      {QPalette::Inactive, QPalette::Window},     // 11 inactive border
      {Active, QPalette::Mid},                    // 12 application work space
      {Active, QPalette::Highlight},              // 13 highlight
      {Active, QPalette::HighlightedText},        // 14 highlighted text
      {Active, QPalette::Button},                 // 15 button face
      {Active, QPalette::Dark},                   // 16 button shadow
      {QPalette::Disabled, QPalette::Text},       // 17 gray text
      {Active, QPalette::ButtonText},             // 18 button text
      {QPalette::Inactive, QPalette::Text},       // 19 inactive caption text
      {Active, QPalette::Light},                  // 20 button highlight
      {Active, QPalette::Shadow},                 // 21 3-D dark shadow
      {Active, QPalette::Midlight},               // 22 3-D light
      {Active, QPalette::ToolTipText},            // 23 info text
      {Active, QPalette::ToolTipBase},            // 24 info background
  };
  // An index past the table falls back to the active WindowText colour instead of reading out of
  // range.
  return Index < std::size(Table) ? Table[Index] : TPaletteColor{Active, QPalette::WindowText};
}

int Clamp255(int Value) { return std::clamp(Value, 0, 255); }

// One channel of BlendPixel, for every effect except ef00, ef16 and efXor, which BlendPixel
// handles for the whole pixel.
int BlendChannel(int D, int S, TEffect Effect, bool Fill) {
  switch (Effect) {
    case efAdd:
      return std::min(D + S, 255);
    case efSub:
      return std::max(D - S, 0);
    case efAdd127:
      return Clamp255(D + S - 127);
    case efSub127:
      return Clamp255(D - S + 127);
    case efNeg:
      return D < 127 ? 255 : 0;
    case efDif:
      return std::abs(D - S);
    default: {
      // Only ef01 .. ef15 reach here, so the enum value is the n of n/16.
      const int N = Effect;
      // Half and half is a plain shift, so ef08 rounds down even for a bitmap.
      if (N == ef08) return (D + S) >> 1;
      // Example with ef04, old 0 and new 255: Weighted is 1020, so a fill gives 1020 >> 4 = 63 and
      // a bitmap gives 1028 >> 4 = 64.
      const int Weighted = (16 - N) * D + N * S;
      return Fill ? Weighted >> 4 : (Weighted + 8) >> 4;
    }
  }
}

// Left and right end of each row of a rounded rectangle over R, inclusive; a
// corner pixel belongs to the shape when its centre lies inside the ellipse.
struct TSpan {
  int Left;
  int Right;
};

// One span per row of R, top to bottom, in absolute x; a very narrow rect can give corner rows
// with Left > Right, which draw nothing.
std::vector<TSpan> RoundRectSpans(const QRect& R, int CornerWidth, int CornerHeight) {
  std::vector<TSpan> Spans(static_cast<std::size_t>(std::max(R.height(), 0)), TSpan{R.left(), R.right()});
  // Half-axes of the corner ellipse, capped so the two corners of one side never overlap.
  const double A = std::min(CornerWidth, R.width()) / 2.0;
  const double B = std::min(CornerHeight, R.height()) / 2.0;
  // A corner under 2 pixels gives the plain rectangle.
  if (A < 1 || B < 1) return Spans;
  for (int Row = 0; Row < R.height(); ++Row) {
    // V is the row centre; T is how far it lies into a corner band, in half-axes: 0 on the
    // straight middle rows and near 1 at the top and bottom.
    const double V = Row + 0.5;
    double T = 0;
    if (V < B)
      T = (B - V) / B;
    else if (V > R.height() - B)
      T = (V - (R.height() - B)) / B;
    // Example: a 10 x 10 rect with 10 x 10 corners has A = B = 5; in row 0, V = 0.5, T = 0.9 and
    // Inset = 5 - 5 * sqrt(0.19) ≈ 2.82, so Cut = ceil(2.32) = 3 and the row runs from Left + 3 to
    // Right - 3.
    const double Inset = A - A * std::sqrt(std::max(0.0, 1 - T * T));
    // Cut is the first pixel whose centre (Cut + 0.5) lies at or past Inset.
    const int Cut = std::max(0, static_cast<int>(std::ceil(Inset - 0.5)));
    Spans[static_cast<std::size_t>(Row)] = {R.left() + Cut, R.right() - Cut};
  }
  return Spans;
}

QImage LoadImage(const std::string& FileName) {
  QImage Image;
  // A failed load returns the null image, which callers test with isNull.
  if (!Image.load(QString::fromStdString(FileName))) return Image;
  // Converted to ARGB32 so that scan lines can be read and written as QRgb.
  return Image.convertToFormat(QImage::Format_ARGB32);
}

// A colour that no pixel at least half opaque has, starting from fuchsia.
TColor UnusedColor(const QImage& Image) {
  std::unordered_set<QRgb> Used;
  for (int Y = 0; Y < Image.height(); ++Y) {
    const auto* Line = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
    for (int X = 0; X < Image.width(); ++X)
      if (qAlpha(Line[X]) >= HalfOpaque) Used.insert(Line[X] & RGBMask);
  }
  TColor Key = clFuchsia;
  while (Used.count(Key)) Key = (Key - 1) & RGBMask;
  return Key;
}

// Pixels less than half opaque become Key, all others opaque; true when any was transparent.
bool KeyOutTransparent(QImage& Image, TColor Key) {
  bool Any = false;
  for (int Y = 0; Y < Image.height(); ++Y) {
    auto* Line = reinterpret_cast<QRgb*>(Image.scanLine(Y));
    for (int X = 0; X < Image.width(); ++X) {
      const bool Transparent = qAlpha(Line[X]) < HalfOpaque;
      Any = Any || Transparent;
      // Every pixel is forced opaque, so afterwards only the key marks transparency.
      Line[X] = Opaque | (Transparent ? Key : Line[X] & RGBMask);
    }
  }
  return Any;
}

}  // namespace

QRgb ColorToRGB(TColor Color) {
  // clNone becomes fully transparent black.
  if (Color == clNone) return 0;
  // Any top byte other than 0xFF marks a plain colour, of which only the low 24 bits are used.
  if ((Color & clSystemColor) != clSystemColor) return Opaque | (Color & RGBMask);
  const TPaletteColor Entry = PaletteColorOf(Color & 0xFF);
  return Opaque | (QGuiApplication::palette().color(Entry.Group, Entry.Role).rgb() & RGBMask);
}

// clNone stays clNone; it has bits above the 24 of a masked pixel, so as a key it never matches a
// pixel in the comparisons below.
TColor ResolveColor(TColor Color) { return Color == clNone ? clNone : ColorToRGB(Color) & RGBMask; }

namespace {

// HSL-to-RGB for one channel, with hue T in turns wrapped into 0 .. 1 first; P and Q are the
// channel's low and high levels.
double HueToChannel(double P, double Q, double T) {
  if (T < 0) T += 1;
  if (T >= 1) T -= 1;
  if (T < 1.0 / 6) return P + (Q - P) * 6 * T;
  if (T < 0.5) return Q;
  if (T < 2.0 / 3) return P + (Q - P) * (2.0 / 3 - T) * 6;
  return P;
}

}  // namespace

TColor LightenColor(TColor Color, int Amount) {
  const QRgb C = ColorToRGB(Color);
  const double R = qRed(C) / 255.0, G = qGreen(C) / 255.0, B = qBlue(C) / 255.0;
  const double Max = std::max({R, G, B}), Min = std::min({R, G, B});
  double L = (Max + Min) / 2;
  double H = 0, S = 0;
  if (Max > Min) {
    const double D = Max - Min;
    S = L <= 0.5 ? D / (Max + Min) : D / (2 - Max - Min);
    if (Max == R)
      H = (G - B) / D + (G < B ? 6 : 0);
    else if (Max == G)
      H = (B - R) / D + 2;
    else
      H = (R - G) / D + 4;
    H /= 6;
  }
  // Example: clGray (128, 128, 128) with Amount 32 has S = 0 and L = 128/255, which becomes
  // 160/255, so the result is grey 160.
  L = std::clamp(L + Amount / 255.0, 0.0, 1.0);
  // A grey has no hue to rebuild, so all three channels equal the lightness.
  if (S == 0) return RGBColor(int(std::lround(L * 255)), int(std::lround(L * 255)), int(std::lround(L * 255)));
  const double Q = L < 0.5 ? L * (1 + S) : L + S - L * S;
  const double P = 2 * L - Q;
  auto Channel = [&](double T) { return int(std::lround(HueToChannel(P, Q, T) * 255)); };
  return RGBColor(Channel(H + 1.0 / 3), Channel(H), Channel(H - 1.0 / 3));
}

QRgb BlendPixel(QRgb Target, QRgb Source, TEffect Effect, bool Fill) {
  // ef00 leaves the target as it is, and ef16 takes Source whole, including its alpha.
  if (Effect == ef00) return Target;
  if (Effect == ef16) return Source;
  // Xor and the channel rules below keep the target's alpha.
  if (Effect == efXor) return (Target & ~RGBMask) | ((Target ^ Source) & RGBMask);
  return qRgba(BlendChannel(qRed(Target), qRed(Source), Effect, Fill),
               BlendChannel(qGreen(Target), qGreen(Source), Effect, Fill),
               BlendChannel(qBlue(Target), qBlue(Source), Effect, Fill), qAlpha(Target));
}

QString RemoveAccelerators(const QString& Text) {
  QString Result;
  Result.reserve(Text.size());
  // A trailing single '&' is dropped as well.
  for (qsizetype I = 0; I < Text.size(); ++I) {
    if (Text[I] != '&') {
      Result += Text[I];
    } else if (I + 1 < Text.size() && Text[I + 1] == '&') {
      Result += '&';
      ++I;
    }
  }
  return Result;
}

QRegion RoundRectRegion(const QRect& R, int CornerWidth, int CornerHeight) {
  QRegion Region;
  const std::vector<TSpan> Spans = RoundRectSpans(R, CornerWidth, CornerHeight);
  for (int Row = 0; Row < static_cast<int>(Spans.size()); ++Row) {
    const TSpan& S = Spans[static_cast<std::size_t>(Row)];
    // Empty spans are skipped; each kept row adds a rectangle one pixel high.
    if (S.Left <= S.Right) Region += QRect(S.Left, R.top() + Row, S.Right - S.Left + 1, 1);
  }
  return Region;
}

TDBitmap::TDBitmap(int Width, int Height, TColor Color) { SetSize(Width, Height, Color); }

bool TDBitmap::SetSize(int Width, int Height, TColor Color) {
  // A non-positive size empties the bitmap; true only if it held an image before.
  if (Width <= 0 || Height <= 0) {
    if (FImage.isNull()) return false;
    FImage = QImage();
    return true;
  }
  // An unchanged size keeps the pixels, and Color is not applied.
  if (FImage.width() == Width && FImage.height() == Height) return false;
  FImage = QImage(Width, Height, QImage::Format_ARGB32);
  // clNone fills with opaque black rather than ColorToRGB's transparent 0.
  FImage.fill(Color == clNone ? Opaque : ColorToRGB(Color));
  return true;
}

void TDBitmap::SetTransparentColor(TColor Color) { FTransparentColor = Color; }

void TDBitmap::Fill(TColor Color) {
  // Unlike the shape methods, this also overwrites pixels of the transparent colour.
  if (Color != clNone && !FImage.isNull()) FImage.fill(ColorToRGB(Color));
}

// All one-colour drawing ends here: the row is clipped, X1 > X2 draws nothing, pixels of the
// bitmap's own transparent colour stay, and Fill = true rounds weighted blends down.
void TDBitmap::BlendSpan(int Y, int X1, int X2, QRgb Color, TEffect Effect) {
  if (Y < 0 || Y >= Height()) return;
  X1 = std::max(X1, 0);
  X2 = std::min(X2, Width() - 1);
  const TColor Key = ResolveColor(FTransparentColor);
  auto* Line = reinterpret_cast<QRgb*>(FImage.scanLine(Y));
  for (int X = X1; X <= X2; ++X)
    if ((Line[X] & RGBMask) != Key) Line[X] = BlendPixel(Line[X], Color, Effect, true);
}

void TDBitmap::Bar(const QRect& R, TColor Color, TEffect Effect) {
  if (Color == clNone || Effect == ef00) return;
  const QRgb C = ColorToRGB(Color);
  // QRect corners are inclusive, so bottom() and right() are drawn too.
  for (int Y = R.top(); Y <= R.bottom(); ++Y) BlendSpan(Y, R.left(), R.right(), C, Effect);
}

void TDBitmap::Rect(const QRect& R, TColor Color, TEffect Effect) { RoundRect(R, 0, 0, Color, Effect); }

void TDBitmap::RoundBar(const QRect& R, int CornerWidth, int CornerHeight, TColor Color, TEffect Effect) {
  ShapeSpans(R, CornerWidth, CornerHeight, false, Color, Effect);
}

void TDBitmap::RoundRect(const QRect& R, int CornerWidth, int CornerHeight, TColor Color, TEffect Effect) {
  ShapeSpans(R, CornerWidth, CornerHeight, true, Color, Effect);
}

// An outline pixel is a pixel of the shape beside one outside it (above,
// below, left or right); every pixel is blended once.
void TDBitmap::ShapeSpans(const QRect& R, int CornerWidth, int CornerHeight, bool Outline, TColor Color,
                          TEffect Effect) {
  // An empty rect returns early, so Rows - 1 below always names a real row.
  if (Color == clNone || Effect == ef00 || R.isEmpty()) return;
  const QRgb C = ColorToRGB(Color);
  const std::vector<TSpan> Spans = RoundRectSpans(R, CornerWidth, CornerHeight);
  const int Rows = static_cast<int>(Spans.size());
  for (int Row = 0; Row < Rows; ++Row) {
    const TSpan S = Spans[static_cast<std::size_t>(Row)];
    const int Y = R.top() + Row;
    // Filled shapes, and the first and last rows of an outline, are blended whole.
    if (!Outline || Row == 0 || Row == Rows - 1) {
      BlendSpan(Y, S.Left, S.Right, C, Effect);
      continue;
    }
    const TSpan Above = Spans[static_cast<std::size_t>(Row - 1)];
    const TSpan Below = Spans[static_cast<std::size_t>(Row + 1)];
    // A pixel is on the outline when the row above or below does not reach it, i.e. it lies left
    // of the further-in of the neighbours' left ends, or when it is the row's first pixel; for a
    // plain rect that is S.Left alone.
    const int LeftEnd = std::max(S.Left, std::max(Above.Left, Below.Left) - 1);
    const int RightStart = std::min(S.Right, std::min(Above.Right, Below.Right) + 1);
    // When the left and right parts touch or overlap they are blended as one span, so under an
    // accumulating effect such as efAdd no pixel is blended twice.
    if (LeftEnd + 1 >= RightStart) {
      BlendSpan(Y, S.Left, S.Right, C, Effect);
    } else {
      BlendSpan(Y, S.Left, LeftEnd, C, Effect);
      BlendSpan(Y, RightStart, S.Right, C, Effect);
    }
  }
}

void TDBitmap::Line(QPoint From, QPoint To, TColor Color, TEffect Effect) {
  if (Color == clNone || Effect == ef00) return;
  const QRgb C = ColorToRGB(Color);
  // Bresenham's line in all eight directions: DY is kept negative, so Error = DX + DY tracks both
  // axes with one sign test each.
  const int DX = std::abs(To.x() - From.x()), DY = -std::abs(To.y() - From.y());
  const int SX = From.x() < To.x() ? 1 : -1, SY = From.y() < To.y() ? 1 : -1;
  int Error = DX + DY;
  QPoint P = From;
  for (;;) {
    // Each point goes through BlendSpan, so clipping and the transparent colour apply per pixel.
    BlendSpan(P.y(), P.x(), P.x(), C, Effect);
    if (P == To) break;
    const int E2 = 2 * Error;
    if (E2 >= DY) {
      Error += DY;
      P.rx() += SX;
    }
    if (E2 <= DX) {
      Error += DX;
      P.ry() += SY;
    }
  }
}

void TDBitmap::Border(const QRect& R, TColor TopLeft, TColor BottomRight, int Width, TEffect Effect) {
  for (int I = 0; I < Width; ++I) {
    const QRect F = R.adjusted(I, I, -I, -I);
    if (F.isEmpty()) return;
    // The top row stops one short of the right edge and the left column skips both end rows, so
    // the top-left pixel takes TopLeft while top-right, bottom-right and bottom-left take
    // BottomRight.
    Bar(QRect(QPoint(F.left(), F.top()), QPoint(F.right() - 1, F.top())), TopLeft, Effect);
    Bar(QRect(QPoint(F.left(), F.top() + 1), QPoint(F.left(), F.bottom() - 1)), TopLeft, Effect);
    Bar(QRect(QPoint(F.right(), F.top()), QPoint(F.right(), F.bottom())), BottomRight, Effect);
    // A one-row ring is already covered by its top row and right column.
    if (F.bottom() > F.top())
      Bar(QRect(QPoint(F.left(), F.bottom()), QPoint(F.right() - 1, F.bottom())), BottomRight, Effect);
  }
}

// Each channel is (A (W1 - x) H1 + B x H1 + A (H1 - y) W1 + B y W1) / (2 W1 H1),
// rounded. The column's part and the row's part are each split once into
// quotient and remainder by the divisor, so that a pixel takes additions and a
// comparison instead of divisions: a gauge's bar is repainted at every update.
void TDBitmap::FadeDouble(const QRect& R, TColor A, TColor B, TEffect Effect) {
  if (A == clNone || B == clNone || Effect == ef00 || R.isEmpty()) return;
  // Only the visible part is computed, but x and y stay measured from R, so clipping does not
  // shift the gradient.
  const QRect Clip = R & ClientRect();
  if (Clip.isEmpty()) return;
  const QRgb CA = ColorToRGB(A), CB = ColorToRGB(B);
  const std::array<int, 3> FromA = {qRed(CA), qGreen(CA), qBlue(CA)};
  const std::array<int, 3> FromB = {qRed(CB), qGreen(CB), qBlue(CB)};
  // One-pixel sides use 1, so the divisor is never zero.
  const std::int64_t W1 = std::max(R.width() - 1, 1), H1 = std::max(R.height() - 1, 1);
  // Example: a 3 x 3 R (W1 = H1 = 2, Divisor 8) with A 0 and B 255 in one channel, at x = 1, y =
  // 0. The column part 510 splits into 63 r 6 and the row part 0 + 4 into 0 r 4. Since 6 + 4 >= 8
  // adds 1, the result is 64, which is 510 / 8 = 63.75 rounded.
  const std::int64_t Divisor = 2 * W1 * H1;
  struct TSplit {
    std::array<int, 3> Quotient;
    std::array<std::int64_t, 3> Remainder;
  };
  // Step runs from 0 to Steps, so every part is at least 0.
  auto Split = [&](std::int64_t Step, std::int64_t Steps, std::int64_t Weight, std::int64_t Offset) {
    TSplit Result;
    for (std::size_t C = 0; C < 3; ++C) {
      const std::int64_t Part = (FromA[C] * (Steps - Step) + FromB[C] * Step) * Weight + Offset;
      Result.Quotient[C] = int(Part / Divisor);
      Result.Remainder[C] = Part % Divisor;
    }
    return Result;
  };
  std::vector<TSplit> Columns(std::size_t(Clip.width()));
  for (int X = Clip.left(); X <= Clip.right(); ++X)
    Columns[std::size_t(X - Clip.left())] = Split(X - R.left(), W1, H1, 0);
  for (int Y = Clip.top(); Y <= Clip.bottom(); ++Y) {
    // Divisor / 2, added once through the row part, makes the final quotient round to nearest.
    const TSplit Row = Split(Y - R.top(), H1, W1, Divisor / 2);
    auto* Line = reinterpret_cast<QRgb*>(FImage.scanLine(Y)) + Clip.left();
    for (const TSplit& Column : Columns) {
      auto Channel = [&](std::size_t C) {
        // Both remainders are below Divisor, so their sum carries at most 1.
        return Column.Quotient[C] + Row.Quotient[C] + int(Column.Remainder[C] + Row.Remainder[C] >= Divisor);
      };
      *Line = BlendPixel(*Line, qRgb(Channel(0), Channel(1), Channel(2)), Effect, false);
      ++Line;
    }
  }
}

void TDBitmap::Bmp(int X, int Y, const TDBitmap& Source, TEffect Effect) {
  if (Effect == ef00 || Source.Empty()) return;
  // Source coordinates are TX - X and TY - Y, which the intersection keeps inside Source.
  const QRect Clip = QRect(X, Y, Source.Width(), Source.Height()) & ClientRect();
  const TColor Key = ResolveColor(Source.FTransparentColor);
  for (int TY = Clip.top(); TY <= Clip.bottom(); ++TY) {
    const auto* From = reinterpret_cast<const QRgb*>(Source.FImage.constScanLine(TY - Y));
    auto* Line = reinterpret_cast<QRgb*>(FImage.scanLine(TY));
    for (int TX = Clip.left(); TX <= Clip.right(); ++TX) {
      const QRgb S = From[TX - X];
      if ((S & RGBMask) != Key) Line[TX] = BlendPixel(Line[TX], S, Effect, false);
    }
  }
}

void TDBitmap::RotatedBmp(double CenterX, double CenterY, const TDBitmap& Source, int Angle, TEffect Effect) {
  if (Effect == ef00 || Source.Empty()) return;
  // Angle is taken modulo one turn; a negative angle keeps its sign, which cos and sin accept.
  const double Turn = 2 * M_PI * (Angle % 1024) / 1024;
  const double Cos = std::cos(Turn), Sin = std::sin(Turn);
  const double HalfW = Source.Width() / 2.0, HalfH = Source.Height() / 2.0;
  // The target pixels that the turned source can reach.
  const double ReachX = std::abs(HalfW * Cos) + std::abs(HalfH * Sin);
  const double ReachY = std::abs(HalfW * Sin) + std::abs(HalfH * Cos);
  // The box around the turned source, clipped to the bitmap, limits which target pixels are
  // tested.
  const QRect Reach = QRect(QPoint(int(std::floor(CenterX - ReachX)), int(std::floor(CenterY - ReachY))),
                            QPoint(int(std::ceil(CenterX + ReachX)), int(std::ceil(CenterY + ReachY)))) &
                      ClientRect();
  const TColor Key = ResolveColor(Source.FTransparentColor);
  for (int Y = Reach.top(); Y <= Reach.bottom(); ++Y) {
    auto* Line = reinterpret_cast<QRgb*>(FImage.scanLine(Y));
    for (int X = Reach.left(); X <= Reach.right(); ++X) {
      // Turning back by the angle; y grows downwards, so the signs of Sin swap.
      const double DX = X + 0.5 - CenterX, DY = Y + 0.5 - CenterY;
      // Floor picks the source pixel that the turned-back centre falls in; centres landing outside
      // Source are skipped.
      const int SX = int(std::floor(DX * Cos - DY * Sin + HalfW));
      const int SY = int(std::floor(DX * Sin + DY * Cos + HalfH));
      if (SX < 0 || SY < 0 || SX >= Source.Width() || SY >= Source.Height()) continue;
      const QRgb S = reinterpret_cast<const QRgb*>(Source.FImage.constScanLine(SY))[SX];
      if ((S & RGBMask) != Key) Line[X] = BlendPixel(Line[X], S, Effect, false);
    }
  }
}

void TDBitmap::Texture(const TDBitmap& Tile, TEffect Effect) {
  if (Tile.Empty()) return;
  // Tiles at the right and bottom edges are cut off by Bmp's clipping.
  for (int Y = 0; Y < Height(); Y += Tile.Height())
    for (int X = 0; X < Width(); X += Tile.Width()) Bmp(X, Y, Tile, Effect);
}

void TDBitmap::Scale(int Width, int Height) {
  // A null image or a non-positive size leaves the bitmap empty.
  if (FImage.isNull() || Width <= 0 || Height <= 0) {
    SetSize(0, 0);
    return;
  }
  if (FTransparentColor == clNone) {
    FImage = FImage.scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_ARGB32);
    return;
  }
  // Scaled with the transparent colour as transparency, so that it is not mixed into the edges.
  const TColor Key = ResolveColor(FTransparentColor);
  QImage Source = FImage;
  // Before scaling, key pixels become fully transparent (0).
  for (int Y = 0; Y < Source.height(); ++Y) {
    auto* Line = reinterpret_cast<QRgb*>(Source.scanLine(Y));
    for (int X = 0; X < Source.width(); ++X)
      if ((Line[X] & RGBMask) == Key) Line[X] = 0;
  }
  // Premultiplied scaling keeps transparent pixels from adding colour to their neighbours;
  // KeyOutTransparent then gives the key to pixels under half opacity and makes all others opaque.
  FImage = Source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
               .scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
               .convertToFormat(QImage::Format_ARGB32);
  KeyOutTransparent(FImage, Key);
}

bool TDBitmap::LoadFromFile(const std::string& FileName) {
  FImage = LoadImage(FileName);
  // A transparent colour set earlier does not carry over to the new image.
  FTransparentColor = clNone;
  if (FImage.isNull()) {
    // The bitmap is left empty, since LoadImage returned a null image.
    IOErrorMessage(FileName, "The file is not a picture that can be read.");
    return false;
  }
  if (FImage.hasAlphaChannel()) {
    const TColor Key = UnusedColor(FImage);
    // The key is kept only when some pixel was under half opacity; otherwise the image stays fully
    // opaque with no transparent colour.
    if (KeyOutTransparent(FImage, Key)) FTransparentColor = Key;
  }
  return true;
}

int TDBitmap::TextWidth(const QString& Text) const {
  // Accelerator markers are removed, so the width is that of the drawn text.
  return QFontMetrics(Canvas.Font).horizontalAdvance(RemoveAccelerators(Text));
}

int TDBitmap::TextHeight() const { return QFontMetrics(Canvas.Font).height(); }

void TDBitmap::TextOut(int X, int Y, const QString& Text) {
  if (FImage.isNull() || Text.isEmpty()) return;
  QPainter Painter(&FImage);
  Painter.setFont(Canvas.Font);
  // The background box has the text's measured width and the font's line height.
  if (!Canvas.BrushClear && Canvas.BrushColor != clNone)
    Painter.fillRect(QRect(X, Y, TextWidth(Text), TextHeight()), QColor::fromRgb(ColorToRGB(Canvas.BrushColor)));
  Painter.setPen(QColor::fromRgb(ColorToRGB(Canvas.FontColor)));
  // Without a mnemonic mark the text goes straight to its baseline: the
  // formatting pass of a placing rectangle would cost more than the drawing.
  if (!Text.contains('&')) {
    Painter.drawText(QPoint(X, Y + QFontMetrics(Canvas.Font).ascent()), Text);
    return;
  }
  // The rectangle only places the text; nothing is clipped to it.
  const QRect Place(X, Y, std::max(Width() - X, 1), std::max(Height() - Y, 1));
  Painter.drawText(Place, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextDontClip,
                   Text);
}

void TDBitmap::DrawTo(QPainter& Painter, int X, int Y) const {
  // An empty bitmap draws nothing.
  if (!FImage.isNull()) Painter.drawImage(X, Y, FImage);
}
