// The History window over a history of its own, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineSeries>
#include <QSpinBox>
#include <QTableWidget>
#include <QValueAxis>
#include <filesystem>
#include <fstream>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "app/window/uHistoryWindow.h"
#include "framework/controls/uDButton.h"
#include "framework/numbers/uOutputFormat.h"

namespace {

// Builds a finished run of 64 blocks of 1 MiB with 64 latency samples and five progress points;
// Iops is Speed >> 20, so 900000000 gives 858.
TBenchmarkResult SampleRun(TBenchmarkTest Test, std::int64_t Speed) {
  TBenchmarkResult R;
  R.Plan.Test = Test;
  R.Plan.FileName = Test == TBenchmarkTest::Memory ? "" : "/data/Test.tmp";
  R.Plan.BufferSize = 1 << 20;
  R.Plan.BlockCount = 64;
  R.Plan.FileSize = 64 << 20;
  R.Bytes = R.Plan.FileSize;
  R.Speed = Speed;
  R.Iops = Speed >> 20;
  for (int i = 0; i < 64; ++i) R.Latency.Add(500000 + i * 1000);
  // Each point pairs a time with a byte count: step 5 is 500000000 and 5 × (Speed / 10), which the
  // chart shows as 0.5 s and, for 900000000, 900 MB/s.
  for (std::int64_t Step = 1; Step <= 5; ++Step) R.Series.push_back({Step * 100000000, Step * (Speed / 10)});
  return R;
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string FileBytes(const std::string& File) {
  std::ifstream In(File, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

class HistoryWindow : public ::testing::Test {
 protected:
  // The number locale is reset so figures read as 900.0; the history is closed when SetUp returns,
  // before any test opens the window over the same file.
  void SetUp() override {
    NumberLocale = TNumberLocale{};
    THistory History;
    ASSERT_TRUE(History.Open(File));
    const os::TDeviceFacts Nvme = {"/", "ext4", "/dev/nvme0n1p2", "Fast", 512, 512, 0};
    const os::TDeviceFacts Usb = {"/media/stick", "vfat", "/dev/sdb1", "Stick", 512, 512, 1};
    std::string Error;
    // Stored in this order the runs are #1 to #4; the window lists them newest first: memory, the
    // stick read, the write, the first read. The memory run has no device.
    for (const auto& [Result, Device] : std::vector<std::pair<TBenchmarkResult, os::TDeviceFacts>>{
             {SampleRun(TBenchmarkTest::Read, 900000000), Nvme},
             {SampleRun(TBenchmarkTest::Write, 500000000), Nvme},
             {SampleRun(TBenchmarkTest::Read, 40000000), Usb},
             {SampleRun(TBenchmarkTest::Memory, 8000000000), {}}})
      ASSERT_TRUE(History.Add(Result, Device, Error)) << Error;
  }

  template <class T>
  T* Find(TfHistory& Form, const char* Name) {
    // A missing child is reported by its name, and null is returned to the caller.
    T* Found = Form.findChild<T*>(Name);
    EXPECT_NE(Found, nullptr) << Name;
    return Found;
  }
  // Reads one column in the table's current row order, after any filtering.
  std::vector<std::string> Column(TfHistory& Form, TRunColumn Which) {
    auto* Table = Find<QTableWidget>(Form, "TableRuns");
    std::vector<std::string> Cells;
    for (int Row = 0; Row < Table->rowCount(); ++Row)
      Cells.push_back(Table->item(Row, int(Which))->text().toStdString());
    return Cells;
  }
  void SelectRows(TfHistory& Form, std::initializer_list<int> Rows) {
    auto* Table = Find<QTableWidget>(Form, "TableRuns");
    // Whole rows are selected through the selection model, which the window's compare table and
    // chart follow.
    Table->clearSelection();
    for (int Row : Rows)
      Table->selectionModel()->select(Table->model()->index(Row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

  // Folder is declared first so it exists when File is built from its path; each test gets a fresh
  // folder and history.
  TTempFolder Folder;
  std::string File = Folder / "history.sqlite";
};

TEST_F(HistoryWindow, ListsRunsNewestFirstAndFiltersByDeviceAndTest) {
  TfHistory Form(nullptr, File);
  EXPECT_EQ(Column(Form, TRunColumn::Test), (std::vector<std::string>{"memory", "read", "write", "read"}));
  EXPECT_EQ(Column(Form, TRunColumn::Speed), (std::vector<std::string>{"8000.0", "40.0", "500.0", "900.0"}));
  EXPECT_EQ(Column(Form, TRunColumn::Device),
            (std::vector<std::string>{"", "/dev/sdb1", "/dev/nvme0n1p2", "/dev/nvme0n1p2"}));

  auto* Device = Find<QComboBox>(Form, "ComboBoxDevice");
  auto* Tests = Find<QComboBox>(Form, "ComboBoxTest");
  // Three entries: the first lets every device through, then the two devices; the memory run adds
  // none.
  ASSERT_EQ(Device->count(), 3);
  EXPECT_EQ(Device->itemText(1), "/dev/nvme0n1p2");
  struct TCase {
    int Device, Test;
    std::vector<std::string> Speeds;
  };
  // Test index 0 lets all through, 1 keeps reads and 3 the memory run; the stick has only a read,
  // so index 2 on it leaves nothing.
  for (const TCase& Case : std::vector<TCase>{{1, 0, {"500.0", "900.0"}},
                                              {1, 1, {"900.0"}},
                                              {2, 2, {}},
                                              {0, 1, {"40.0", "900.0"}},
                                              {0, 3, {"8000.0"}},
                                              {0, 0, {"8000.0", "40.0", "500.0", "900.0"}}}) {
    Device->setCurrentIndex(Case.Device);
    Tests->setCurrentIndex(Case.Test);
    EXPECT_EQ(Column(Form, TRunColumn::Speed), Case.Speeds) << Case.Device << "/" << Case.Test;
  }
}

// Each filter of how a run ran and ended narrows the list; a run of another
// kind in the history shows it picks by the field, not by chance.
TEST_F(HistoryWindow, FiltersByHowRunsRanAndEnded) {
  {
    // Added in its own scope so this history is closed before the window opens the file; as the
    // newest run, #5, it is the only random, cached, write-through, depth 32, four-job, three-pass
    // or aborted one.
    THistory History;
    ASSERT_TRUE(History.Open(File));
    TBenchmarkResult Random = SampleRun(TBenchmarkTest::Write, 100000000);
    Random.Plan.Random = true;
    Random.Plan.ThroughCache = true;
    Random.Plan.WriteThrough = true;
    // Depth and jobs are set on the result as run, not on the plan.
    Random.QueueDepth = 32;
    Random.Jobs = 4;
    Random.Plan.Measure.Passes = 3;
    Random.Outcome = TRunOutcome::Aborted;
    std::string Error;
    ASSERT_TRUE(History.Add(Random, {"/", "ext4", "/dev/nvme0n1p2", "Fast", 512, 512, 0}, Error)) << Error;
  }
  TfHistory Form(nullptr, File);
  // Sequential keeps the three disk runs but not the memory run, whose access shows as "-"; no
  // write-through likewise drops the memory run but keeps the write.
  const struct {
    const char* Name;
    const char* Control;
    int Choice;  // a combo box's index or a spin box's value
    std::vector<std::string> Speeds;
  } Cases[] = {{"Random", "ComboBoxAccess", 1, {"100.0"}},
               {"SequentialLeavesMemoryOut", "ComboBoxAccess", 2, {"40.0", "500.0", "900.0"}},
               {"CacheUsed", "ComboBoxCache", 2, {"100.0"}},
               {"WriteThrough", "ComboBoxWriteThrough", 1, {"100.0"}},
               {"NoWriteThroughKeepsReads", "ComboBoxWriteThrough", 2, {"40.0", "500.0", "900.0"}},
               {"Depth", "SpinBoxDepth", 32, {"100.0"}},
               {"Jobs", "SpinBoxJobs", 1, {"40.0", "500.0", "900.0"}},
               {"Passes", "SpinBoxPasses", 3, {"100.0"}},
               {"Aborted", "ComboBoxOutcome", 2, {"100.0"}},
               {"Done", "ComboBoxOutcome", 1, {"8000.0", "40.0", "500.0", "900.0"}}};
  // Each filter is set alone and put back to 0 after its check, so one case never narrows the
  // next.
  for (const auto& Case : Cases) {
    auto* Box = Form.findChild<QComboBox*>(Case.Control);
    auto* Spin = Form.findChild<QSpinBox*>(Case.Control);
    // A control name matches either a combo box or a spin box, so both lookups are tried.
    ASSERT_TRUE(Box || Spin) << Case.Control;
    if (Box) Box->setCurrentIndex(Case.Choice);
    if (Spin) Spin->setValue(Case.Choice);
    EXPECT_EQ(Column(Form, TRunColumn::Speed), Case.Speeds) << Case.Name;
    if (Box) Box->setCurrentIndex(0);
    if (Spin) Spin->setValue(0);
  }
  EXPECT_EQ(Column(Form, TRunColumn::Speed).size(), 5u) << "All lets every run through again";
  const std::vector<std::string> Access = Column(Form, TRunColumn::Access);
  // Rows are newest first, so the random run leads and the memory run shows "-".
  EXPECT_EQ(Access, (std::vector<std::string>{"random", "-", "sequential", "sequential", "sequential"}));
}

// The unit chosen in the main window names the column and the chart's axis and scales their figures.
TEST_F(HistoryWindow, SpeedsFollowTheChosenUnit) {
  TfHistory Form(nullptr, File);
  auto* Table = Find<QTableWidget>(Form, "TableRuns");
  // The table starts in MB/s, which divides by 1000000.
  EXPECT_EQ(Table->horizontalHeaderItem(int(TRunColumn::Speed))->text(), "MB/s");
  Form.SetSpeedUnit(TSpeedUnit::MiBps);
  EXPECT_EQ(Table->horizontalHeaderItem(int(TRunColumn::Speed))->text(), "MiB/s");
  // MiB/s divides by 1048576: 8000000000 gives 7629.39, shown as 7629.4, and 900000000 gives
  // 858.31, shown as 858.3.
  EXPECT_EQ(Column(Form, TRunColumn::Speed), (std::vector<std::string>{"7629.4", "38.1", "476.8", "858.3"}));
  // Row 3 is the oldest run, the 900 MB/s read; its last point, 900000000 bytes per second in
  // MiB/s, is about 858.31.
  SelectRows(Form, {3});
  auto* Chart = Find<QChartView>(Form, "ChartThroughput")->chart();
  const auto* Line = dynamic_cast<QLineSeries*>(Chart->series().at(0));
  ASSERT_NE(Line, nullptr);
  EXPECT_NEAR(Line->at(4).y(), 900e6 / 1048576, 0.01);
  EXPECT_EQ(Chart->axes(Qt::Vertical).at(0)->titleText(), "MiB/s");
  const std::string Name = Folder / "runs.md";
  // The export uses the chosen unit as well.
  ASSERT_TRUE(Form.ExportSelection(Name, TExportFormat::Markdown));
  EXPECT_NE(FileBytes(Name).find("| 858.3 |"), std::string::npos) << FileBytes(Name);
}

TEST_F(HistoryWindow, SelectedRunsStandSideBySideWithTheirThroughput) {
  TfHistory Form(nullptr, File);
  auto* Compare = Find<QTableWidget>(Form, "TableCompare");
  auto* Chart = Find<QChartView>(Form, "ChartThroughput");
  // With nothing selected there is nothing to export and the compare table has no columns.
  EXPECT_FALSE(Find<TDButton>(Form, "ButtonExport")->isEnabled());
  EXPECT_EQ(Compare->columnCount(), 0);

  // Rows 1 and 3 are run #3 on the stick and run #1 on /dev/nvme0n1p2.
  SelectRows(Form, {1, 3});
  ASSERT_EQ(Compare->columnCount(), 2);
  // Oldest first: the first run stored, then the third.
  EXPECT_EQ(Compare->horizontalHeaderItem(0)->text(), "#1");
  EXPECT_EQ(Compare->horizontalHeaderItem(1)->text(), "#3");
  // In the compare table runs are columns and fields are rows, indexed by the same TRunColumn
  // values as the list's columns.
  EXPECT_EQ(Compare->item(int(TRunColumn::Speed), 0)->text(), "900.0");
  EXPECT_EQ(Compare->item(int(TRunColumn::Speed), 1)->text(), "40.0");
  EXPECT_TRUE(Find<TDButton>(Form, "ButtonExport")->isEnabled());
  EXPECT_TRUE(Find<TDButton>(Form, "ButtonDelete")->isEnabled());

  const QList<QAbstractSeries*> Lines = Chart->chart()->series();
  ASSERT_EQ(Lines.size(), 2);
  const auto* First = dynamic_cast<QLineSeries*>(Lines[0]);
  ASSERT_NE(First, nullptr);
  ASSERT_EQ(First->count(), 5);
  // Each tenth of the bytes in a tenth of a second: the run's own speed in MB/s.
  EXPECT_DOUBLE_EQ(First->at(4).x(), 0.5);
  EXPECT_NEAR(First->at(4).y(), 900.0, 0.01);
}

// An aborted run's figures measure the blocks it moved; a failed one's are none
// to compare, so its outcome stands in their place.
TEST_F(HistoryWindow, RunsThatDidNotFinishShowTheirOutcome) {
  {
    THistory History;
    ASSERT_TRUE(History.Open(File));
    const os::TDeviceFacts Nvme = {"/", "ext4", "/dev/nvme0n1p2", "Fast", 512, 512, 0};
    // Run #5 is an aborted read at 300000000 and #6 a failed write with an error text; both are
    // added in their own scope so the history is closed before the window opens.
    TBenchmarkResult Aborted = SampleRun(TBenchmarkTest::Read, 300000000);
    Aborted.Outcome = TRunOutcome::Aborted;
    TBenchmarkResult Failed = SampleRun(TBenchmarkTest::Write, 700000000);
    Failed.Outcome = TRunOutcome::Failed;
    Failed.ErrorText = "Input/output error";
    std::string Error;
    ASSERT_TRUE(History.Add(Aborted, Nvme, Error)) << Error;
    ASSERT_TRUE(History.Add(Failed, Nvme, Error)) << Error;
  }
  TfHistory Form(nullptr, File);
  auto* Table = Find<QTableWidget>(Form, "TableRuns");
  // The Outcome column is moved to show right after Test, whatever its logical index.
  EXPECT_EQ(Table->horizontalHeader()->visualIndex(int(TRunColumn::Outcome)), int(TRunColumn::Test) + 1);
  EXPECT_EQ(Column(Form, TRunColumn::Outcome),
            (std::vector<std::string>{"failed", "aborted", "done", "done", "done", "done"}));
  // The failed run's speed cell shows its outcome, while the aborted run keeps its measured 300.0;
  // the size still shows for the failed run.
  EXPECT_EQ(Column(Form, TRunColumn::Speed),
            (std::vector<std::string>{"failed", "300.0", "8000.0", "40.0", "500.0", "900.0"}));
  EXPECT_EQ(Column(Form, TRunColumn::Iops)[0], "failed");
  EXPECT_EQ(Column(Form, TRunColumn::Size)[0], "64 MiB");
  // Only the two unfinished runs, rows 0 and 1, have their date in italics.
  for (int Row = 0; Row < 3; ++Row) EXPECT_EQ(Table->item(Row, int(TRunColumn::Date))->font().italic(), Row < 2) << Row;
  EXPECT_EQ(Table->item(0, int(TRunColumn::Speed))->toolTip(), "Input/output error");

  // Rows 0, 1 and 5 are #6, #5 and #1; the compare table puts them oldest first and adds the
  // outcome to the unfinished runs' headings.
  SelectRows(Form, {0, 1, 5});
  auto* Compare = Find<QTableWidget>(Form, "TableCompare");
  ASSERT_EQ(Compare->columnCount(), 3);
  EXPECT_EQ(Compare->horizontalHeaderItem(0)->text(), "#1");
  EXPECT_EQ(Compare->horizontalHeaderItem(1)->text(), "#5 (aborted)");
  EXPECT_EQ(Compare->horizontalHeaderItem(2)->text(), "#6 (failed)");
  EXPECT_EQ(Compare->verticalHeader()->visualIndex(int(TRunColumn::Outcome)), int(TRunColumn::Test) + 1);
  // The p50 row comes after one row per run column, at index RunColumnCount.
  const int P50 = RunColumnCount;
  EXPECT_EQ(Compare->verticalHeaderItem(P50)->text(), "p50 (µs)");
  for (int Row : {int(TRunColumn::Speed), int(TRunColumn::Iops), int(TRunColumn::P99), P50}) {
    EXPECT_NE(Compare->item(Row, 1)->text(), "failed") << Row;
    EXPECT_EQ(Compare->item(Row, 2)->text(), "failed") << Row;
  }
  EXPECT_EQ(Compare->item(int(TRunColumn::Speed), 0)->text(), "900.0");
  EXPECT_EQ(Compare->item(int(TRunColumn::Speed), 1)->text(), "300.0");
  // SampleRun gives every run the same 64 latency samples, so the aborted run's median matches
  // that of #1.
  EXPECT_EQ(Compare->item(P50, 1)->text(), Compare->item(P50, 0)->text()) << "the same samples";
  const QList<QAbstractSeries*> Lines = Find<QChartView>(Form, "ChartThroughput")->chart()->series();
  ASSERT_EQ(Lines.size(), 3);
  // The failed run still gets a line, named after its heading and test.
  EXPECT_TRUE(Lines[2]->name().startsWith("#6 (failed) write")) << Lines[2]->name().toStdString();
}

TEST_F(HistoryWindow, ExportWritesTheSelectionInTheFormatAsked) {
  TfHistory Form(nullptr, File);
  // Rows 0 and 2 are the memory run and the write.
  SelectRows(Form, {0, 2});
  for (TExportFormat Format : {TExportFormat::Csv, TExportFormat::Json, TExportFormat::Markdown}) {
    const std::string Name = Folder / ("runs." + std::string(ExportExtensions[std::size_t(Format)]));
    ASSERT_TRUE(Form.ExportSelection(Name, Format));
    // The file must hold exactly what Export gives for the selected runs in that format, and
    // exporting leaves the selection as it was.
    EXPECT_EQ(FileBytes(Name), Export(Form.SelectedRuns(), Format));
  }
  EXPECT_EQ(Form.SelectedRuns().size(), 2u);
}

TEST_F(HistoryWindow, DeleteRemovesTheSelectedRunsOnlyWhenConfirmed) {
  TfHistory Form(nullptr, File);
  // The first pass answers No and leaves all four runs; the second answers Yes on the same two
  // rows, the memory run and the stick read, leaving two.
  for (const auto& [Answer, Left] : std::vector<std::pair<TDlgButton, std::size_t>>{{dbNo, 4}, {dbYes, 2}}) {
    TScriptedAnswers Answers(Answer);
    SelectRows(Form, {0, 1});
    Form.DeleteSelection();
    // Each deletion asks exactly once.
    EXPECT_EQ(Answers.Requests.size(), 1u);
    EXPECT_EQ(Column(Form, TRunColumn::Test).size(), Left);
  }
  EXPECT_EQ(Column(Form, TRunColumn::Test), (std::vector<std::string>{"write", "read"}));
  THistory Stored;
  ASSERT_TRUE(Stored.Open(File));
  // Reopening the file shows the deletion was stored, not only hidden from the table.
  EXPECT_EQ(Stored.Runs().size(), 2u);
}

// Deleting runs loses them: Enter, which a user presses out of habit, keeps them.
TEST_F(HistoryWindow, DeleteKeepsTheRunsOnEnter) {
  TfHistory Form(nullptr, File);
  // The real message box is shown instead of scripted answers, and the previous presenter is
  // restored after the deletion.
  const TMessagePresenter Previous = SetMessagePresenter(ShowMessageBox);
  bool AllOffered = true;
  // The handler notes whether an All button is shown and presses Return on the dialog; the four
  // runs left afterwards show that Return does not confirm.
  const auto Timer = OnNextDialog([&](TfMsgDlg& Dialog) {
    AllOffered = Dialog.findChild<TDButton*>("ButtonAll")->isVisible();
    TypeKey(Dialog, Qt::Key_Return);
  });
  SelectRows(Form, {0, 1});
  Form.DeleteSelection();
  SetMessagePresenter(Previous);
  EXPECT_FALSE(AllOffered) << "no answer may be reused for a later deletion";
  EXPECT_EQ(Column(Form, TRunColumn::Test).size(), 4u);
  ClearMessages();
}

TEST_F(HistoryWindow, UnreadableHistoryLeavesAnEmptyWindow) {
  const std::string Junk = Folder / "junk.sqlite";
  // Bytes that are not an SQLite database: the window must report once, show no runs and leave the
  // file's bytes untouched.
  std::ofstream(Junk, std::ios::binary) << std::string(2048, '\x01');
  TScriptedAnswers Answers;
  TfHistory Form(nullptr, Junk);
  EXPECT_EQ(Answers.Requests.size(), 1u);
  EXPECT_EQ(Find<QTableWidget>(Form, "TableRuns")->rowCount(), 0);
  EXPECT_EQ(FileBytes(Junk), std::string(2048, '\x01'));
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, true); }
