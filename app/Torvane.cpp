// The desktop program: the framework started around the main window.
#include <QApplication>
#include <memory>
#include <utility>

#include "app/uMain.h"
#include "app/uTestFiles.h"
#include "framework/shell/uCommon.h"
#include "framework/shell/uSystemFacts.h"

int main(int argc, char* argv[]) {
  QApplication Application(argc, argv);
  QApplication::setApplicationName("Torvane");
  InitializeFramework(false);
  // The About box lists the storage of the test files the window proposes.
  SetStorageSource(TestFileProposals);
  auto Form = std::make_unique<TfMain>();
  TfMain& fMain = *Form;
  AttachMainForm(std::move(Form));
  fMain.show();
  const int ExitCode = QApplication::exec();
  FinalizeFramework();
  return ExitCode;
}
