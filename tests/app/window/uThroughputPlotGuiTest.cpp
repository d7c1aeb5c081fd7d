// The charts of a run: throughput points from the progress series, latency
// bins from the histogram, the live line and the saved pictures.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineSeries>
#include <QTabWidget>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FileContent.h"
#include "QtTestSupport.h"
#include "ScopedEnvironment.h"
#include "TestSupport.h"
#include "app/window/uLiveCurve.h"
#include "app/window/uThroughputPlot.h"

namespace {

using TSeries = std::vector<TBenchmarkResult::TSeriesPoint>;

// One parameterized case: a progress series, the chart points it must give, and the name that
// labels the case in the test's output.
struct TPointsCase {
  const char* Name;
  TSeries Series;
  std::vector<QPointF> Points;
};

class ThroughputPointsOf : public ::testing::TestWithParam<TPointsCase> {};

TEST_P(ThroughputPointsOf, Series) {
  const std::vector<QPointF> Points = ThroughputPoints(GetParam().Series);
  ASSERT_EQ(Points.size(), GetParam().Points.size());
  for (std::size_t i = 0; i < Points.size(); ++i) {
    EXPECT_DOUBLE_EQ(Points[i].x(), GetParam().Points[i].x()) << i;
    EXPECT_DOUBLE_EQ(Points[i].y(), GetParam().Points[i].y()) << i;
  }
}

// A series point is nanoseconds and bytes, a chart point seconds and MB/s: {100000000, 1000000} is
// 0.1 s and 1,000,000 bytes, so x 0.1 and y 10. The next interval adds 0.2 s and 4,000,000 bytes:
// y 20 at x 0.3. In the last case the repeated point adds no time and gives no point; the interval
// after it is 0.1 s and 500,000 bytes: y 5 at x 0.2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThroughputPointsOf,
    ::testing::Values(TPointsCase{"Empty", {}, {}},
                      TPointsCase{"OneIntervalFromTheStart", {{100000000, 1000000}}, {{0.1, 10}}},
                      // Each interval's own bytes and time, not the average since the start.
                      TPointsCase{"Intervals", {{100000000, 1000000}, {300000000, 5000000}}, {{0.1, 10}, {0.3, 20}}},
                      TPointsCase{"AnIntervalWithoutTimeIsSkipped",
                                  {{100000000, 1000000}, {100000000, 1000000}, {200000000, 1500000}},
                                  {{0.1, 10}, {0.2, 5}}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Adds each nanosecond value to a fresh histogram as many times as its count.
TLatencyHistogram Samples(const std::vector<std::pair<std::int64_t, int>>& Counts) {
  TLatencyHistogram Histogram;
  for (const auto& [Nanoseconds, Count] : Counts)
    for (int i = 0; i < Count; ++i) Histogram.Add(Nanoseconds);
  return Histogram;
}

// Bins are in microseconds: 800 ns falls in the first bin, 1000 and 1010 ns share the second (3 +
// 1 = 4 samples), 2,000,000 ns is 2000 us in the third. Only three bins come back, so the empty
// ones between them are left out; each spans a tenth... rather 1/BinsPerDecade of a decade, and an
// empty histogram gives none.
TEST(LatencyBins, EqualLogWidthsHoldingEverySample) {
  const TLatencyHistogram Histogram = Samples({{800, 2}, {1000, 3}, {1010, 1}, {2000000, 4}});
  const std::vector<TLatencyBin> Bins = LatencyBins(Histogram);
  ASSERT_EQ(Bins.size(), 3u);
  std::int64_t Total = 0;
  for (const TLatencyBin& Bin : Bins) {
    EXPECT_NEAR(std::log10(Bin.High / Bin.Low), 1.0 / BinsPerDecade, 1e-9);
    Total += Bin.Count;
  }
  EXPECT_EQ(Total, Histogram.Count());
  EXPECT_LE(Bins[0].Low, 0.8);
  EXPECT_GT(Bins[0].High, 0.8);
  EXPECT_EQ(Bins[1].Count, 4) << "1 and 1.01 us share a bin";
  EXPECT_LE(Bins[2].Low, 2000);
  EXPECT_GT(Bins[2].High, 2000);
  EXPECT_TRUE(LatencyBins(TLatencyHistogram{}).empty());
}

class Plot : public ::testing::Test {
 protected:
  Plot() { Chart.resize(400, 200); }
  // The latency line's y is a bin's count, so its highest point is the largest bin.
  double HighestLatencyCount() const {
    double Most = 0;
    for (const QPointF& Point : Chart.LatencyLine()->points()) Most = std::max(Most, Point.y());
    return Most;
  }
  TThroughputPlot Chart;
  TTempFolder Folder;
};

// The second interval is 0.1 s and 2,000,000 bytes, hence 20 MB/s; the 7 samples at 5 us make the
// tallest bin. An empty result must clear both series.
TEST_F(Plot, ShowsTheResultsSeriesAndHistogram) {
  TBenchmarkResult Result;
  Result.Series = {{100000000, 1000000}, {200000000, 3000000}, {300000000, 4000000}};
  Result.Latency = Samples({{5000, 7}, {90000, 2}});
  Chart.ShowResult(Result);
  ASSERT_EQ(Chart.Throughput()->count(), 3);
  EXPECT_DOUBLE_EQ(Chart.Throughput()->at(1).y(), 20);
  EXPECT_EQ(HighestLatencyCount(), 7);
  for (const QPointF& Point : Chart.LatencyLine()->points()) EXPECT_GT(Point.x(), 0) << "a log axis holds no 0";

  Chart.ShowResult(TBenchmarkResult{});
  EXPECT_EQ(Chart.Throughput()->count(), 0);
  EXPECT_EQ(Chart.LatencyLine()->count(), 0);
}

// The live curve shows the first point at once, later ones after a quarter
// of a second of the run; the chart takes over at the end.
TEST_F(Plot, ProgressAddsPointsAndANewPassStartsAgain) {
  // A reference to the live curve's list, so it shows each later AddProgress without being fetched
  // again. After the call at 0.2 s it still holds one point; after the one at 0.6 s it holds
  // three, the 0.2 s interval among them: 2,000,000 bytes in 0.1 s is 20, 4,000,000 in 0.4 s is
  // 10.
  const QList<QPointF>& Points = Chart.Live()->Points();
  Chart.AddProgress(100000000, 1000000);
  EXPECT_EQ(Points.size(), 1);
  Chart.AddProgress(200000000, 3000000);
  Chart.AddProgress(200000000, 3000000);  // no time passed: no point
  EXPECT_EQ(Points.size(), 1);
  Chart.AddProgress(600000000, 7000000);
  ASSERT_EQ(Points.size(), 3);
  EXPECT_DOUBLE_EQ(Points[1].y(), 20);
  EXPECT_DOUBLE_EQ(Points[2].y(), 10);
  EXPECT_TRUE(Chart.Live()->isVisibleTo(&Chart));
  EXPECT_EQ(Chart.Throughput()->count(), 0) << "the chart waits for the end";
  // A time earlier than the last one starts a new pass: the list restarts with one point,
  // 2,000,000 bytes in 0.05 s, that is 40.
  Chart.AddProgress(50000000, 2000000);
  ASSERT_EQ(Points.size(), 1);
  EXPECT_DOUBLE_EQ(Points[0].y(), 40);

  // A shown result hides the live curve; Clear empties it and shows it again.
  Chart.ShowResult(TBenchmarkResult{});
  EXPECT_FALSE(Chart.Live()->isVisibleTo(&Chart));
  Chart.Clear();
  EXPECT_TRUE(Chart.Live()->Points().isEmpty());
  EXPECT_TRUE(Chart.Live()->isVisibleTo(&Chart));
}

// Axes grow by nice steps with room above the fastest point, the time axis
// from the start to the pass's expected end, and a long run's curve merges
// neighbours instead of growing without end.
TEST_F(Plot, LiveAxesAndPointsStayBounded) {
  // The third argument is the pass's expected bytes: 93,000,000 of 279,000,000 after 1 s is a
  // third, so the pass should end at 3 s. In the loop each second adds 10,000,000 bytes, 10 MB/s,
  // so the speed axis stays at 200 while the time axis reaches 1000, and 1000 calls leave between
  // 101 and 240 points, the last still at 1000 s.
  Chart.AddProgress(1000000000, 93000000, 3 * 93000000);
  EXPECT_DOUBLE_EQ(Chart.Live()->Seconds(), 5) << "a third of the pass after 1 s: 3 s, to the next of 1, 2, 5";
  EXPECT_DOUBLE_EQ(Chart.Live()->MBps(), 200) << "93 MB/s with a tenth above";
  std::int64_t Bytes = 93000000;
  for (std::int64_t Second = 2; Second <= 1000; ++Second) Chart.AddProgress(Second * 1000000000, Bytes += 10000000);
  EXPECT_DOUBLE_EQ(Chart.Live()->Seconds(), 1000);
  EXPECT_DOUBLE_EQ(Chart.Live()->MBps(), 200);
  EXPECT_LE(Chart.Live()->Points().size(), 240);
  EXPECT_GT(Chart.Live()->Points().size(), 100);
  EXPECT_DOUBLE_EQ(Chart.Live()->Points().back().x(), 1000);
}

// A pass that has moved nothing yet has no expected end: the time axis stays
// finite and the next points still land on it.
TEST_F(Plot, NothingMovedYetKeepsTheAxesFinite) {
  // At 0.1 s with no bytes the time axis is 1 s; at 1 s with 100,000,000 of 1,000,000,000 bytes
  // moved the pass is a tenth done, so its expected end and the axis are 10 s.
  Chart.AddProgress(100000000, 0, 1000000000);
  EXPECT_DOUBLE_EQ(Chart.Live()->Seconds(), 1);
  Chart.AddProgress(1000000000, 100000000, 1000000000);
  EXPECT_DOUBLE_EQ(Chart.Live()->Seconds(), 10);
}

// gcount trims the result to the bytes actually read, so a short file gives fewer bytes and a
// missing one an empty string.
std::string Head(const std::string& Name, std::size_t Size) {
  std::ifstream File(Name, std::ios::binary);
  std::string Bytes(Size, '\0');
  File.read(Bytes.data(), std::streamsize(Size));
  return Bytes.substr(0, std::size_t(File.gcount()));
}

// The PNG is checked by its signature, the SVG, when it can be written, by its tag after switching
// to the second tab; the upper-case extension must still pick SVG. Saving into a missing folder
// fails with one error message, answered by the scripted OK, and creates no folder.
TEST_F(Plot, SavesTheShownChart) {
  TBenchmarkResult Result;
  Result.Series = {{100000000, 1000000}, {200000000, 3000000}};
  Chart.ShowResult(Result);
  ASSERT_TRUE(Chart.SaveChart(Folder / "a.png"));
  EXPECT_EQ(Head(Folder / "a.png", 4), "\x89PNG");
  if (TThroughputPlot::CanSaveSvg()) {
    Chart.setCurrentIndex(1);
    ASSERT_TRUE(Chart.SaveChart(Folder / "b.SVG"));
    EXPECT_NE(Head(Folder / "b.SVG", 200).find("<svg"), std::string::npos);
  }

  TScriptedAnswers Answers(dbOK);
  EXPECT_FALSE(Chart.SaveChart(Folder / "missing/c.png"));
  ASSERT_EQ(Answers.Requests.size(), 1u);
  EXPECT_EQ(Answers.Requests[0].Level, mlError);
  EXPECT_FALSE(std::filesystem::exists(Folder / "missing"));
}

// Save Chart asks first in the user's pictures folder, never in the program's,
// then where the last chart went.
TEST_F(Plot, SaveChartAsOpensInThePicturesFolderThenWhereTheLastWent) {
  // The temp folder serves as home and XDG_CONFIG_HOME is emptied, so the user-dirs file under its
  // .config names Bilder as the pictures folder.
  const THomeFolder Home(Folder.Path);
  TScopedEnvironment Environment;
  Environment.Set("XDG_CONFIG_HOME", "");
  for (const char* Name : {".config", "Bilder", "Other"}) std::filesystem::create_directory(Folder / Name);
  WriteFileBytes(Folder / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  std::vector<std::string> Opened;
  const auto SaveAs = [&](const std::string& Chosen) {
    // Records the folder the dialog opened in, then chooses the file and accepts, or rejects when
    // no file is given, so the second dialog saves nothing.
    const auto Answer = OnNextModal<QFileDialog>([&Opened, Chosen](QFileDialog& Dialog) {
      Opened.push_back(Dialog.directory().absolutePath().toStdString());
      if (Chosen.empty()) return Dialog.reject();
      Dialog.selectFile(QString::fromStdString(Chosen));
      QMetaObject::invokeMethod(&Dialog, "accept");
    });
    Chart.SaveChartAs(false);
  };
  SaveAs(Folder / "Other/chart.png");
  EXPECT_EQ(Head(Folder / "Other/chart.png", 4), "\x89PNG");
  SaveAs("");
  EXPECT_EQ(Opened, (std::vector<std::string>{Folder / "Bilder", Folder / "Other"}));
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, false); }
