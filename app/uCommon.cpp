/*
 * Starts and stops the framework around the Qt main window. InitializeFramework sets the locale,
 * the message box, the long-operation hooks, the files, the log and the settings file, and
 * FinalizeFramework undoes these in roughly reverse order. MainIni holds the statistics and,
 * through the main-options hook, the window's placement, combo boxes and toggle buttons.
 * AttachMainForm must come between the two calls, because finalization deletes the window it was
 * given.
 */
#include "app/uCommon.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QPushButton>
#include <QWidget>
#include <clocale>
#include <utility>

#include "app/uIniControls.h"
#include "app/uMain.h"
#include "app/uMsgBox.h"
#include "app/uProcess.h"
#include "framework/files/uDIniFile.h"
#include "framework/files/uFiles.h"
#include "framework/files/uStart.h"
#include "framework/messages/uLog.h"
#include "framework/numbers/uOutputFormat.h"

namespace {

// Owned from AttachMainForm on and deleted in FinalizeFramework.
QWidget* MainForm = nullptr;

constexpr const char* kOptions = "Options";

// The framework's own settings: the run statistics.
void ReadWriteCommon(bool Save) { RWStatistics(MainIni, Save); }

const TRWOptions CommonOptions{&CommonOptions, ReadWriteCommon};

// The main window's placement and choices.
void MainOptions(TfMain& Form, bool Save) {
  // Does nothing before InitializeFramework, or after FinalizeFramework has cleared MainIni.
  if (!MainIni) return;
  RWFormPos(*MainIni, &Form, Save);
  for (QComboBox* ComboBox : {Form.ComboBoxFileName, Form.ComboBoxFileSize, Form.ComboBoxXB, Form.ComboBoxBufferSize})
    RWComboBox(*MainIni, kOptions, ComboBox, Save);
  for (QPushButton* Button : {Form.ButtonBuffer, Form.ButtonWriteThrough, Form.ButtonRandom})
    RWButton(*MainIni, kOptions, Button, Save);
}

void SetScreenCursor(TCursor Cursor) {
  // Pops every stacked override cursor, so nested busy calls still end with the normal cursor.
  if (Cursor == crDefault) {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    return;
  }
  const QCursor Shape(Cursor == crAppStart ? Qt::BusyCursor : Qt::WaitCursor);
  // Replaces an existing override instead of stacking another, so only one level is left to
  // restore.
  if (QApplication::overrideCursor())
    QApplication::changeOverrideCursor(Shape);
  else
    QApplication::setOverrideCursor(Shape);
}

}  // namespace

void InstallLongOperationHooks() {
  SetLongOperationHooks({SetScreenCursor, [] { QCoreApplication::processEvents(); },
                         // FIXME: the user's sound for the event, once sound events exist.
                         [](const std::string&) { QApplication::beep(); }});
}

// FIXME: the single-instance check, dictionary, splash screen and update check
// (skipped when Light) join here as they are written.
void InitializeFramework(bool Light) {
  // Takes the locale from the environment before LoadNumberLocale reads it.
  std::setlocale(LC_ALL, "");
  LoadNumberLocale();
  SetMessagePresenter(ShowMessageBox);
  InstallLongOperationHooks();
  InitializeFiles();
  if (!Light) InitializeLog();
  InstallSettingsHooks();
  MainIni = new TDIniFile(IniFile);
  MainIni->RegisterRW(CommonOptions);
  SetMainOptionsHook(MainOptions);
}

void AttachMainForm(QWidget* Form) { MainForm = Form; }

void FinalizeFramework() {
  if (MainIni) MainIni->UnregisterRW(CommonOptions);
  // The window is deleted while MainIni still exists.
  delete MainForm;
  MainForm = nullptr;
  SetMainOptionsHook(nullptr);
  // Clears MainIni as it is deleted, so MainOptions returns early from then on.
  delete std::exchange(MainIni, nullptr);
  FinalizeLog();
  SetWindowTimerFactory(nullptr);
  SetMessagePresenter(nullptr);
  SetLongOperationHooks({});
}
