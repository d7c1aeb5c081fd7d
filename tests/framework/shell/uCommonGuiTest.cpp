// The framework's start-up and shut-down: what FinalizeFramework frees, in
// which order; the common menus and what their items do.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "framework/controls/uDForm.h"
#include "framework/controls/ufOptions.h"
#include "framework/files/uDIniFile.h"
#include "framework/files/uFiles.h"
#include "framework/messages/uLog.h"
#include "framework/messages/uLogger.h"
#include "framework/shell/uCommon.h"
#include "framework/shell/uDictionaryFile.h"
#include "framework/shell/uStartup.h"

namespace {

// A main window that notes, when it goes, whether the settings and the log are still there.
class TProbeForm : public QWidget {
 public:
  TProbeForm(bool& AIniLeft, bool& ALogLeft) : IniLeft(AIniLeft), LogLeft(ALogLeft) {}
  ~TProbeForm() override {
    IniLeft = MainIni != nullptr;
    LogLeft = MainLog != nullptr;
  }

 private:
  bool& IniLeft;
  bool& LogLeft;
};

std::string ReadText(const std::string& Name) {
  std::ifstream File(Name);
  return {std::istreambuf_iterator<char>(File), {}};
}

TEST(Common, TheMainWindowGoesFirstAndTheLogLast) {
  InitializeFramework(false);
  ASSERT_NE(MainIni, nullptr);
  ASSERT_NE(MainLog, nullptr);
  bool IniLeft = false, LogLeft = false;
  AttachMainForm(std::make_unique<TProbeForm>(IniLeft, LogLeft));
  FinalizeFramework();
  EXPECT_TRUE(IniLeft) << "the main window may still save its settings when it goes";
  EXPECT_TRUE(LogLeft);
  EXPECT_EQ(MainIni, nullptr);
  EXPECT_EQ(MainLog, nullptr);
  EXPECT_EQ(TDIniFile(IniFile).ReadString("Statistics", "RunCount", ""), "1");
  const std::string Log = ReadText(LogFile);
  const std::size_t LastLine = Log.rfind('\n', Log.size() - 2);
  EXPECT_NE(Log.find("Finished", LastLine == std::string::npos ? 0 : LastLine), std::string::npos)
      << "the log goes last and says so in its last line:\n"
      << Log;
}

// A main window with the three top-level items that the common menus fill;
// File holds one item of the program's own.
QMainWindow& StartMenuWindow() {
  auto Owned = std::make_unique<QMainWindow>();
  QMainWindow& Form = *Owned;
  for (const char* Name : {"File1", "Options1", "Help1"})
    Form.menuBar()->addMenu(QString(Name).chopped(1))->setObjectName(Name);
  Form.findChild<QMenu*>("File1")->addAction("Open")->setObjectName("Open1");
  AttachMainForm(std::move(Owned));
  return Form;
}

// The component names of a menu's items, "-" for a separator.
std::vector<std::string> ItemNames(const QMenu* Menu) {
  std::vector<std::string> Names;
  for (QAction* Item : Menu->actions())
    Names.push_back(Item->isSeparator() ? "-"
                    : Item->menu()      ? Item->menu()->objectName().toStdString()
                                        : Item->objectName().toStdString());
  return Names;
}

using Names = std::vector<std::string>;

class CommonMenus : public ::testing::Test {
 protected:
  void SetUp() override { InitializeFramework(false); }
  void TearDown() override { FinalizeFramework(); }

  QMenu* Menu(const char* Name) { return ApplicationMainForm()->findChild<QMenu*>(Name); }
};

TEST_F(CommonMenus, FileOptionsAndHelpGetTheirItems) {
  StartMenuWindow();
  EXPECT_EQ(ItemNames(Menu("File1")), (Names{"Open1", "-", "Exit1"}));
  Names Options{"GlobalOptions1", "Sounds1", "ViewIniFile1", "Log1"};
  if (Dictionary->LanguageCount > 0) Options.insert(Options.begin(), {"Language1", "-"});
  EXPECT_EQ(ItemNames(Menu("Options1")), Options) << "no separator before the first item of an empty menu";
  EXPECT_EQ(ItemNames(Menu("Log1")), (Names{"ViewLogFile1", "ViewAllLogFiles1", "LoggingLevel1"}));
  EXPECT_EQ(ItemNames(Menu("Help1")),
            (Names{"WebHomepage1", "Messages1", "Parameters1", "-", "CheckForUpdate1", "About"}));
  EXPECT_EQ(CommonMenu.CheckForUpdateItem->objectName(), "CheckForUpdate1");
  EXPECT_EQ(ApplicationMainForm()->findChild<QAction*>("Exit1")->shortcut(), QKeySequence("Alt+F4"));
}

// One radio item per level, the log's own checked; a click sets the log's level.
TEST_F(CommonMenus, LoggingLevelItemsFollowAndSetTheLog) {
  StartMenuWindow();
  ASSERT_NE(MainLog, nullptr);
  EXPECT_EQ(ItemNames(CommonMenu.LoggingLevelItem),
            (Names{"Confirmation21", "Debug21", "Information21", "Warning21", "Error21", "FatalError21", "None21"}));
  auto* Information = ApplicationMainForm()->findChild<QAction*>("Information21");
  auto* Debug = ApplicationMainForm()->findChild<QAction*>("Debug21");
  EXPECT_TRUE(Information->isChecked());
  Debug->trigger();
  EXPECT_EQ(MainLog->LoggingLevel, mlDebug);
  EXPECT_TRUE(Debug->isChecked());
  EXPECT_FALSE(Information->isChecked());
}

// The first run (no user data folder before it) adds the entry in the
// applications menu and opens the global options by itself once the message
// loop runs; the entry options show what the system has.
TEST_F(CommonMenus, TheFirstRunAddsTheMenuEntryAndOpensTheGlobalOptions) {
  std::filesystem::remove(ShortcutFileName(spStartMenu));
  SetGlobalOption(goDesktopIcon, 1);
  UserDataDirExisted = false;
  QString Caption;
  auto Closer = OnNextModal<TfOptions>([&](TfOptions& Dialog) {
    Caption = Dialog.windowTitle();
    Dialog.reject();
  });
  StartMenuWindow();
  UserDataDirExisted = true;
  for (int Round = 0; Round < 100 && Caption.isEmpty(); ++Round) QCoreApplication::processEvents();
  EXPECT_EQ(Caption, "Global Options");
  EXPECT_TRUE(std::filesystem::exists(ShortcutFileName(spStartMenu)));
  EXPECT_TRUE(GlobalOptionOn(goStartMenuIcon));
  EXPECT_FALSE(GlobalOptionOn(goDesktopIcon)) << "no entry on the desktop, whatever was stored";
}

TEST_F(CommonMenus, SwitchingAnEntryOptionDeletesOrMakesTheEntry) {
  StartMenuWindow();
  for (const bool On : {false, true, false}) {
    SetGlobalOption(goStartMenuIcon, On ? -1 : 0);
    GlobalOptionChanged(goStartMenuIcon);
    EXPECT_EQ(std::filesystem::exists(ShortcutFileName(spStartMenu)), On);
    SetGlobalOption(goRunAfterStartUp, On ? -1 : 0);
    GlobalOptionChanged(goRunAfterStartUp);
    EXPECT_EQ(IsStartupRegistered(), On);
  }
}

TEST_F(CommonMenus, ExitClosesTheMainWindow) {
  QMainWindow& Form = StartMenuWindow();
  Form.show();
  Form.findChild<QAction*>("Exit1")->trigger();
  EXPECT_FALSE(Form.isVisible());
}

// A window without a menu starts as any other.
TEST_F(CommonMenus, AWindowWithoutMenuGetsNone) {
  AttachMainForm(std::make_unique<QWidget>());
  EXPECT_EQ(CommonMenu.CheckForUpdateItem, nullptr);
  EXPECT_NE(ApplicationMainForm(), nullptr);
}

TEST_F(CommonMenus, BackgroundColourReachesEveryForm) {
  auto Owned = std::make_unique<TDForm<QMainWindow>>("fMain");
  auto* Main = Owned.get();
  AttachMainForm(std::move(Owned));
  TDForm<QDialog> Dialog("fAbout", Main);
  SetWindowBackgroundColor(clRed);
  GlobalOptionChanged(goWindowBackgroundColor);
  EXPECT_EQ(Main->Color(), clRed);
  EXPECT_EQ(Dialog.Color(), clRed);
  SetWindowBackgroundColor(clBtnFace);
}

// ShellOpen hands the target as one argument to the desktop's opener; a
// failing opener asks Retry or Ignore.
class ShellOpening : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(Folder / "bin");
    OldPath = std::getenv("PATH");
    setenv("PATH", (Folder / "bin:" + OldPath).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", OldPath.c_str(), 1); }

  // An opener that notes each target on a line of its own and exits with Code.
  void MakeOpener(int Code) {
    const std::string Name = Folder / "bin/xdg-open";
    std::ofstream(Name) << "#!/bin/sh\nprintf '%s\\n' \"$#:$1\" >> '" << Calls << "'\nexit " << Code << "\n";
    std::filesystem::permissions(Name, std::filesystem::perms::owner_all);
  }
  // The message loop runs until Done or ten seconds have passed.
  static void Await(const std::function<bool()>& Done) {
    QElapsedTimer Clock;
    Clock.start();
    while (!Done() && Clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  std::string CallsText() { return ReadText(Calls); }

  TTempFolder Folder;
  std::string Calls = Folder / "calls";
  std::string OldPath;
};

TEST_F(ShellOpening, TheTargetIsOneArgumentNeverACommand) {
  MakeOpener(0);
  const std::string Target = Folder / "a b;$(touch x)'.html";
  ShellOpen(Target);
  Await([&] { return !CallsText().empty(); });
  EXPECT_EQ(CallsText(), "1:" + Target + "\n");
  EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST_F(ShellOpening, AFailureAsksRetryOrIgnore) {
  MakeOpener(2);
  TScriptedAnswers Answers(dbIgnore);
  Answers.Answers.push_back(dbRetry);
  ShellOpen("https://example.invalid/");
  Await([&] { return Answers.Requests.size() >= 2; });
  QCoreApplication::processEvents();
  ASSERT_EQ(Answers.Requests.size(), 2u);
  EXPECT_EQ(Answers.Requests[0].Args.front(), "https://example.invalid/");
  EXPECT_EQ(CallsText(), "1:https://example.invalid/\n1:https://example.invalid/\n");
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, true); }
