// The standard parameters of the desktop program: the framework reads the
// process's command line once the main window exists, "-Minimized" minimises
// that window and "-Exit" ends the message loop as soon as it runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "framework/messages/uLogger.h"
#include "framework/shell/uCommon.h"
#include "framework/shell/uParams.h"

namespace {

// The framework around a main window, as the program starts it.
class StandardParams : public testing::Test {
 protected:
  StandardParams() {
    InitializeFramework(false);
    auto Form = std::make_unique<QWidget>();
    MainForm = Form.get();
    AttachMainForm(std::move(Form));
  }
  ~StandardParams() override { FinalizeFramework(); }

  QWidget* MainForm = nullptr;
};

TEST_F(StandardParams, TheProcessCommandLineIsReadWhenTheMainWindowIsAttached) {
  ASSERT_NE(MainLog, nullptr);
  EXPECT_EQ(MainLog->LoggingLevel, mlDebug) << "-Log=Debug";
  EXPECT_TRUE(MainForm->windowState() & Qt::WindowMinimized) << "-Minimized";
}

TEST_F(StandardParams, ExitEndsTheMessageLoopOnceItRuns) {
  ParseParam("-Exit");
  // Only when Exit did nothing: the loop then ends with a code of its own.
  QTimer Guard;
  Guard.setSingleShot(true);
  QObject::connect(&Guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
  Guard.start(10000);
  EXPECT_EQ(QApplication::exec(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  PrepareGuiTestRun(true);
  // The program's own command line, apart from the test runner's.
  int ProgramArgc = 3;
  char Log[] = "-Log=Debug", Minimized[] = "/minimized";
  char* ProgramArgv[] = {argv[0], Log, Minimized, nullptr};
  QApplication Application(ProgramArgc, ProgramArgv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
