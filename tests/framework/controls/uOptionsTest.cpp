/*
 * Tests the option table layer: reading and writing option values in an INI section, bounding and
 * checking stored text, defaults and their comparison, names taken from enumeration names, labels
 * and control names, and the grid that places option rows. The OptionsFile fixture pairs the
 * AllStyles table with a TParam vector of the same length and a TDIniFile in a temporary folder.
 * Each test writes keys straight into the file, calls ReadWriteOptions, and checks the TParam that
 * sits at the same index as the named option. Options and Params must stay index-aligned, because
 * Param finds an option by name and returns the TParam at that index.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"
#include "framework/controls/uOptions.h"
#include "framework/files/uDIniFile.h"

namespace {

// The section that every fixture read and write uses.
const std::string kSection = "Options";

// One option of every style that stores a value, and a button.
std::vector<TOption> AllStyles() {
  // The combo's range 10..12 maps onto its three tab-separated items, so the default 11 is the
  // second item, "Normal". The colour option takes the whole int32 range, so the stored "-1" below
  // reads back unchanged.
  return {
      {"Check", vsCheck, 1, 0, 1, ""},
      {"Days", vsSpin, 30, 0, 365, ""},
      {"Scale", vsFloat, 2, 0, 10, ""},
      {"Mode", vsCombo, 11, 10, 12, "Fast\tNormal\tSafe"},
      {"Reset", vsButton, 0, 0, 0, ""},
      {"Title", vsString, 0, 0, 0, "untitled"},
      {"Log", vsFilename, 0, 0, 0, "/tmp/a.log"},
      {"Folder", vsDirectory, 0, 0, 0, "/tmp"},
      {"Notes", vsStrings, 0, 0, 0, "one"},
      {"Wait", vsTime, 1500, 0, 60000, ""},
      {"Color", vsColor, 0xFF, INT32_MIN, INT32_MAX, ""},
  };
}

class OptionsFile : public ::testing::Test {
 protected:
  TTempFolder Folder;
  // Members are initialised in declaration order, so Folder exists before its path builds the file
  // name.
  TDIniFile Ini{Folder / "options.ini"};
  std::vector<TOption> Options = AllStyles();
  // This relies on Options being declared above it, so that Options.size() is already known.
  std::vector<TParam> Params = std::vector<TParam>(Options.size());

  // false selects the reading direction: values go from kSection of Ini into Params.
  void Read() { ReadWriteOptions(Options, Params, false, kSection, Ini); }
  // A linear search by name; an unknown name throws, so a mistyped name fails the test instead of
  // reading another option's value.
  TParam& Param(const std::string& Name) {
    for (size_t i = 0; i < Options.size(); ++i)
      if (Options[i].Name == Name) return Params[i];
    throw std::out_of_range(Name);
  }
};

// With an empty file, every option reads as its default except the multi-line text.
TEST_F(OptionsFile, MissingKeysGiveTheDefaults) {
  Read();
  for (size_t i = 0; i < Options.size(); ++i) {
    SCOPED_TRACE(Options[i].Name);
    // A multi-line text without a key is empty rather than its default.
    EXPECT_EQ(OptionIsDefault(Options[i], Params[i]), Options[i].Style != vsStrings);
  }
  // Reading a check with no key gives 1, while SetOptionDefaults gives -1 (see
  // DefaultsAndTheirComparison).
  EXPECT_EQ(Param("Check").Value, 1);
  EXPECT_EQ(Param("Notes").Text, "");
}

// Keys are never deleted between cases, but each case checks only its own key. Days clamps 500 to
// Maximum 365 and -4 to Minimum 0. Mode accepts an item's text ("Safe" is index 2, so 10 + 2 =
// 12), truncates 11.4 to 11, clamps 99 to 12, and keeps the default 11 for text it cannot read.
TEST_F(OptionsFile, StoredValuesAreBoundedOnReading) {
  const struct {
    const char* Key;
    const char* Stored;
    std::int32_t Value;
  } Cases[] = {
      {"Check", "2", 0},  // only bit 0 counts
      {"Check", "3", 1},    {"Days", "500", 365},  {"Days", "-4", 0},    {"Wait", "99999999", 60000},
      {"Mode", "Safe", 12}, {"Mode", "12", 12},    {"Mode", "11.4", 11},  // a number within the range
      {"Mode", "99", 12},   {"Mode", "bogus", 11}, {"Mode", "", 11},     {"Color", "-1", -1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Key) + "=" + Case.Stored);
    Ini.WriteString(kSection, Case.Key, Case.Stored);
    Read();
    EXPECT_EQ(Param(Case.Key).Value, Case.Value);
  }
}

// A hand-edited file's slip keeps the default and is named in the log; a
// number with thousands commas is still a number.
TEST_F(OptionsFile, AStoredValueThatIsNoNumberKeepsTheDefault) {
  const struct {
    const char* Key;
    const char* Stored;
    std::int32_t Value;
    bool Warned;
  } Cases[] = {
      {"Days", "12days", 30, true}, {"Days", "abc", 30, true}, {"Wait", "1,500", 1500, false},
      {"Check", "yes", 1, true},    {"Days", "+7", 7, false},  {"Color", "0x10", 0xFF, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Key) + "=" + Case.Stored);
    // The log is created inside the loop, so each case counts only its own warnings.
    TCapturedLog Log;
    Ini.WriteString(kSection, Case.Key, Case.Stored);
    Read();
    EXPECT_EQ(Param(Case.Key).Value, Case.Value);
    // ASSERT rather than EXPECT, so Entries()[0] is read only when an entry exists.
    ASSERT_EQ(Log.Entries().size(), Case.Warned ? 1u : 0u);
    if (Case.Warned) {
      // The warning has to quote the offending stored text.
      EXPECT_NE(Log.Entries()[0].find(Case.Stored), std::string::npos) << Log.Entries()[0];
    }
    // Read rereads every key, so a bad value left behind here would log again in the next case and
    // break its count.
    Ini.DeleteKey(kSection, Case.Key);
  }
}

// Values go through a saved file and a fresh TDIniFile into a fresh TParam vector, so nothing
// carries over in memory.
TEST_F(OptionsFile, ValuesRoundTrip) {
  Param("Check").Value = -1;  // the dialog's true
  Param("Days").Value = 7;
  Param("Scale").RealValue = 0.125;
  Param("Mode").Value = 12;
  // The "=" in the title and the CR, LF, backslash and trailing newline in the notes must all
  // survive storage.
  Param("Title").Text = "a = b";
  Param("Notes").Text = "first\r\nsecond\\third\n";
  Param("Wait").Value = 250;
  Param("Color").Value = 0x123456;
  // A copy taken before writing, to compare against after reading back.
  const std::vector<TParam> Saved = Params;
  ReadWriteOptions(Options, Params, true, kSection, Ini);
  // The combo is stored as its item's text: 12 - 10 = 2 selects "Safe".
  EXPECT_EQ(Ini.ReadString(kSection, "Mode", ""), "Safe");
  // A button has no value, so it gets no key.
  EXPECT_FALSE(Ini.ValueExists(kSection, "Reset"));
  ASSERT_TRUE(Ini.Save());

  TDIniFile Again(Folder / "options.ini");
  // This local vector hides the fixture's Read method for the rest of the test.
  std::vector<TParam> Read(Options.size());
  ReadWriteOptions(Options, Read, false, kSection, Again);
  for (size_t i = 0; i < Options.size(); ++i) {
    SCOPED_TRACE(Options[i].Name);
    EXPECT_EQ(Read[i].Text, Saved[i].Text);
    EXPECT_EQ(Read[i].RealValue, Saved[i].RealValue);
    // A check written as -1 reads back as 1.
    EXPECT_EQ(Read[i].Value, Options[i].Style == vsCheck ? 1 : Saved[i].Value);
  }
}

// Maximum 20 allows 17, but 17 - 10 = 7 is beyond the three items, so the value is written as the
// number. On reading, "17" is accepted because it lies within 10..20.
TEST_F(OptionsFile, ComboValueBeyondItsItemsIsStoredAsNumber) {
  Options[3].Maximum = 20;
  Param("Mode").Value = 17;
  ReadWriteOptions(Options, Params, true, kSection, Ini);
  EXPECT_EQ(Ini.ReadString(kSection, "Mode", ""), "17");
  // Cleared, so the 17 seen afterwards can only come from the file.
  Param("Mode").Value = 0;
  Read();
  EXPECT_EQ(Param("Mode").Value, 17);
}

// The invalid row comes after valid ones, and the error still comes before any key is written,
// including the earlier Days row.
TEST_F(OptionsFile, UnknownStyleStopsBeforeAnythingIsStored) {
  Options.push_back({"Broken", vsUnknown, 0, 0, 0, ""});
  // Keeps Params as long as Options, so Param and ReadWriteOptions stay aligned.
  Params.resize(Options.size());
  Param("Days").Value = 9;
  try {
    ReadWriteOptions(Options, Params, true, kSection, Ini);
    FAIL() << "no error";
  } catch (const EInvalidOption& Error) {
    EXPECT_STREQ(Error.what(), "Invalid option visual style.");
  }
  EXPECT_FALSE(Ini.ValueExists(kSection, "Days"));
  EXPECT_THROW(Read(), EInvalidOption);
  // Reading throws too, and the stored 9 shows Params was left as it was.
  EXPECT_EQ(Param("Days").Value, 9);
}

// SetOptionDefaults makes every row equal its default. A check becomes -1, the float's 2 goes into
// RealValue, and the multi-line default "one" goes into Text, unlike reading a missing key.
TEST(Options, DefaultsAndTheirComparison) {
  const std::vector<TOption> Options = AllStyles();
  std::vector<TParam> Params(Options.size());
  SetOptionDefaults(Options, Params);
  for (size_t i = 0; i < Options.size(); ++i) EXPECT_TRUE(OptionIsDefault(Options[i], Params[i])) << Options[i].Name;
  EXPECT_EQ(Params[0].Value, -1);
  EXPECT_EQ(Params[2].RealValue, 2.0);
  EXPECT_EQ(Params[8].Text, "one");

  TParam Check;
  Check.Value = 5;  // any value but 0 is true
  EXPECT_TRUE(OptionIsDefault(Options[0], Check));
  Check.Value = 0;
  EXPECT_FALSE(OptionIsDefault(Options[0], Check));
  // Starting from a default copy means that only the one changed field makes the row differ.
  TParam Changed = Params[1];
  Changed.Value = 31;
  EXPECT_FALSE(OptionIsDefault(Options[1], Changed));
  Changed = Params[5];
  Changed.Text = "other";
  EXPECT_FALSE(OptionIsDefault(Options[5], Changed));
}

// A style value outside the enumeration (200) is handled like vsUnknown. SetOptionDefault throws
// with a message different from the one ReadWriteOptions gives, and leaves Value at 3.
TEST(Options, UnknownStyleIsAnInvalidType) {
  for (const TVisualStyle Style : {vsUnknown, TVisualStyle(200)}) {
    const TOption Option{"Broken", Style, 0, 0, 0, ""};
    TParam Param;
    Param.Value = 3;
    EXPECT_THROW(OptionIsDefault(Option, Param), EInvalidOption);
    try {
      SetOptionDefault(Option, Param);
      FAIL() << "no error";
    } catch (const EInvalidOption& Error) {
      EXPECT_STREQ(Error.what(), "Invalid option type.");
    }
    EXPECT_EQ(Param.Value, 3);
  }
}

// Each name loses its first two characters: "goTint" gives "Tint", and the one-character "g" gives
// "". Options beyond the three names keep their names. Only the colour row is widened to the full
// int32 range; the others keep Maximum 0.
TEST(Options, NamesFromTheEnumeration) {
  constexpr std::array<std::string_view, 3> Names = {"goStartMenuIcon", "goTint", "g"};
  std::vector<TOption> Options(4);
  Options[1].Style = vsColor;
  Options[3].Name = "Untouched";
  SetOptionNames(Names, Options);
  EXPECT_EQ(Options[0].Name, "StartMenuIcon");
  EXPECT_EQ(Options[1].Name, "Tint");
  EXPECT_EQ(Options[1].Minimum, INT32_MIN);
  EXPECT_EQ(Options[1].Maximum, INT32_MAX);
  EXPECT_EQ(Options[0].Maximum, 0);
  EXPECT_EQ(Options[2].Name, "");
  EXPECT_EQ(Options[3].Name, "Untouched");
}

// OptionLabel puts a space before each inner capital. OptionControlName drops spaces and hyphens,
// keeps underscores, and prefixes "N" when the result starts with a digit or is empty. ComboItems
// splits on tabs and keeps empty items.
TEST(Options, LabelsControlNamesAndItems) {
  EXPECT_EQ(OptionLabel("StartMenuIcon"), "Start Menu Icon");
  EXPECT_EQ(OptionLabel("Sound"), "Sound");
  EXPECT_EQ(OptionControlName("Start Menu-Icon"), "StartMenuIcon");
  EXPECT_EQ(OptionControlName("3D_view"), "N3D_view");
  EXPECT_EQ(OptionControlName("--"), "N");
  EXPECT_EQ(ComboItems({"M", vsCombo, 0, 0, 0, "a\t\tc"}), (std::vector<std::string>{"a", "", "c"}));
  EXPECT_TRUE(ComboItems({"M", vsCombo, 0, 0, 0, ""}).empty());
}

// Columns grow as the cases show, but never past ColumnsFit, and rows are Count divided by Columns
// rounded up. For example, 40 over 3 gives 14, and 30 with ColumnsFit 2 stays at 2 columns of 15
// even though 8 rows fit. A count of 0 still gives one column.
TEST(Options, GridAddsColumnsWhileRowsDoNotFit) {
  const struct {
    std::int32_t Count, ColumnsFit, RowsFit, Columns, Rows;
  } Cases[] = {
      {9, 6, 25, 1, 9}, {17, 6, 25, 2, 9}, {0, 6, 25, 1, 0}, {40, 6, 25, 3, 14},
      {30, 6, 8, 5, 6}, {30, 2, 8, 2, 15}, {9, 1, 3, 1, 9},
  };
  for (const auto& Case : Cases) {
    const TOptionGrid Grid = OptionGrid(Case.Count, Case.ColumnsFit, Case.RowsFit);
    EXPECT_EQ(Grid.Columns, Case.Columns) << Case.Count << " " << Case.ColumnsFit << " " << Case.RowsFit;
    EXPECT_EQ(Grid.Rows, Case.Rows) << Case.Count << " " << Case.ColumnsFit << " " << Case.RowsFit;
  }
}

}  // namespace
