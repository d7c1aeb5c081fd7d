#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "FileContent.h"
#include "PrivateFolders.h"
#include "TestSupport.h"
#include "framework/files/uDIniFile.h"

namespace {

TEST(HoldSettingsSaves, NestedHoldsDeferSavesAndChecksToOneRunAtTheLastRelease) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.ini";
  TDIniFile Ini(Name);
  std::string Choice = "first";
  int Saves = 0;
  Ini.RegisterRW({&Choice, [&](bool Save) {
                    Saves += Save;
                    Ini.RWString("Options", "Choice", Save, Choice);
                  }});
  Ini.TimerTick();
  ASSERT_EQ(Saves, 1);
  AgeFile(Name);
  WriteFileBytes(Name, "[Options]\r\nChoice=outside\r\n");
  TScriptedAnswers Answers(dbNo);

  HoldSettingsSaves(true);
  HoldSettingsSaves(true);
  Choice = "second";
  Ini.TimerTick();
  Ini.TimerTick();
  CheckWatchedFiles();
  HoldSettingsSaves(false);
  EXPECT_EQ(Saves, 1) << "an inner release must not end the hold";
  EXPECT_TRUE(Answers.Requests.empty());
  EXPECT_EQ(ReadFileBytes(Name), "[Options]\r\nChoice=outside\r\n");

  HoldSettingsSaves(false);
  EXPECT_EQ(Saves, 2) << "the save that came due runs once";
  // The deferred save wrote over the outside change before the check ran: nothing left to ask.
  EXPECT_NE(ReadFileBytes(Name).find("Choice=second"), std::string::npos);
  EXPECT_TRUE(Answers.Requests.empty());

  // Without anything due, a release runs nothing; a release without a hold is ignored.
  HoldSettingsSaves(true);
  HoldSettingsSaves(false);
  HoldSettingsSaves(false);
  EXPECT_EQ(Saves, 2);
  Ini.TimerTick();
  EXPECT_EQ(Saves, 3);
}

TEST(HoldSettingsSaves, CheckThatCameDueAsksAfterTheRelease) {
  TTempFolder Folder;
  const std::string Name = Folder / "a.ini";
  std::string Choice = "mine";
  TScriptedAnswers Answers(dbYes);
  {
    TDIniFile Ini(Name);
    Ini.RegisterRW({&Choice, [&](bool Save) { Ini.RWString("Options", "Choice", Save, Choice); }});
    Ini.TimerTick();
    AgeFile(Name);
    WriteFileBytes(Name, "[Options]\r\nChoice=outside\r\n");
    HoldSettingsSaves(true);
    CheckWatchedFiles();
    EXPECT_TRUE(Answers.Requests.empty());
    HoldSettingsSaves(false);
    ASSERT_EQ(Answers.Requests.size(), 1u);
    EXPECT_EQ(Choice, "outside");

    // A file freed while its save is due is forgotten, not saved after its end.
    HoldSettingsSaves(true);
    Ini.TimerTick();
  }
  HoldSettingsSaves(false);
  EXPECT_EQ(Answers.Requests.size(), 1u);
}

}  // namespace
