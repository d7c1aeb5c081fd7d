// The global options: their table, the settings of older versions and the two
// start-up decisions taken from them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "TestSupport.h"
#include "framework/files/uDIniFile.h"
#include "framework/files/uFiles.h"
#include "framework/shell/uGlobalOptions.h"
#include "framework/shell/uWebUpdate.h"

namespace {

class GlobalOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved is taken before the defaults are applied, so TearDown can put back the whole table as
    // it was, including hints and Unavailable texts that DescribeEntryOptions rewrites during a
    // test.
    Saved = ::GlobalOptions;
    SetOptionDefaults(::GlobalOptions, GlobalParams);
    // LastUpdate is zeroed so that a date read by one test (such as 46000.5 below) cannot decide
    // UpdateCheckDue in another.
    LastUpdate = 0;
  }
  void TearDown() override {
    ::GlobalOptions = Saved;
    // After the table is restored, the defaults are applied to GlobalParams again, so values
    // changed by SetGlobalOption or ReadWriteCommon do not reach the next test.
    SetOptionDefaults(::GlobalOptions, GlobalParams);
  }

  // The ofstream is a temporary, so it is flushed and closed at the end of the statement and the
  // file is complete before a TDIniFile opens it.
  void WriteIni(const std::string& Text) { std::ofstream(IniName) << Text; }
  std::string ReadIni() {
    std::ifstream File(IniName);
    // Reads the whole file into one string; a file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(File), {}};
  }

  TTempFolder Folder;
  // Folder is declared first, so it is constructed before IniName is built from its path.
  std::string IniName = Folder / "Test.ini";
  std::array<TOption, GlobalOptionCount> Saved;
};

TEST_F(GlobalOptions, TableKeysAndDefaults) {
  EXPECT_EQ(::GlobalOptions[goStartMenuIcon].Name, "StartMenuIcon");
  EXPECT_EQ(::GlobalOptions[goCheckForUpdateDaysPeriod].Name, "CheckForUpdateDaysPeriod");
  EXPECT_EQ(::GlobalOptions[goWindowBackgroundColor].Minimum, INT32_MIN);
  EXPECT_EQ(::GlobalOptions[goWindowBackgroundColor].Maximum, INT32_MAX);
  EXPECT_TRUE(GlobalOptionOn(goStartMenuIcon));
  EXPECT_FALSE(GlobalOptionOn(goRunAfterStartUp));
  EXPECT_EQ(GlobalParams[goCheckForUpdateDaysPeriod].Value, 14);
  EXPECT_EQ(GlobalParams[goWindowBackgroundColor].Value, ButtonFaceColor);
}

// An older version kept two of the options in section "Options": they become
// the defaults, and the first save drops them.
TEST_F(GlobalOptions, OldKeysBecomeDefaultsAndGoOnSave) {
  WriteIni("[Options]\nViewSplashScreen=0\nAutomaticallyCheckForUpdate=0\n");
  {
    TDIniFile Ini(IniName);
    Ini.WriteDateTime("Options", "LastUpdate", 46000.5);
    // The read pass (false) picks up the old keys as defaults; the write pass (true) below stores
    // the options under "Global Options" without them.
    ReadWriteCommon(Ini, false);
    EXPECT_FALSE(GlobalOptionOn(goShowSplashScreenWhenApplicationStarts));
    EXPECT_FALSE(GlobalOptionOn(goAutomaticallyCheckForUpdate));
    EXPECT_DOUBLE_EQ(LastUpdate, 46000.5);
    ReadWriteCommon(Ini, true);
    Ini.Save();
  }
  const std::string Text = ReadIni();
  EXPECT_EQ(Text.find("ViewSplashScreen"), std::string::npos) << Text;
  EXPECT_NE(Text.find("[Global Options]"), std::string::npos) << Text;
  EXPECT_NE(Text.find("ShowSplashScreenWhenApplicationStarts=0"), std::string::npos) << Text;
}

// Stored values outside their range are brought into it; a value of the
// section wins over an old key.
TEST_F(GlobalOptions, StoredValuesAreBoundedAndWinOverOldKeys) {
  WriteIni(
      "[Options]\nViewSplashScreen=0\n[Global Options]\nShowSplashScreenWhenApplicationStarts=1\n"
      "CheckForUpdateDaysPeriod=500\nDesktopIcon=2\n");
  TDIniFile Ini(IniName);
  ReadWriteCommon(Ini, false);
  EXPECT_TRUE(GlobalOptionOn(goShowSplashScreenWhenApplicationStarts));
  // 500 is clamped down to the maximum of 365.
  EXPECT_EQ(GlobalParams[goCheckForUpdateDaysPeriod].Value, 365);
  EXPECT_FALSE(GlobalOptionOn(goDesktopIcon)) << "only bit 0 of a check value counts";
}

TEST_F(GlobalOptions, SplashScreenWantedUnlessMinimized) {
  EXPECT_TRUE(SplashScreenWanted("torvane"));
  // "x-Minimizedy" still counts: "-Minimized" is found anywhere in the command line, even inside a
  // longer word.
  EXPECT_FALSE(SplashScreenWanted("torvane -Log=Debug x-Minimizedy"));
  EXPECT_TRUE(SplashScreenWanted("torvane -minimized")) << "the test is case-sensitive";
  SetGlobalOption(goShowSplashScreenWhenApplicationStarts, 0);
  EXPECT_FALSE(SplashScreenWanted("torvane"));
}

TEST_F(GlobalOptions, UpdateCheckDueAfterMoreDaysThanThePeriod) {
  struct TCase {
    std::int32_t Period;
    double DaysSince;
    bool Due;
  };
  LastUpdate = 46000;
  // The check is due only after strictly more days than the period: 14.5 days against 14 is due,
  // exactly 14 is not; with a period of 0, any positive time is due.
  for (const TCase Case : {TCase{14, 14.5, true}, TCase{14, 13.9, false}, TCase{14, 14, false}, TCase{0, 0.001, true},
                           TCase{0, 0, false}}) {
    SetGlobalOption(goCheckForUpdateDaysPeriod, Case.Period);
    EXPECT_EQ(UpdateCheckDue(LastUpdate + Case.DaysSince), Case.Due) << Case.Period << " " << Case.DaysSince;
  }
  // With automatic checking switched off, no number of days makes a check due.
  SetGlobalOption(goAutomaticallyCheckForUpdate, 0);
  EXPECT_FALSE(UpdateCheckDue(LastUpdate + 100));
}

// Each entry option's hint says where its entry goes for this user; from a
// build folder (where this test program lies) the options are unavailable.
TEST_F(GlobalOptions, EntryOptionsSayWhereTheirEntriesGo) {
  const std::string Home = Folder.Path;
  const std::string SavedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  // HOME points at the temporary folder, so the "~/" in the expected hints stands for that folder.
  setenv("HOME", Home.c_str(), 1);
  const std::pair<TGlobalOption, const char*> Places[] = {
      {goStartMenuIcon, "applications menu: ~/"},
      {goDesktopIcon, "desktop: ~/Desktop/Torvane.desktop"},
      {goQuickLaunchIcon, "terminal: ~/.local/bin/torvane"},
      {goRunAfterStartUp, "autostart entry: "},
  };
  InitializeFiles();
  // The program is made to look as if it lies in Home/bin, outside the build folder; std::exchange
  // keeps the real name for the second half of the test.
  const std::string Program = std::exchange(ExeFileName, Home + "/bin/torvane");
  DescribeEntryOptions();
  for (const auto& [Option, Place] : Places) {
    EXPECT_NE(::GlobalOptions[Option].Hint.find(Place), std::string::npos) << ::GlobalOptions[Option].Hint;
    EXPECT_EQ(::GlobalOptions[Option].Unavailable, "");
  }
  ExeFileName = Program;
  // With the real name back, the program sits in its build folder, so each entry option gets an
  // Unavailable text, while the splash-screen option keeps none.
  DescribeEntryOptions();
  for (const auto& [Option, Place] : Places) EXPECT_NE(::GlobalOptions[Option].Unavailable, "") << Place;
  EXPECT_EQ(::GlobalOptions[goShowSplashScreenWhenApplicationStarts].Unavailable, "");
  setenv("HOME", SavedHome.c_str(), 1);
}

TEST_F(GlobalOptions, UpdateOptionsAreUnavailableWithoutAnUpdateAddress) {
  const std::string SavedAddress = UpdateAddress();
  // An empty address makes both update options unavailable with NoUpdateAddress; a non-empty one
  // clears the text.
  for (const std::string Address : {"", "https://example.org/torvane/"}) {
    SetUpdateAddress(Address);
    DescribeEntryOptions();
    for (const TGlobalOption Option : {goAutomaticallyCheckForUpdate, goCheckForUpdateDaysPeriod})
      EXPECT_EQ(::GlobalOptions[Option].Unavailable, Address.empty() ? NoUpdateAddress : "") << Address;
  }
  // The address is global, so it is restored for the tests that follow.
  SetUpdateAddress(SavedAddress);
}

}  // namespace
