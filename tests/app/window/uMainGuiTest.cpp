// The main window driven as a user drives it, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "app/engine/uSuite.h"
#include "app/history/uExport.h"
#include "app/history/uHistory.h"
#include "app/report/uResultText.h"
#include "app/window/uHistoryWindow.h"
#include "app/window/uLiveCurve.h"
#include "app/window/uMain.h"
#include "app/window/uMeasureOptions.h"
#include "app/window/uSuiteGrid.h"
#include "app/window/uThroughputPlot.h"
#include "framework/controls/uDButton.h"
#include "framework/controls/uDEdit.h"
#include "framework/controls/uDGauge.h"
#include "framework/controls/ufOptions.h"
#include "framework/files/uDIniFile.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uCommon.h"
#include "platform/uOsMounts.h"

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

class MainWindow : public ::testing::Test {
 protected:
  MainWindow() {
    // A question a test left unanswered would be offered again after the next answer.
    ClearMessages();
    Form.show();
    UseFile(Folder / "Test.tmp");
    ComboBoxFileSize->setEditText("1");
    ComboBoxXB->setCurrentIndex(2);
    ComboBoxBufferSize->setEditText(QString::number(BlockSize));
  }

  void UseFile(const std::string& Name) {
    ComboBoxFileName->setEditText(QString::fromStdString(Name));
    Form.UpdateButtons();
  }

  QStringList Lines() const { return MemoInfo->toPlainText().split('\n', Qt::SkipEmptyParts); }

  // The header, the three result lines, the details, the passes and the notes of the last run.
  QStringList ExpectedPanel() const {
    const TBenchmarkResult& Result = Form.LastResult();
    QStringList Panel{QString::fromStdString(HeaderLine(Result.Plan))};
    const auto Add = [&Panel](const auto& Lines) {
      for (const std::string& Line : Lines) Panel << QString::fromStdString(Line);
    };
    Add(ResultLines(Result));
    Add(DetailLines(Result));
    Add(PassLines(Result));
    Add(NoteLines(Result));
    return Panel;
  }

  // Step runs at every event pump, during a run too, until it returns true.
  void When(std::function<bool()> Step) {
    auto& Timer = Timers.emplace_back(std::make_unique<QTimer>());
    QObject::connect(Timer.get(), &QTimer::timeout, [Timer = Timer.get(), Step] {
      if (Step()) Timer->stop();
    });
    Timer->start(0);
  }

  // Clicks the button with Caption in the next showing of the message dialog.
  void Answer(const QString& Caption) {
    Timers.push_back(OnNextDialog([Caption](TfMsgDlg& Dialog) { ClickButton(Dialog, Caption); }));
  }

  template <class TControl>
  TControl* Find(const char* Name) {
    auto* Control = Form.findChild<TControl*>(Name);
    EXPECT_NE(Control, nullptr) << Name;
    return Control;
  }

  TTempFolder Folder;
  TfMain Form;
  std::vector<std::unique_ptr<QTimer>> Timers;
  QComboBox* ComboBoxFileName = Find<QComboBox>("ComboBoxFileName");
  QComboBox* ComboBoxFileSize = Find<QComboBox>("ComboBoxFileSize");
  QComboBox* ComboBoxXB = Find<QComboBox>("ComboBoxXB");
  QComboBox* ComboBoxBufferSize = Find<QComboBox>("ComboBoxBufferSize");
  TDButton* ButtonRead = Find<TDButton>("ButtonRead");
  TDButton* ButtonWrite = Find<TDButton>("ButtonWrite");
  TDButton* ButtonDelete = Find<TDButton>("ButtonDelete");
  TDButton* ButtonMemWrite = Find<TDButton>("ButtonMemWrite");
  TDButton* ButtonAbort = Find<TDButton>("ButtonAbort");
  TDButton* ButtonPause = Find<TDButton>("ButtonPause");
  TDButton* ButtonSuite = Find<TDButton>("ButtonSuite");
  TDGauge* Gauge = Find<TDGauge>("Gauge");
  QPlainTextEdit* MemoInfo = Find<QPlainTextEdit>("MemoInfo");
  QLabel* LabelLive = Find<QLabel>("LabelLive");
  QLabel* LabelDevice = Find<QLabel>("LabelDevice");
  TThroughputPlot* Plot = Find<TThroughputPlot>("ThroughputPlot");
};

TEST_F(MainWindow, WriteThenReadFillPanelAndGaugeAndFollowTheFile) {
  const std::string File = Folder / "Test.tmp";
  EXPECT_FALSE(ButtonRead->Enabled());
  EXPECT_FALSE(ButtonDelete->Enabled());

  ButtonWrite->click();
  ASSERT_EQ(Lines().size(), ExpectedPanel().size());
  EXPECT_TRUE(Lines()[0].startsWith("Writing: 1,048,576 B (1 MiB)  - 16 blocks"));
  EXPECT_TRUE(Lines()[1].startsWith("Success: 1,048,576 B"));
  EXPECT_TRUE(Lines()[2].startsWith("Time: "));
  EXPECT_TRUE(Lines()[3].startsWith("Speed: "));
  EXPECT_EQ(Gauge->Max(), Blocks);
  EXPECT_EQ(Gauge->Position(), Blocks);
  EXPECT_EQ(Gauge->PerMille(), 1000);
  EXPECT_EQ(fs::file_size(File), std::uintmax_t(Blocks * BlockSize));

  for (TDButton* Button : {ButtonRead, ButtonDelete, ButtonWrite, ButtonMemWrite})
    EXPECT_TRUE(Button->Enabled()) << Button->objectName().toStdString();
  for (TDButton* Button : {ButtonAbort, ButtonPause})
    EXPECT_FALSE(Button->Enabled()) << Button->objectName().toStdString();

  ButtonRead->click();
  ASSERT_EQ(Lines().size(), ExpectedPanel().size());
  EXPECT_TRUE(Lines()[0].startsWith("Reading: 1,048,576 B"));
  EXPECT_EQ(Form.LastResult().Blocks, Blocks);

  ButtonDelete->click();
  EXPECT_FALSE(fs::exists(File));
  EXPECT_FALSE(ButtonRead->Enabled());
  EXPECT_FALSE(ButtonDelete->Enabled());
}

// A name typed in File Name starts at the home folder, never at the program's
// folder, and the box's tip shows the file it leads to.
TEST_F(MainWindow, TypedNamesStartAtTheHomeFolder) {
  const std::string F = fs::canonical(Folder.Path), Home = F + "/home";
  fs::create_directory(Home);
  const THomeFolder HomeFolder(Home);
  for (const auto& [Typed, Resolved] :
       std::vector<std::pair<std::string, std::string>>{{"relative.tmp", Home + "/relative.tmp"},
                                                        {"~/tilde.tmp", Home + "/tilde.tmp"},
                                                        {F + "/absolute.tmp", F + "/absolute.tmp"},
                                                        {"../up.tmp", F + "/up.tmp"}}) {
    UseFile(Typed);
    EXPECT_EQ(ComboBoxFileName->toolTip().toStdString(), Resolved);
    ButtonWrite->click();
    EXPECT_EQ(Form.LastResult().Plan.FileName, Resolved);
    EXPECT_EQ(fs::file_size(Resolved), std::uintmax_t(Blocks * BlockSize)) << Typed;
    EXPECT_TRUE(ButtonRead->Enabled()) << Typed << ": the file written is found again";
    ButtonDelete->click();
    EXPECT_FALSE(fs::exists(Resolved)) << Typed;
  }
}

TEST_F(MainWindow, BusyButtonsDuringARun) {
  When([this] {
    if (!ButtonAbort->Enabled()) return false;
    for (TDButton* Button : {ButtonRead, ButtonDelete, ButtonWrite, ButtonMemWrite})
      EXPECT_FALSE(Button->Enabled()) << Button->objectName().toStdString();
    for (TDButton* Button : {ButtonAbort, ButtonPause})
      EXPECT_TRUE(Button->Enabled()) << Button->objectName().toStdString();
    EXPECT_TRUE(Form.windowTitle().endsWith("[Running]")) << Form.windowTitle().toStdString();
    // A second start during the run changes nothing.
    ButtonMemWrite->click();
    EXPECT_TRUE(Form.Process().IsBusy());
    return true;
  });
  ButtonWrite->click();
  EXPECT_TRUE(Lines()[0].startsWith("Writing:"));
  EXPECT_EQ(Form.LastResult().Blocks, Blocks);
}

TEST_F(MainWindow, DeleteRemovesOnlyFilesThatAWriteUsed) {
  const std::string UserFile = Folder / "User.dat";
  WriteText(UserFile, "keep me");
  UseFile(UserFile);
  EXPECT_TRUE(ButtonRead->Enabled());
  EXPECT_TRUE(ButtonDelete->Enabled());
  ButtonDelete->click();
  EXPECT_EQ(ReadText(UserFile), "keep me");

  UseFile(Folder / "Test.tmp");
  ButtonWrite->click();
  UseFile(UserFile);
  ButtonDelete->click();
  EXPECT_FALSE(fs::exists(Folder / "Test.tmp"));
  EXPECT_EQ(ReadText(UserFile), "keep me");
}

// How the user leaves the question about emptying a user's file.
struct TOverwriteCase {
  const char* Name;
  std::function<void(TfMsgDlg&)> Leave;
  bool Written;
};

void PrintTo(const TOverwriteCase& Case, std::ostream* Out) { *Out << Case.Name; }

class OverwriteQuestion : public MainWindow, public ::testing::WithParamInterface<TOverwriteCase> {};

TEST_P(OverwriteQuestion, GuardsAUsersFile) {
  const std::string UserFile = Folder / "User.dat";
  WriteText(UserFile, "keep me");
  UseFile(UserFile);
  bool AllOffered = true;
  Timers.push_back(OnNextDialog([&](TfMsgDlg& Dialog) {
    AllOffered = Dialog.findChild<TDButton*>("ButtonAll")->isVisible();
    GetParam().Leave(Dialog);
  }));
  ButtonWrite->click();
  EXPECT_FALSE(AllOffered) << "the answer must not be reused for another file";
  if (GetParam().Written) {
    EXPECT_EQ(fs::file_size(UserFile), std::uintmax_t(Blocks * BlockSize));
    EXPECT_EQ(Lines().size(), ExpectedPanel().size());
  } else {
    EXPECT_EQ(ReadText(UserFile), "keep me");
    EXPECT_TRUE(Lines().isEmpty());
  }
  EXPECT_FALSE(Form.Process().IsBusy());
  EXPECT_TRUE(ButtonWrite->Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, OverwriteQuestion,
    ::testing::Values(TOverwriteCase{"Cancel", [](TfMsgDlg& Dialog) { ClickButton(Dialog, "Cancel"); }, false},
                      TOverwriteCase{"Enter", [](TfMsgDlg& Dialog) { TypeKey(Dialog, Qt::Key_Return); }, false},
                      TOverwriteCase{"Escape", [](TfMsgDlg& Dialog) { TypeKey(Dialog, Qt::Key_Escape); }, false},
                      TOverwriteCase{"CloseBox", [](TfMsgDlg& Dialog) { Dialog.close(); }, false},
                      TOverwriteCase{"Overwrite", [](TfMsgDlg& Dialog) { ClickButton(Dialog, "Overwrite"); }, true}),
    [](const testing::TestParamInfo<TOverwriteCase>& Info) { return std::string(Info.param.Name); });

// Consent to empty one file is no consent for another, and a test file that
// the user filled with their own data since is theirs again: asked about,
// and left alone by Delete.
TEST_F(MainWindow, EachUsersFileIsAskedAboutItself) {
  const std::string First = Folder / "First.dat", Second = Folder / "Second.dat", TestFile = Folder / "Test.tmp";
  WriteText(First, "first");
  WriteText(Second, "second");
  std::vector<std::string> Asked;
  const auto AnswerWith = [&](const QString& Caption) {
    Timers.push_back(OnNextDialog([&Asked, Caption](TfMsgDlg& Dialog) {
      Asked.push_back(Ignores().back().Params.at(0));
      ClickButton(Dialog, Caption);
    }));
  };
  UseFile(First);
  AnswerWith("Overwrite");
  ButtonWrite->click();
  EXPECT_EQ(fs::file_size(First), std::uintmax_t(Blocks * BlockSize));
  UseFile(Second);
  AnswerWith("Cancel");
  ButtonWrite->click();
  EXPECT_EQ(ReadText(Second), "second");
  UseFile(First);
  ButtonWrite->click();
  EXPECT_TRUE(Lines()[1].startsWith("Success:")) << "the file the window wrote is its test file now";

  UseFile(TestFile);
  ButtonWrite->click();
  std::filesystem::copy_file(Second, TestFile, std::filesystem::copy_options::overwrite_existing);
  AnswerWith("Cancel");
  ButtonWrite->click();
  ButtonDelete->click();
  EXPECT_EQ(ReadText(TestFile), "second");
  EXPECT_EQ(Asked, (std::vector<std::string>{First, Second, TestFile}));
}

struct TBadSizeCase {
  const char* FileSize;
  const char* BufferSize;
};

class BadSize : public MainWindow, public ::testing::WithParamInterface<TBadSizeCase> {};

TEST_P(BadSize, ShowsTheErrorAndLeavesTheWindowUsable) {
  TScriptedAnswers Answers(dbOK);
  ButtonWrite->click();  // lines of a good run, which the bad one must clear
  ComboBoxFileSize->setEditText(GetParam().FileSize);
  ComboBoxBufferSize->setEditText(GetParam().BufferSize);
  ButtonDelete->click();

  ButtonWrite->click();
  ASSERT_FALSE(Answers.Requests.empty());
  EXPECT_EQ(Answers.Requests.back().Level, mlError);
  EXPECT_TRUE(Lines().isEmpty());
  EXPECT_FALSE(fs::exists(Folder / "Test.tmp"));
  EXPECT_FALSE(Form.Process().IsBusy());
  EXPECT_TRUE(ButtonWrite->Enabled());
  EXPECT_FALSE(ButtonAbort->Enabled());
}

INSTANTIATE_TEST_SUITE_P(Texts, BadSize,
                         ::testing::Values(TBadSizeCase{"abc", "65536"}, TBadSizeCase{"1", "0"},
                                           TBadSizeCase{"1", "2147483648"}));

TEST_F(MainWindow, PauseFreezesTheRunAndItsClock) {
  const std::string File = Folder / "Test.tmp";
  Clock::time_point PausedAt, ResumedAt;
  When([&] {
    // The window also takes clicks just before the file is opened.
    if (!ButtonPause->Enabled() || !fs::exists(File)) return false;
    ButtonPause->click();
    PausedAt = Clock::now();
    const std::int64_t Position = Gauge->Position();
    const std::uintmax_t Size = fs::file_size(File);
    QTimer::singleShot(300, [&, Position, Size] {
      EXPECT_TRUE(Form.windowTitle().endsWith("[Paused]")) << Form.windowTitle().toStdString();
      EXPECT_EQ(Gauge->Position(), Position);
      EXPECT_EQ(fs::file_size(File), Size);
      ResumedAt = Clock::now();
      ButtonPause->click();
    });
    return true;
  });
  const Clock::time_point Started = Clock::now();
  ButtonWrite->click();
  const Clock::time_point Ended = Clock::now();
  ASSERT_NE(ResumedAt, Clock::time_point());
  EXPECT_EQ(Form.LastResult().Blocks, Blocks);
  EXPECT_EQ(Gauge->Position(), Blocks);
  // Counting the pause would add all of it; half of it leaves room for the
  // moments between the clicks and the clock readings of the run.
  const auto Ms = [](Clock::duration Span) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Span).count();
  };
  EXPECT_LT(Form.LastResult().Milliseconds, Ms(Ended - Started) - Ms(ResumedAt - PausedAt) / 2);
}

TEST_F(MainWindow, AbortEndsWithTheBlocksDone) {
  const std::string File = Folder / "Test.tmp";
  When([this] {
    if (!ButtonAbort->Enabled()) return false;
    ButtonAbort->click();
    EXPECT_FALSE(ButtonAbort->Enabled());
    return true;
  });
  ButtonWrite->click();
  const TBenchmarkResult& Result = Form.LastResult();
  EXPECT_LT(Result.Blocks, Blocks);
  EXPECT_EQ(Gauge->Position(), Result.Blocks);
  // The block transferred before the abort was noticed is in the file, not in
  // the count.
  EXPECT_EQ(fs::file_size(File), std::uintmax_t(Result.Bytes + BlockSize));
  ASSERT_EQ(Lines().size(), ExpectedPanel().size());
  EXPECT_TRUE(Lines()[1].startsWith(QString::fromStdString("Aborted: " + FormatNumber(Result.Bytes, nsLocale) + " B")));
  EXPECT_FALSE(Form.Process().IsBusy());
}

// Closing at the run's first event pump (before its file exists) and inside its
// loop.
class ClosingDuringARun : public MainWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(ClosingDuringARun, AbortsSavesAndDeletes) {
  const bool InLoop = GetParam();
  TDIniFile Ini(Folder / "Torvane.ini");
  MainIni = &Ini;
  When([this, InLoop] {
    if (!(InLoop ? ButtonAbort->Enabled() : Form.Process().IsBusy())) return false;
    Form.close();
    return true;
  });
  ButtonWrite->click();
  MainIni = nullptr;
  EXPECT_FALSE(Form.isVisible());
  EXPECT_LT(Form.LastResult().Blocks, Blocks);
  EXPECT_FALSE(fs::exists(Folder / "Test.tmp"));
  EXPECT_EQ(Ini.ReadString("Options", "BufferSize", ""), std::to_string(BlockSize));
  EXPECT_EQ(Ini.ReadString("Options", "FileName", ""), Folder / "Test.tmp");
  EXPECT_TRUE(Ini.ValueExists("fMain", "Left"));
  EXPECT_FALSE(Form.Process().IsBusy());
}

INSTANTIATE_TEST_SUITE_P(Moments, ClosingDuringARun, ::testing::Values(false, true));

// The program frees the window after the message loop: the loop must not end
// while the closed window's run is still on the stack.
TEST_F(MainWindow, TheMessageLoopEndsAfterTheClosedRun) {
  QApplication::setQuitOnLastWindowClosed(true);
  bool RunReturned = false;
  bool GuardFired = false;
  When([this] {
    if (!ButtonAbort->Enabled()) return false;
    Form.close();
    return true;
  });
  QTimer::singleShot(0, [&] {
    ButtonWrite->click();
    RunReturned = true;
  });
  QTimer Guard;
  Guard.setSingleShot(true);
  QObject::connect(&Guard, &QTimer::timeout, [&] {
    GuardFired = true;
    QApplication::quit();
  });
  Guard.start(60000);
  QApplication::exec();
  QApplication::setQuitOnLastWindowClosed(false);
  EXPECT_FALSE(GuardFired);
  EXPECT_TRUE(RunReturned);
  EXPECT_FALSE(Form.Process().IsBusy());
}

TEST_F(MainWindow, ResizingStretchesPanelAndGauge) {
  Form.resize(800, Form.height());
  EXPECT_EQ(MemoInfo->geometry().right() + 1, Form.width() - 8);
  EXPECT_EQ(Gauge->width(), MemoInfo->width());
  Form.resize(100, 400);
  EXPECT_EQ(Form.width(), 292);
  EXPECT_EQ(Form.height(), 400) << "the height follows the user as well";
}

// Options > Measurement... edits the settings through the options dialog; they
// reach the settings file, the next window and the plan of the next run.
TEST_F(MainWindow, MeasurementOptionsPersistAndReachThePlan) {
  TDIniFile Ini(Folder / "Torvane.ini");
  MainIni = &Ini;
  auto Edit = OnNextModal<TfOptions>([](TfOptions& Dialog) {
    static_cast<TDEdit*>(Dialog.Control(moPasses))->setText("3");
    static_cast<TDEdit*>(Dialog.Control(moQueueDepth))->setText("8");
    static_cast<QComboBox*>(Dialog.Control(moData))->setCurrentIndex(int(TDataKind::Zeros));
    static_cast<QCheckBox*>(Dialog.Control(moRecordLatency))->setChecked(false);
    static_cast<QCheckBox*>(Dialog.Control(moWarmUpPass))->setChecked(true);
    static_cast<QComboBox*>(Dialog.Control(moSpeedUnit))->setCurrentIndex(int(TSpeedUnit::MiBps));
    Dialog.ButtonOK->click();
  });
  Find<QAction>("Measurement1")->trigger();
  EXPECT_EQ(Form.Measure().Passes, 3);
  EXPECT_EQ(Form.Measure().QueueDepth, 8);
  EXPECT_EQ(Form.Measure().Data, TDataKind::Zeros);
  EXPECT_FALSE(Form.Measure().RecordLatency);
  EXPECT_TRUE(Form.Measure().Warmup);
  EXPECT_EQ(Ini.ReadString("Measurement", "Passes", ""), "3");
  EXPECT_EQ(Ini.ReadString("Measurement", "Data", ""), "zeros");
  EXPECT_EQ(Form.SpeedUnit(), TSpeedUnit::MiBps);
  EXPECT_EQ(Ini.ReadString("Measurement", "SpeedUnit", ""), "MiB/s");

  ButtonWrite->click();
  // The copies beyond the panel's lines show the chosen unit.
  Find<QAction>("CopyMarkdown1")->trigger();
  const QString Markdown = QApplication::clipboard()->text();
  EXPECT_TRUE(Markdown.contains("| MiB/s |")) << Markdown.toStdString();
  EXPECT_FALSE(Markdown.contains("MB/s")) << Markdown.toStdString();
  const TMeasureSettings& Planned = Form.LastResult().Plan.Measure;
  EXPECT_EQ(Planned.Passes, 3);
  EXPECT_EQ(Planned.QueueDepth, 8);
  EXPECT_EQ(Planned.Data, TDataKind::Zeros);
  EXPECT_FALSE(Planned.RecordLatency);

  TfMain Next;
  MainIni = nullptr;
  EXPECT_EQ(Next.Measure().Passes, 3);
  EXPECT_TRUE(Next.Measure().Warmup);
  EXPECT_EQ(Next.Measure().Data, TDataKind::Zeros);
  EXPECT_EQ(Next.SpeedUnit(), TSpeedUnit::MiBps);
}

// A gauge update at every event pump: the live line shows during the run and
// goes with it; the live curve drew the updates and the chart then the run's
// own series.
TEST_F(MainWindow, LiveFiguresDuringTheRunOnly) {
  Form.Process().UpdateInterval = 0;
  QString Live;
  When([&] {
    if (!Form.Process().IsBusy() || LabelLive->text().isEmpty()) return false;
    Live = LabelLive->text();
    EXPECT_TRUE(Form.windowTitle().endsWith("[Running]")) << Form.windowTitle().toStdString();
    EXPECT_GT(Plot->Live()->Points().size(), 0);
    return true;
  });
  ButtonWrite->click();
  EXPECT_TRUE(Live.startsWith("So far: ")) << Live.toStdString();
  EXPECT_TRUE(Live.contains("/s, elapsed ")) << Live.toStdString();
  EXPECT_TRUE(Live.contains(" s, left ")) << Live.toStdString();
  EXPECT_TRUE(LabelLive->text().isEmpty());
  const TBenchmarkResult& Result = Form.LastResult();
  EXPECT_EQ(qsizetype(ThroughputPoints(Result.Series).size()), Plot->Throughput()->count());
}

// Details of the window after the four lines, before the engine's pass lines.
TEST_F(MainWindow, PanelShowsTheDetailsAfterTheFourLines) {
  TDIniFile Ini(Folder / "Torvane.ini");
  MainIni = &Ini;
  Form.RWOptions(true);
  Ini.WriteString("Measurement", "Passes", "2");
  Form.RWOptions(false);
  MainIni = nullptr;
  ButtonWrite->click();
  ASSERT_FALSE(DetailLines(Form.LastResult()).empty());
  ASSERT_FALSE(PassLines(Form.LastResult()).empty());
  EXPECT_EQ(Lines(), ExpectedPanel());
}

TEST_F(MainWindow, DeviceLabelFollowsTheFileName) {
  const std::string MountPoint = os::DeviceFacts(Folder.Path).MountPoint;
  ASSERT_FALSE(MountPoint.empty());
  for (const std::string& Name : {Folder / "Test.tmp", Folder.Path + "/"}) {
    UseFile(Name);
    const std::string Text = LabelDevice->text().toStdString();
    EXPECT_EQ(Text.rfind("Mount point: " + MountPoint + ", ", 0), 0u) << Name << ": " << Text;
    EXPECT_NE(Text.find(", Free: "), std::string::npos) << Text;
    EXPECT_EQ(LabelDevice->toolTip(), LabelDevice->text());
  }
  UseFile(Folder.Path + "/no folder/Test.tmp");
  EXPECT_TRUE(LabelDevice->text().isEmpty());
  const QComboBox& Names = *ComboBoxFileName;
  for (int i = 0; i < Names.count(); ++i)
    EXPECT_FALSE(Names.itemData(i, Qt::ToolTipRole).toString().isEmpty()) << Names.itemText(i).toStdString();
}

// The suite runs every case on the window's file and shows one row for each
// in the grid, filled as its case ends, the running case marked and counted in
// the progress line; an abort ends it with the aborted case as the last row.
// Copy and save give every case that ran.
class Suite : public MainWindow, public ::testing::WithParamInterface<bool> {
 protected:
  QString Cell(std::size_t Row, int Column) const { return Grid->item(int(Row), Column)->text(); }

  // What the grid shows at a moment during the suite: the cases ended filled,
  // the running one marked and named in the progress line, the others empty.
  void ExpectGridFollowsTheRun(std::size_t Count) {
    const std::size_t Ended = Grid->Results().size();
    for (std::size_t Row = 0; Row < Count; ++Row) {
      EXPECT_EQ(Cell(Row, 0).toStdString(), SuiteCaseName(SuiteCases()[Row]));
      if (Row != Ended) {
        EXPECT_EQ(Cell(Row, 2).isEmpty(), Row > Ended) << Row;
      }
    }
    const QString Case = QString("Case %1 of %2:").arg(Ended + 1).arg(Count);
    if (!LabelLive->text().startsWith(Case)) return;
    Seen.push_back(Ended);
    EXPECT_TRUE(Grid->item(int(Ended), 0)->font().bold()) << Ended;
  }

  TSuiteGrid* Grid = Find<TSuiteGrid>("GridSuite");
  std::vector<std::size_t> Seen;  // the running cases the progress line named
};

TEST_P(Suite, FillsTheGridCaseByCaseAndCopiesItWhole) {
  const bool Abort = GetParam();
  const std::size_t Count = SuiteCases().size();
  When([this, Abort, Count] {
    if (!Form.Process().IsBusy()) return false;
    ExpectGridFollowsTheRun(Count);
    if (!Abort || !ButtonAbort->Enabled()) return Grid->Results().size() == Count;
    ButtonAbort->click();
    return true;
  });
  ButtonSuite->click();
  EXPECT_FALSE(Seen.empty());
  EXPECT_TRUE(Grid->isVisible());
  EXPECT_FALSE(MemoInfo->isVisible());
  const std::size_t Ran = Abort ? 1 : Count;
  ASSERT_EQ(Grid->Results().size(), Ran);
  for (std::size_t Row = 0; Row < Count; ++Row) {
    EXPECT_FALSE(Grid->item(int(Row), 0)->font().bold()) << "no case runs any more: " << Row;
    EXPECT_EQ(Cell(Row, 1).isEmpty(), Row >= Ran) << Row;
  }
  EXPECT_EQ(Cell(0, 1), Abort ? "aborted" : Cell(0, 1));
  EXPECT_EQ(Form.LastResult().Outcome, Abort ? TRunOutcome::Aborted : TRunOutcome::Done);
  EXPECT_TRUE(ButtonSuite->Enabled());

  const auto Copied = [this](const char* Item) {
    Find<QAction>(Item)->trigger();
    return QApplication::clipboard()->text().toStdString();
  };
  const std::string Text = Copied("CopyText1");
  const std::string Markdown = Copied("CopyMarkdown1");
  const std::string Csv = Copied("CopyCsv1");
  for (std::size_t Row = 0; Row < Count; ++Row) {
    const std::string Name = SuiteCaseName(SuiteCases()[Row]);
    for (const std::string* Copy : {&Text, &Markdown, &Csv})
      EXPECT_EQ(Copy->find(Name) != std::string::npos, Row < Ran) << Name << " in\n" << *Copy;
  }
  EXPECT_NE(Text.find(LabelDevice->text().toStdString()), std::string::npos) << Text;
  EXPECT_EQ(QString::fromStdString(Csv).count("\r\n"), qsizetype(Ran + 1)) << Csv;

  // Saved, the CSV is the copy's text and the picture a whole image.
  const std::vector<std::string> Context = Grid->Context(LabelDevice->text().toStdString());
  ASSERT_TRUE(Grid->Save(Folder / "Suite.csv", Context));
  EXPECT_EQ(ReadText(Folder / "Suite.csv"), Csv);
  ASSERT_TRUE(Grid->Save(Folder / "Suite.png", Context));
  const QImage Picture(QString::fromStdString(Folder / "Suite.png"));
  EXPECT_GE(Picture.width(), 1200);
  Find<QAction>("CopyPicture1")->trigger();
  EXPECT_EQ(QApplication::clipboard()->image().size(), Picture.size());

  // A single run gives the panel back.
  ButtonWrite->click();
  EXPECT_FALSE(Grid->isVisible());
  EXPECT_TRUE(MemoInfo->isVisible());
}

INSTANTIATE_TEST_SUITE_P(ToTheEndOrAborted, Suite, ::testing::Values(false, true));

// The unit chosen in Options > Measurement names the suite's speed column and
// scales its figures, also of a grid already shown.
TEST_F(MainWindow, ChosenUnitReachesTheSuitesGrid) {
  auto* Grid = Find<TSuiteGrid>("GridSuite");
  ButtonSuite->click();
  ASSERT_FALSE(Grid->Results().empty());
  EXPECT_EQ(Grid->horizontalHeaderItem(1)->text(), "MB/s");
  const QString InMegabytes = Grid->item(0, 1)->text();
  auto Edit = OnNextModal<TfOptions>([](TfOptions& Dialog) {
    static_cast<QComboBox*>(Dialog.Control(moSpeedUnit))->setCurrentIndex(int(TSpeedUnit::MiBps));
    Dialog.ButtonOK->click();
  });
  Find<QAction>("Measurement1")->trigger();
  EXPECT_EQ(Form.SpeedUnit(), TSpeedUnit::MiBps);
  EXPECT_EQ(Grid->horizontalHeaderItem(1)->text(), "MiB/s");
  // A case that failed shows its outcome in either unit.
  if (Grid->Results()[0].Outcome == TRunOutcome::Done) {
    EXPECT_NE(Grid->item(0, 1)->text(), InMegabytes);
  }
}

// A finished run lands in the history, which File > History... lists; the
// copy items put its lines and its table row on the clipboard.
TEST_F(MainWindow, FinishedRunsReachTheHistoryAndTheClipboard) {
  THistory History;
  ASSERT_TRUE(History.Open());
  const std::size_t Before = History.Runs().size();
  ButtonWrite->click();
  const std::vector<THistoryRun> Runs = History.Runs();
  ASSERT_EQ(Runs.size(), Before + 1);
  EXPECT_EQ(Runs.back().Result.Bytes, Form.LastResult().Bytes);
  EXPECT_EQ(Runs.back().Result.Plan.FileName, Form.LastResult().Plan.FileName);

  int Listed = -1;
  auto Close = OnNextModal<TfHistory>([&Listed](TfHistory& Window) {
    Listed = Window.findChild<QTableWidget*>("TableRuns")->rowCount();
    Window.reject();
  });
  Find<QAction>("History1")->trigger();
  EXPECT_EQ(Listed, int(Runs.size()));

  Find<QAction>("CopyText1")->trigger();
  const QString Text = QApplication::clipboard()->text();
  for (const QString& Line : ExpectedPanel()) EXPECT_TRUE(Text.contains(Line)) << Line.toStdString();
  Find<QAction>("CopyMarkdown1")->trigger();
  const QString Markdown = QApplication::clipboard()->text();
  EXPECT_TRUE(Markdown.startsWith("|")) << Markdown.toStdString();
  EXPECT_TRUE(Markdown.contains(QString::fromStdString(RunCell(Runs.back(), TRunColumn::Speed))))
      << Markdown.toStdString();
}

// Every run that ran is stored with its outcome, as torvane-cli stores it; a
// run that never started is not.
TEST_F(MainWindow, RunsThatRanReachTheHistoryWithTheirOutcome) {
  THistory History;
  ASSERT_TRUE(History.Open());
  const std::size_t Before = History.Runs().size();
  When([this] {
    if (!ButtonAbort->Enabled()) return false;
    ButtonAbort->click();
    return true;
  });
  ButtonWrite->click();
  ASSERT_EQ(Form.LastResult().Outcome, TRunOutcome::Aborted);
  std::vector<THistoryRun> Runs = History.Runs();
  ASSERT_EQ(Runs.size(), Before + 1);
  EXPECT_EQ(Runs.back().Result.Outcome, TRunOutcome::Aborted);
  EXPECT_EQ(Runs.back().Result.Blocks, Form.LastResult().Blocks);

  TScriptedAnswers Answers(dbOK);
  ComboBoxFileSize->setEditText("abc");
  ButtonWrite->click();
  EXPECT_FALSE(Answers.Requests.empty());
  EXPECT_EQ(History.Runs().size(), Before + 1);
}

}  // namespace

int main(int argc, char** argv) {
  // The history goes to the private data folder.
  PrepareGuiTestRun(true);
  QApplication Application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  InstallLongOperationHooks();
  NumberLocale = TNumberLocale{};
  NumberLocale.IntegerGroup = 3;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
