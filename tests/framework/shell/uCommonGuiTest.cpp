// The framework's start-up and shut-down: what FinalizeFramework frees, in which order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "framework/files/uDIniFile.h"
#include "framework/files/uFiles.h"
#include "framework/messages/uLogger.h"
#include "framework/shell/uCommon.h"

namespace {

// A main window that notes, when it goes, whether the settings and the log are still there.
class TProbeForm : public QWidget {
 public:
  TProbeForm(bool& AIniLeft, bool& ALogLeft) : IniLeft(AIniLeft), LogLeft(ALogLeft) {}
  ~TProbeForm() override {
    IniLeft = MainIni != nullptr;
    LogLeft = MainLog != nullptr;
  }

 private:
  bool& IniLeft;
  bool& LogLeft;
};

std::string ReadText(const std::string& Name) {
  std::ifstream File(Name);
  return {std::istreambuf_iterator<char>(File), {}};
}

TEST(Common, TheMainWindowGoesFirstAndTheLogLast) {
  InitializeFramework(false);
  ASSERT_NE(MainIni, nullptr);
  ASSERT_NE(MainLog, nullptr);
  bool IniLeft = false, LogLeft = false;
  AttachMainForm(std::make_unique<TProbeForm>(IniLeft, LogLeft));
  FinalizeFramework();
  EXPECT_TRUE(IniLeft) << "the main window may still save its settings when it goes";
  EXPECT_TRUE(LogLeft);
  EXPECT_EQ(MainIni, nullptr);
  EXPECT_EQ(MainLog, nullptr);
  EXPECT_EQ(TDIniFile(IniFile).ReadString("Statistics", "RunCount", ""), "1");
  EXPECT_NE(ReadText(LogFile).find("Finished"), std::string::npos);
}

}  // namespace

int main(int argc, char** argv) {
  PrepareGuiTestRun(true);
  QApplication Application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
