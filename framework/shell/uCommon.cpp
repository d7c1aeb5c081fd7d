#include "framework/shell/uCommon.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "framework/controls/uAbout.h"
#include "framework/controls/uDForm.h"
#include "framework/controls/uIniControls.h"
#include "framework/controls/ufOptions.h"
#include "framework/files/uDIniFile.h"
#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "framework/messages/uLog.h"
#include "framework/messages/uMsgDlg.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"
#include "framework/shell/uDictionaryFile.h"
#include "framework/shell/uLongOperation.h"
#include "framework/shell/uMenus.h"
#include "framework/shell/uMultiIns.h"
#include "framework/shell/uParams.h"
#include "framework/shell/uSplash.h"
#include "framework/shell/uStartup.h"
#include "framework/shell/uTranslateForm.h"
#include "framework/shell/uWebUpdate.h"
#include "framework/sound/uSoundOutput.h"
#include "framework/sound/uSounds.h"
#include "platform/uOsFile.h"
#include "platform/uOsTime.h"

static_assert(ButtonFaceColor == std::int32_t(clBtnFace), "the global default is the drawing units' button face");

TCommonMenu CommonMenu;

namespace {

// InitializeLog makes the log and FinalizeLog frees it; holding it here puts
// its end into the release order of FinalizeFramework.
struct TLogRelease {
  void operator()(TLogger*) const { FinalizeLog(); }
};

// The application-wide objects, freed in the reverse order of their making.
std::unique_ptr<TLogger, TLogRelease> OwnedMainLog;
// MainIni points at it while it exists.
std::unique_ptr<TDIniFile> OwnedMainIni;
std::unique_ptr<QWidget> MainForm;

// Set while the framework shuts down: a question of another thread then gets no answer.
std::atomic<bool> Closing{false};
// The automatic update check is due and waits until the main window shows.
bool AutomaticCheckDue = false;

const TRWOptions CommonOptions{&CommonMenu, [](bool Save) {
                                 if (MainIni) ReadWriteCommon(*MainIni, Save);
                               }};

void SetScreenCursor(TCursor Cursor) {
  if (Cursor == crDefault) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    return;
  }
  const QCursor Shape(Cursor == crAppStart ? Qt::BusyCursor : Qt::WaitCursor);
  if (QApplication::overrideCursor())
    QApplication::changeOverrideCursor(Shape);
  else
    QApplication::setOverrideCursor(Shape);
}

// Messages and questions of other threads (the update check) are shown on the
// window thread, the asking thread waiting for the answer.
TDlgButton PresentOnWindowThread(const TMessageRequest& Request) {
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) return ShowMessageBox(Request);
  TDlgButton Answer = dbCancel;
  if (Closing) return Answer;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&] {
        if (!Closing) Answer = ShowMessageBox(Request);
      },
      Qt::BlockingQueuedConnection);
  return Answer;
}

// A component name made from a caption: letters, digits and "_" only, never
// empty nor beginning with a digit.
std::string ComponentName(const std::string& Caption, const std::string& Suffix) {
  std::string Name;
  for (const char c : Caption)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') Name += c;
  if (Name.empty() || (Name[0] >= '0' && Name[0] <= '9')) Name = "N" + Name;
  return Name + Suffix;
}

QAction* AddItem(QMenu& Menu, const char* Caption, const char* Name, std::function<void()> Click) {
  QAction* Item = Menu.addAction(Caption);
  Item->setObjectName(Name);
  QObject::connect(Item, &QAction::triggered, Item, std::move(Click));
  return Item;
}

// A separator first when the item already has entries.
void SeparateFromExisting(QMenu& Menu) {
  if (!Menu.actions().isEmpty()) Menu.addSeparator();
}

// The top-level item of that name: a submenu of the menu bar or the pop-up menu.
QMenu* TopLevelItem(QWidget& Menu, const QString& Name) {
  for (QAction* Action : Menu.actions())
    if (Action->menu() && Action->menu()->objectName() == Name) return Action->menu();
  return nullptr;
}

// The window's menu: its menu bar, else its first pop-up menu.
QWidget* FindMenu(QWidget& Form) {
  if (auto* Bar = Form.findChild<QMenuBar*>()) return Bar;
  return Form.findChild<QMenu*>();
}

std::string ActualLogFileName() {
  if (const auto* Log = dynamic_cast<const TLog*>(MainLog)) return Log->GetFileName();
  return LogFile;
}

const char* const ShellOpenerMissing =
    "The program xdg-open, which opens files and web pages, could not be started (Debian package xdg-utils)";

// The error of a failed open, from xdg-open's exit code.
int ShellOpenError(int ExitCode) {
  switch (ExitCode) {
    case 2:
      return ENOENT;
    case 3:
      return ENOPKG;
    default:
      return EIO;
  }
}

// The program that opens a target runs as a process of its own, one argument
// and no shell, so no text of the target is ever taken as a command. Its exit
// is awaited by the message loop, not by a waiting thread.
void StartShellOpen(const QString& Target) {
  // Not owned by the application: a viewer still open at exit keeps running.
  auto* Process = new QProcess;
  Process->setProgram("xdg-open");
  Process->setArguments({Target});
  const auto Failed = [Process, Target](const std::string& ErrorText) {
    Process->deleteLater();
    if (IOErrorMessageRetry(Target.toStdString(), ErrorText)) StartShellOpen(Target);
  };
  QObject::connect(Process, &QProcess::finished, Process, [Process, Failed](int Code, QProcess::ExitStatus Status) {
    if (Status == QProcess::NormalExit && Code == 0)
      Process->deleteLater();
    else
      Failed(ErrorCodeToStr(Status == QProcess::NormalExit ? ShellOpenError(Code) : EIO));
  });
  // A missing opener is said as such: its error code alone would claim that the target does not exist.
  QObject::connect(Process, &QProcess::errorOccurred, Process, [Failed](QProcess::ProcessError Error) {
    if (Error == QProcess::FailedToStart) Failed(ShellOpenerMissing);
  });
  Process->start();
}

template <class TForm>
bool SetFormColor(QWidget* Window, TColor Color) {
  auto* Form = dynamic_cast<TDForm<TForm>*>(Window);
  if (Form) Form->SetColor(Color);
  return Form != nullptr;
}

// Every window of the application with each control on it.
void RepaintAll() {
  for (QWidget* Window : QApplication::topLevelWidgets()) {
    Window->update();
    for (QWidget* Control : Window->findChildren<QWidget*>()) Control->update();
  }
}

// Whether the entry of one of the EntryOptions is there now.
bool EntryPresent(TGlobalOption Option) {
  switch (Option) {
    case goStartMenuIcon:
      return ManageShortcut(spStartMenu, saTest);
    case goDesktopIcon:
      return ManageShortcut(spDesktop, saTest);
    case goQuickLaunchIcon:
      return ManageShortcut(spQuickLaunch, saTest);
    default:
      return IsStartupRegistered();
  }
}

// The options of the entries and the start-up registration show what the
// system has, whatever was stored.
void ReadShortcutStates() {
  for (const TGlobalOption Option : EntryOptions) SetGlobalOption(Option, EntryPresent(Option));
}

// The option's entry made or deleted as the option now says.
void FollowShortcutOption(TGlobalOption Option, TShortcutPlace Place) {
  static_cast<void>(ManageShortcut(Place, GlobalOptionOn(Option) ? saCreate : saDelete));
}

// The first run proposes the entry in the applications menu and writes the
// entries only when the user confirms them with OK; Cancel writes nothing.
void ShowFirstRunOptions() {
  DescribeEntryOptions();
  if (GlobalOptions[goStartMenuIcon].Unavailable.empty()) SetGlobalOption(goStartMenuIcon, -1);
  // Only what differs from the system is written: an entry that is there stays untouched.
  if (ShowOptionsDialog("Global Options", GlobalOptions, GlobalParams, GlobalOptionChanged))
    for (const TGlobalOption Option : EntryOptions)
      if (GlobalOptionOn(Option) != EntryPresent(Option)) GlobalOptionChanged(Option);
  ReadShortcutStates();
}

}  // namespace

std::string ProcessCommandLine() {
  std::vector<std::string> Arguments;
  for (const QString& Argument : QCoreApplication::arguments()) Arguments.push_back(Argument.toStdString());
  return JoinCommandLine(Arguments);
}

bool IsWindowBackgroundTexture() { return GlobalOptionOn(goWindowBackgroundTexture); }

TColor WindowBackgroundColor() { return TColor(GlobalParams[goWindowBackgroundColor].Value); }

void SetWindowBackgroundTexture(bool Value) { SetGlobalOption(goWindowBackgroundTexture, Value ? 1 : 0); }

void SetWindowBackgroundColor(TColor Value) { SetGlobalOption(goWindowBackgroundColor, std::int32_t(Value)); }

void InstallLongOperationHooks() {
  SetLongOperationHooks({SetScreenCursor, [] { QCoreApplication::processEvents(); }, PlaySystemSound});
}

void ShellOpen(const std::string& Target) {
  LogAdd("ShellExecute " + Target + " ", mlDebug);
  // The opener's process belongs to the window thread, also when the update check asks from its own.
  QMetaObject::invokeMethod(QCoreApplication::instance(),
                            [Target = QString::fromStdString(Target)] { StartShellOpen(Target); });
}

void ShowGlobalOptions() {
  DescribeEntryOptions();
  ShowOptionsDialog("Global Options", GlobalOptions, GlobalParams, GlobalOptionChanged);
}

void GlobalOptionChanged(int Option) {
  switch (Option) {
    case goWindowBackgroundTexture:
      RepaintAll();
      break;
    case goWindowBackgroundColor:
      for (QWidget* Window : QApplication::topLevelWidgets())
        SetFormColor<QWidget>(Window, WindowBackgroundColor()) ||
            SetFormColor<QMainWindow>(Window, WindowBackgroundColor()) ||
            SetFormColor<QDialog>(Window, WindowBackgroundColor());
      break;
    case goShowSplashScreenWhenApplicationStarts:
      if (GlobalOptionOn(goShowSplashScreenWhenApplicationStarts))
        ShowSplash(false);
      else
        HideSplash(true);
      break;
    case goStartMenuIcon:
      FollowShortcutOption(goStartMenuIcon, spStartMenu);
      break;
    case goDesktopIcon:
      FollowShortcutOption(goDesktopIcon, spDesktop);
      break;
    case goQuickLaunchIcon:
      FollowShortcutOption(goQuickLaunchIcon, spQuickLaunch);
      break;
    case goRunAfterStartUp:
      static_cast<void>(GlobalOptionOn(goRunAfterStartUp) ? RegisterStartup("-Minimized") : UnregisterStartup());
      break;
    default:
      // The update options act at the next start.
      break;
  }
}

TCommonMenu::~TCommonMenu() {
  if (CheckThread.joinable()) CheckThread.join();
}

void TCommonMenu::CreateCommonMenu(QWidget* Form) {
  QWidget* Menu = Form ? FindMenu(*Form) : nullptr;
  if (!Menu) return;
  if (QMenu* File = TopLevelItem(*Menu, "File1")) AddFileItems(*File);
  if (QMenu* Options = TopLevelItem(*Menu, "Options1")) AddOptionsItems(*Options);
  if (QMenu* Help = TopLevelItem(*Menu, "Help1")) AddHelpItems(*Help);
}

void TCommonMenu::AddFileItems(QMenu& Menu) {
  SeparateFromExisting(Menu);
  QAction* Exit = AddItem(Menu, "Exit", "Exit1", [] {
    if (MainForm) MainForm->close();
  });
  // Alt+F4 is the one shown; Ctrl+Q quits as in the desktop's other programs.
  Exit->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_F4), QKeySequence(QKeySequence::Quit)});
}

void TCommonMenu::AddOptionsItems(QMenu& Menu) {
  SeparateFromExisting(Menu);
  if (AddLanguageMenu(&Menu)) Menu.addSeparator();
  AddItem(Menu, "Global Options...", "GlobalOptions1", ShowGlobalOptions);
  AddItem(Menu, "Sounds...", "Sounds1", ShowSoundsDialog);
  AddItem(Menu, "View Options File", "ViewIniFile1", [] { ShellOpen(IniFile); });
  QMenu* Log = Menu.addMenu("Log");
  Log->setObjectName("Log1");
  AddItem(*Log, "View Log File", "ViewLogFile1", [] { ShellOpen(ActualLogFileName()); });
  AddItem(*Log, "View All Log Files", "ViewAllLogFiles1", [] { ShellOpen(FolderOf(LogFile)); });
  AddLoggingLevels(*Log);
}

void TCommonMenu::AddLoggingLevels(QMenu& Menu) {
  LoggingLevelItem = Menu.addMenu("Logging Level");
  LoggingLevelItem->setObjectName("LoggingLevel1");
  auto* Group = new QActionGroup(LoggingLevelItem);
  for (int Level = mlConfirmation; Level <= mlNone; ++Level) {
    const std::string& Caption = MessageLevelStr(TMessageLevel(Level));
    QAction* Item = LoggingLevelItem->addAction(QString::fromStdString(Caption));
    Item->setObjectName(QString::fromStdString(ComponentName(Caption, "21")));
    Item->setData(Level);
    Item->setCheckable(true);
    Item->setActionGroup(Group);
    Item->setChecked(MainLog && MainLog->LoggingLevel == Level);
    QObject::connect(Item, &QAction::triggered, Item, [Level] {
      if (MainLog) MainLog->LoggingLevel = TMessageLevel(Level);
    });
  }
}

void TCommonMenu::AddHelpItems(QMenu& Menu) {
  SeparateFromExisting(Menu);
  AddItem(Menu, "Web Homepage", "WebHomepage1", [] { ShellOpen(GetProjectInfo(piWeb)); });
  const std::string LocalHomepage = WorkDir + "ReadMe/index.html";
  if (os::FileExists(LocalHomepage))
    AddItem(Menu, "Local Homepage", "LocalHomepage1", [LocalHomepage] { ShellOpen(LocalHomepage); });
  AddItem(Menu, "View Messages...", "Messages1", ViewMessages);
  AddItem(Menu, "View Parameters...", "Parameters1", ShowParameters);
  Menu.addSeparator();
  CheckForUpdateItem = AddItem(Menu, "Check For Update...", "CheckForUpdate1", [this] { CheckForUpdateClick(); });
  if (UpdateAddress().empty()) {
    const QString Reason = QString::fromStdString(Translate(NoUpdateAddress));
    CheckForUpdateItem->setEnabled(false);
    CheckForUpdateItem->setToolTip(Reason);
    CheckForUpdateItem->setStatusTip(Reason);
    Menu.setToolTipsVisible(true);
  }
  AddItem(Menu, "About...", "About", [] { ShowAbout(MainForm.get(), false); });
}

void TCommonMenu::CheckForUpdateClick() { StartCheck(true); }

void TCommonMenu::CheckForUpdateAutomatically() { StartCheck(false); }

void TCommonMenu::StartCheck(bool Manual) {
  LastUpdate = os::LocalDateTimeNow();
  if (CheckRunning()) return;
  if (CheckThread.joinable()) CheckThread.join();
  QPointer<QAction> Item = CheckForUpdateItem;
  if (Item) Item->setEnabled(false);
  CheckDone = false;
  CheckThread = std::thread([this, Item, Manual] {
    ::CheckForUpdate(Manual);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [Item] {
      if (Item) Item->setEnabled(true);
    });
    CheckDone = true;
  });
}

void TCommonMenu::FinishCheck() {
  if (!CheckThread.joinable()) return;
  // The check may be waiting for the window thread to show a message.
  while (!CheckDone) {
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
  CheckThread.join();
}

void InitializeFramework(bool Light) {
  Closing = false;
  AutomaticCheckDue = false;
  std::setlocale(LC_ALL, "");
  LoadNumberLocale();
  SetMessagePresenter(PresentOnWindowThread);
  SetShellOpenHook(ShellOpen);
  // A check still running when the program ends stops instead of holding the end.
  os::THttpLimits Limits;
  Limits.Cancel = &Closing;
  SetDownloadLimits(Limits);
  InstallSoundOutput();
  SetMessageDialogSound(PlaySystemSound);
  InstallLongOperationHooks();
  // Without a home folder there is nowhere to keep settings: the message says so.
  if (!InitializeFiles()) std::exit(1);
  if (!Light) {
    // Another copy runs and has taken this command line.
    if (!InitInstance()) std::exit(1);
    InitializeLog();
    OwnedMainLog.reset(MainLog);
    RegisterLogParam();
  }
  InstallSettingsHooks();
  OwnedMainIni = std::make_unique<TDIniFile>(IniFile);
  MainIni = OwnedMainIni.get();
  MainIni->RegisterRW(CommonOptions);
  StartDictionary(*MainIni);
  RegisterSoundsOptions();
  if (Light) return;
  if (SplashScreenWanted(ProcessCommandLine())) ShowSplash(true);
  // Not on the first run: the user has not yet seen the option, which the first
  // run's global options show.
  AutomaticCheckDue = UserDataDirExisted && !UpdateAddress().empty() && UpdateCheckDue(os::LocalDateTimeNow());
}

void AttachMainForm(std::unique_ptr<QWidget> Form) {
  MainForm = std::move(Form);
  if (!MainForm) return;
  RegisterStandardParams(
      [](const std::string&) {
        if (MainForm) MainForm->setWindowState(MainForm->windowState() | Qt::WindowMinimized);
      },
      // Queued: the message loop ends as soon as it runs, also when it has not started yet.
      [](const std::string&) { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });
  ReadCommandLine(ProcessCommandLine());
  CommonMenu.CreateCommonMenu(MainForm.get());
  DecorateFormMenu(MainForm.get());
  const bool FirstRun = MainIni && !UserDataDirExisted;
  if (MainIni) ReadShortcutStates();
  TranslateForm(MainForm.get());
  // Once the message loop runs, over the window that has shown by then.
  if (FirstRun) QTimer::singleShot(0, MainForm.get(), ShowFirstRunOptions);
  // In the background once the window shows; it never holds the start.
  if (std::exchange(AutomaticCheckDue, false))
    QTimer::singleShot(0, MainForm.get(), [] { CommonMenu.CheckForUpdateAutomatically(); });
  HideSplash(false);
  // Above the main window, which shows after it, also where no window manager keeps it on top.
  if (TfSplash* Shown = Splash()) QTimer::singleShot(0, Shown, &QWidget::raise);
}

QWidget* ApplicationMainForm() { return MainForm.get(); }

void FinalizeFramework() {
  Closing = true;
  AutomaticCheckDue = false;
  CommonMenu.FinishCheck();
  if (MainIni) MainIni->UnregisterRW(CommonOptions);
  FreeSounds();
  FreeMessageDialog();
  FreeSplash();
  FinalizeInstance();
  MainForm.reset();
  FreeDictionary();
  MainIni = nullptr;
  OwnedMainIni.reset();
  OwnedMainLog.reset();
  ClearParams();
  SetWindowTimerFactory(nullptr);
  SetMessagePresenter(nullptr);
  SetShellOpenHook(nullptr);
  SetMessageDialogSound(nullptr);
  SetLongOperationHooks({});
  CommonMenu.CheckForUpdateItem = nullptr;
  CommonMenu.LoggingLevelItem = nullptr;
}
