#include "app/window/uThroughputPlot.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QStackedWidget>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "app/window/uLiveCurve.h"
#include "framework/shell/uDictionary.h"

namespace {

constexpr int ChartMargin = 2;
constexpr double Headroom = 1.1;
// The live curve takes new points at most this often, like the live figures:
// a line that moves more often cannot be followed, and each move is a repaint
// inside the run.
constexpr std::int64_t DrawNanoseconds = 250000000;
// Its drawing grows with the points: a long run's live curve merges
// neighbouring intervals to stay below this many.
constexpr qsizetype MaxLivePoints = 240;

QString QStr(const std::string& Text) { return QString::fromStdString(Text); }

// The next of 1, 2, 5, 10, 20, ... at or above Value, so an axis keeps its
// range while the figures grow a little.
double NiceCeil(double Value) {
  if (!(Value > 0)) return 1;
  const double Decade = std::pow(10.0, std::floor(std::log10(Value)));
  for (const double Step : {1.0, 2.0, 5.0, 10.0})
    if (Step * Decade >= Value) return Step * Decade;
  return 10 * Decade;
}

QValueAxis* NewValueAxis(QChart& Chart, const char* Title, Qt::Alignment Alignment, QAbstractSeries& Series) {
  auto* Axis = new QValueAxis;
  Axis->setTitleText(QStr(Translate(Title)));
  Axis->setLabelFormat("%g");
  Axis->setRange(0, 1);
  Chart.addAxis(Axis, Alignment);
  Series.attachAxis(Axis);
  return Axis;
}

// The bins' outline: each bin a flat top, falling to 0 where bins are missing.
QList<QPointF> Outline(const std::vector<TLatencyBin>& Bins) {
  QList<QPointF> Points;
  for (const TLatencyBin& Bin : Bins) {
    if (Points.isEmpty() || Points.back().x() < Bin.Low * (1 - 1e-9)) {
      if (!Points.isEmpty()) Points.append({Points.back().x(), 0});
      Points.append({Bin.Low, 0});
    }
    Points.append({Bin.Low, double(Bin.Count)});
    Points.append({Bin.High, double(Bin.Count)});
  }
  if (!Points.isEmpty()) Points.append({Points.back().x(), 0});
  return Points;
}

// Each two neighbouring intervals as one: the later end, the mean speed.
QList<QPointF> Halved(const QList<QPointF>& Points) {
  QList<QPointF> Half;
  Half.reserve(Points.size() / 2 + 1);
  for (qsizetype i = 0; i + 1 < Points.size(); i += 2)
    Half.append({Points[i + 1].x(), (Points[i].y() + Points[i + 1].y()) / 2});
  if (Points.size() % 2 != 0) Half.append(Points.back());
  return Half;
}

double Decade(double Value, double (*Round)(double)) { return std::pow(10.0, Round(std::log10(Value))); }

// The live curve in the chart's theme: its background, line, grid and texts.
TLiveCurveLook LiveLook(const QChartView& View, const QLineSeries& Series, const QValueAxis& Axis, TSpeedUnit Unit) {
  TLiveCurveLook Look;
  Look.Surround = View.backgroundBrush();
  Look.Background = View.chart()->backgroundBrush();
  Look.Line = Series.pen();
  Look.Grid = Axis.gridLinePen();
  Look.Axis = Axis.linePen();
  Look.Labels = Axis.labelsBrush();
  Look.LabelFont = Axis.labelsFont();
  Look.Titles = Axis.titleBrush();
  Look.TitleFont = Axis.titleFont();
  Look.TimeTitle = QStr(Translate("s"));
  Look.SpeedTitle = QStr(std::string(SpeedUnitName(Unit)));
  return Look;
}

// Both axes from 0 to a nice step above the points, the speed with room above.
void FitAxes(QValueAxis& Time, QValueAxis& Speed, const QList<QPointF>& Points) {
  double Seconds = 0;
  double Fastest = 0;
  for (const QPointF& Point : Points) {
    Seconds = std::max(Seconds, Point.x());
    Fastest = std::max(Fastest, Point.y());
  }
  Time.setRange(0, NiceCeil(Seconds));
  Speed.setRange(0, NiceCeil(Fastest * Headroom));
}

QString Titled(const char* Quantity, const QString& Unit) { return QStr(Translate(Quantity)) + " (" + Unit + ")"; }

}  // namespace

std::vector<QPointF> ThroughputPoints(const std::vector<TBenchmarkResult::TSeriesPoint>& Series, TSpeedUnit Unit) {
  std::vector<QPointF> Points;
  Points.reserve(Series.size());
  TBenchmarkResult::TSeriesPoint Last;
  for (const TBenchmarkResult::TSeriesPoint& Point : Series) {
    const std::int64_t Span = Point.Nanoseconds - Last.Nanoseconds;
    if (Span <= 0) continue;
    Points.emplace_back(double(Point.Nanoseconds) / 1e9,
                        SpeedInUnit(double(Point.Bytes - Last.Bytes) * 1e9 / double(Span), Unit));
    Last = Point;
  }
  return Points;
}

std::vector<TLatencyBin> LatencyBins(const TLatencyHistogram& Histogram) {
  std::vector<TLatencyBin> Bins;
  int LastIndex = 0;
  for (const TLatencyHistogram::TBucket& Bucket : Histogram.Buckets()) {
    // The bucket's middle decides its bin; buckets are far narrower than bins.
    const double Middle = double(Bucket.Low + Bucket.High) / 2000;
    const int Index = int(std::floor(std::log10(Middle) * BinsPerDecade));
    if (Bins.empty() || Index != LastIndex)
      Bins.push_back(
          {std::pow(10.0, double(Index) / BinsPerDecade), std::pow(10.0, double(Index + 1) / BinsPerDecade), 0});
    Bins.back().Count += Bucket.Count;
    LastIndex = Index;
  }
  return Bins;
}

TThroughputPlot::TThroughputPlot(QWidget* Parent) : QTabWidget(Parent) {
  setObjectName("ThroughputPlot");
  setDocumentMode(true);
  CreateThroughputChart();
  CreateLatencyChart();
  FollowPalette();
  Clear();
}

QChartView* TThroughputPlot::NewChartView(const char* Name) {
  auto* Chart = new QChart;
  Chart->legend()->hide();
  Chart->setMargins({ChartMargin, ChartMargin, ChartMargin, ChartMargin});
  auto* View = new QChartView(Chart, this);
  View->setObjectName(Name);
  View->setRenderHint(QPainter::Antialiasing);
  return View;
}

// A chart lays out its axes and series again at every change, a few
// milliseconds inside the run: during a run the page shows a live curve instead.
void TThroughputPlot::CreateThroughputChart() {
  ThroughputPage = new QStackedWidget(this);
  FLive = new TLiveCurve(ThroughputPage);
  ThroughputView = NewChartView("ChartThroughput");
  ThroughputPage->addWidget(FLive);
  ThroughputPage->addWidget(ThroughputView);
  addTab(ThroughputPage, "Throughput");
  FThroughput = new QLineSeries;
  QChart& Chart = *ThroughputView->chart();
  Chart.addSeries(FThroughput);
  TimeAxis = NewValueAxis(Chart, "s", Qt::AlignBottom, *FThroughput);
  SpeedAxis = NewValueAxis(Chart, "MB/s", Qt::AlignLeft, *FThroughput);
}

void TThroughputPlot::CreateLatencyChart() {
  LatencyView = NewChartView("ChartLatency");
  addTab(LatencyView, "Latency");
  FLatencyLine = new QLineSeries(this);
  LatencyArea = new QAreaSeries(FLatencyLine);
  QChart& Chart = *LatencyView->chart();
  Chart.addSeries(LatencyArea);
  LatencyAxis = new QLogValueAxis;
  LatencyAxis->setTitleText(QStr(Translate("µs")));
  LatencyAxis->setLabelFormat("%g");
  LatencyAxis->setRange(1, 1000);
  Chart.addAxis(LatencyAxis, Qt::AlignBottom);
  LatencyArea->attachAxis(LatencyAxis);
  CountAxis = NewValueAxis(Chart, "Transfers", Qt::AlignLeft, *LatencyArea);
}

void TThroughputPlot::Clear() {
  FLive->Clear();
  ThroughputPage->setCurrentWidget(FLive);
  FThroughput->clear();
  Pending.clear();
  LastDrawn = -DrawNanoseconds;
  TimeAxis->setRange(0, 1);
  SpeedAxis->setRange(0, 1);
  LastNanoseconds = 0;
  LastBytes = 0;
  FLatencyLine->clear();
}

void TThroughputPlot::StartRun(const TBenchmarkPlan& Plan, const std::string& Device) {
  Clear();
  Caption = {ChartTitle(Plan), Device, {}};
}

void TThroughputPlot::SetSpeedUnit(TSpeedUnit NewUnit) {
  Unit = NewUnit;
  SpeedAxis->setTitleText(QStr(std::string(SpeedUnitName(Unit))));
  FollowPalette();
}

void TThroughputPlot::AddProgress(std::int64_t Nanoseconds, std::int64_t Bytes, std::int64_t PassBytes) {
  if (Nanoseconds < LastNanoseconds || Bytes < LastBytes) Clear();
  if (Nanoseconds <= LastNanoseconds) return;
  const double Speed = SpeedInUnit(double(Bytes - LastBytes) * 1e9 / double(Nanoseconds - LastNanoseconds), Unit);
  Pending.append({double(Nanoseconds) / 1e9, Speed});
  LastNanoseconds = Nanoseconds;
  LastBytes = Bytes;
  if (Nanoseconds - LastDrawn < DrawNanoseconds) return;
  LastDrawn = Nanoseconds;
  // Nothing moved yet gives no expected end.
  const double Expected =
      Bytes > 0 && PassBytes > Bytes ? double(Nanoseconds) / 1e9 * double(PassBytes) / double(Bytes) : 0;
  FitLiveAxes(Pending, Expected);
  if (FLive->Points().size() + Pending.size() > MaxLivePoints)
    FLive->SetPoints(Halved(FLive->Points() + Pending));
  else
    FLive->AddPoints(Pending);
  Pending.clear();
}

// Axes change only when a figure passes their end, by a nice step, and the
// time axis reaches the pass's expected end from the start: most updates move
// no axis and redraw only the new stretch of the line.
void TThroughputPlot::FitLiveAxes(const QList<QPointF>& Points, double ExpectedSeconds) {
  double Seconds = std::max(FLive->Seconds(), NiceCeil(ExpectedSeconds));
  double MBps = FLive->MBps();
  for (const QPointF& Point : Points) {
    if (Point.x() > Seconds) Seconds = NiceCeil(Point.x());
    if (Point.y() * Headroom > MBps) MBps = NiceCeil(Point.y() * Headroom);
  }
  FLive->SetRange(Seconds, MBps);
}

void TThroughputPlot::ShowResult(const TBenchmarkResult& Result) {
  Clear();
  ThroughputPage->setCurrentWidget(ThroughputView);
  Caption.Title = ChartTitle(Result.Plan);
  Caption.Time = QDateTime::currentDateTime();
  const std::vector<QPointF> Points = ThroughputPoints(Result.Series, Unit);
  FThroughput->replace(QList<QPointF>(Points.begin(), Points.end()));
  FitAxes(*TimeAxis, *SpeedAxis, FThroughput->points());

  const std::vector<TLatencyBin> Bins = LatencyBins(Result.Latency);
  FLatencyLine->replace(Outline(Bins));
  if (Bins.empty()) return;
  std::int64_t Most = 0;
  for (const TLatencyBin& Bin : Bins) Most = std::max(Most, Bin.Count);
  LatencyAxis->setRange(Decade(Bins.front().Low * 0.999, std::floor), Decade(Bins.back().High * 1.001, std::ceil));
  CountAxis->setRange(0, NiceCeil(double(Most) * Headroom));
}

void TThroughputPlot::changeEvent(QEvent* Event) {
  QTabWidget::changeEvent(Event);
  if (Event->type() == QEvent::PaletteChange) FollowPalette();
}

// The chart themes replace the colours of series and axes; the window's own
// palette tells which of the two fits.
void TThroughputPlot::FollowPalette() {
  const bool Dark = palette().color(QPalette::Window).lightness() < 128;
  for (QChartView* View : {ThroughputView, LatencyView}) {
    View->chart()->setTheme(Dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    View->chart()->setBackgroundRoundness(0);
    View->setBackgroundBrush(palette().color(QPalette::Window));
  }
  FLive->SetLook(LiveLook(*ThroughputView, *FThroughput, *TimeAxis, Unit));
}

QList<QPointF> TThroughputPlot::ShownThroughput() const {
  if (ThroughputPage->currentWidget() == FLive) return FLive->Points() + Pending;
  return FThroughput->points();
}

// A chart of its own for the picture: the shown one is laid out for the window.
std::unique_ptr<QChart> TThroughputPlot::PictureChart() const {
  auto Chart = std::make_unique<QChart>();
  auto* Line = new QLineSeries;
  if (currentIndex() == 1) {
    Line->replace(FLatencyLine->points());
    auto* Area = new QAreaSeries(Line);
    Line->setParent(Area);
    Area->setName(QStr(Translate("Transfers per latency range")));
    Chart->addSeries(Area);
    auto* Latency = new QLogValueAxis;
    Latency->setTitleText(Titled("Latency", QStr(Translate("µs"))));
    Latency->setLabelFormat("%g");
    Latency->setRange(LatencyAxis->min(), LatencyAxis->max());
    Chart->addAxis(Latency, Qt::AlignBottom);
    Area->attachAxis(Latency);
    NewValueAxis(*Chart, "Transfers", Qt::AlignLeft, *Area)->setRange(CountAxis->min(), CountAxis->max());
    return Chart;
  }
  Line->replace(ShownThroughput());
  Line->setName(Titled("Speed of each progress interval", QStr(std::string(SpeedUnitName(Unit)))));
  Chart->addSeries(Line);
  QValueAxis* Time = NewValueAxis(*Chart, "Time", Qt::AlignBottom, *Line);
  Time->setTitleText(Titled("Time", QStr(Translate("s"))));
  QValueAxis* Speed = NewValueAxis(*Chart, "Speed", Qt::AlignLeft, *Line);
  Speed->setTitleText(Titled("Speed", QStr(std::string(SpeedUnitName(Unit)))));
  FitAxes(*Time, *Speed, Line->points());
  return Chart;
}

bool TThroughputPlot::CanSaveSvg() { return CanSaveSvgPicture(); }

bool TThroughputPlot::SaveChart(const std::string& FileName) {
  return SaveChartPicture(PictureChart(), Caption, FileName);
}

void TThroughputPlot::SaveChartAs(bool Svg) {
  std::string FileName;
  if (AskChartFileName(currentIndex() == 1 ? "Latency" : "Throughput", Svg, SaveFolder, FileName)) SaveChart(FileName);
}
