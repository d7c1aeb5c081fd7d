// The run's figures as charts under the main window's panel: the throughput
// over time (live during a run) and the latency histogram, one tab each, in
// the palette's light or dark, saved as PNG or SVG.
#pragma once

#include <QList>
#include <QPointF>
#include <QTabWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/engine/uBenchmark.h"
#include "app/report/uSpeedUnit.h"
#include "app/window/uChartPicture.h"

class QChart;
class QChartView;
class QStackedWidget;
class TLiveCurve;
class QLineSeries;
class QAreaSeries;
class QValueAxis;
class QLogValueAxis;

// The speed in Unit of each interval between two points of the series, at the
// interval's end in seconds; the first interval starts at 0. An interval
// without elapsed time gives no point.
std::vector<QPointF> ThroughputPoints(const std::vector<TBenchmarkResult::TSeriesPoint>& Series,
                                      TSpeedUnit Unit = DefaultSpeedUnit);

// The histogram's transfers regrouped into bins of equal width on a log scale
// (BinsPerDecade per power of ten), in microseconds, shortest first; empty
// bins left out.
struct TLatencyBin {
  double Low = 0;  // microseconds
  double High = 0;
  std::int64_t Count = 0;
};
inline constexpr int BinsPerDecade = 20;
std::vector<TLatencyBin> LatencyBins(const TLatencyHistogram& Histogram);

class TThroughputPlot : public QTabWidget {
 public:
  explicit TThroughputPlot(QWidget* Parent = nullptr);

  // Empties both charts for a new run.
  void Clear();
  // Empties both charts for the run of Plan on Device (empty for the memory
  // test), which a saved chart names.
  void StartRun(const TBenchmarkPlan& Plan, const std::string& Device);
  // Speeds from the next point or result on are shown in Unit.
  void SetSpeedUnit(TSpeedUnit Unit);
  // A progress update of the running pass: Bytes of PassBytes moved after
  // Nanoseconds. A point before the last one starts the next pass's line. The
  // live curve shows the first point at once, later ones together a few times
  // a second, so most updates cost no drawing.
  void AddProgress(std::int64_t Nanoseconds, std::int64_t Bytes, std::int64_t PassBytes = 0);
  // The finished run in the chart: its last counted pass over time and its
  // latencies.
  void ShowResult(const TBenchmarkResult& Result);

  const TLiveCurve* Live() const { return FLive; }
  QLineSeries* Throughput() const { return FThroughput; }
  QLineSeries* LatencyLine() const { return FLatencyLine; }

  // The shown tab's chart as a picture to share (uChartPicture): SVG when the
  // name ends in ".svg", else PNG; a failure is reported and gives false, and
  // no file is left half written. During a run it holds the points so far.
  bool SaveChart(const std::string& FileName);
  // Asks for a file name and saves the shown chart; Svg picks the format
  // offered. The dialog opens where the last chart went, at first in the
  // user's pictures folder, else the home folder.
  void SaveChartAs(bool Svg);
  static bool CanSaveSvg();

 protected:
  void changeEvent(QEvent* Event) override;

 private:
  QChartView* NewChartView(const char* Name);
  void CreateThroughputChart();
  void CreateLatencyChart();
  void FollowPalette();
  void FitLiveAxes(const QList<QPointF>& Points, double ExpectedSeconds);
  QList<QPointF> ShownThroughput() const;
  std::unique_ptr<QChart> PictureChart() const;

  // The live curve during a run, the chart from its end on.
  QStackedWidget* ThroughputPage = nullptr;
  TLiveCurve* FLive = nullptr;
  QChartView* ThroughputView = nullptr;
  QChartView* LatencyView = nullptr;
  QLineSeries* FThroughput = nullptr;
  QValueAxis* TimeAxis = nullptr;
  QValueAxis* SpeedAxis = nullptr;
  QLineSeries* FLatencyLine = nullptr;
  QAreaSeries* LatencyArea = nullptr;
  QLogValueAxis* LatencyAxis = nullptr;
  QValueAxis* CountAxis = nullptr;
  std::int64_t LastNanoseconds = 0;
  std::int64_t LastBytes = 0;
  std::int64_t LastDrawn = 0;
  QList<QPointF> Pending;  // taken, not yet drawn
  std::string SaveFolder;
  TSpeedUnit Unit = DefaultSpeedUnit;
  TChartCaption Caption;
};
