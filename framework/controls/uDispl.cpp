/*
 * Lays out a text in the cells of a format string and draws it into a bitmap as segment lines and
 * dots. Layout pairs format cells with text characters from the right, and TSizes turns the size
 * settings into one cell geometry. Segment turns a segment number into the T parallel lines of its
 * band. DrawText centres the result and paints each cell lit or unlit, and the setters store a
 * value and report it through OnChange.
 */
#include "framework/controls/uDispl.h"

#include <algorithm>
#include <initializer_list>

#include "framework/numbers/uOutputFormat.h"

namespace {

constexpr std::uint16_t Bits(std::initializer_list<int> Segments) {
  std::uint16_t Result = 0;
  for (int Segment : Segments) Result |= std::uint16_t(1u << Segment);
  return Result;
}

struct TPattern {
  char Character;
  std::uint16_t Seven;
  std::uint16_t Fourteen;
};

constexpr TPattern Patterns[] = {
    {'-', Bits({3}), Bits({13, 14})},
    {'0', Bits({0, 1, 2, 4, 5, 6}), Bits({0, 1, 2, 4, 5, 6})},
    {'1', Bits({2, 5}), Bits({2, 5})},
    {'2', Bits({0, 2, 3, 4, 6}), Bits({0, 2, 4, 6, 13, 14})},
    {'3', Bits({0, 2, 3, 5, 6}), Bits({0, 2, 5, 6, 13, 14})},
    {'4', Bits({1, 2, 3, 5}), Bits({1, 2, 5, 13, 14})},
    {'5', Bits({0, 1, 3, 5, 6}), Bits({0, 1, 5, 6, 13, 14})},
    {'6', Bits({0, 1, 3, 4, 5, 6}), Bits({0, 1, 4, 5, 6, 13, 14})},
    {'7', Bits({0, 2, 5}), Bits({0, 2, 5})},
    {'8', Bits({0, 1, 2, 3, 4, 5, 6}), Bits({0, 1, 2, 4, 5, 6, 13, 14})},
    {'9', Bits({0, 1, 2, 3, 5, 6}), Bits({0, 1, 2, 5, 6, 13, 14})},
    {'A', Bits({0, 1, 2, 3, 4, 5}), Bits({0, 1, 2, 4, 5, 13, 14})},
    {'B', Bits({1, 3, 4, 5, 6}), Bits({0, 2, 5, 6, 8, 11, 14})},
    {'C', Bits({0, 1, 4, 6}), Bits({0, 1, 4, 6})},
    {'D', Bits({2, 3, 4, 5, 6}), Bits({0, 2, 5, 6, 8, 11})},
    {'E', Bits({0, 1, 3, 4, 6}), Bits({0, 1, 4, 6, 13})},
    {'F', Bits({0, 1, 3, 4}), Bits({0, 1, 4, 13})},
    {'G', Bits({0, 1, 4, 5, 6}), Bits({0, 1, 4, 5, 6, 14})},
    {'H', Bits({1, 3, 4, 5}), Bits({1, 2, 4, 5, 13, 14})},
    {'I', Bits({2, 5}), Bits({0, 6, 8, 11})},
    {'J', Bits({2, 4, 5, 6}), Bits({2, 4, 5, 6})},
    {'K', Bits({1, 2, 3, 4, 5}), Bits({8, 9, 11, 12})},
    {'L', Bits({1, 4, 6}), Bits({1, 4, 6})},
    {'M', Bits({0, 1, 2, 4, 5}), Bits({1, 2, 4, 5, 7, 9})},
    {'N', Bits({3, 4, 5}), Bits({1, 2, 4, 5, 7, 12})},
    {'O', Bits({3, 4, 5, 6}), Bits({4, 5, 6, 13, 14})},
    {'P', Bits({0, 1, 2, 3, 4}), Bits({0, 1, 2, 4, 13, 14})},
    {'Q', Bits({0, 1, 2, 3, 5}), Bits({0, 1, 2, 4, 5, 6, 12})},
    {'R', Bits({3, 4}), Bits({0, 1, 2, 4, 12, 13, 14})},
    {'S', Bits({0, 1, 3, 5, 6}), Bits({0, 1, 5, 6, 13, 14})},
    {'T', Bits({1, 3, 4, 6}), Bits({0, 8, 11})},
    {'U', Bits({1, 2, 4, 5, 6}), Bits({1, 2, 4, 5, 6})},
    {'V', Bits({4, 5, 6}), Bits({1, 4, 9, 10})},
    {'W', Bits({1, 2, 3, 4, 5, 6}), Bits({1, 2, 4, 5, 6, 11})},
    {'X', Bits({1, 2, 3, 4, 5}), Bits({7, 9, 10, 12})},
    {'Y', Bits({1, 2, 3, 5, 6}), Bits({7, 9, 11})},
    {'Z', Bits({0, 2, 3, 4, 6}), Bits({0, 6, 9, 10})},
};

// Linear search by the upper-case form of the character; nullptr for any character not listed,
// which SevenSegments and FourteenSegments turn into 0.
const TPattern* PatternOf(QChar Character) {
  const char16_t Upper = Character.toUpper().unicode();
  for (const TPattern& Pattern : Patterns)
    if (Pattern.Character == Upper) return &Pattern;
  return nullptr;
}

// Fourteen-segment cells run over bits 0 .. 14 but skip Middle, since their middle is drawn by the
// two halves 13 and 14.
constexpr int SevenCount = 7;
constexpr int FourteenCount = 15;
constexpr int Middle = 3;

// Sizes of presets 0 .. 4, in the order they are written: SizeT, Spacing, SizeX, SizeY, SpaceSX, SpaceSY.
constexpr std::uint8_t Presets[5][6] = {
    {0, 0, 0, 0, 0, 0}, {1, 1, 3, 3, 1, 1}, {2, 2, 5, 5, 1, 1}, {3, 3, 6, 6, 2, 2}, {4, 4, 10, 10, 3, 3}};

// A locale separator that is not exactly one character falls back to '.'.
QChar DecimalSeparator() {
  const QString Separator = QString::fromStdString(NumberLocale.DecimalSeparator);
  return Separator.size() == 1 ? Separator[0] : QChar('.');
}

// The point test comes before the comma test, so when the locale's separator is ',' a ',' in the
// format makes a point cell.
TDisplCellKind KindOf(QChar Format) {
  if (Format == '8') return dcDigit;
  if (Format == ' ') return dcBlank;
  if (Format == '.' || Format == DecimalSeparator()) return dcPoint;
  if (Format == ':') return dcColon;
  if (Format == ',') return dcComma;
  return dcSegments;
}

// A cell's geometry: the vertical segments stand in the first and last column,
// the horizontal ones span GapX .. GapX + X - 1 between them; the upper vertical
// ones span GapY .. GapY + Y - 1 and the lower ones the same below Mid. A
// segment is T lines thick, growing inward from the cell's edges.
struct TSizes {
  int X, Y, GapX, GapY, T, Spacing;
  // Example: X = Y = 4 and both gaps 2 give Width 8, Mid 7, Bottom 14, Height 15 and Centre 3; the
  // middle segment sits on row 7 and the bottom one on row 14.
  int Width() const { return X + 2 * GapX; }
  int Mid() const { return Y + 2 * GapY - 1; }
  int Bottom() const { return 2 * Mid(); }
  int Height() const { return Bottom() + 1; }
  int Centre() const { return GapX + (X - 1) / 2; }
  // Example with T 1 and Spacing 0: a point, colon or comma advances 3 and a cell of Width 8
  // advances 8; with Spacing 3 a comma advances 0.
  int Advance(TDisplCellKind Kind) const {
    if (Kind == dcPoint || Kind == dcColon) return T + 2;
    // A comma takes what the gap after the cell before does not give it.
    if (Kind == dcComma) return Spacing < T + 2 ? T - Spacing + 2 : 0;
    return Width() + Spacing;
  }
};

TSizes SizesOf(const TDispl& Displ) {
  // Lengths of 0 become 1, and T is held to half of X and of Y rounded up, so bands growing in
  // from opposite edges do not pass each other; X 4 allows T up to 2.
  const int X = std::max<int>(Displ.SizeX(), 1), Y = std::max<int>(Displ.SizeY(), 1);
  const int T = std::min({std::max<int>(Displ.SizeT(), 1), (X + 1) / 2, (Y + 1) / 2});
  return {X, Y, Displ.SpaceSX(), Displ.SpaceSY(), T, Displ.Spacing()};
}

// T parallel lines: the K-th from From + Step * K to To + Step * K.
std::vector<QLine> Band(const TSizes& S, QPoint From, QPoint To, QPoint Step) {
  std::vector<QLine> Lines;
  for (int K = 0; K < S.T; ++K) Lines.emplace_back(From + Step * K, To + Step * K);
  return Lines;
}

std::vector<QLine> Horizontal(const TSizes& S, int Left, int Right, int Y, int Step) {
  return Band(S, {Left, Y}, {Right, Y}, {0, Step});
}

std::vector<QLine> Vertical(const TSizes& S, int X, bool Lower, int Step) {
  // The lower vertical starts GapY rows below the middle row, as the upper one starts GapY rows
  // below the top.
  const int Top = (Lower ? S.Mid() : 0) + S.GapY;
  return Band(S, {X, Top}, {X, Top + S.Y - 1}, {Step, 0});
}

// From the cell's edge at the outer end (upper or lower half) to the centre column at the inner end.
std::vector<QLine> Diagonal(const TSizes& S, bool Right, bool Lower) {
  const int Top = (Lower ? S.Mid() : 0) + S.GapY, Bottom = Top + S.Y - 1;
  // Right-hand diagonals step leftward. For the upper-left one with T 2 and the sizes above, the
  // lines run from (0, 2) to (2, 5) and from (1, 2) to (3, 5), so the last line ends on the centre
  // column.
  const int Direction = Right ? -1 : 1;
  const QPoint Outer(Right ? S.Width() - 1 : 0, Lower ? Bottom : Top);
  const QPoint Inner(S.Centre() - Direction * (S.T - 1), Lower ? Top : Bottom);
  return Band(S, Outer, Inner, {Direction, 0});
}

std::vector<QLine> Segment(const TSizes& S, int Number) {
  const int Left = S.GapX, Right = S.GapX + S.X - 1, Last = S.Width() - 1;
  // Centre and MiddleRow are moved back by half the thickness so that a band T wide is roughly
  // centred on that column or row.
  const int Centre = S.Centre() - (S.T - 1) / 2, MiddleRow = S.Mid() - (S.T - 1) / 2;
  switch (Number) {
    case 0:
      return Horizontal(S, Left, Right, 0, 1);
    case 1:
      return Vertical(S, 0, false, 1);
    case 2:
      return Vertical(S, Last, false, -1);
    case 3:
      return Horizontal(S, Left, Right, MiddleRow, 1);
    case 4:
      return Vertical(S, 0, true, 1);
    case 5:
      return Vertical(S, Last, true, -1);
    case 6:
      return Horizontal(S, Left, Right, S.Bottom(), -1);
    case 7:
      return Diagonal(S, false, false);
    case 8:
      return Vertical(S, Centre, false, 1);
    case 9:
      return Diagonal(S, true, false);
    case 10:
      return Diagonal(S, false, true);
    case 11:
      return Vertical(S, Centre, true, 1);
    case 12:
      return Diagonal(S, true, true);
    // For X 4 and GapX 2 the halves cover columns 2 .. 3 and 4 .. 5; an odd X makes them share the
    // centre column.
    case 13:
      return Horizontal(S, Left, Left + (S.X - 1) / 2, MiddleRow, 1);
    case 14:
      return Horizontal(S, Left + S.X / 2, Right, MiddleRow, 1);
    default:
      return {};
  }
}

}  // namespace

std::uint16_t SevenSegments(QChar Character) {
  const TPattern* Pattern = PatternOf(Character);
  return Pattern != nullptr ? Pattern->Seven : 0;
}

std::uint16_t FourteenSegments(QChar Character) {
  const TPattern* Pattern = PatternOf(Character);
  return Pattern != nullptr ? Pattern->Fourteen : 0;
}

void TDispl::Changed(bool Shows) const {
  if (Shows && OnChange) OnChange();
}

void TDispl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  Changed(true);
}

void TDispl::SetFormat(const QString& Value) {
  if (Value == FFormat) return;
  FFormat = Value;
  Changed(true);
}

// There is no comparison with the old value, so setting an unchanged size or colour still reports
// while Enabled.
void TDispl::Set(std::uint8_t& Field, std::uint8_t Value) {
  Field = Value;
  Changed(FEnabled);
}

void TDispl::Set(TColor& Field, TColor Value) {
  Field = Value;
  Changed(FEnabled);
}

void TDispl::SetSizeX(std::uint8_t Value) { Set(FSizeX, Value); }
void TDispl::SetSizeY(std::uint8_t Value) { Set(FSizeY, Value); }
void TDispl::SetSpaceSX(std::uint8_t Value) { Set(FSpaceSX, Value); }
void TDispl::SetSpaceSY(std::uint8_t Value) { Set(FSpaceSY, Value); }
void TDispl::SetSizeT(std::uint8_t Value) { Set(FSizeT, Value); }
void TDispl::SetSpacing(std::uint8_t Value) { Set(FSpacing, Value); }
void TDispl::SetColorA(TColor Value) { Set(FColorA, Value); }
void TDispl::SetColorD(TColor Value) { Set(FColorD, Value); }

void TDispl::SetSize(std::uint8_t Value) {
  // A value equal to the stored one returns early, even when the sizes were changed by hand since;
  // a preset may report once for each of its six setters.
  if (Value == FSize) return;
  FSize = Value;
  if (Value >= std::size(Presets)) return;
  const std::uint8_t* Preset = Presets[Value];
  SetSizeT(Preset[0]);
  SetSpacing(Preset[1]);
  SetSizeX(Preset[2]);
  SetSizeY(Preset[3]);
  SetSpaceSX(Preset[4]);
  SetSpaceSY(Preset[5]);
}

std::vector<TDisplCell> TDispl::Layout(const QString& Text) const {
  std::vector<TDisplCell> Cells(std::size_t(FFormat.size()));
  // The format's last cell shows the text's last character.
  int Next = int(Text.size()) - 1;
  // Take consumes the current text character only when it matches; an unmatched separator cell
  // stays unlit and leaves the character for the cells to its left.
  auto Take = [&](auto Matches) {
    const bool Lit = Next >= 0 && Matches(Text[Next]);
    if (Lit) --Next;
    return Lit;
  };
  // Example with Format "88.8": text "12.5" gives 1, 2, a lit point and 5, while "125" leaves the
  // point unlit and puts 1, 2, 5 in the digits. Text beyond the format's left end is dropped.
  for (qsizetype I = FFormat.size() - 1; I >= 0; --I) {
    TDisplCell& Cell = Cells[std::size_t(I)];
    Cell = {KindOf(FFormat[I]), 0, ' ', false};
    switch (Cell.Kind) {
      case dcPoint:
        Cell.Lit = Take([](QChar C) { return C == '.' || C == DecimalSeparator(); });
        break;
      case dcColon:
        Cell.Lit = Take([](QChar C) { return C == ':'; });
        break;
      case dcComma:
        Cell.Lit = Take([](QChar C) { return C == ','; });
        break;
      case dcBlank:
        // A blank cell consumes a character whatever it is; Next may fall below -1, which the Next
        // >= 0 tests absorb.
        --Next;
        break;
      default:
        // Digit and fourteen-segment cells take any character, a separator too; once the text is
        // used up they keep ' '.
        if (Next >= 0) Cell.Character = Text[Next--];
    }
  }
  const TSizes S = SizesOf(*this);
  int Left = 0;
  for (TDisplCell& Cell : Cells) {
    Cell.Left = Left;
    Left += S.Advance(Cell.Kind);
  }
  return Cells;
}

QSize TDispl::TextSize(const QString& Text) const {
  const std::vector<TDisplCell> Cells = Layout(Text);
  const TSizes S = SizesOf(*this);
  // An empty format gives width 0; the height is always the cell height.
  return {Cells.empty() ? 0 : Cells.back().Left + S.Advance(Cells.back().Kind), S.Height()};
}

std::vector<QLine> TDispl::SegmentLines(int Number) const { return Segment(SizesOf(*this), Number); }

void TDispl::DrawText(TDBitmap& Bitmap, const QString& Text, const QRect& R) const {
  const QSize Size = TextSize(Text);
  const QPoint Origin(R.left() + (R.width() - Size.width()) / 2, R.top() + (R.height() - Size.height()) / 2);
  const TSizes S = SizesOf(*this);
  for (const TDisplCell& Cell : Layout(Text)) {
    const QPoint At = Origin + QPoint(Cell.Left, 0);
    // Low puts a dot's last row on the cell's bottom row; x 1 keeps one free column on each side
    // of a T + 2 wide cell.
    const int Dot = S.T, Low = S.Bottom() - S.T + 1;
    switch (Cell.Kind) {
      case dcBlank:
        break;
      case dcPoint:
        DrawDot(Bitmap, QRect(At + QPoint(1, Low), QSize(Dot, Dot)), Cell.Lit);
        break;
      case dcColon:
        for (int Half : {0, S.Mid()})
          DrawDot(Bitmap, QRect(At + QPoint(1, Half + S.GapY + (S.Y - Dot) / 2), QSize(Dot, Dot)), Cell.Lit);
        break;
      case dcComma:
        // A point with a tail, in the gap after the cell before.
        DrawDot(Bitmap, QRect(At + QPoint(1 - S.Spacing, Low - 1), QSize(Dot, Dot + 1)), Cell.Lit);
        break;
      default:
        DrawSegments(Bitmap, Cell, At);
    }
  }
}

void TDispl::DrawDot(TDBitmap& Bitmap, const QRect& Dot, bool Lit) const {
  Bitmap.Bar(Dot, Lit ? FColorA : FColorD, ef16);
}

void TDispl::DrawSegments(TDBitmap& Bitmap, const TDisplCell& Cell, QPoint At) const {
  // Only "8" cells use the seven-segment patterns; every other kind that reaches here uses
  // fourteen.
  const bool Seven = Cell.Kind == dcDigit;
  const std::uint16_t Lit = Seven ? SevenSegments(Cell.Character) : FourteenSegments(Cell.Character);
  const TSizes S = SizesOf(*this);
  for (int Number = 0; Number < (Seven ? SevenCount : FourteenCount); ++Number) {
    if (!Seven && Number == Middle) continue;
    const TColor Color = (Lit >> Number & 1) != 0 ? FColorA : FColorD;
    if (Color == clNone) continue;
    // Segment gives lines relative to the cell's top-left, so each is moved by At.
    for (const QLine& Line : Segment(S, Number)) Bitmap.Line(At + Line.p1(), At + Line.p2(), Color, ef16);
  }
}
