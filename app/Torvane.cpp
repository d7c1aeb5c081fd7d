// The desktop program: the framework started around the main window.
#include <QApplication>

#include "app/uAutoRun.h"
#include "app/uCommon.h"
#include "app/uMain.h"

int main(int argc, char* argv[]) {
  QApplication Application(argc, argv);
  QApplication::setApplicationName("Torvane");
  InitializeFramework(false);
  auto* fMain = new TfMain;
  AttachMainForm(fMain);
  fMain->show();
  ScheduleAutoRun(*fMain);
  const int ExitCode = QApplication::exec();
  FinalizeFramework();
  return ExitCode;
}
