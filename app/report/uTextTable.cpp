/*
 * Measures how many screen columns UTF-8 text takes, pads rows of cells into aligned columns, and
 * writes Markdown table rows. DisplayWidth walks the text with Decode and adds up CharacterWidth,
 * which checks each code point against the ZeroWidth and Wide range tables. TextTable first finds
 * each column's widest cell with DisplayWidth. Cell then measures each cell again to pad it to
 * that width.
 */
#include "app/report/uTextTable.h"

#include <algorithm>
#include <utility>

namespace {

struct TRange {
  char32_t First;
  char32_t Last;
};

// Marks that sit on the character before them, and the characters that take
// no room at all (zero-width space and joiners, direction marks, the byte-order mark).
constexpr TRange ZeroWidth[] = {{0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
                                {0x064B, 0x065F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
                                {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
                                {0xFEFF, 0xFEFF}};

// Hangul, the CJK scripts and their punctuation, full-width forms and emoji: two columns each.
constexpr TRange Wide[] = {{0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},  {0x3400, 0x4DBF},
                           {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},  {0xF900, 0xFAFF},
                           {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},  {0x1F300, 0x1F64F},
                           {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};

template <std::size_t N>
bool Within(char32_t Point, const TRange (&Ranges)[N]) {
  // This is a linear scan, so the order of the ranges in a table does not matter.
  return std::any_of(std::begin(Ranges), std::end(Ranges),
                     [Point](const TRange& Range) { return Point >= Range.First && Point <= Range.Last; });
}

// The character that starts at Text[At] and the bytes it takes. A byte that
// starts no valid sequence stands for itself, so every byte is read once.
std::pair<char32_t, std::size_t> Decode(std::string_view Text, std::size_t At) {
  const auto Lead = static_cast<unsigned char>(Text[At]);
  // The lead byte decides the sequence length. Bytes below 0xC2 (ASCII, continuation bytes and
  // overlong two-byte leads) and bytes from 0xF5 up are taken as single bytes.
  const std::size_t Length = Lead < 0xC2 ? 1 : Lead < 0xE0 ? 2 : Lead < 0xF0 ? 3 : Lead < 0xF5 ? 4 : 1;
  // A sequence cut short by the end of Text is also read as one byte, so the loop in DisplayWidth
  // always moves forward.
  if (Length == 1 || At + Length > Text.size()) return {Lead, 1};
  // Keeps only the lead byte's payload bits. For Length 3, 0x7F >> 3 = 0x0F keeps four bits, so
  // bytes E2 82 AC decode to 0x2, then 0x82, then 0x20AC.
  char32_t Point = Lead & (0x7Fu >> Length);
  for (std::size_t k = 1; k < Length; ++k) {
    const auto Next = static_cast<unsigned char>(Text[At + k]);
    // A byte that is not a continuation byte ends the attempt. Only the lead byte is consumed, and
    // the next byte is decoded afresh.
    if ((Next & 0xC0) != 0x80) return {Lead, 1};
    Point = Point << 6 | (Next & 0x3Fu);
  }
  return {Point, Length};
}

std::size_t CharacterWidth(char32_t Point) {
  // ASCII is never zero-width and nothing below 0x1100 is wide, so most text skips both table
  // lookups.
  if (Point >= 0x80 && Within(Point, ZeroWidth)) return 0;
  return Point >= 0x1100 && Within(Point, Wide) ? 2 : 1;
}

std::string Cell(const std::string& Text, std::size_t Width, TAlign Align, bool EndsRow) {
  // std::min keeps the fill length from wrapping around when a cell is wider than Width.
  const std::string Fill(Width - std::min(Width, DisplayWidth(Text)), ' ');
  if (Align == TAlign::Right) return Fill + Text;
  // The last cell of a row, when left-aligned, gets no trailing blanks.
  return EndsRow ? Text : Text + Fill;
}

std::string MarkdownCell(const std::string& Text) {
  std::string Cell;
  for (char Char : Text) {
    // A pipe gets a backslash before it so that it does not split the cell.
    if (Char == '|') Cell += '\\';
    Cell += Char == '\r' || Char == '\n' ? ' ' : Char;
  }
  return Cell;
}

}  // namespace

std::size_t DisplayWidth(std::string_view Text) {
  std::size_t Width = 0;
  for (std::size_t At = 0; At < Text.size();) {
    const auto [Point, Length] = Decode(Text, At);
    Width += CharacterWidth(Point);
    At += Length;
  }
  return Width;
}

std::string TextTable(const std::vector<TTextRow>& Rows, const std::vector<TAlign>& Align, std::string_view Gap) {
  std::vector<std::size_t> Widths;
  for (const TTextRow& Row : Rows) {
    // Rows may differ in length. Widths grows to the longest row, and a short row affects only its
    // own columns.
    Widths.resize(std::max(Widths.size(), Row.size()));
    for (std::size_t Column = 0; Column < Row.size(); ++Column)
      Widths[Column] = std::max(Widths[Column], DisplayWidth(Row[Column]));
  }
  std::string Table;
  for (const TTextRow& Row : Rows) {
    for (std::size_t Column = 0; Column < Row.size(); ++Column) {
      if (Column > 0) Table += Gap;
      // Columns beyond the end of Align default to Left.
      const TAlign Side = Column < Align.size() ? Align[Column] : TAlign::Left;
      // EndsRow is true for each row's own last cell, so a shortened row also ends without
      // trailing blanks.
      Table += Cell(Row[Column], Widths[Column], Side, Column + 1 == Row.size());
    }
    Table += '\n';
  }
  return Table;
}

std::string MarkdownRow(const TTextRow& Cells) {
  std::string Row = "|";
  for (const std::string& Cell : Cells) Row += " " + MarkdownCell(Cell) + " |";
  return Row + "\n";
}
