#include "app/window/uHistoryWindow.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPointer>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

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

QPointer<TfHistory> GHistory;

QString Q(const std::string& Text) { return QString::fromStdString(Text); }
QString Tr(const char* Text) { return Q(Translate(Text)); }

// Microseconds to a tenth, "-" without recorded latency.
std::string Micros(const TBenchmarkResult& Result, double Fraction) {
  if (Result.Latency.Count() == 0) return "-";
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
    {"Queue depth", true, false,
     [](const THistoryRun& Run) { return FormatNumber(std::int64_t(Run.Result.QueueDepth), nsLocale); }},
    {"Jobs", true, false, [](const THistoryRun& Run) { return FormatNumber(std::int64_t(Run.Result.Jobs), nsLocale); }},
    {"p50 (µs)", true, true, [](const THistoryRun& Run) { return Micros(Run.Result, 0.5); }},
    {"p99.9 (µs)", true, true, [](const THistoryRun& Run) { return Micros(Run.Result, 0.999); }},
    {"Max (µs)", true, true, [](const THistoryRun& Run) { return Micros(Run.Result, 1); }},
    {"File system", false, false, [](const THistoryRun& Run) { return Run.Device.FileSystemType; }},
    {"Model", false, false, [](const THistoryRun& Run) { return Run.Device.Model; }}};

bool IsFigure(TRunColumn Column) { return Column >= TRunColumn::Size && Column <= TRunColumn::P99; }
bool IsMeasured(TRunColumn Column) { return Column >= TRunColumn::Speed && Column <= TRunColumn::P99; }

// A failed run's figures are no speed to compare: where they would stand, its
// outcome does. A run that did not finish shows in italics, a failure's
// reason as its tip.
QTableWidgetItem* Cell(const THistoryRun& Run, const std::string& Text, bool Figure, bool Measured) {
  const bool Failed = Run.Result.Outcome == TRunOutcome::Failed;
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

QTableWidgetItem* Cell(const THistoryRun& Run, TRunColumn Column) {
  return Cell(Run, RunCell(Run, Column), IsFigure(Column), IsMeasured(Column));
}

// "#12", with the outcome of a run that did not finish: "#12 (aborted)".
QString RunLabel(const THistoryRun& Run) {
  const QString Label = QString("#%1").arg(Run.Id);
  return Finished(Run) ? Label : Label + " (" + Q(RunCell(Run, TRunColumn::Outcome)) + ")";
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
  const std::string Part = FilePartOf(FileName);
  const std::size_t Dot = Part.rfind('.');
  const std::string Extension = Dot == std::string::npos ? "" : Part.substr(Dot + 1);
  for (std::size_t i = 0; i < ExportExtensions.size(); ++i)
    if (Extension == ExportExtensions[i]) return TExportFormat(i);
  return TExportFormat::Csv;
}

// The run's throughput over time, named by its key, test and device.
QLineSeries* ThroughputSeries(const THistoryRun& Run) {
  auto* Series = new QLineSeries();
  Series->setName(QString("%1 %2 %3")
                      .arg(RunLabel(Run), Q(std::string(TestName(Run.Result.Plan.Test))), Q(DeviceLabel(Run.Device))));
  for (const QPointF& Point : ThroughputPoints(Run.Result.Series)) Series->append(Point);
  return Series;
}

}  // namespace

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
  auto* Filters = new QHBoxLayout();
  ComboBoxDevice = new QComboBox(this);
  ComboBoxDevice->setObjectName("ComboBoxDevice");
  ComboBoxDevice->setMinimumContentsLength(16);
  ComboBoxTest = new QComboBox(this);
  ComboBoxTest->setObjectName("ComboBoxTest");
  ComboBoxTest->addItem(Tr("All tests"), QString());
  for (TBenchmarkTest Test : {TBenchmarkTest::Read, TBenchmarkTest::Write, TBenchmarkTest::Memory})
    ComboBoxTest->addItem(Q(std::string(TestName(Test))), Q(std::string(TestName(Test))));
  LabelCount = new QLabel(this);
  LabelCount->setObjectName("LabelCount");
  auto* LabelDevice = new QLabel(Tr("De&vice:"), this);
  LabelDevice->setBuddy(ComboBoxDevice);
  auto* LabelTest = new QLabel(Tr("&Test:"), this);
  LabelTest->setBuddy(ComboBoxTest);
  for (QWidget* Widget : std::initializer_list<QWidget*>{LabelDevice, ComboBoxDevice, LabelTest, ComboBoxTest})
    Filters->addWidget(Widget);
  Filters->addStretch(1);
  Filters->addWidget(LabelCount);
  Layout->addLayout(Filters);

  TableRuns = new QTableWidget(0, RunColumnCount, this);
  TableRuns->setObjectName("TableRuns");
  QStringList Titles;
  for (int i = 0; i < RunColumnCount; ++i) Titles << Q(RunColumnTitle(TRunColumn(i)));
  TableRuns->setHorizontalHeaderLabels(Titles);
  TableRuns->setSelectionBehavior(QAbstractItemView::SelectRows);
  TableRuns->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TableRuns->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TableRuns->verticalHeader()->hide();
  TableRuns->horizontalHeader()->setStretchLastSection(true);
  // The outcome stands beside the test, in sight whatever the width of the names.
  TableRuns->horizontalHeader()->moveSection(int(TRunColumn::Outcome), int(TRunColumn::Test) + 1);

  TableCompare = new QTableWidget(this);
  TableCompare->setObjectName("TableCompare");
  TableCompare->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ChartThroughput = new QChartView(this);
  ChartThroughput->setObjectName("ChartThroughput");
  ChartThroughput->setRenderHint(QPainter::Antialiasing);
  ChartThroughput->setMinimumSize(320, 200);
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

  connect(ComboBoxDevice, &QComboBox::currentIndexChanged, this, [this] { ListRuns(); });
  connect(ComboBoxTest, &QComboBox::currentIndexChanged, this, [this] { ListRuns(); });
  connect(TableRuns, &QTableWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  connect(ButtonExport, &QPushButton::clicked, this, [this] { ButtonExportClick(); });
  connect(ButtonDelete, &QPushButton::clicked, this, [this] { DeleteSelection(); });
  connect(ButtonClose, &QPushButton::clicked, this, &QDialog::close);
}

void TfHistory::Reload() {
  FillDevices();
  ListRuns();
}

// Keeps the chosen device while it is still stored.
void TfHistory::FillDevices() {
  const QString Chosen = ComboBoxDevice->currentData().toString();
  const QSignalBlocker Quiet(ComboBoxDevice);
  ComboBoxDevice->clear();
  ComboBoxDevice->addItem(Tr("All devices"), QString());
  for (const std::string& Label : History.Devices()) ComboBoxDevice->addItem(Q(Label), Q(Label));
  ComboBoxDevice->setCurrentIndex(std::max(0, ComboBoxDevice->findData(Chosen)));
}

void TfHistory::ListRuns() {
  THistoryFilter Filter;
  Filter.Device = ComboBoxDevice->currentData().toString().toStdString();
  Filter.Test = ComboBoxTest->currentData().toString().toStdString();
  Runs = History.Runs(Filter);
  std::reverse(Runs.begin(), Runs.end());
  const QSignalBlocker Quiet(TableRuns);
  TableRuns->clearSelection();
  TableRuns->setRowCount(int(Runs.size()));
  for (int Row = 0; Row < int(Runs.size()); ++Row)
    for (int Column = 0; Column < RunColumnCount; ++Column)
      TableRuns->setItem(Row, Column, Cell(Runs[std::size_t(Row)], TRunColumn(Column)));
  TableRuns->resizeColumnsToContents();
  LabelCount->setText(Tr("Runs: %1").arg(Runs.size()));
  SelectionChanged();
}

std::vector<THistoryRun> TfHistory::SelectedRuns() const {
  std::vector<THistoryRun> Selected;
  for (const QModelIndex& Index : TableRuns->selectionModel()->selectedRows())
    Selected.push_back(Runs[std::size_t(Index.row())]);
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
  TableCompare->setColumnCount(int(Selected.size()));
  TableCompare->setRowCount(RunColumnCount + int(CompareRows.size()));
  QStringList Rows, Columns;
  for (int i = 0; i < RunColumnCount; ++i) Rows << Q(RunColumnTitle(TRunColumn(i)));
  for (const TCompareRow& Row : CompareRows) Rows << Tr(Row.Title);
  TableCompare->setVerticalHeaderLabels(Rows);
  if (TableCompare->verticalHeader()->visualIndex(int(TRunColumn::Outcome)) != int(TRunColumn::Test) + 1)
    TableCompare->verticalHeader()->moveSection(int(TRunColumn::Outcome), int(TRunColumn::Test) + 1);
  for (int Column = 0; Column < int(Selected.size()); ++Column) {
    const THistoryRun& Run = Selected[std::size_t(Column)];
    Columns << RunLabel(Run);
    for (int Row = 0; Row < RunColumnCount; ++Row) TableCompare->setItem(Row, Column, Cell(Run, TRunColumn(Row)));
    for (int Row = 0; Row < int(CompareRows.size()); ++Row) {
      const TCompareRow& Compare = CompareRows[std::size_t(Row)];
      TableCompare->setItem(RunColumnCount + Row, Column,
                            Cell(Run, Compare.Value(Run), Compare.Figure, Compare.Measured));
    }
  }
  TableCompare->setHorizontalHeaderLabels(Columns);
  TableCompare->resizeColumnsToContents();
}

void TfHistory::DrawThroughput(const std::vector<THistoryRun>& Selected) {
  auto* Chart = new QChart();
  // The chart follows the window's palette: dark on a dark desktop.
  if (palette().color(QPalette::Window).lightness() < 128) Chart->setTheme(QChart::ChartThemeDark);
  Chart->setTitle(Tr("Throughput over time"));
  auto* AxisX = new QValueAxis();
  AxisX->setTitleText(Tr("Seconds"));
  auto* AxisY = new QValueAxis();
  AxisY->setTitleText(Tr("MB/s"));
  Chart->addAxis(AxisX, Qt::AlignBottom);
  Chart->addAxis(AxisY, Qt::AlignLeft);
  double MaxX = 0, MaxY = 0;
  for (const THistoryRun& Run : Selected) {
    QLineSeries* Series = ThroughputSeries(Run);
    for (const QPointF& Point : Series->points()) {
      MaxX = std::max(MaxX, Point.x());
      MaxY = std::max(MaxY, Point.y());
    }
    Chart->addSeries(Series);
    Series->attachAxis(AxisX);
    Series->attachAxis(AxisY);
  }
  AxisX->setRange(0, MaxX > 0 ? MaxX : 1);
  AxisY->setRange(0, MaxY > 0 ? MaxY * 1.1 : 1);
  AxisY->applyNiceNumbers();
  Chart->legend()->setVisible(!Selected.empty());
  Chart->legend()->setAlignment(Qt::AlignBottom);
  // The view takes the new chart and frees the one it showed.
  QChart* Old = ChartThroughput->chart();
  ChartThroughput->setChart(Chart);
  delete Old;
}

bool TfHistory::ExportSelection(const std::string& FileName, TExportFormat Format) {
  return WriteStringToFile(FileName, Export(SelectedRuns(), Format), false, csAnsi);
}

void TfHistory::ButtonExportClick() {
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
  if (Ids.empty() ||
      ConfirmDestruction("Delete the selected runs from the history?", {}, DlgButtonSet({dbYes, dbNo})) != dbYes)
    return;
  std::string Error;
  if (!History.Delete(Ids, Error))
    ErrorMessage("The runs could not be deleted from the run history %1: %2", {History.FileName(), Error});
  Reload();
}

void ShowHistoryWindow(QWidget* Parent) {
  if (!GHistory)
    GHistory = new TfHistory(Parent);
  else
    GHistory->Reload();
  ShowOrActivate(GHistory);
}

TfHistory* HistoryForm() { return GHistory; }
