#include "app/window/uWindowMain.h"

#include <QIcon>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/engine/uTestFiles.h"
#include "app/window/uMain.h"
#include "framework/files/uProjectInfo.h"
#include "framework/shell/uCommon.h"
#include "framework/shell/uParams.h"
#include "framework/shell/uSystemFacts.h"

namespace {

// The parameters of the window's own command line, with those every Linux
// program takes, for a terminal.
std::string UsageText() {
  RegisterLogParam();
  RegisterStandardParams([](const std::string&) {}, [](const std::string&) {});
  std::vector<std::pair<std::string, std::string>> Rows = ParamDescriptions();
  ClearParams();
  Rows.emplace_back("-h, --help", "Prints this text and exits");
  Rows.emplace_back("--version", "Prints the version and exits");
  std::size_t Width = 0;
  for (const auto& Row : Rows) Width = std::max(Width, Row.first.size());
  std::string Text =
      "Usage: torvane [PARAMETER]...\n"
      "Measures how fast a storage device and main memory move data, in a window.\n\n"
      "A parameter begins with \"-\", \"/\" or nothing, in any letter case; its value\n"
      "follows \"=\" or the name directly (-Log=Debug).\n";
  for (const auto& [Name, Description] : Rows)
    Text += "  " + Name + std::string(Width + 2 - Name.size(), ' ') + Description + "\n";
  return Text +
         "\nA second start hands its parameters to the Torvane already running.\n\n"
         "torvane-cli runs the same benchmark in a terminal (torvane-cli --help).\n";
}

// What a terminal asks of every program, answered before any window or a
// running copy is involved; false when the arguments ask neither.
bool AnsweredInTerminal(int argc, char* argv[]) {
  const auto Asks = [argc, argv](std::string_view Option) {
    return std::any_of(argv + 1, argv + argc, [Option](const char* Argument) { return Argument == Option; });
  };
  if (Asks("--help") || Asks("-h"))
    std::fputs(UsageText().c_str(), stdout);
  else if (Asks("--version"))
    std::printf("torvane %s\n", GetProjectInfo(piFileVersion).c_str());
  else
    return false;
  return true;
}

// The program's icon, built in, in the sizes the desktop asks for.
QIcon ProgramIcon() {
  QIcon Icon;
  for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256})
    Icon.addFile(QString(":/icons/hicolor/%1x%1/apps/torvane.png").arg(Size), QSize(Size, Size));
  return Icon;
}

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv, const TWindowStart& Start) {
  return Start.MakeApplication ? Start.MakeApplication(argc, argv) : std::make_unique<QApplication>(argc, argv);
}

}  // namespace

int RunWindowProgram(int& argc, char** argv, const TWindowStart& Start) {
  if (AnsweredInTerminal(argc, argv)) return 0;
  const std::unique_ptr<QApplication> Application = MakeApplication(argc, argv, Start);
  QApplication::setApplicationName("Torvane");
  QApplication::setWindowIcon(ProgramIcon());
  // Desktops that take a window's icon from its desktop entry find it by this name.
  QGuiApplication::setDesktopFileName("Torvane");
  InitializeFramework(false);
  // The About box lists the storage of the test files the window proposes.
  SetStorageSource(TestFileProposals);
  auto Form = std::make_unique<TfMain>();
  TfMain& fMain = *Form;
  AttachMainForm(std::move(Form));
  fMain.show();
  if (Start.Shown) Start.Shown(fMain);
  const int ExitCode = QApplication::exec();
  FinalizeFramework();
  return ExitCode;
}
