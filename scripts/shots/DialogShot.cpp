// torvane-dialog-shot: shows one of the framework's dialogs as the program
// shows it and saves a picture of it, for scripts/screenshot-dialogs.sh.
//   torvane-dialog-shot about|statistics|storage|sysinfo|memstatus|options|number|text|time OUTPUT.png
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <string>

#include "app/engine/uTestFiles.h"
#include "framework/controls/uAbout.h"
#include "framework/controls/uGetInt.h"
#include "framework/controls/uGetStr.h"
#include "framework/controls/uGetTime.h"
#include "framework/controls/uMemStatus.h"
#include "framework/controls/uSysInfo.h"
#include "framework/controls/ufOptions.h"
#include "framework/shell/uCommon.h"
#include "framework/shell/uSystemFacts.h"

namespace {

// A value dialog as the options dialog's "..." opens it; the number and time
// dialogs get a notification, so that they open without waiting.
QWidget* MakeValueDialog(const std::string& Name) {
  const TValueNotify Notify = [](std::int64_t) {};
  std::int64_t Value = 500;
  if (Name == "number" && GetNumber("Passes", Value, 1, Notify, 1000, 3)) return GetIntDialog();
  if (Name == "time" && GetTime("Interval", Value, 0, Notify, 60000, 1000)) return GetTimeDialog();
  if (Name != "text") return nullptr;
  auto* Dialog = new TfGetStr();
  Dialog->Prepare("Name", "Torvane", "Untitled", false, 0);
  return Dialog;
}

// The dialog to shoot; null for an unknown name.
QWidget* MakeDialog(const std::string& Name) {
  if (Name == "about" || Name == "statistics" || Name == "storage") {
    auto* Box = new TfAbout();
    Box->SetMode(Name == "about" ? amVersionInfo : Name == "statistics" ? amStatistics : amStorage);
    return Box;
  }
  if (Name == "sysinfo") {
    auto* Dialog = new TfSysInfo();
    UpdateSystemInfo(Dialog->TableEntries());
    Dialog->Fill();
    return Dialog;
  }
  if (Name == "memstatus") return new TfMemStatus();
  if (Name == "options") return new TfOptions("Global Options", GlobalOptions, GlobalParams, nullptr, {});
  return MakeValueDialog(Name);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication Application(argc, argv);
  QApplication::setApplicationName("Torvane");
  if (argc != 3) {
    std::fprintf(
        stderr,
        "usage: torvane-dialog-shot about|statistics|storage|sysinfo|memstatus|options|number|text|time OUTPUT.png\n");
    return 2;
  }
  InitializeFramework(true);
  SetStorageSource(TestFileProposals);
  // The value dialogs go by themselves as the application quits.
  const QPointer<QWidget> Dialog = MakeDialog(argv[1]);
  if (!Dialog) {
    std::fprintf(stderr, "torvane-dialog-shot: no dialog '%s'\n", argv[1]);
    return 2;
  }
  Dialog->show();
  Dialog->activateWindow();
  // The About box's logo is fully shown between about one and three seconds;
  // the memory status has taken two more samples by then.
  const QString Output = QString::fromLocal8Bit(argv[2]);
  int ExitCode = 1;
  QTimer::singleShot(2200, [&] {
    // The usage shown is the one since the dialog was made.
    if (auto* SysInfo = dynamic_cast<TfSysInfo*>(Dialog.data())) {
      UpdateSystemInfo(SysInfo->TableEntries());
      SysInfo->Fill();
    }
    ExitCode = Dialog->grab().save(Output) ? 0 : 1;
    QApplication::quit();
  });
  QApplication::exec();
  delete Dialog.data();
  FinalizeFramework();
  return ExitCode;
}
