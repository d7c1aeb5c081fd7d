// The measurement options: the table's defaults, the settings through the
// table's values and the settings file.
#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "app/window/uMeasureOptions.h"
#include "framework/files/uDIniFile.h"

namespace {

bool Same(const TMeasureSettings& A, const TMeasureSettings& B) {
  return A.DirectRandom == B.DirectRandom && A.QueueDepth == B.QueueDepth && A.Jobs == B.Jobs && A.Passes == B.Passes &&
         A.Warmup == B.Warmup && A.Data == B.Data && A.Verify == B.Verify && A.Cold == B.Cold &&
         A.RecordLatency == B.RecordLatency;
}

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
}

TEST(MeasureOptions, ChecksAndNumbersFromTheDialogsValues) {
  TMeasureSettings Settings;
  Settings.Jobs = 4;
  Settings.Data = TDataKind::Random;
  Settings.Cold = true;
  TMeasureParams Params = MeasureParams(Settings);
  EXPECT_TRUE(Same(MeasureSettingsOf(Params), Settings));
  Params[moVerifyWrites].Value = -1;  // the dialog's true
  Params[moQueueDepth].Value = 1000;
  Params[moPasses].Value = 0;
  const TMeasureSettings Read = MeasureSettingsOf(Params);
  EXPECT_TRUE(Read.Verify);
  EXPECT_EQ(Read.QueueDepth, MaxQueueDepth);
  EXPECT_EQ(Read.Passes, 1);
}

TEST(MeasureOptions, SettingsFileKeepsThemAndBadTextsKeepTheDefault) {
  TTempFolder Folder;
  TDIniFile Ini(Folder / "Torvane.ini");
  TMeasureSettings Settings;
  Settings.DirectRandom = true;
  Settings.QueueDepth = 32;
  Settings.Data = TDataKind::Zeros;
  Settings.RecordLatency = false;
  RWMeasureSettings(Ini, Settings, true);
  EXPECT_EQ(Ini.ReadString("Measurement", "Data", ""), "zeros");
  TMeasureSettings Read;
  RWMeasureSettings(Ini, Read, false);
  EXPECT_TRUE(Same(Read, Settings));

  TCapturedLog Log;
  Ini.WriteString("Measurement", "Jobs", "many");
  Ini.WriteString("Measurement", "Data", "noise");
  Ini.WriteString("Measurement", "Passes", "5000");
  RWMeasureSettings(Ini, Read, false);
  EXPECT_EQ(Read.Jobs, 1);
  EXPECT_EQ(Read.Data, TDataKind::Pattern);
  EXPECT_EQ(Read.Passes, MaxPasses);
  EXPECT_EQ(Read.QueueDepth, 32);
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, false); }
