// torvane-dialog-shot: shows one of the framework's dialogs as the program
// shows it and saves a picture of it, for scripts/screenshot-dialogs.sh.
//   torvane-dialog-shot about|statistics|storage|sysinfo|memstatus OUTPUT.png
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <string>

#include "app/engine/uTestFiles.h"
#include "framework/controls/uAbout.h"
#include "framework/controls/uMemStatus.h"
#include "framework/controls/uSysInfo.h"
#include "framework/shell/uCommon.h"
#include "framework/shell/uSystemFacts.h"

namespace {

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
  return nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication Application(argc, argv);
  QApplication::setApplicationName("Torvane");
  if (argc != 3) {
    std::fprintf(stderr, "usage: torvane-dialog-shot about|statistics|storage|sysinfo|memstatus OUTPUT.png\n");
    return 2;
  }
  InitializeFramework(true);
  SetStorageSource(TestFileProposals);
  QWidget* Dialog = MakeDialog(argv[1]);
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
    if (auto* SysInfo = dynamic_cast<TfSysInfo*>(Dialog)) {
      UpdateSystemInfo(SysInfo->TableEntries());
      SysInfo->Fill();
    }
    ExitCode = Dialog->grab().save(Output) ? 0 : 1;
    QApplication::quit();
  });
  QApplication::exec();
  delete Dialog;
  FinalizeFramework();
  return ExitCode;
}
