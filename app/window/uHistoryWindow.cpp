/*
 * Shows the stored benchmark runs in a dialog that filters them, compares them and exports or
 * deletes them. Each filter change builds a THistoryFilter from the controls and asks History for
 * the matching runs, which fill the run table and the Runs list row by row. The selected rows,
 * ordered by Id, drive the side-by-side table, the throughput chart and whether Export and Delete
 * are enabled. After a deletion, and whenever the window is shown again, the device list and the
 * runs are reloaded from the store. A single window is kept in GHistory, and ShowHistoryWindow
 * either creates it or reloads it.
 */
#include "app/window/uHistoryWindow.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPointer>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <optional>

#include "app/report/uResultJson.h"
#include "app/window/uChartPicture.h"
#include "app/window/uThroughputPlot.h"
#include "framework/controls/uDButton.h"
#include "framework/files/uFile.h"
#include "framework/files/uFiles.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"
#include "framework/shell/uFileDialogs.h"
#include "framework/shell/uTranslateForm.h"
#include "platform/uOsMounts.h"

namespace {

// QPointer turns null when the window is destroyed, so ShowHistoryWindow then creates a new one
// rather than reusing a dangling pointer.
QPointer<TfHistory> GHistory;

QString Q(const std::string& Text) { return QString::fromStdString(Text); }
QString Tr(const char* Text) { return Q(Translate(Text)); }

// Microseconds to a tenth, "-" without recorded latency.
std::string Micros(const TBenchmarkResult& Result, double Fraction) {
  if (Result.Latency.Count() == 0) return "-";
  // A fraction of 1 or more takes the largest latency instead of a percentile. Adding 50 before
  // dividing by 100 rounds half up: 12,345 ns gives 123 and 12,350 ns gives 124.
  const std::int64_t Ns = Fraction >= 1 ? Result.Latency.Max() : Result.Latency.Percentile(Fraction);
  return FormatNumber((Ns + 50) / 100, 1, nsLocale);
}

bool Finished(const THistoryRun& Run) { return Run.Result.Outcome == TRunOutcome::Done; }

// The rows of the side-by-side table beyond the run list's columns.
struct TCompareRow {
  const char* Title;
  bool Figure;    // aligned on the right
  bool Measured;  // what the transfers gave
  std::string (*Value)(const THistoryRun& Run);
};
const std::vector<TCompareRow> CompareRows = {
    {"p50 (µs)", true, true, [](const THistoryRun& Run) { return Micros(Run.Result, 0.5); }},
    {"p99.9 (µs)", true, true, [](const THistoryRun& Run) { return Micros(Run.Result, 0.999); }},
    {"Max (µs)", true, true, [](const THistoryRun& Run) { return Micros(Run.Result, 1); }},
    {"File system", false, false, [](const THistoryRun& Run) { return Run.Device.FileSystemType; }},
    {"Model", false, false, [](const THistoryRun& Run) { return Run.Device.Model; }}};

// This relies on the enum order: every column from Speed to P99 counts as measured.
bool IsMeasured(TRunColumn Column) { return Column >= TRunColumn::Speed && Column <= TRunColumn::P99; }

// A failed run's figures are no speed to compare: where they would stand, its
// outcome does. A run that did not finish shows in italics, a failure's
// reason as its tip.
QTableWidgetItem* Cell(const THistoryRun& Run, const std::string& Text, bool Figure, bool Measured) {
  const bool Failed = Run.Result.Outcome == TRunOutcome::Failed;
  // For a failed run, a measured column shows the outcome text in place of the figure.
  auto* Item = new QTableWidgetItem(Q(Failed && Measured ? RunCell(Run, TRunColumn::Outcome) : Text));
  Item->setTextAlignment(Qt::AlignVCenter | (Figure ? Qt::AlignRight : Qt::AlignLeft));
  if (!Finished(Run)) {
    QFont Font = Item->font();
    Font.setItalic(true);
    Item->setFont(Font);
    Item->setToolTip(Q(Run.Result.ErrorText));
  }
  return Item;
}

QTableWidgetItem* Cell(const THistoryRun& Run, TRunColumn Column, TSpeedUnit Unit) {
  return Cell(Run, RunCell(Run, Column, Unit), IsFigureColumn(Column), IsMeasured(Column));
}

// "#12", with the outcome of a run that did not finish: "#12 (aborted)".
QString RunLabel(const THistoryRun& Run) {
  // The outcome text is added only when the run did not finish.
  const QString Label = QString("#%1").arg(Run.Id);
  return Finished(Run) ? Label : Label + " (" + Q(RunCell(Run, TRunColumn::Outcome)) + ")";
}

// A filter of a yes-or-no field: every run, or those where it is Yes, or No.
QComboBox* NewChoice(QWidget* Parent, const char* Name, const char* Yes, const char* No) {
  auto* Box = new QComboBox(Parent);
  Box->setObjectName(Name);
  // The item data of -1, 1 and 0 is what ChoiceOf reads back: -1 for no filter, 1 for Yes and 0
  // for No.
  Box->addItem(Tr("All"), -1);
  Box->addItem(Tr(Yes), 1);
  Box->addItem(Tr(No), 0);
  return Box;
}

std::optional<bool> ChoiceOf(const QComboBox* Box) {
  const int Value = Box->currentData().toInt();
  return Value < 0 ? std::nullopt : std::optional<bool>(Value == 1);
}

// A filter of a count: every run at 0 ("All"), else those with this count.
QSpinBox* NewCount(QWidget* Parent, const char* Name, int Maximum) {
  auto* Box = new QSpinBox(Parent);
  Box->setObjectName(Name);
  Box->setRange(0, Maximum);
  // The special text replaces the number at the minimum, so 0 reads "All", and CountOf treats it
  // as no filter.
  Box->setSpecialValueText(Tr("All"));
  return Box;
}

std::optional<int> CountOf(const QSpinBox* Box) {
  return Box->value() == 0 ? std::nullopt : std::optional<int>(Box->value());
}

void AddLabelled(QHBoxLayout* Row, const char* Caption, QWidget* Control) {
  auto* Label = new QLabel(Tr(Caption), Control->parentWidget());
  // The buddy makes the label's mnemonic move the focus to the control.
  Label->setBuddy(Control);
  Row->addWidget(Label);
  Row->addWidget(Control);
}

TDButton* MakeButton(QWidget* Parent, const char* Name, const char* Caption) {
  auto* Button = new TDButton(Parent);
  Button->setObjectName(Name);
  Button->setText(Caption);
  Button->setMinimumWidth(88);
  return Button;
}

// The format written for a file name's extension; CSV for any other.
TExportFormat FormatOfName(const std::string& FileName) {
  // Only the file part is searched for a dot, so a dot in a folder name does not count. The match
  // is case sensitive: "runs.json" gives JSON, while "runs.JSON" or "runs" gives CSV. The index
  // turns into a format, so ExportExtensions must list the extensions in the enum's order.
  const std::string Part = FilePartOf(FileName);
  const std::size_t Dot = Part.rfind('.');
  const std::string Extension = Dot == std::string::npos ? "" : Part.substr(Dot + 1);
  for (std::size_t i = 0; i < ExportExtensions.size(); ++i)
    if (Extension == ExportExtensions[i]) return TExportFormat(i);
  return TExportFormat::Csv;
}

// The run's throughput over time in Unit, named by its key, test and device.
QLineSeries* ThroughputSeries(const THistoryRun& Run, TSpeedUnit Unit) {
  auto* Series = new QLineSeries();
  // E.g. "#12 write" followed by the device label, so runs of the same test on several devices
  // stay apart in the legend.
  Series->setName(QString("%1 %2 %3")
                      .arg(RunLabel(Run), Q(std::string(TestName(Run.Result.Plan.Test))), Q(DeviceLabel(Run.Device))));
  for (const QPointF& Point : ThroughputPoints(Run.Result.Series, Unit)) Series->append(Point);
  return Series;
}

}  // namespace

// The form is translated after its controls exist, and the runs are loaded only after the store is
// opened.
TfHistory::TfHistory(QWidget* Parent, const std::string& FileName) : TDForm<QDialog>("fHistory", Parent) {
  setWindowTitle("Run History");
  CreateControls();
  TranslateForm(this);
  // A file that cannot be used was reported by Open; the window stays empty.
  History.Open(FileName);
  Reload();
}

TfHistory::~TfHistory() = default;

void TfHistory::CreateControls() {
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(CreateFilters());

  TableRuns = new QTableWidget(0, RunColumnCount, this);
  TableRuns->setObjectName("TableRuns");
  ShowTitles();
  TableRuns->setSelectionBehavior(QAbstractItemView::SelectRows);
  TableRuns->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TableRuns->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TableRuns->verticalHeader()->hide();
  TableRuns->horizontalHeader()->setStretchLastSection(true);
  // The outcome stands beside the test, in sight whatever the width of the names,
  // and the figures before how the run ran.
  QHeaderView* Header = TableRuns->horizontalHeader();
  // Moving sections changes only the visual order; the logical indexes stay the TRunColumn values
  // that Cell and RunCell use.
  Header->moveSection(int(TRunColumn::Outcome), int(TRunColumn::Test) + 1);
  // At starts at Block's visual position, and each figure is moved just after the one before it,
  // giving Block, Speed, IOPS, P99 from left to right.
  int At = Header->visualIndex(int(TRunColumn::Block));
  for (TRunColumn Figure : {TRunColumn::Speed, TRunColumn::Iops, TRunColumn::P99})
    Header->moveSection(Header->visualIndex(int(Figure)), ++At);

  TableCompare = new QTableWidget(this);
  TableCompare->setObjectName("TableCompare");
  TableCompare->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ChartThroughput = new QChartView(this);
  ChartThroughput->setObjectName("ChartThroughput");
  ChartThroughput->setRenderHint(QPainter::Antialiasing);
  ChartThroughput->setMinimumSize(320, 200);
  AddSaveChartActions(*ChartThroughput, "Throughput over time");
  auto* Lower = new QSplitter(Qt::Horizontal, this);
  Lower->addWidget(TableCompare);
  Lower->addWidget(ChartThroughput);
  auto* Split = new QSplitter(Qt::Vertical, this);
  Split->addWidget(TableRuns);
  Split->addWidget(Lower);
  Layout->addWidget(Split, 1);

  auto* Buttons = new QHBoxLayout();
  ButtonExport = MakeButton(this, "ButtonExport", "&Export...");
  ButtonDelete = MakeButton(this, "ButtonDelete", "&Delete");
  ButtonClose = MakeButton(this, "ButtonClose", "&Close");
  ButtonClose->SetCancel(true);
  Buttons->addWidget(ButtonExport);
  Buttons->addWidget(ButtonDelete);
  Buttons->addStretch(1);
  Buttons->addWidget(ButtonClose);
  Layout->addLayout(Buttons);
  resize(960, 640);

  // Every selection change in the run table refreshes the buttons, the comparison and the chart.
  connect(TableRuns, &QTableWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  connect(ButtonExport, &QPushButton::clicked, this, [this] { ButtonExportClick(); });
  connect(ButtonDelete, &QPushButton::clicked, this, [this] { DeleteSelection(); });
  connect(ButtonClose, &QPushButton::clicked, this, &QDialog::close);
}

// Two rows: where and what was tested, then how it ran and ended.
QLayout* TfHistory::CreateFilters() {
  ComboBoxDevice = new QComboBox(this);
  ComboBoxDevice->setObjectName("ComboBoxDevice");
  ComboBoxDevice->setMinimumContentsLength(16);
  ComboBoxTest = new QComboBox(this);
  ComboBoxTest->setObjectName("ComboBoxTest");
  // An empty string as data means no filter on the test; the other items carry the test name,
  // which Filter passes on.
  ComboBoxTest->addItem(Tr("All tests"), QString());
  for (TBenchmarkTest Test : {TBenchmarkTest::Read, TBenchmarkTest::Write, TBenchmarkTest::Memory})
    ComboBoxTest->addItem(Q(std::string(TestName(Test))), Q(std::string(TestName(Test))));
  ComboBoxAccess = NewChoice(this, "ComboBoxAccess", "random", "sequential");
  ComboBoxCache = NewChoice(this, "ComboBoxCache", "bypassed", "used");
  ComboBoxWriteThrough = NewChoice(this, "ComboBoxWriteThrough", "yes", "no");
  SpinBoxDepth = NewCount(this, "SpinBoxDepth", MaxQueueDepth);
  SpinBoxJobs = NewCount(this, "SpinBoxJobs", MaxJobs);
  SpinBoxPasses = NewCount(this, "SpinBoxPasses", MaxPasses);
  ComboBoxOutcome = new QComboBox(this);
  ComboBoxOutcome->setObjectName("ComboBoxOutcome");
  ComboBoxOutcome->addItem(Tr("All"), -1);
  for (std::size_t i = 0; i < OutcomeNames.size(); ++i)
    ComboBoxOutcome->addItem(Q(std::string(OutcomeNames[i])), int(i));
  LabelCount = new QLabel(this);
  LabelCount->setObjectName("LabelCount");

  auto* What = new QHBoxLayout();
  AddLabelled(What, "De&vice:", ComboBoxDevice);
  AddLabelled(What, "&Test:", ComboBoxTest);
  What->addStretch(1);
  What->addWidget(LabelCount);
  auto* How = new QHBoxLayout();
  AddLabelled(How, "&Access:", ComboBoxAccess);
  AddLabelled(How, "Cac&he:", ComboBoxCache);
  AddLabelled(How, "&Write-through:", ComboBoxWriteThrough);
  AddLabelled(How, "De&pth:", SpinBoxDepth);
  AddLabelled(How, "&Jobs:", SpinBoxJobs);
  AddLabelled(How, "Pa&sses:", SpinBoxPasses);
  AddLabelled(How, "&Outcome:", ComboBoxOutcome);
  How->addStretch(1);
  // Any filter change lists the runs again at once.
  for (QComboBox* Box :
       {ComboBoxDevice, ComboBoxTest, ComboBoxAccess, ComboBoxCache, ComboBoxWriteThrough, ComboBoxOutcome})
    connect(Box, &QComboBox::currentIndexChanged, this, [this] { ListRuns(); });
  for (QSpinBox* Box : {SpinBoxDepth, SpinBoxJobs, SpinBoxPasses})
    connect(Box, &QSpinBox::valueChanged, this, [this] { ListRuns(); });
  auto* Rows = new QVBoxLayout();
  Rows->addLayout(What);
  Rows->addLayout(How);
  return Rows;
}

THistoryFilter TfHistory::Filter() const {
  THistoryFilter Filter;
  Filter.Device = ComboBoxDevice->currentData().toString().toStdString();
  Filter.Test = ComboBoxTest->currentData().toString().toStdString();
  Filter.Random = ChoiceOf(ComboBoxAccess);
  Filter.BypassedCache = ChoiceOf(ComboBoxCache);
  Filter.WroteThrough = ChoiceOf(ComboBoxWriteThrough);
  Filter.QueueDepth = CountOf(SpinBoxDepth);
  Filter.Jobs = CountOf(SpinBoxJobs);
  Filter.Passes = CountOf(SpinBoxPasses);
  // The outcome -1 stands for "All" and leaves Filter.Outcome unset.
  if (const int Outcome = ComboBoxOutcome->currentData().toInt(); Outcome >= 0) Filter.Outcome = TRunOutcome(Outcome);
  return Filter;
}

void TfHistory::ShowTitles() {
  QStringList Titles;
  for (int i = 0; i < RunColumnCount; ++i) Titles << Q(RunColumnTitle(TRunColumn(i), Unit));
  TableRuns->setHorizontalHeaderLabels(Titles);
}

void TfHistory::SetSpeedUnit(TSpeedUnit NewUnit) {
  // The same unit means nothing to redo; otherwise the titles and every cell are rebuilt in the
  // new unit.
  if (NewUnit == Unit) return;
  Unit = NewUnit;
  ShowTitles();
  ListRuns();
}

void TfHistory::Reload() {
  FillDevices();
  ListRuns();
}

// Keeps the chosen device while it is still stored.
void TfHistory::FillDevices() {
  // The choice is read before clear empties the box. The blocker keeps the refill from listing
  // runs once per change, since Reload lists them afterwards. findData gives -1 for a device that
  // is gone, and max turns that into 0, "All devices".
  const QString Chosen = ComboBoxDevice->currentData().toString();
  const QSignalBlocker Quiet(ComboBoxDevice);
  ComboBoxDevice->clear();
  ComboBoxDevice->addItem(Tr("All devices"), QString());
  for (const std::string& Label : History.Devices()) ComboBoxDevice->addItem(Q(Label), Q(Label));
  ComboBoxDevice->setCurrentIndex(std::max(0, ComboBoxDevice->findData(Chosen)));
}

void TfHistory::ListRuns() {
  Runs = History.Runs(Filter());
  // The rows show the runs in the reverse of the order History.Runs returns them.
  std::reverse(Runs.begin(), Runs.end());
  // Signals are blocked while rows are rebuilt, so that SelectionChanged runs once at the end and
  // not for each change; it is called there because clearing the selection sent no signal.
  const QSignalBlocker Quiet(TableRuns);
  TableRuns->clearSelection();
  TableRuns->setRowCount(int(Runs.size()));
  for (int Row = 0; Row < int(Runs.size()); ++Row)
    for (int Column = 0; Column < RunColumnCount; ++Column)
      TableRuns->setItem(Row, Column, Cell(Runs[std::size_t(Row)], TRunColumn(Column), Unit));
  TableRuns->resizeColumnsToContents();
  LabelCount->setText(Tr("Runs: %1").arg(Runs.size()));
  SelectionChanged();
}

std::vector<THistoryRun> TfHistory::SelectedRuns() const {
  std::vector<THistoryRun> Selected;
  for (const QModelIndex& Index : TableRuns->selectionModel()->selectedRows())
    Selected.push_back(Runs[std::size_t(Index.row())]);
  // The comparison and the export list runs by ascending Id, whatever order the rows were selected
  // in.
  std::sort(Selected.begin(), Selected.end(), [](const auto& A, const auto& B) { return A.Id < B.Id; });
  return Selected;
}

void TfHistory::SelectionChanged() {
  const std::vector<THistoryRun> Selected = SelectedRuns();
  ButtonExport->setEnabled(!Selected.empty());
  ButtonDelete->setEnabled(!Selected.empty());
  FillCompare(Selected);
  DrawThroughput(Selected);
}

// One column per run, one row per figure.
void TfHistory::FillCompare(const std::vector<THistoryRun>& Selected) {
  TableCompare->clear();
  // The rows are the run table's columns in logical order, followed by the extra CompareRows.
  TableCompare->setColumnCount(int(Selected.size()));
  TableCompare->setRowCount(RunColumnCount + int(CompareRows.size()));
  QStringList Rows, Columns;
  for (int i = 0; i < RunColumnCount; ++i) Rows << Q(RunColumnTitle(TRunColumn(i), Unit));
  for (const TCompareRow& Row : CompareRows) Rows << Tr(Row.Title);
  TableCompare->setVerticalHeaderLabels(Rows);
  // The vertical header keeps its visual order across clear, so the Outcome row is moved beside
  // the Test row only when it is not there yet; moving it again would shift it.
  if (TableCompare->verticalHeader()->visualIndex(int(TRunColumn::Outcome)) != int(TRunColumn::Test) + 1)
    TableCompare->verticalHeader()->moveSection(int(TRunColumn::Outcome), int(TRunColumn::Test) + 1);
  for (int Column = 0; Column < int(Selected.size()); ++Column) {
    const THistoryRun& Run = Selected[std::size_t(Column)];
    Columns << RunLabel(Run);
    for (int Row = 0; Row < RunColumnCount; ++Row) TableCompare->setItem(Row, Column, Cell(Run, TRunColumn(Row), Unit));
    for (int Row = 0; Row < int(CompareRows.size()); ++Row) {
      const TCompareRow& Compare = CompareRows[std::size_t(Row)];
      // Extra rows start after the run columns, at RunColumnCount plus their index.
      TableCompare->setItem(RunColumnCount + Row, Column,
                            Cell(Run, Compare.Value(Run), Compare.Figure, Compare.Measured));
    }
  }
  TableCompare->setHorizontalHeaderLabels(Columns);
  TableCompare->resizeColumnsToContents();
}

void TfHistory::DrawThroughput(const std::vector<THistoryRun>& Selected) {
  // A new chart is built on each selection change and replaces the one shown.
  auto* Chart = new QChart();
  // The chart follows the window's palette: dark on a dark desktop.
  if (palette().color(QPalette::Window).lightness() < 128) Chart->setTheme(QChart::ChartThemeDark);
  Chart->setTitle(Tr("Throughput over time"));
  auto* AxisX = new QValueAxis();
  AxisX->setTitleText(Tr("Seconds"));
  auto* AxisY = new QValueAxis();
  AxisY->setTitleText(Q(std::string(SpeedUnitName(Unit))));
  Chart->addAxis(AxisX, Qt::AlignBottom);
  Chart->addAxis(AxisY, Qt::AlignLeft);
  double MaxX = 0, MaxY = 0;
  for (const THistoryRun& Run : Selected) {
    QLineSeries* Series = ThroughputSeries(Run, Unit);
    for (const QPointF& Point : Series->points()) {
      MaxX = std::max(MaxX, Point.x());
      MaxY = std::max(MaxY, Point.y());
    }
    Chart->addSeries(Series);
    Series->attachAxis(AxisX);
    Series->attachAxis(AxisY);
  }
  // With no points, both axes span 0 to 1. The Y axis gets 10% headroom before nice numbers round
  // its ends, e.g. a peak of 500 asks for 0 to 550.
  AxisX->setRange(0, MaxX > 0 ? MaxX : 1);
  AxisY->setRange(0, MaxY > 0 ? MaxY * 1.1 : 1);
  AxisY->applyNiceNumbers();
  // With nothing selected there are no series, so the legend is hidden.
  Chart->legend()->setVisible(!Selected.empty());
  Chart->legend()->setAlignment(Qt::AlignBottom);
  // The view takes the new chart and frees the one it showed.
  QChart* Old = ChartThroughput->chart();
  ChartThroughput->setChart(Chart);
  delete Old;
}

bool TfHistory::ExportSelection(const std::string& FileName, TExportFormat Format) {
  // The selected runs are exported in ascending Id order, in the current speed unit.
  return WriteStringToFile(FileName, Export(SelectedRuns(), Format, Unit), false, csAnsi);
}

void TfHistory::ButtonExportClick() {
  // The file dialog starts at a CSV name in the home folder. The format follows the extension of
  // the chosen name, not the chosen filter entry.
  std::string FileName = os::HomeDir() + "/torvane-runs.csv";
  const std::string Filter = FilterEntry("CSV", {"csv"}) + "|" + FilterEntry("JSON", {"json"}) + "|" +
                             FilterEntry("Markdown", {"md"}) + "|" + FilterEntry("Text", {"txt"});
  if (!ExecuteFileDialog(FileName, "Export Runs", Filter, true)) return;
  FileName = ExpandDir(FileName);
  ExportSelection(FileName, FormatOfName(FileName));
}

void TfHistory::DeleteSelection() {
  std::vector<std::int64_t> Ids;
  for (const THistoryRun& Run : SelectedRuns()) Ids.push_back(Run.Id);
  // Without a selection there is nothing to ask; otherwise only an explicit Yes deletes.
  if (Ids.empty() ||
      ConfirmDestruction("Delete the selected runs from the history?", {}, DlgButtonSet({dbYes, dbNo})) != dbYes)
    return;
  std::string Error;
  if (!History.Delete(Ids, Error))
    ErrorMessage("The runs could not be deleted from the run history %1: %2", {History.FileName(), Error});
  // The window reloads even after a failed deletion, so it shows what the store now holds.
  Reload();
}

void ShowHistoryWindow(QWidget* Parent) {
  if (!GHistory)
    GHistory = new TfHistory(Parent);
  else
    GHistory->Reload();
  ShowOrActivate(GHistory);
}

// Null while no history window exists or after it was destroyed.
TfHistory* HistoryForm() { return GHistory; }
