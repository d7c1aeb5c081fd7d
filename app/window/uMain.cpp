#include "app/window/uMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <cstdint>
#include <exception>
#include <utility>

#include "app/engine/uSuite.h"
#include "app/engine/uTestFiles.h"
#include "app/history/uExport.h"
#include "app/history/uHistory.h"
#include "app/report/uResultText.h"
#include "app/report/uSuiteTable.h"
#include "app/window/uHistoryWindow.h"
#include "app/window/uMeasureOptions.h"
#include "app/window/uSuiteGrid.h"
#include "app/window/uThroughputPlot.h"
#include "framework/controls/uDButton.h"
#include "framework/controls/uDGauge.h"
#include "framework/controls/uDMemo.h"
#include "framework/controls/uIniControls.h"
#include "framework/files/uDIniFile.h"
#include "framework/files/uFiles.h"
#include "framework/messages/uMsg.h"
#include "framework/messages/uMsgDlg.h"
#include "framework/numbers/uClock.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"
#include "platform/uOsMounts.h"

namespace {

constexpr int FormLeft = 259;
constexpr int FormTop = 128;
constexpr int FormWidth = 637;
// Below the gauge: the live figures beside the suite's button, the device of
// the test file, and the charts.
constexpr int LiveTop = 248;
// The live figures change at most this often, the gauge at most this often.
constexpr std::int64_t LiveNanoseconds = 250000000;
constexpr std::int64_t GaugeNanoseconds = 100000000;
constexpr int DeviceTop = 278;
constexpr int LineHeight = 17;
constexpr int PlotTop = 298;
constexpr int PlotHeight = 200;
// A taller window gives the charts the room; a shorter one keeps them this high
// and scrolls.
constexpr int PlotMinHeight = 100;
// The window manager draws title and frame, so the window is the menu bar plus
// the client area down to the charts and their margin.
constexpr int ClientHeight = PlotTop + PlotHeight + 8;
constexpr int ClientMinHeight = PlotTop + PlotMinHeight + 8;
constexpr int FormMinWidth = 292;
// Below this much of the client the window cannot shrink; the rest scrolls.
constexpr int FormMinClientHeight = 120;
constexpr int FontPixels = 11;
// The system's sans font runs wider than the layout's; letters set a little
// closer let "Write Through" fit its 81 pixels at every scale.
constexpr qreal ButtonLetterSpacing = 94;
// Distance from the panel's and the gauge's right edge to the window's.
constexpr int RightMargin = 8;
constexpr int FileSizeItem = 5;    // "32"
constexpr int UnitItem = 2;        // "MiB"
constexpr int BufferSizeItem = 6;  // 32768
// The Tags of the start buttons.
constexpr int TagRead = 0;
constexpr int TagWrite = 1;
constexpr int TagMemory = 4;
// The settings section of the window's choices.
constexpr const char* kOptions = "Options";

TBenchmarkTest TestOfTag(int Tag) {
  if (Tag == TagMemory) return TBenchmarkTest::Memory;
  return Tag % 2 != 0 ? TBenchmarkTest::Write : TBenchmarkTest::Read;
}

QString QStr(const std::string& Text) { return QString::fromStdString(Text); }

std::string Str(const QString& Text) { return Text.toStdString(); }

// Seconds with a tenth below a minute, else hours, minutes and seconds.
std::string SpanText(std::int64_t Nanoseconds) {
  const std::int64_t Ms = Nanoseconds / 1000000;
  if (Ms < 60000) return FormatDuration(Ms, dfSeconds, 1, false, nsLocale) + " s";
  return FormatDuration(Ms, dfHours, 0, false, nsLocale);
}

// The pass so far: its speed in Unit, its time and the time left at that speed.
std::string LiveText(std::int64_t Bytes, std::int64_t Nanoseconds, std::int64_t LeftBytes, TSpeedUnit Unit) {
  const double BytesPerSecond = double(Bytes) * 1e9 / double(Nanoseconds);
  const auto Left = std::int64_t(double(LeftBytes) * double(Nanoseconds) / double(Bytes));
  return Translate("So far:") + " " + SpeedText(std::int64_t(BytesPerSecond), Unit) + ", " + Translate("elapsed") +
         " " + SpanText(Nanoseconds) + ", " + Translate("left") + " " + SpanText(Left);
}

// Where a file lies, on one line: the proposals' tip.
std::string DeviceText(const std::string& Path) {
  std::string Text = TestFileProposalTip(Path);
  for (std::size_t At = Text.find('\n'); At != std::string::npos; At = Text.find('\n', At)) Text.replace(At, 1, ", ");
  return Text;
}

// The file a name typed in File Name leads to. The window has no current
// folder of the user's, and its program folder is not writable once installed:
// a relative name starts at the home folder.
std::string TypedTestFile(const QComboBox* ComboBox) {
  return ResolveTestFileName(ExpandVars(Str(ComboBox->currentText())), TNameBase::HomeFolder);
}

// A run's panel: the four lines, the details, the passes and the notes.
QString PanelText(const TBenchmarkResult& Result) {
  QStringList Lines;
  for (const std::string& Line : PanelLines(Result, TDetails::With)) Lines << QStr(Line);
  return Lines.join('\n');
}

// Runs Body, whose error (a bad size text) has ended its run and ends only this click.
template <typename TBody>
void ShowingErrors(TBody Body) {
  try {
    Body();
  } catch (const std::exception& Error) {
    ErrorMessage(Error.what());
  }
}

// Why a run may not use its file, unless it was the user's choice.
void ShowRefusal(TRunStart Start, const std::string& ErrorText) {
  if (Start == TRunStart::Refused && !ErrorText.empty()) ErrorMessage(ErrorText);
}

QLabel* NewLabel(QWidget* Parent, const char* Name, const char* Caption, QWidget* Buddy, QPoint At) {
  auto* Label = new QLabel(Caption, Parent);
  Label->setObjectName(Name);
  Label->setBuddy(Buddy);
  Label->move(At);
  Label->adjustSize();
  return Label;
}

QComboBox* NewComboBox(QWidget* Parent, const char* Name, bool Editable, int DropDownCount, QRect Geometry) {
  auto* ComboBox = new QComboBox(Parent);
  ComboBox->setObjectName(Name);
  ComboBox->setEditable(Editable);
  if (Editable) ComboBox->setInsertPolicy(QComboBox::NoInsert);
  ComboBox->setMaxVisibleItems(DropDownCount);
  ComboBox->setGeometry(Geometry);
  return ComboBox;
}

TDButton* NewButton(QWidget* Parent, const char* Name, const char* Caption, QRect Geometry, bool Toggle = false) {
  auto* Button = new TDButton(Parent);
  Button->setObjectName(Name);
  Button->setText(Caption);
  Button->SetAutoChange(Toggle);
  Button->setGeometry(Geometry);
  QFont Font = Button->font();
  Font.setLetterSpacing(QFont::PercentageSpacing, ButtonLetterSpacing);
  Button->setFont(Font);
  return Button;
}

QAction* NewMenuItem(QMenu* Menu, const char* Name, const char* Caption, const QKeySequence& Shortcut = {}) {
  QAction* Item = Menu->addAction(Caption);
  Item->setObjectName(Name);
  Item->setShortcut(Shortcut);
  return Item;
}

// Whether a figure drawn at ShownAt is younger than Interval at Now; a clock
// that went back (a new pass) makes it old.
bool ShownRecently(std::int64_t Now, std::int64_t ShownAt, std::int64_t Interval) {
  return Now >= ShownAt && Now - ShownAt < Interval;
}

}  // namespace

class TfMain::TView final : public TSuiteView, public TProcessForm {
 public:
  explicit TView(TfMain& AForm) : Form(AForm) {}

  // The panel shows one run, in the window's font (the suite's table changes it).
  void RunStarted() override {
    Form.MemoInfo->clear();
    Form.MemoInfo->setFont(Form.font());
  }
  void SetGaugeMax(std::int64_t Max) override;
  // The gauge is redrawn at most ten times a second, the first and the last
  // position of a pass at once; a position held back shows when the run ends.
  void SetGaugePosition(std::int64_t Position) override {
    const bool LiveShown = Form.ShowProgress(Position, GaugeMax);
    const std::int64_t Now = TicksToNanoseconds(PerformanceCounter());
    // An update that redrew the live figures and the curve leaves the gauge to
    // the next one, 40 ms later: no update of the run pays for all three.
    const bool Wait = LiveShown || ShownRecently(Now, GaugeShownAt, GaugeNanoseconds);
    if (Position > 0 && Position < GaugeMax && Wait) {
      GaugeHeld = Position;
      return;
    }
    ShowGauge(Position);
    GaugeShownAt = Now;
  }
  void RunPlanned(const TBenchmarkPlan& Plan) override {
    Form.MemoInfo->appendPlainText(QStr(HeaderLine(Plan)));
    Form.RunBlockBytes = Plan.BufferSize;
    Form.LiveShownAt = -LiveNanoseconds;  // the first update shows them
    Form.Plot->StartRun(Plan, Plan.Test == TBenchmarkTest::Memory ? "" : DeviceText(Plan.FileName));
  }
  void RunFinished(const TBenchmarkResult& Result) override { Form.MemoInfo->setPlainText(PanelText(Result)); }
  void CaseStarting(std::size_t Index, std::size_t Count, const TSuiteCase& /*Case*/) override {
    Form.CaseStarting(Index, Count);
  }
  void CaseRan(TBenchmarkResult& Result) override {
    Form.RunEnded(Result);
    Form.GridSuite->AddResult(Result);
  }
  void TestFileUsed(const TTestFile& File) override { Form.TestFiles.push_back(File); }
  bool ConfirmOverwrite(const std::string& FileName) override;
  bool ConfirmLowSpace(const std::string& FileName, std::int64_t Needed, std::int64_t Free) override;
  void RunStateChanged() override;
  void SetCaption(const std::string& Caption) override { Form.setWindowTitle(QStr(Caption)); }

 private:
  bool Ask(const std::string& Text, const std::vector<std::string>& Args, const std::string& Action);

  void ShowGauge(std::int64_t Position) {
    Form.Gauge->SetPosition(std::int32_t(Position >> GaugeShift));
    GaugeHeld = -1;
  }

  TfMain& Form;
  // The gauge counts in 32 bits: larger block counts are halved until they fit.
  int GaugeShift = 0;
  std::int64_t GaugeMax = 0;
  std::int64_t GaugeShownAt = 0;  // nanoseconds on the performance counter
  std::int64_t GaugeHeld = -1;    // a position not drawn yet
};

void TfMain::TView::SetGaugeMax(std::int64_t Max) {
  GaugeMax = Max;
  GaugeShift = 0;
  while ((Max >> GaugeShift) > INT32_MAX) ++GaugeShift;
  Form.Gauge->SetMax(std::int32_t(Max >> GaugeShift));
}

// A question whose first answer, the action, may destroy a user's data: only
// choosing that answer on purpose goes ahead; Enter and Escape as the question
// opens, and closing it, keep the file.
bool TfMain::TView::Ask(const std::string& Text, const std::vector<std::string>& Args, const std::string& Action) {
  return ShowDestructiveQuestion(Text, Args, {Action, "Cancel"}) == 0;
}

void TfMain::TView::RunStateChanged() {
  Form.UpdateButtons();
  if (Form.FProcess->IsBusy()) return;
  if (GaugeHeld >= 0) ShowGauge(GaugeHeld);
  Form.LabelLive->clear();
  Form.RunBlockBytes = 0;
}

bool TfMain::TView::ConfirmOverwrite(const std::string& FileName) {
  return Ask("%1 is not a Torvane test file. The write test empties it. Overwrite it?", {FileName}, "Overwrite");
}

bool TfMain::TView::ConfirmLowSpace(const std::string& FileName, std::int64_t Needed, std::int64_t Free) {
  return Ask(
      "The write test needs %1, but only %2 is free where %3 lies. "
      "Write anyway?",
      {FormatByteSize(Needed, nsLocale), FormatByteSize(Free, nsLocale), FileName}, "Write Anyway");
}

TfMain::TfMain(QWidget* Parent) : TDForm<QMainWindow>("fMain", Parent) {
  setWindowTitle("Torvane");
  QFont Font = font();
  Font.setPixelSize(FontPixels);
  setFont(Font);
  CreateControls();
  SetTabOrder();
  ConnectHandlers();
  const int MenuHeight = menuBar()->sizeHint().height();
  setMinimumSize(FormMinWidth, MenuHeight + FormMinClientHeight);
  setGeometry(FormLeft, FormTop, FormWidth, MenuHeight + ClientHeight);
  FormCreate();
}

// FormDestroy: the view, the process and the list go with their members.
TfMain::~TfMain() = default;

void TfMain::CreateControls() {
  CreateMenus();
  // A screen too small for the window, or a window made small, scrolls its
  // controls instead of hiding them.
  auto* Scroll = new QScrollArea(this);
  Scroll->setObjectName("ScrollClient");
  Scroll->setFrameShape(QFrame::NoFrame);
  Scroll->setWidgetResizable(true);
  Scroll->viewport()->setAutoFillBackground(false);
  // Tab goes from control to control; the scroll area follows the focus.
  Scroll->setFocusPolicy(Qt::NoFocus);
  setCentralWidget(Scroll);
  Client = new QWidget(Scroll);
  Client->setObjectName("Client");
  Client->setMinimumSize(FormMinWidth, ClientMinHeight);
  Client->installEventFilter(this);
  Scroll->setWidget(Client);
  Bevel1 = new QFrame(Client);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  Bevel1->setGeometry(0, 0, FormWidth, 9);

  ComboBoxFileName = NewComboBox(Client, "ComboBoxFileName", true, 8, {8, 24, 169, 21});
  LabelLocation = NewLabel(Client, "LabelLocation", "File &Name", ComboBoxFileName, {8, 8});
  ComboBoxFileSize = NewComboBox(Client, "ComboBoxFileSize", true, 16, {8, 64, 105, 21});
  ComboBoxFileSize->setCompleter(nullptr);
  LabelTotalSize = NewLabel(Client, "LabelTotalSize", "File &Size", ComboBoxFileSize, {8, 48});
  ComboBoxXB = NewComboBox(Client, "ComboBoxXB", false, 16, {112, 64, 57, 21});
  ComboBoxBufferSize = NewComboBox(Client, "ComboBoxBufferSize", true, 22, {8, 104, 105, 21});
  ComboBoxBufferSize->setCompleter(nullptr);
  LabelBufferSize = NewLabel(Client, "LabelBufferSize", "Buffer Si&ze", ComboBoxBufferSize, {8, 88});

  ButtonBuffer = NewButton(Client, "ButtonBuffer", "&Buffer", {96, 136, 81, 25}, true);
  ButtonWriteThrough = NewButton(Client, "ButtonWriteThrough", "Write &Through", {101, 160, 81, 25}, true);
  ButtonRead = NewButton(Client, "ButtonRead", "&I/O Read ", {8, 136, 81, 25});
  ButtonRead->setProperty("Tag", TagRead);
  ButtonWrite = NewButton(Client, "ButtonWrite", "I/O &Write", {8, 160, 81, 25});
  ButtonWrite->setProperty("Tag", TagWrite);
  ButtonDelete = NewButton(Client, "ButtonDelete", "&Delete", {8, 184, 81, 25});
  ButtonMemWrite = NewButton(Client, "ButtonMemWrite", "&Memory R/W", {96, 184, 81, 25});
  ButtonMemWrite->setProperty("Tag", TagMemory);

  Gauge = new TDGauge(Client);
  Gauge->setObjectName("Gauge");
  Gauge->setGeometry(184, 216, 441, 25);
  Gauge->SetMax(256);
  Gauge->SetBevelOuter(bvLowered);
  Gauge->SetBevelWidth(1);
  Gauge->SetBevelInner(bvNone);
  Gauge->SetColor(clAppWorkSpace);

  MemoInfo = new TDMemo(Client);
  MemoInfo->setObjectName("MemoInfo");
  MemoInfo->setReadOnly(true);
  MemoInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Every line can be reached: the passes and notes below the panel's edge and
  // the ends of long lines.
  MemoInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  MemoInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  MemoInfo->setGeometry(184, 8, 441, 201);
  GridSuite = new TSuiteGrid(Client);
  GridSuite->setGeometry(MemoInfo->geometry());
  GridSuite->hide();
  GridSuite->addActions({CopyText1, CopyMarkdown1, CopyCsv1, CopyPicture1, SaveResults1});
  GridSuite->setContextMenuPolicy(Qt::ActionsContextMenu);

  ButtonAbort = NewButton(Client, "ButtonAbort", "&Abort", {96, 216, 81, 25});
  ButtonPause = NewButton(Client, "ButtonPause", "&Pause", {8, 216, 81, 25});
  ButtonRandom = NewButton(Client, "ButtonRandom", "&Random", {120, 104, 57, 25}, true);
  ButtonSuite = NewButton(Client, "ButtonSuite", "S&uite", {8, LiveTop, 81, 25});

  LabelLive = new QLabel(Client);
  LabelLive->setObjectName("LabelLive");
  LabelLive->setGeometry(184, LiveTop, 441, 25);
  LabelDevice = new QLabel(Client);
  LabelDevice->setObjectName("LabelDevice");
  LabelDevice->setGeometry(8, DeviceTop, FormWidth - 16, LineHeight);
  Plot = new TThroughputPlot(Client);
  Plot->setGeometry(8, PlotTop, FormWidth - 16, PlotHeight);
  Plot->addActions({CopyText1, CopyMarkdown1, SaveChartPng1, SaveChartSvg1});
  Plot->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TfMain::CreateMenus() {
  File1 = menuBar()->addMenu("&File");
  File1->setObjectName("File1");
  Options1 = menuBar()->addMenu("&Options");
  Options1->setObjectName("Options1");
  Help1 = menuBar()->addMenu("&Help");
  Help1->setObjectName("Help1");
  History1 = NewMenuItem(File1, "History1", "&History...");
  File1->addSeparator();
  CopyText1 = NewMenuItem(File1, "CopyText1", "Copy Results as &Text", QKeySequence::Copy);
  CopyMarkdown1 = NewMenuItem(File1, "CopyMarkdown1", "Copy Results as &Markdown");
  CopyCsv1 = NewMenuItem(File1, "CopyCsv1", "Copy Results as &CSV");
  CopyPicture1 = NewMenuItem(File1, "CopyPicture1", "Copy Results as P&icture");
  SaveResults1 = NewMenuItem(File1, "SaveResults1", "Save &Results As...");
  SaveChartPng1 = NewMenuItem(File1, "SaveChartPng1", "Save Chart as &PNG...", QKeySequence::Save);
  SaveChartSvg1 = NewMenuItem(File1, "SaveChartSvg1", "Save Chart as S&VG...");
  SaveChartSvg1->setVisible(TThroughputPlot::CanSaveSvg());
  Measurement1 = NewMenuItem(Options1, "Measurement1", "&Measurement...");
}

void TfMain::SetTabOrder() {
  QWidget* const Order[] = {
      ComboBoxFileName, ComboBoxFileSize, ComboBoxXB,   ComboBoxBufferSize, ButtonBuffer, ButtonWriteThrough,
      ButtonRead,       ButtonWrite,      ButtonDelete, ButtonMemWrite,     Gauge,        MemoInfo,
      GridSuite,        ButtonAbort,      ButtonPause,  ButtonRandom,       ButtonSuite};
  for (std::size_t i = 1; i < std::size(Order); ++i) setTabOrder(Order[i - 1], Order[i]);
}

void TfMain::ConnectHandlers() {
  for (TDButton* Button : {ButtonRead, ButtonWrite, ButtonMemWrite})
    connect(Button, &QPushButton::clicked, this, [this, Button] { ButtonReadClick(Button); });
  connect(ButtonBuffer, &QPushButton::clicked, this, [this] { ButtonBufferClick(); });
  connect(ButtonDelete, &QPushButton::clicked, this, [this] { ButtonDeleteClick(); });
  connect(ButtonSuite, &QPushButton::clicked, this, [this] { ButtonSuiteClick(); });
  connect(ButtonAbort, &QPushButton::clicked, this, [this] { ButtonAbortClick(); });
  connect(ButtonPause, &QPushButton::clicked, this, [this] { ButtonPauseClick(); });
  connect(Measurement1, &QAction::triggered, this, [this] { MeasurementClick(); });
  connect(History1, &QAction::triggered, this, [this] {
    TfHistory Window(this);
    Window.SetSpeedUnit(FSpeedUnit);
    Window.exec();
  });
  connect(CopyText1, &QAction::triggered, this, [this] { CopyResults(TExportFormat::Text); });
  connect(CopyMarkdown1, &QAction::triggered, this, [this] { CopyResults(TExportFormat::Markdown); });
  connect(CopyCsv1, &QAction::triggered, this, [this] { CopyResults(TExportFormat::Csv); });
  connect(CopyPicture1, &QAction::triggered, this, [this] { CopyPicture(); });
  connect(SaveResults1, &QAction::triggered, this, [this] { GridSuite->SaveAs(SuiteGridContext()); });
  connect(SaveChartPng1, &QAction::triggered, this, [this] { Plot->SaveChartAs(false); });
  connect(SaveChartSvg1, &QAction::triggered, this, [this] { Plot->SaveChartAs(true); });
  connect(ComboBoxFileName, &QComboBox::currentTextChanged, this, [this] { FileNameChanged(); });
}

void TfMain::FormCreate() {
  View = std::make_unique<TView>(*this);
  FProcess = std::make_unique<TProcess>(View.get());

  for (const std::string& Name : TestFileProposals()) {
    ComboBoxFileName->addItem(QStr(Name));
    ComboBoxFileName->setItemData(ComboBoxFileName->count() - 1, QStr(TestFileProposalTip(Name)), Qt::ToolTipRole);
  }
  ComboBoxFileName->setCurrentIndex(0);

  for (int k = 0; k <= 9; ++k) ComboBoxFileSize->addItem(QStr(FormatNumber(std::int64_t{1} << k, nsLocale)));
  ComboBoxFileSize->setCurrentIndex(FileSizeItem);
  for (std::string_view Unit : SizeUnitNames)
    ComboBoxXB->addItem(QString::fromUtf8(Unit.data(), qsizetype(Unit.size())));
  ComboBoxXB->setCurrentIndex(UnitItem);
  for (int k = 9; k <= 25; ++k) ComboBoxBufferSize->addItem(QStr(FormatNumber(std::int64_t{1} << k, nsLocale)));
  ComboBoxBufferSize->setCurrentIndex(BufferSizeItem);

  RWOptions(false);
  FileNameChanged();
  UpdateButtons();
}

void TfMain::UpdateButtons() {
  const bool Busy = FProcess->IsBusy();
  const bool SuiteResults = SuiteGridShown() && !GridSuite->Results().empty();
  const bool HasResult = SuiteResults || FLastResult.Plan.BlockCount > 0;
  CopyText1->setEnabled(HasResult);
  CopyMarkdown1->setEnabled(HasResult);
  CopyCsv1->setEnabled(HasResult);
  // A picture and a file to save are the grid's: the single run has its charts.
  CopyPicture1->setEnabled(SuiteResults && !Busy);
  SaveResults1->setEnabled(SuiteResults && !Busy);
  const bool Exists = FileExistsEx(TypedTestFile(ComboBoxFileName));
  ButtonRead->SetEnabled(!Busy && Exists);
  ButtonDelete->SetEnabled(!Busy && Exists);
  ButtonWrite->SetEnabled(!Busy);
  ButtonMemWrite->SetEnabled(!Busy);
  ButtonSuite->SetEnabled(!Busy);
  ButtonAbort->SetEnabled(Busy);
  ButtonPause->SetEnabled(Busy);
}

void TfMain::RWOptions(bool Save) {
  if (!MainIni) return;
  RWFormPos(*MainIni, this, Save);
  for (QComboBox* ComboBox : {ComboBoxFileName, ComboBoxFileSize, ComboBoxXB, ComboBoxBufferSize})
    RWComboBox(*MainIni, kOptions, ComboBox, Save);
  for (QPushButton* Button : {ButtonBuffer, ButtonWriteThrough, ButtonRandom})
    RWButton(*MainIni, kOptions, Button, Save);
  RWMeasureSettings(*MainIni, FMeasure, FSpeedUnit, Save);
  if (!Save) SpeedUnitChanged();
}

void TfMain::DeleteTestFiles() { ::DeleteTestFiles(TestFiles); }

void TfMain::closeEvent(QCloseEvent* Event) {
  bool CanClose = true;
  FormCloseQuery(CanClose);
  Event->setAccepted(CanClose);
}

void TfMain::resizeEvent(QResizeEvent* Event) {
  TDForm<QMainWindow>::resizeEvent(Event);
  FormResize();
}

// The controls follow the client's size, which is the window's unless the
// window is smaller than the controls need.
bool TfMain::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Client && Event->type() == QEvent::Resize) FormResize();
  return TDForm<QMainWindow>::eventFilter(Watched, Event);
}

// The texts the window makes itself follow a new language.
void TfMain::changeEvent(QEvent* Event) {
  if (Event->type() == QEvent::LanguageChange) FileNameChanged();
  TDForm<QMainWindow>::changeEvent(Event);
}

// Closing is always allowed, also during a run: the abort ends the run's loop
// at its next progress update, and the window lives on until the message loop
// has ended, so the run returns into a window that still exists.
void TfMain::FormCloseQuery(bool& CanClose) {
  ClosedDuringRun = FProcess->Status() != psIdle;
  FProcess->Abort();
  RWOptions(true);
  DeleteTestFiles();
  CanClose = true;
}

void TfMain::FormResize() {
  const int Width = Client->width() - MemoInfo->x() - RightMargin;
  MemoInfo->resize(Width, MemoInfo->height());
  Gauge->resize(Width, Gauge->height());
  LabelLive->resize(Width, LabelLive->height());
  GridSuite->resize(Width, GridSuite->height());
  Bevel1->resize(Client->width(), Bevel1->height());
  const int FullWidth = Client->width() - LabelDevice->x() - RightMargin;
  LabelDevice->resize(FullWidth, LabelDevice->height());
  Plot->resize(FullWidth, Client->height() - PlotTop - RightMargin);
}

TBenchmarkSettings TfMain::WindowSettings(TBenchmarkTest Test) const {
  TBenchmarkSettings Settings;
  Settings.Test = Test;
  Settings.FileName = TypedTestFile(ComboBoxFileName);
  Settings.FileSizeText = Str(ComboBoxFileSize->currentText());
  Settings.UnitIndex = ComboBoxXB->currentIndex();
  Settings.BufferSizeText = Str(ComboBoxBufferSize->currentText());
  Settings.Random = ButtonRandom->Down();
  Settings.ThroughCache = ButtonBuffer->Down();
  Settings.WriteThrough = ButtonWriteThrough->Down();
  Settings.Measure = FMeasure;
  return Settings;
}

void TfMain::RunsDone() {
  // A close early in the run came before the run had opened its file.
  if (std::exchange(ClosedDuringRun, false)) DeleteTestFiles();
  UpdateButtons();
}

void TfMain::ButtonReadClick(TDButton* Sender) {
  ShowSuiteGrid(false);
  const TBenchmarkSettings Settings = WindowSettings(TestOfTag(Sender->property("Tag").toInt()));
  ShowingErrors([&] {
    TBenchmarkResult Result;
    const TRunStart Start = RunBenchmark(*FProcess, Settings, *View, Result);
    if (Start == TRunStart::Ran) RunEnded(Result);
    ShowRefusal(Start, Result.ErrorText);
  });
  RunsDone();
}

// The suite on the window's file, as the engine runs it: a failed case shows in
// the table and the next one runs, an abort or a refusal ends the suite.
void TfMain::ButtonSuiteClick() {
  GridSuite->Start(FSpeedUnit);
  ShowSuiteGrid(true);
  TSuiteRun Suite;
  ShowingErrors([&] { Suite = RunSuite(*FProcess, WindowSettings(TBenchmarkTest::Write), *View); });
  GridSuite->Stop();
  CaseText.clear();
  ShowRefusal(Suite.Start, Suite.ErrorText);
  // A suite refused before its first case leaves the panel as it was.
  if (Suite.Results.empty()) ShowSuiteGrid(false);
  RunsDone();
}

void TfMain::CaseStarting(std::size_t Index, std::size_t Count) {
  GridSuite->SetRunning(Index);
  CaseText = FillParams(Translate("Case %1 of %2:"), {std::to_string(Index + 1), std::to_string(Count)}) + " ";
  LabelLive->setText(QStr(CaseText));
}

void TfMain::ShowSuiteGrid(bool Shown) {
  GridSuite->setVisible(Shown);
  MemoInfo->setVisible(!Shown);
}

bool TfMain::SuiteGridShown() const { return !GridSuite->isHidden(); }

std::vector<std::string> TfMain::SuiteGridContext() const {
  const std::vector<TBenchmarkResult>& Results = GridSuite->Results();
  return GridSuite->Context(Results.empty() ? std::string() : DeviceText(Results.front().Plan.FileName));
}

void TfMain::CopyPicture() { QApplication::clipboard()->setImage(GridSuite->Picture(SuiteGridContext())); }

void TfMain::ButtonBufferClick() { ButtonWriteThrough->SetEnabled(ButtonBuffer->Down()); }

void TfMain::ButtonDeleteClick() {
  DeleteTestFiles();
  UpdateButtons();
}

void TfMain::ButtonAbortClick() {
  FProcess->Abort();
  UpdateButtons();
}

void TfMain::ButtonPauseClick() { FProcess->Pause(); }

void TfMain::MeasurementClick() {
  ShowMeasureOptions(FMeasure, FSpeedUnit);
  SpeedUnitChanged();
}

void TfMain::SpeedUnitChanged() {
  Plot->SetSpeedUnit(FSpeedUnit);
  GridSuite->SetSpeedUnit(FSpeedUnit);
}

void TfMain::FileNameChanged() {
  const std::string Path = TypedTestFile(ComboBoxFileName);
  const QString Text = QStr(DeviceText(Path));
  LabelDevice->setText(Text);
  LabelDevice->setToolTip(Text);
  // A relative or abbreviated name shows the file it leads to.
  ComboBoxFileName->setToolTip(QStr(Path));
}

bool TfMain::ShowProgress(std::int64_t Position, std::int64_t Max) {
  const std::int64_t Nanoseconds = TicksToNanoseconds(FProcess->ElapsedTicks());
  if (Position <= 0 || Nanoseconds <= 0 || RunBlockBytes <= 0) return false;
  const std::int64_t Bytes = Position * RunBlockBytes;
  Plot->AddProgress(Nanoseconds, Bytes, Max * RunBlockBytes);
  // Figures that change 25 times a second cannot be read, and each change
  // costs a layout and a repaint inside the run: a few times a second serve.
  if (ShownRecently(Nanoseconds, LiveShownAt, LiveNanoseconds) && Position < Max) return false;
  LiveShownAt = Nanoseconds;
  LabelLive->setText(
      QStr(CaseText) +
      QStr(LiveText(Bytes, Nanoseconds, std::max<std::int64_t>(0, Max - Position) * RunBlockBytes, FSpeedUnit)));
  return true;
}

void TfMain::RunEnded(const TBenchmarkResult& Result) {
  FLastResult = Result;
  // Every run that ran goes into the history with its outcome; the History window tells them apart.
  StoreRun(Result);
  Plot->ShowResult(Result);
}

void TfMain::CopyResults(TExportFormat Format) {
  if (SuiteGridShown()) {
    QApplication::clipboard()->setText(QStr(GridSuite->Export(Format, SuiteGridContext())));
    return;
  }
  THistoryRun Run;
  Run.Time = QDateTime::currentMSecsSinceEpoch();
  Run.Result = FLastResult;
  if (FLastResult.Plan.Test != TBenchmarkTest::Memory)
    Run.Device = os::DeviceFacts(FolderOf(FLastResult.Plan.FileName));
  QApplication::clipboard()->setText(QStr(Export({Run}, Format, FSpeedUnit)));
}
