#include "app/uCommon.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <clocale>

#include "app/uMsgBox.h"
#include "app/uProcess.h"
#include "framework/numbers/uOutputFormat.h"

namespace {

QWidget* MainForm = nullptr;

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

}  // namespace

void InstallLongOperationHooks() {
  SetLongOperationHooks({SetScreenCursor, [] { QCoreApplication::processEvents(); },
                         // FIXME: the user's sound for the event, once sound events exist.
                         [](const std::string&) { QApplication::beep(); }});
}

// FIXME: the single-instance check, log, settings, dictionary, splash screen and
// update check (skipped when Light) join here as they are written.
void InitializeFramework(bool) {
  std::setlocale(LC_ALL, "");
  LoadNumberLocale();
  SetMessagePresenter(ShowMessageBox);
  InstallLongOperationHooks();
}

void AttachMainForm(QWidget* Form) { MainForm = Form; }

void FinalizeFramework() {
  delete MainForm;
  MainForm = nullptr;
  SetMessagePresenter(nullptr);
  SetLongOperationHooks({});
}
