// torvane-window-bench: the desktop program with the TORVANE_AUTORUN hook
// (uAutoRun.h), so that a script can time a run of the window itself.
#include <memory>

#include "app/window/uWindowMain.h"
#include "bench/uAutoRun.h"

int main(int argc, char* argv[]) {
  return RunWindowProgram(argc, argv,
                          {[](int& Argc, char** Argv) { return std::make_unique<TTimedApplication>(Argc, Argv); },
                           [](TfMain& Form) { ScheduleAutoRun(Form); }});
}
