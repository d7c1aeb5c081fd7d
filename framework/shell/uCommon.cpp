#include "framework/shell/uCommon.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <clocale>
#include <string>
#include <utility>
#include <vector>

#include "framework/controls/uIniControls.h"
#include "framework/files/uDIniFile.h"
#include "framework/files/uFiles.h"
#include "framework/files/uStart.h"
#include "framework/messages/uLog.h"
#include "framework/messages/uMsgDlg.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uLongOperation.h"
#include "framework/shell/uParams.h"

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

bool WindowBackgroundTexture = true;
TColor BackgroundColor = clBtnFace;

// The framework's own settings: the run statistics.
void ReadWriteCommon(bool Save) { RWStatistics(MainIni, Save); }

const TRWOptions CommonOptions{&CommonOptions, ReadWriteCommon};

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

// The process's command line, without the options that Qt took for itself.
std::string ProcessCommandLine() {
  std::vector<std::string> Arguments;
  for (const QString& Argument : QCoreApplication::arguments()) Arguments.push_back(Argument.toStdString());
  return JoinCommandLine(Arguments);
}

}  // namespace

bool IsWindowBackgroundTexture() { return WindowBackgroundTexture; }

TColor WindowBackgroundColor() { return BackgroundColor; }

void SetWindowBackgroundTexture(bool Value) { WindowBackgroundTexture = Value; }

void SetWindowBackgroundColor(TColor Value) { BackgroundColor = Value; }

void InstallLongOperationHooks() {
  SetLongOperationHooks({SetScreenCursor, [] { QCoreApplication::processEvents(); },
                         // FIXME: the user's sound for the event, once sound events exist.
                         [](const std::string&) { QApplication::beep(); }});
}

// FIXME: the single-instance check, dictionary, splash screen and update check
// (skipped when Light) join here as they are written.
void InitializeFramework(bool Light) {
  std::setlocale(LC_ALL, "");
  LoadNumberLocale();
  SetMessagePresenter(ShowMessageBox);
  InstallLongOperationHooks();
  InitializeFiles();
  if (!Light) {
    InitializeLog();
    OwnedMainLog.reset(MainLog);
    RegisterLogParam();
  }
  InstallSettingsHooks();
  OwnedMainIni = std::make_unique<TDIniFile>(IniFile);
  MainIni = OwnedMainIni.get();
  MainIni->RegisterRW(CommonOptions);
}

void AttachMainForm(std::unique_ptr<QWidget> Form) {
  MainForm = std::move(Form);
  RegisterStandardParams(
      [](const std::string&) {
        if (MainForm) MainForm->setWindowState(MainForm->windowState() | Qt::WindowMinimized);
      },
      // Queued: the message loop ends as soon as it runs, also when it has not started yet.
      [](const std::string&) { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });
  ReadCommandLine(ProcessCommandLine());
}

QWidget* ApplicationMainForm() { return MainForm.get(); }

// FIXME: the dictionary is freed between the main window and MainIni once it is an object.
void FinalizeFramework() {
  if (MainIni) MainIni->UnregisterRW(CommonOptions);
  MainForm.reset();
  MainIni = nullptr;
  OwnedMainIni.reset();
  OwnedMainLog.reset();
  ClearParams();
  SetWindowTimerFactory(nullptr);
  SetMessagePresenter(nullptr);
  SetLongOperationHooks({});
}
