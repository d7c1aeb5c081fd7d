// The measurement options: the table's defaults, the settings through the
// table's values and the settings file.
#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "app/window/uMeasureOptions.h"
#include "framework/files/uDIniFile.h"

namespace {

// Compares the nine fields the tests set or read, one by one; a field left out here would let any
// difference in it pass unnoticed.
bool Same(const TMeasureSettings& A, const TMeasureSettings& B) {
  return A.DirectRandom == B.DirectRandom && A.QueueDepth == B.QueueDepth && A.Jobs == B.Jobs && A.Passes == B.Passes &&
         A.Warmup == B.Warmup && A.Data == B.Data && A.Verify == B.Verify && A.Cold == B.Cold &&
         A.RecordLatency == B.RecordLatency;
}

// SetOptionDefaults fills a zeroed parameter table, and MeasureSettingsOf must read that back as a
// default-built TMeasureSettings, so the table's defaults and the struct's own initial values have
// to agree.
TEST(MeasureOptions, TheTableNamesTheSettingsAndTheirDefaults) {
  const auto& Options = MeasureOptions();
  EXPECT_EQ(Options[moQueueDepth].Name, "QueueDepth");
  EXPECT_EQ(Options[moRandomBypassesCache].Name, "RandomBypassesCache");
  EXPECT_EQ(Options[moQueueDepth].Maximum, MaxQueueDepth);
  EXPECT_EQ(Options[moJobs].Maximum, MaxJobs);
  EXPECT_EQ(Options[moPasses].Maximum, MaxPasses);
  EXPECT_EQ(ComboItems(Options[moData]), (std::vector<std::string>{"pattern", "random", "zeros"}));
  TMeasureParams Defaults{};
  SetOptionDefaults(Options, Defaults);
  EXPECT_TRUE(Same(MeasureSettingsOf(Defaults), TMeasureSettings{}));
  EXPECT_EQ(ComboItems(Options[moSpeedUnit]), (std::vector<std::string>{"MB/s", "MiB/s"}));
  EXPECT_EQ(SpeedUnitOf(Defaults), DefaultSpeedUnit);
}

// Settings turned into parameters and read back must come out the same; then values the dialog
// could hold are brought into range: a queue depth of 1000 reads as MaxQueueDepth, zero passes as
// 1, and -1 counts as checked.
TEST(MeasureOptions, ChecksAndNumbersFromTheDialogsValues) {
  TMeasureSettings Settings;
  Settings.Jobs = 4;
  Settings.Data = TDataKind::Random;
  Settings.Cold = true;
  TMeasureParams Params = MeasureParams(Settings, TSpeedUnit::MiBps);
  EXPECT_TRUE(Same(MeasureSettingsOf(Params), Settings));
  EXPECT_EQ(SpeedUnitOf(Params), TSpeedUnit::MiBps);
  Params[moVerifyWrites].Value = -1;  // the dialog's true
  Params[moQueueDepth].Value = 1000;
  Params[moPasses].Value = 0;
  const TMeasureSettings Read = MeasureSettingsOf(Params);
  EXPECT_TRUE(Read.Verify);
  EXPECT_EQ(Read.QueueDepth, MaxQueueDepth);
  EXPECT_EQ(Read.Passes, 1);
}

// Writing with true stores the settings as texts ("zeros", "MiB/s"), and reading with false
// restores them. Unreadable texts then fall back: "many" jobs to 1, an unknown data kind to
// Pattern, an unknown unit to the default, and 5000 passes are held to MaxPasses, while the
// untouched queue depth keeps its 32.
TEST(MeasureOptions, SettingsFileKeepsThemAndBadTextsKeepTheDefault) {
  TTempFolder Folder;
  TDIniFile Ini(Folder / "Torvane.ini");
  TMeasureSettings Settings;
  Settings.DirectRandom = true;
  Settings.QueueDepth = 32;
  Settings.Data = TDataKind::Zeros;
  Settings.RecordLatency = false;
  TSpeedUnit Unit = TSpeedUnit::MiBps;
  RWMeasureSettings(Ini, Settings, Unit, true);
  EXPECT_EQ(Ini.ReadString("Measurement", "Data", ""), "zeros");
  EXPECT_EQ(Ini.ReadString("Measurement", "SpeedUnit", ""), "MiB/s");
  TMeasureSettings Read;
  TSpeedUnit ReadUnit = DefaultSpeedUnit;
  RWMeasureSettings(Ini, Read, ReadUnit, false);
  EXPECT_TRUE(Same(Read, Settings));
  EXPECT_EQ(ReadUnit, TSpeedUnit::MiBps);

  TCapturedLog Log;
  Ini.WriteString("Measurement", "Jobs", "many");
  Ini.WriteString("Measurement", "Data", "noise");
  Ini.WriteString("Measurement", "Passes", "5000");
  Ini.WriteString("Measurement", "SpeedUnit", "GB/s");
  // Setting the unit away from the default first shows that the bad text resets it rather than
  // leaving it as it was.
  ReadUnit = TSpeedUnit::MiBps;
  RWMeasureSettings(Ini, Read, ReadUnit, false);
  EXPECT_EQ(ReadUnit, DefaultSpeedUnit);
  EXPECT_EQ(Read.Jobs, 1);
  EXPECT_EQ(Read.Data, TDataKind::Pattern);
  EXPECT_EQ(Read.Passes, MaxPasses);
  EXPECT_EQ(Read.QueueDepth, 32);
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, false); }
