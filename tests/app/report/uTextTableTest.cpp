// Columns counted as the screen shows them, and tables that line up in any language.
#include <gtest/gtest.h>

#include "app/report/uTextTable.h"

namespace {

struct TWidthCase {
  const char* Name;
  std::string Text;
  std::size_t Width;
};

// Prints only the name, so a failing case is labelled by it and not by the raw bytes of its text.
void PrintTo(const TWidthCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DisplayWidthOf : public testing::TestWithParam<TWidthCase> {};

TEST_P(DisplayWidthOf, CountsColumnsNotBytes) { EXPECT_EQ(DisplayWidth(GetParam().Text), GetParam().Width); }

// An umlaut and the micro sign each take one column, a combining accent takes none, and the two
// wide characters and the emoji take two each. Each stray or cut-off byte counts as one column.
INSTANTIATE_TEST_SUITE_P(Texts, DisplayWidthOf,
                         testing::Values(TWidthCase{"Empty", "", 0}, TWidthCase{"Ascii", "Case", 4},
                                         TWidthCase{"Umlaut", "Platinenzähler", 14},
                                         TWidthCase{"MicroSign", "81.2 µs", 7},
                                         TWidthCase{"CombiningAccent", "Cafe\u0301", 4},
                                         TWidthCase{"Wide", "\u65e5\u672c", 4}, TWidthCase{"Emoji", "\U0001F600", 2},
                                         TWidthCase{"StrayBytes", "a\xFF\x80z", 4},
                                         TWidthCase{"CutSequence", "\xE2\x82", 2}),
                         [](const testing::TestParamInfo<TWidthCase>& Info) { return std::string(Info.param.Name); });

TEST(TextTable, GermanLabelsLineUpTheirValues) {
  // The labels are at most 15 columns wide. With a one-space gap every value starts in column 16,
  // even though the umlaut takes two bytes, and an empty last cell still leaves its padding.
  const std::string Table = TextTable({{"Betriebssystem:", "Debian"},
                                       {"Platinenzähler:", "1.000.000.000 Hz"},
                                       {"Prozessor:", "Zen 4"},
                                       {"Zugesichert:", ""}},
                                      {TAlign::Left, TAlign::Left}, " ");
  EXPECT_EQ(Table,
            "Betriebssystem: Debian\n"
            "Platinenzähler: 1.000.000.000 Hz\n"
            "Prozessor:      Zen 4\n"
            "Zugesichert:    \n");
}

TEST(TextTable, FiguresEndOnOneColumnAndWordsEndTheirLines) {
  // The second column is right-aligned to its widest figure, 1.234,5, with the default gap of two
  // spaces. The third column is left-aligned, and a row that lacks it ends right after its figure,
  // with no trailing spaces.
  const std::string Table = TextTable({{"Fall", "MB/s", "Größe"}, {"Zufällig", "5,0", "4 KiB"}, {"x", "1.234,5"}},
                                      {TAlign::Left, TAlign::Right});
  EXPECT_EQ(Table,
            "Fall         MB/s  Größe\n"
            "Zufällig      5,0  4 KiB\n"
            "x         1.234,5\n");
}

}  // namespace
