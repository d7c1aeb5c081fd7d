// The program's start-up and shut-down around its main window, as the main
// block runs them: the window's choices and the run statistics reach the
// settings file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <cstdlib>
#include <memory>
#include <utility>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "app/window/uMain.h"
#include "framework/files/uDIniFile.h"
#include "framework/files/uFiles.h"
#include "framework/shell/uCommon.h"

namespace {

// The window as the main block makes it and hands it to the framework.
TfMain& StartMainWindow() {
  auto Owned = std::make_unique<TfMain>();
  TfMain& Form = *Owned;
  AttachMainForm(std::move(Owned));
  return Form;
}

TEST(Torvane, MainWindowKeepsItsChoicesInTheSettingsFile) {
  InitializeFramework(true);
  TfMain& Form = StartMainWindow();
  Form.findChild<QComboBox*>("ComboBoxXB")->setCurrentIndex(3);
  Form.findChild<QPushButton*>("ButtonRandom")->setChecked(true);
  Form.close();
  ASSERT_NE(MainIni, nullptr);
  EXPECT_EQ(MainIni->ReadString("Options", "XB", ""), "3");
  EXPECT_EQ(MainIni->ReadString("Options", "Random", ""), "1");
  EXPECT_TRUE(MainIni->ValueExists("fMain", "Width"));
  FinalizeFramework();
  EXPECT_EQ(MainIni, nullptr);

  TDIniFile Saved(IniFile);
  EXPECT_EQ(Saved.ReadString("Options", "XB", ""), "3");
  EXPECT_EQ(Saved.ReadString("Statistics", "RunCount", ""), "1");

  InitializeFramework(true);
  TfMain& Next = StartMainWindow();
  EXPECT_EQ(Next.findChild<QComboBox*>("ComboBoxXB")->currentIndex(), 3) << "the next start reads them back";
  EXPECT_TRUE(Next.findChild<QPushButton*>("ButtonRandom")->isChecked());
  FinalizeFramework();
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, true); }
