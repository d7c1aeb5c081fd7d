// The segment display: which segments each character lights, which character
// each cell of a format shows, the size presets and what the drawing lights.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "framework/controls/uDispl.h"
#include "framework/numbers/uOutputFormat.h"

namespace {

constexpr TColor Lit = clWhite;
constexpr TColor Unlit = clGray;
constexpr TColor Background = RGBColor(0, 0, 64);

// Sets bit N for each segment index N; for example Bits({2, 5}) is 0x24.
std::uint16_t Bits(std::initializer_list<int> Segments) {
  std::uint16_t Result = 0;
  for (int Segment : Segments) Result |= std::uint16_t(1u << Segment);
  return Result;
}

// One character with its expected masks for a seven-segment and a fourteen-segment cell.
struct TSegmentRow {
  char Character;
  std::uint16_t Seven;
  std::uint16_t Fourteen;
};

class SegmentTable : public ::testing::TestWithParam<TSegmentRow> {};

TEST_P(SegmentTable, LightsTheRowsSegments) {
  const TSegmentRow& Row = GetParam();
  EXPECT_EQ(SevenSegments(QChar(Row.Character)), Row.Seven);
  EXPECT_EQ(FourteenSegments(QChar(Row.Character)), Row.Fourteen);
}

// Each row is checked against both segment functions at once.
INSTANTIATE_TEST_SUITE_P(Rows, SegmentTable,
                         ::testing::Values(TSegmentRow{'-', Bits({3}), Bits({13, 14})},
                                           TSegmentRow{'0', Bits({0, 1, 2, 4, 5, 6}), Bits({0, 1, 2, 4, 5, 6})},
                                           TSegmentRow{'1', Bits({2, 5}), Bits({2, 5})},
                                           TSegmentRow{'4', Bits({1, 2, 3, 5}), Bits({1, 2, 5, 13, 14})},
                                           TSegmentRow{'8', Bits({0, 1, 2, 3, 4, 5, 6}),
                                                       Bits({0, 1, 2, 4, 5, 6, 13, 14})},
                                           TSegmentRow{'B', Bits({1, 3, 4, 5, 6}), Bits({0, 2, 5, 6, 8, 11, 14})},
                                           TSegmentRow{'K', Bits({1, 2, 3, 4, 5}), Bits({8, 9, 11, 12})},
                                           TSegmentRow{'M', Bits({0, 1, 2, 4, 5}), Bits({1, 2, 4, 5, 7, 9})},
                                           TSegmentRow{'N', Bits({3, 4, 5}), Bits({1, 2, 4, 5, 7, 12})},
                                           TSegmentRow{'Q', Bits({0, 1, 2, 3, 5}), Bits({0, 1, 2, 4, 5, 6, 12})},
                                           TSegmentRow{'R', Bits({3, 4}), Bits({0, 1, 2, 4, 12, 13, 14})},
                                           TSegmentRow{'V', Bits({4, 5, 6}), Bits({1, 4, 9, 10})},
                                           TSegmentRow{'Z', Bits({0, 2, 3, 4, 6}), Bits({0, 6, 9, 10})},
                                           // Letters in either case; anything else is blank.
                                           TSegmentRow{'y', Bits({1, 2, 3, 5, 6}), Bits({7, 9, 11})},
                                           TSegmentRow{'%', 0, 0}, TSegmentRow{' ', 0, 0}, TSegmentRow{'.', 0, 0}));

// One format and text, and the cells Layout yields for them, written one character per cell.
struct TLayoutRow {
  const char* Name;
  const char* Format;
  const char* Text;
  // Per cell: the character shown, or for points, colons and commas "*" lit and "_" unlit.
  const char* Shown;
};

class FormatCells : public ::testing::TestWithParam<TLayoutRow> {
 protected:
  // The global decimal separator becomes "," so the "8,8" row can treat the comma as a point;
  // TearDown restores the default so other tests see the usual locale.
  void SetUp() override {
    NumberLocale = TNumberLocale{};
    NumberLocale.DecimalSeparator = ",";
  }
  void TearDown() override { NumberLocale = TNumberLocale{}; }
};

// Point, colon and comma cells are written as '*' or '_' by their lit state, and every other cell
// as its character.
TEST_P(FormatCells, ShowTheTextFromItsEnd) {
  const TLayoutRow& Row = GetParam();
  TDispl Displ;
  Displ.SetFormat(Row.Format);
  std::string Shown;
  for (const TDisplCell& Cell : Displ.Layout(Row.Text)) {
    if (Cell.Kind == dcPoint || Cell.Kind == dcColon || Cell.Kind == dcComma)
      Shown += Cell.Lit ? '*' : '_';
    else
      Shown += char(Cell.Character.unicode());
  }
  EXPECT_EQ(Shown, Row.Shown);
}

// Worked rows: format "88" with "50.0%" keeps the last two characters, '0' and '%'; "888" with "7"
// leaves the two leading cells blank. The name function gives each case its Name.
INSTANTIATE_TEST_SUITE_P(
    Rows, FormatCells,
    ::testing::Values(TLayoutRow{"LastTwoOfAPercentage", "88", "50.0%", "0%"},
                      TLayoutRow{"ShortTextLeavesLeadingCellsBlank", "888", "7", "  7"},
                      TLayoutRow{"PointTakesAPoint", "88.8", "12.5", "12*5"},
                      // A point that finds no point takes nothing: the digit goes to the cell before.
                      TLayoutRow{"PointWithoutAPointStaysUnlit", "8.8", "42", "4_2"},
                      TLayoutRow{"TheLocaleSeparatorIsAPointToo", "8,8", "4,2", "4*2"},
                      TLayoutRow{"ColonTakesAColon", "88:88", "12:34", "12*34"},
                      TLayoutRow{"BlankCellTakesACharacter", "8 8", "123", "1 3"},
                      TLayoutRow{"OtherFormatCharactersAreFourteenSegmentCells", "AA", "OK", "OK"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// SetSize(3) writes the thickness, spacing, segment lengths and gaps together; SetSize(9) changes
// only Size, so SizeX stays 6; SetSize(0) writes zeros.
TEST(Displ, ASizePresetWritesTheSizesAndALargerOneIsOnlyStored) {
  TDispl Displ;
  Displ.SetSize(3);
  EXPECT_EQ(Displ.SizeT(), 3);
  EXPECT_EQ(Displ.Spacing(), 3);
  EXPECT_EQ(Displ.SizeX(), 6);
  EXPECT_EQ(Displ.SizeY(), 6);
  EXPECT_EQ(Displ.SpaceSX(), 2);
  EXPECT_EQ(Displ.SpaceSY(), 2);
  Displ.SetSize(9);
  EXPECT_EQ(Displ.Size(), 9);
  EXPECT_EQ(Displ.SizeX(), 6);
  Displ.SetSize(0);
  EXPECT_EQ(Displ.SizeX(), 0);
  EXPECT_EQ(Displ.SpaceSY(), 0);
}

// Sizes and colours set before SetEnabled(true) raise no OnChange. SetFormat notifies even then,
// but only once for the same format given twice. Enabling notifies, and after that SetSizeY does
// too.
TEST(Displ, SizesAndColoursNotifyOnlyWhileEnabled) {
  TDispl Displ;
  int Changes = 0;
  Displ.OnChange = [&] { ++Changes; };
  Displ.SetSizeX(7);
  Displ.SetColorA(clLime);
  EXPECT_EQ(Changes, 0);
  Displ.SetFormat("888");
  Displ.SetFormat("888");
  EXPECT_EQ(Changes, 1);
  Displ.SetEnabled(true);
  EXPECT_EQ(Changes, 2);
  Displ.SetSizeY(7);
  EXPECT_EQ(Changes, 3);
}

// With thickness 9 but lengths only 4 and 6, segment 0 is drawn as two lines; thickness 0 still
// gives one line.
TEST(Displ, ThicknessIsLimitedByTheSegmentLengths) {
  TDispl Displ;
  Displ.SetSizeT(9);
  Displ.SetSizeX(4);
  Displ.SetSizeY(6);
  EXPECT_EQ(Displ.SegmentLines(0).size(), 2u);
  Displ.SetSizeT(0);
  EXPECT_EQ(Displ.SegmentLines(0).size(), 1u);
}

// Halfway along a sloping line the pixel is one of the four around the exact point.
bool HalfwayIs(const TDBitmap& Bitmap, const QLine& Line, TColor Color) {
  // The midpoint is computed in floating point; when it falls between pixels, the four neighbours
  // below are tried.
  const QPointF Point = QPointF(Line.p1()) + QPointF(Line.p2() - Line.p1()) / 2;
  for (const int X : {int(std::floor(Point.x())), int(std::ceil(Point.x()))})
    for (const int Y : {int(std::floor(Point.y())), int(std::ceil(Point.y()))})
      if ((Bitmap.Pixel(X, Y) & 0xFFFFFF) == Color) return true;
  return false;
}

// Each character drawn alone in a digit and a fourteen-segment cell: the middle
// pixel of each of a segment's lines shows whether it is lit.
class SegmentDrawing : public ::testing::TestWithParam<bool> {};

// For each character, every segment's lines must show the lit colour where its bit is set and the
// unlit colour elsewhere. Unlit is a real colour here, so unlit segments are drawn and can be
// checked.
TEST_P(SegmentDrawing, LightsExactlyTheTablesSegments) {
  const bool Seven = GetParam();
  TDispl Displ;
  // Format "8" makes the single cell a seven-segment digit, and "W" makes it a fourteen-segment
  // cell, as in the format rows above.
  Displ.SetFormat(Seven ? "8" : "W");
  Displ.SetColorA(Lit);
  Displ.SetColorD(Unlit);
  // Each bitmap is exactly the size of one cell.
  const QSize Size = Displ.TextSize("8");
  for (QChar Character : QString("-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
    TDBitmap Bitmap(Size.width(), Size.height(), Background);
    Displ.DrawText(Bitmap, Character, Bitmap.ClientRect());
    const std::uint16_t Segments = Seven ? SevenSegments(Character) : FourteenSegments(Character);
    for (int Segment = 0; Segment < (Seven ? 7 : 15); ++Segment) {
      // Fourteen-segment cells skip segment 3; no fourteen-segment mask in the table above uses
      // bit 3.
      if (!Seven && Segment == 3) continue;
      // >> binds tighter than &, so this is the segment's own bit.
      const TColor Expected = (Segments >> Segment & 1) != 0 ? Lit : Unlit;
      for (const QLine& Line : Displ.SegmentLines(Segment)) {
        EXPECT_TRUE(HalfwayIs(Bitmap, Line, Expected))
            << "character " << Character.toLatin1() << ", segment " << Segment;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cells, SegmentDrawing, ::testing::Values(true, false),
                         [](const auto& Info) { return Info.param ? "Seven" : "Fourteen"; });

// The bounding box of the lit pixels.
QRect LitBox(const TDBitmap& Bitmap) {
  // A union of one-pixel rectangles, which stays null when nothing is lit.
  QRect Box;
  for (int Y = 0; Y < Bitmap.Height(); ++Y)
    for (int X = 0; X < Bitmap.Width(); ++X)
      if ((Bitmap.Pixel(X, Y) & 0xFFFFFF) == Lit) Box |= QRect(X, Y, 1, 1);
  return Box;
}

TEST(Displ, TextIsCentredAndUnlitSegmentsCanBeLeftOut) {
  TDispl Displ;
  Displ.SetFormat("88");
  Displ.SetColorA(Lit);
  // With clNone as the unlit colour, unlit segments are not drawn and the background shows
  // through.
  Displ.SetColorD(clNone);
  const QSize Size = Displ.TextSize("88");
  // Each of the two cells is one segment length, a gap on either side and the spacing.
  EXPECT_EQ(Size.width(), 2 * (Displ.SizeX() + 2 * Displ.SpaceSX() + Displ.Spacing()));
  // The 40 by 20 margin checks centring: the lit box must equal the text size and start at (20,
  // 10).
  TDBitmap Bitmap(Size.width() + 40, Size.height() + 20, Background);
  Displ.DrawText(Bitmap, "88", Bitmap.ClientRect());
  const QRect Box = LitBox(Bitmap);
  EXPECT_EQ(Box.size(), Size);
  EXPECT_EQ(Box.left(), 20);
  EXPECT_EQ(Box.top(), 10);

  TDBitmap One(Size.width(), Size.height(), Background);
  Displ.DrawText(One, "1", One.ClientRect());
  for (int Y = 0; Y < One.Height(); ++Y)
    for (int X = 0; X < One.Width(); ++X)
      EXPECT_TRUE((One.Pixel(X, Y) & 0xFFFFFF) == Lit || (One.Pixel(X, Y) & 0xFFFFFF) == Background)
          << "unlit segments are left out";
  // "1" in an "88" format goes to the second cell, so its lit pixels start at or beyond half the
  // width.
  EXPECT_GE(LitBox(One).left(), Size.width() / 2) << "a single character goes to the last cell";
}

}  // namespace

// Chooses the offscreen platform before QApplication exists, unless another one is already set.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
