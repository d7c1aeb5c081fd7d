// torvane-window-bench: the desktop program with the TORVANE_AUTORUN hook
// (uAutoRun.h), so that a script can time a run of the window itself.
#include <QApplication>
#include <memory>
#include <utility>

#include "app/window/uMain.h"
#include "bench/uAutoRun.h"
#include "framework/shell/uCommon.h"

int main(int argc, char* argv[]) {
  TTimedApplication Application(argc, argv);
  QApplication::setApplicationName("Torvane");
  InitializeFramework(false);
  auto Form = std::make_unique<TfMain>();
  TfMain& fMain = *Form;
  AttachMainForm(std::move(Form));
  fMain.show();
  ScheduleAutoRun(fMain);
  const int ExitCode = QApplication::exec();
  FinalizeFramework();
  return ExitCode;
}
