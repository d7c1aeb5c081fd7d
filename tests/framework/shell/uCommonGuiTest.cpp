// The framework's start-up and shut-down: what FinalizeFramework frees, in
// which order; the common menus and what their items do.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolTip>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "framework/controls/uDForm.h"
#include "framework/controls/ufOptions.h"
#include "framework/files/uDIniFile.h"
#include "framework/files/uFiles.h"
#include "framework/messages/uLog.h"
#include "framework/messages/uLogger.h"
#include "framework/shell/LocalHttpServer.h"
#include "framework/shell/uCommon.h"
#include "framework/shell/uDictionaryFile.h"
#include "framework/shell/uStartup.h"
#include "framework/shell/uWebUpdate.h"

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

// Entries are made only for a program outside any build folder, and the test
// program lies in one: this one is installed elsewhere.
class TInstalledProgram {
 public:
  TInstalledProgram() : Built(std::exchange(ExeFileName, PrivateRoot().Path + "/opt/bin/torvane")) {}
  TInstalledProgram(const TInstalledProgram&) = delete;
  TInstalledProgram& operator=(const TInstalledProgram&) = delete;
  ~TInstalledProgram() { ExeFileName = Built; }

 private:
  std::string Built;
};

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

// The entry in the applications menu, the first run's proposal.
bool MenuEntryExists() { return std::filesystem::exists(ShortcutFileName(spStartMenu)); }

struct TFirstRunCase {
  const char* Name;
  bool Installed;
  bool OK;
  bool Entry;
};

class FirstRun : public CommonMenus, public ::testing::WithParamInterface<TFirstRunCase> {};

// The first run (no user data folder before it) opens the global options by
// itself once the message loop runs, proposing the entry in the applications
// menu: OK writes it, Cancel writes nothing, and nothing is written before the
// answer. A program in its build folder is offered no entry. Afterwards the
// entry options show what the system has.
TEST_P(FirstRun, WritesTheProposedEntryOnlyOnOK) {
  const TFirstRunCase& Case = GetParam();
  std::filesystem::remove(ShortcutFileName(spStartMenu));
  std::optional<TInstalledProgram> Installed;
  if (Case.Installed) Installed.emplace();
  SetGlobalOption(goDesktopIcon, 1);
  UserDataDirExisted = false;
  bool Shown = false;
  auto Answer = OnNextModal<TfOptions>([&](TfOptions& Dialog) {
    Shown = true;
    EXPECT_EQ(Dialog.windowTitle(), "Global Options");
    EXPECT_FALSE(MenuEntryExists()) << "written before the answer";
    const auto* Entry = static_cast<QCheckBox*>(Dialog.Control(goStartMenuIcon));
    EXPECT_EQ(Entry->isChecked(), Case.Installed) << "the entry is proposed";
    EXPECT_EQ(Entry->isEnabled(), Case.Installed);
    EXPECT_NE(Entry->toolTip().toStdString().find(Case.Installed ? "applications menu" : "build folder"),
              std::string::npos)
        << Entry->toolTip().toStdString();
    (Case.OK ? Dialog.ButtonOK : Dialog.ButtonCancel)->click();
  });
  StartMenuWindow();
  UserDataDirExisted = true;
  EXPECT_FALSE(MenuEntryExists()) << "written before the dialog";
  for (int Round = 0; Round < 100 && !Shown; ++Round) QCoreApplication::processEvents();
  EXPECT_TRUE(Shown);
  EXPECT_EQ(MenuEntryExists(), Case.Entry);
  EXPECT_EQ(GlobalOptionOn(goStartMenuIcon), Case.Entry);
  EXPECT_FALSE(GlobalOptionOn(goDesktopIcon)) << "no entry on the desktop, whatever was stored";
}

INSTANTIATE_TEST_SUITE_P(Answers, FirstRun,
                         ::testing::Values(TFirstRunCase{"Cancel", true, false, false},
                                           TFirstRunCase{"OK", true, true, true},
                                           TFirstRunCase{"OKInTheBuildFolder", false, true, false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(CommonMenus, SwitchingAnEntryOptionDeletesOrMakesTheEntry) {
  const TInstalledProgram Installed;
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

// A build without an update address never checks by itself, and its menu item
// is unavailable, its tooltip saying why when the user points at it.
TEST_F(CommonMenus, WithoutAnUpdateAddressNothingChecksAndTheItemSaysWhy) {
  ASSERT_EQ(UpdateAddress(), "") << "a test program carries no update address";
  LastUpdate = 0;
  QMainWindow& Form = StartMenuWindow();
  Form.show();
  for (int Round = 0; Round < 20; ++Round) QCoreApplication::processEvents();
  EXPECT_FALSE(CommonMenu.CheckRunning());
  EXPECT_EQ(LastUpdate, 0);
  QAction* Item = CommonMenu.CheckForUpdateItem;
  EXPECT_FALSE(Item->isEnabled());
  QMenu* Help = Menu("Help1");
  Help->popup(Form.mapToGlobal(QPoint(0, 0)));
  const QPoint Over = Help->actionGeometry(Item).center();
  QHelpEvent Hover(QEvent::ToolTip, Over, Help->mapToGlobal(Over));
  QApplication::sendEvent(Help, &Hover);
  EXPECT_NE(QToolTip::text().toStdString().find("no update address"), std::string::npos)
      << QToolTip::text().toStdString();
  Help->hide();
}

// With an address, a due check starts only once the main window is there, in
// the background; its failure goes to the log, never to a dialog.
TEST_F(CommonMenus, AFailedCheckAtStartUpShowsNoDialog) {
  FinalizeFramework();
  SetUpdateAddress("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/");
  LastUpdate = 0;
  InitializeFramework(false);
  EXPECT_EQ(LastUpdate, 0) << "checked before the main window";
  const TMessagePresenter Previous = SetMessagePresenter([](const TMessageRequest& Request) {
    ADD_FAILURE() << "a dialog: " << Request.Text;
    return dbOK;
  });
  StartMenuWindow().show();
  QElapsedTimer Clock;
  Clock.start();
  while ((LastUpdate == 0 || CommonMenu.CheckRunning()) && Clock.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_NE(LastUpdate, 0);
  EXPECT_NE(ReadText(LogFile).find("can not receive project version from '" + UpdateAddress() + "version.txt'!"),
            std::string::npos)
      << ReadText(LogFile);
  SetMessagePresenter(Previous);
  SetUpdateAddress("");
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
  // An opener's process object deletes itself once the message loop has seen
  // its exit: every test waits for that, so that none leaves one behind.
  void TearDown() override {
    Await([] { return !HasChildProcess(); });
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setenv("PATH", OldPath.c_str(), 1);
  }
  // Until the message loop has reaped it, an opener is a child (WNOWAIT leaves the reaping to Qt).
  static bool HasChildProcess() {
    siginfo_t Info{};
    return waitid(P_ALL, 0, &Info, WEXITED | WNOHANG | WNOWAIT) == 0;
  }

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

TEST_F(ShellOpening, AMissingOpenerIsNamedNotTheTarget) {
  setenv("PATH", (Folder / "bin").c_str(), 1);
  TScriptedAnswers Answers(dbIgnore);
  ShellOpen("/etc/hostname");
  Await([&] { return !Answers.Requests.empty(); });
  ASSERT_EQ(Answers.Requests.size(), 1u);
  EXPECT_NE(Answers.Requests[0].Text.find("xdg-utils"), std::string::npos) << Answers.Requests[0].Text;
  EXPECT_EQ(Answers.Requests[0].Text.find("No such file"), std::string::npos) << Answers.Requests[0].Text;
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, true); }
