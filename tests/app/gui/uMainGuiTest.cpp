// The main window driven as a user drives it, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "app/uCommon.h"
#include "app/uGauge.h"
#include "app/uMain.h"
#include "app/uMsgBox.h"
#include "framework/numbers/uOutputFormat.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int BlockSize = 65536;
constexpr std::int64_t Blocks = 16;  // a 1 MiB test

void WriteText(const std::string& Name, const std::string& Text) { std::ofstream(Name) << Text; }

std::string ReadText(const std::string& Name) {
  std::ifstream File(Name);
  return {std::istreambuf_iterator<char>(File), {}};
}

// Act runs on the next modal message box, from within its own event loop.
std::unique_ptr<QTimer> OnNextBox(std::function<void(QMessageBox&)> Act) {
  auto Timer = std::make_unique<QTimer>();
  QObject::connect(Timer.get(), &QTimer::timeout, [Timer = Timer.get(), Act] {
    if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // The timer stops before Act so that a click which closes this box, or a later box, is not
      // acted on a second time.
      Timer->stop();
      Act(*Box);
    }
  });
  Timer->start(0);
  return Timer;
}

void ClickButton(QMessageBox& Box, const QString& Caption) {
  // Every button whose caption matches is clicked, and captions carry their '&' mnemonic, as in
  // "&Retry". If no caption matches, nothing is clicked and the box stays open.
  for (QAbstractButton* Button : Box.buttons())
    if (Button->text() == Caption) Button->click();
}

// Each test starts with the window shown and a write of 1 MiB, that is 16 blocks of 65536 bytes,
// aimed at Test.tmp in a fresh temporary folder.
class MainWindow : public ::testing::Test {
 protected:
  MainWindow() {
    Form.show();
    UseFile(Folder / "Test.tmp");
    Form.ComboBoxFileSize->setEditText("1");
    Form.ComboBoxXB->setCurrentIndex(2);
    Form.ComboBoxBufferSize->setEditText(QString::number(BlockSize));
  }

  void UseFile(const std::string& Name) {
    Form.ComboBoxFileName->setEditText(QString::fromStdString(Name));
    // Calling UpdateButtons after changing the name makes Read and Delete follow whether the named
    // file exists, as the tests check right after each UseFile.
    Form.UpdateButtons();
  }

  // Empty lines are skipped, so an empty panel gives an empty list rather than one blank entry.
  QStringList Lines() const { return Form.MemoInfo->toPlainText().split('\n', Qt::SkipEmptyParts); }

  // Step runs at every event pump, during a run too, until it returns true.
  void When(std::function<bool()> Step) {
    // The timer is kept in Timers so it outlives this call and keeps polling while a run pumps
    // events. Step returns false to keep waiting for a state, such as Abort becoming enabled.
    auto& Timer = Timers.emplace_back(std::make_unique<QTimer>());
    QObject::connect(Timer.get(), &QTimer::timeout, [Timer = Timer.get(), Step] {
      if (Step()) Timer->stop();
    });
    Timer->start(0);
  }

  // Clicks the button with Caption in the next modal box.
  void Answer(const QString& Caption) {
    // The answer must be queued before the click that raises the box, because that click does not
    // return until the box is answered.
    Timers.push_back(OnNextBox([Caption](QMessageBox& Box) { ClickButton(Box, Caption); }));
  }

  // Members are destroyed in reverse order. The timers go first, then the window, and the folder
  // last, so the window never outlives the folder its files are in.
  TTempFolder Folder;
  TfMain Form;
  std::vector<std::unique_ptr<QTimer>> Timers;
};

TEST_F(MainWindow, WriteThenReadFillPanelAndGaugeAndFollowTheFile) {
  const std::string File = Folder / "Test.tmp";
  EXPECT_FALSE(Form.ButtonRead->isEnabled());
  EXPECT_FALSE(Form.ButtonDelete->isEnabled());

  // The click returns only after the run has ended, so the panel and the gauge can be read at
  // once.
  Form.ButtonWrite->click();
  ASSERT_EQ(Lines().size(), 4);
  EXPECT_TRUE(Lines()[0].startsWith("Writing: 1,048,576 B (1 MiB)  - 16 blocks"));
  EXPECT_TRUE(Lines()[1].startsWith("Success: 1,048,576 B"));
  EXPECT_TRUE(Lines()[2].startsWith("Time: "));
  EXPECT_TRUE(Lines()[3].startsWith("Speed: "));
  EXPECT_EQ(Form.Gauge->Max(), Blocks);
  EXPECT_EQ(Form.Gauge->Position(), Blocks);
  EXPECT_EQ(Form.Gauge->Percent(), 100);
  // 16 blocks × 65536 bytes = 1,048,576 bytes, matching the "1 MiB" in the first panel line.
  EXPECT_EQ(fs::file_size(File), std::uintmax_t(Blocks * BlockSize));

  for (QPushButton* Button : {Form.ButtonRead, Form.ButtonDelete, Form.ButtonWrite, Form.ButtonMemWrite})
    EXPECT_TRUE(Button->isEnabled()) << Button->objectName().toStdString();
  for (QPushButton* Button : {Form.ButtonAbort, Form.ButtonPause})
    EXPECT_FALSE(Button->isEnabled()) << Button->objectName().toStdString();

  Form.ButtonRead->click();
  ASSERT_EQ(Lines().size(), 4);
  EXPECT_TRUE(Lines()[0].startsWith("Reading: 1,048,576 B"));
  EXPECT_EQ(Form.LastResult().Blocks, Blocks);

  // The file was written by this window, so Delete removes it, and Read and Delete then turn off
  // because the name no longer exists.
  Form.ButtonDelete->click();
  EXPECT_FALSE(fs::exists(File));
  EXPECT_FALSE(Form.ButtonRead->isEnabled());
  EXPECT_FALSE(Form.ButtonDelete->isEnabled());
}

TEST_F(MainWindow, BusyButtonsDuringARun) {
  // This step runs during the write's event pumping. Abort being enabled shows the run is under
  // way.
  When([this] {
    if (!Form.ButtonAbort->isEnabled()) return false;
    for (QPushButton* Button : {Form.ButtonRead, Form.ButtonDelete, Form.ButtonWrite, Form.ButtonMemWrite})
      EXPECT_FALSE(Button->isEnabled()) << Button->objectName().toStdString();
    for (QPushButton* Button : {Form.ButtonAbort, Form.ButtonPause})
      EXPECT_TRUE(Button->isEnabled()) << Button->objectName().toStdString();
    EXPECT_TRUE(Form.windowTitle().endsWith("[Running]")) << Form.windowTitle().toStdString();
    // A second start during the run changes nothing.
    Form.ButtonMemWrite->click();
    EXPECT_TRUE(Form.Process().IsBusy());
    return true;
  });
  Form.ButtonWrite->click();
  EXPECT_TRUE(Lines()[0].startsWith("Writing:"));
  EXPECT_EQ(Form.LastResult().Blocks, Blocks);
}

TEST_F(MainWindow, DeleteRemovesOnlyFilesThatAWriteUsed) {
  const std::string UserFile = Folder / "User.dat";
  WriteText(UserFile, "keep me");
  UseFile(UserFile);
  EXPECT_TRUE(Form.ButtonRead->isEnabled());
  EXPECT_TRUE(Form.ButtonDelete->isEnabled());
  // A file that no write used stays on disk, even though Delete is enabled for it.
  Form.ButtonDelete->click();
  EXPECT_EQ(ReadText(UserFile), "keep me");

  UseFile(Folder / "Test.tmp");
  Form.ButtonWrite->click();
  UseFile(UserFile);
  // Delete targets the file the earlier write used, not the name now in the combo box, so Test.tmp
  // goes and User.dat stays.
  Form.ButtonDelete->click();
  EXPECT_FALSE(fs::exists(Folder / "Test.tmp"));
  EXPECT_EQ(ReadText(UserFile), "keep me");
}

struct TOverwriteCase {
  const char* Answer;
  bool Written;
};

class OverwriteQuestion : public MainWindow, public ::testing::WithParamInterface<TOverwriteCase> {};

TEST_P(OverwriteQuestion, GuardsAUsersFile) {
  const std::string UserFile = Folder / "User.dat";
  WriteText(UserFile, "keep me");
  UseFile(UserFile);
  // With "Cancel" nothing is written and the panel stays empty. With "Overwrite" the full 1 MiB
  // run replaces the user's text.
  Answer(GetParam().Answer);
  Form.ButtonWrite->click();
  if (GetParam().Written) {
    EXPECT_EQ(fs::file_size(UserFile), std::uintmax_t(Blocks * BlockSize));
    EXPECT_EQ(Lines().size(), 4);
  } else {
    EXPECT_EQ(ReadText(UserFile), "keep me");
    EXPECT_TRUE(Lines().isEmpty());
  }
  EXPECT_FALSE(Form.Process().IsBusy());
  EXPECT_TRUE(Form.ButtonWrite->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Answers, OverwriteQuestion,
                         ::testing::Values(TOverwriteCase{"Cancel", false}, TOverwriteCase{"Overwrite", true}));

struct TBadSizeCase {
  const char* FileSize;
  const char* BufferSize;
};

class BadSize : public MainWindow, public ::testing::WithParamInterface<TBadSizeCase> {};

TEST_P(BadSize, ShowsTheErrorAndLeavesTheWindowUsable) {
  // Answers.Requests is read afterwards to find the error-level request raised by the bad input.
  TScriptedAnswers Answers(dbOK);
  Form.ButtonWrite->click();  // lines of a good run, which the bad one must clear
  Form.ComboBoxFileSize->setEditText(GetParam().FileSize);
  Form.ComboBoxBufferSize->setEditText(GetParam().BufferSize);
  // The good run's file is removed, so the later exists check shows that the bad run created
  // nothing.
  Form.ButtonDelete->click();

  Form.ButtonWrite->click();
  ASSERT_FALSE(Answers.Requests.empty());
  EXPECT_EQ(Answers.Requests.back().Level, mlError);
  EXPECT_TRUE(Lines().isEmpty());
  EXPECT_FALSE(fs::exists(Folder / "Test.tmp"));
  EXPECT_FALSE(Form.Process().IsBusy());
  EXPECT_TRUE(Form.ButtonWrite->isEnabled());
  EXPECT_FALSE(Form.ButtonAbort->isEnabled());
}

// These are a non-numeric file size, a zero buffer, and a buffer of 2147483648, one more than the
// largest 32-bit signed int.
INSTANTIATE_TEST_SUITE_P(Texts, BadSize,
                         ::testing::Values(TBadSizeCase{"abc", "65536"}, TBadSizeCase{"1", "0"},
                                           TBadSizeCase{"1", "2147483648"}));

TEST_F(MainWindow, PauseFreezesTheRunAndItsClock) {
  const std::string File = Folder / "Test.tmp";
  Clock::time_point PausedAt, ResumedAt;
  When([&] {
    if (!Form.ButtonPause->isEnabled()) return false;
    Form.ButtonPause->click();
    PausedAt = Clock::now();
    const std::int64_t Position = Form.Gauge->Position();
    const std::uintmax_t Size = fs::file_size(File);
    // This single shot fires inside the paused run's event pump. The gauge position and the file
    // size captured at pausing must be unchanged 300 ms later, and then the second click resumes.
    QTimer::singleShot(300, [&, Position, Size] {
      EXPECT_TRUE(Form.windowTitle().endsWith("[Paused]")) << Form.windowTitle().toStdString();
      EXPECT_EQ(Form.Gauge->Position(), Position);
      EXPECT_EQ(fs::file_size(File), Size);
      ResumedAt = Clock::now();
      Form.ButtonPause->click();
    });
    return true;
  });
  const Clock::time_point Started = Clock::now();
  Form.ButtonWrite->click();
  const Clock::time_point Ended = Clock::now();
  // A time still at its default would mean the resume never ran.
  ASSERT_NE(ResumedAt, Clock::time_point());
  EXPECT_EQ(Form.LastResult().Blocks, Blocks);
  EXPECT_EQ(Form.Gauge->Position(), Blocks);
  // Counting the pause would add all of it; half of it leaves room for the
  // moments between the clicks and the clock readings of the run.
  const auto Ms = [](Clock::duration Span) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Span).count();
  };
  // For example, a run taking 500 ms end to end with a 300 ms pause must report under 500 − 150 =
  // 350 ms.
  EXPECT_LT(Form.LastResult().Milliseconds, Ms(Ended - Started) - Ms(ResumedAt - PausedAt) / 2);
}

TEST_F(MainWindow, AbortEndsWithTheBlocksDone) {
  const std::string File = Folder / "Test.tmp";
  When([this] {
    if (!Form.ButtonAbort->isEnabled()) return false;
    Form.ButtonAbort->click();
    EXPECT_FALSE(Form.ButtonAbort->isEnabled());
    return true;
  });
  Form.ButtonWrite->click();
  const TBenchmarkResult& Result = Form.LastResult();
  EXPECT_LT(Result.Blocks, Blocks);
  EXPECT_EQ(Form.Gauge->Position(), Result.Blocks);
  // The block transferred before the abort was noticed is in the file, not in the count.
  EXPECT_EQ(fs::file_size(File), std::uintmax_t(Result.Bytes + BlockSize));
  ASSERT_EQ(Lines().size(), 4);
  // The "Aborted:" line groups digits the same way FormatNumber does with nsLocale, using the
  // grouping set in main.
  EXPECT_TRUE(Lines()[1].startsWith(QString::fromStdString("Aborted: " + FormatNumber(Result.Bytes, nsLocale) + " B")));
  EXPECT_FALSE(Form.Process().IsBusy());
}

// Closing at the run's first event pump (before its file exists) and inside its loop.
class ClosingDuringARun : public MainWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(ClosingDuringARun, AbortsSavesAndDeletes) {
  const bool InLoop = GetParam();
  std::vector<bool> Saves;
  // The hook records each options save. The previous hook is restored once the click returns, so
  // later tests see the usual behaviour.
  const TMainOptionsHook Previous = SetMainOptionsHook([&](TfMain&, bool Save) { Saves.push_back(Save); });
  When([this, InLoop] {
    // With InLoop false, the close happens as soon as the process is busy. With InLoop true, it
    // waits until Abort is enabled.
    if (!(InLoop ? Form.ButtonAbort->isEnabled() : Form.Process().IsBusy())) return false;
    Form.close();
    return true;
  });
  Form.ButtonWrite->click();
  SetMainOptionsHook(Previous);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_LT(Form.LastResult().Blocks, Blocks);
  EXPECT_FALSE(fs::exists(Folder / "Test.tmp"));
  // Options are saved exactly once, with Save true, whichever moment the close came at.
  EXPECT_EQ(Saves, std::vector<bool>{true});
  EXPECT_FALSE(Form.Process().IsBusy());
}

INSTANTIATE_TEST_SUITE_P(Moments, ClosingDuringARun, ::testing::Values(false, true));

// The program frees the window after the message loop: the loop must not end
// while the closed window's run is still on the stack.
TEST_F(MainWindow, TheMessageLoopEndsAfterTheClosedRun) {
  // Closing the last window now ends exec, as it does in the program. The suite's off setting is
  // restored afterwards.
  QApplication::setQuitOnLastWindowClosed(true);
  bool RunReturned = false;
  bool GuardFired = false;
  When([this] {
    if (!Form.ButtonAbort->isEnabled()) return false;
    Form.close();
    return true;
  });
  // The write starts from inside exec, so the run's loop is nested in the application's loop.
  QTimer::singleShot(0, [&] {
    Form.ButtonWrite->click();
    RunReturned = true;
  });
  QTimer Guard;
  Guard.setSingleShot(true);
  QObject::connect(&Guard, &QTimer::timeout, [&] {
    GuardFired = true;
    QApplication::quit();
  });
  // If exec has not ended after 60 s, the guard quits it and the test fails through GuardFired.
  Guard.start(60000);
  QApplication::exec();
  QApplication::setQuitOnLastWindowClosed(false);
  EXPECT_FALSE(GuardFired);
  // RunReturned shows that the click came back before exec returned, so the loop ended after the
  // closed run.
  EXPECT_TRUE(RunReturned);
  EXPECT_FALSE(Form.Process().IsBusy());
}

TEST_F(MainWindow, ResizingStretchesPanelAndGauge) {
  Form.resize(800, Form.height());
  // The panel's right edge stays 8 pixels inside the window at any width.
  EXPECT_EQ(Form.MemoInfo->geometry().right() + 1, Form.width() - 8);
  EXPECT_EQ(Form.Gauge->width(), Form.MemoInfo->width());
  const int FixedHeight = Form.height();
  Form.resize(100, 400);
  // 292 is the smallest width the window allows. A request for 100 is raised to it, and the height
  // request of 400 is ignored.
  EXPECT_EQ(Form.width(), 292);
  EXPECT_EQ(Form.height(), FixedHeight) << "only the width can change";
  // The fixed height leaves at least 8 pixels below the gauge's bottom edge.
  EXPECT_GE(FixedHeight, Form.Gauge->mapTo(&Form, QPoint(0, Form.Gauge->height())).y() + 8);
}

struct TBoxCase {
  const char* Click;  // nullptr: the box's window is closed
  TDlgButton Answer;
};

class MessageBox : public ::testing::TestWithParam<TBoxCase> {};

TEST_P(MessageBox, ShowsTheRequestAndReturnsTheChoice) {
  QString Title, Text;
  const auto Timer = OnNextBox([&](QMessageBox& Box) {
    Title = Box.windowTitle();
    Text = Box.text();
    if (GetParam().Click)
      ClickButton(Box, GetParam().Click);
    else
      Box.close();
  });
  // The %1 is replaced by the quoted argument, which gives "Cannot open '/x/Test.tmp'", and the
  // error level gives the title "Error".
  const TMessageRequest Request{mlError, "Cannot open %1", {"/x/Test.tmp"}, DlgButtonSet({dbRetry, dbIgnore}), true};
  EXPECT_EQ(ShowMessageBox(Request), GetParam().Answer);
  EXPECT_EQ(Title, "Error");
  EXPECT_EQ(Text, "Cannot open '/x/Test.tmp'");
}

// Closing the box without a button yields dbCancel, even though Cancel is not in the offered set.
INSTANTIATE_TEST_SUITE_P(Choices, MessageBox,
                         ::testing::Values(TBoxCase{"&Retry", dbRetry}, TBoxCase{"&Ignore", dbIgnore},
                                           TBoxCase{nullptr, dbCancel}));

}  // namespace

int main(int argc, char** argv) {
  // Offscreen is used only when no platform is already set, so a platform chosen in the
  // environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  // Tests close the window freely without ending the application, and only the message-loop test
  // turns quitting on.
  QApplication::setQuitOnLastWindowClosed(false);
  InstallLongOperationHooks();
  NumberLocale = TNumberLocale{};
  // A grouping of 3 digits produces the "1,048,576" that the panel checks expect.
  NumberLocale.IntegerGroup = 3;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
