// A chart saved for others: what its title says, and a picture wide enough to
// post that carries its title, device, axes with units, legend, date and version.
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QImage>
#include <QLineSeries>
#include <QValueAxis>
#include <QXmlStreamReader>
#include <memory>
#include <string>

#include "EnglishNumbers.h"
#include "QtTestSupport.h"
#include "TestSupport.h"
#include "app/window/uChartPicture.h"

namespace {

// Sets only the plan fields the title reads; everything else keeps its default.
TBenchmarkPlan Plan(TBenchmarkTest Test, bool Random, std::int64_t Buffer, std::int64_t File, int Depth, int Jobs) {
  TBenchmarkPlan Made;
  Made.Test = Test;
  Made.Random = Random;
  Made.BufferSize = Buffer;
  Made.FileSize = File;
  Made.Measure.QueueDepth = Depth;
  Made.Measure.Jobs = Jobs;
  return Made;
}

// Name becomes the instantiated test's suffix through the lambda passed to
// INSTANTIATE_TEST_SUITE_P.
struct TTitleCase {
  const char* Name;
  TBenchmarkPlan Plan;
  const char* Title;
};

class ChartTitleOf : public ::testing::TestWithParam<TTitleCase> {};

TEST_P(ChartTitleOf, Plan) {
  // The object is held for the whole check so the title is formatted while it is alive.
  const EnglishNumbers English;
  EXPECT_EQ(ChartTitle(GetParam().Plan), GetParam().Title);
}

// Sizes are given as shifts: 1 << 20 must read 1 MiB, 1 << 30 1 GiB and 32 << 20 32 MiB; the
// sequential plan at depth 1 with one job names neither, the random one names both.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChartTitleOf,
    ::testing::Values(TTitleCase{"SequentialWrite", Plan(TBenchmarkTest::Write, false, 1 << 20, 1 << 30, 1, 1),
                                 "Sequential write, 1 MiB blocks, 1 GiB file"},
                      TTitleCase{"RandomReadNamesDepthAndJobs", Plan(TBenchmarkTest::Read, true, 4096, 32 << 20, 32, 4),
                                 "Random read, 4 KiB blocks, 32 MiB file, depth 32, 4 jobs"},
                      // The memory test has no file, and its depth and jobs are not used.
                      TTitleCase{"MemoryHasNoFile", Plan(TBenchmarkTest::Memory, false, 32768, 32 << 20, 8, 2),
                                 "Memory fill, 32 KiB blocks, 32 MiB"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A chart as small as the window's, with a title that needs escaping.
std::unique_ptr<QChart> SmallChart() {
  auto Chart = std::make_unique<QChart>();
  // The chart takes ownership of the series and the axes once they are added, so these raw new
  // calls are freed with the chart; the series is attached to both axes.
  auto* Line = new QLineSeries;
  Line->setName("Speed of each progress interval (MB/s)");
  Line->append({{0.5, 100}, {1, 300}, {1.5, 250}});
  Chart->addSeries(Line);
  for (const auto& [Title, Alignment] : {std::pair{"Time (s)", Qt::AlignBottom}, {"Speed (MB/s)", Qt::AlignLeft}}) {
    auto* Axis = new QValueAxis;
    Axis->setTitleText(Title);
    Chart->addAxis(Axis, Alignment);
    Line->attachAxis(Axis);
  }
  // At 300 by 150 pixels the chart is far smaller than the 1200 by 600 the picture tests expect,
  // so the writer has to enlarge it.
  Chart->resize(300, 150);
  return Chart;
}

// The ampersand and angle brackets must be escaped in SVG; the SVG test reads the text back
// through an XML parser, so it fails on a parse error or on text that comes back altered.
const TChartCaption Caption = {"Sequential write, 1 MiB blocks & <more>", "/home on /dev/sda1 (ext4)",
                               QDateTime(QDate(2026, 12, 17), QTime(10, 30))};

// Writes into an in-memory buffer; EXPECT is used because ASSERT cannot return from a function
// that yields a value.
QByteArray Picture(bool Svg) {
  QBuffer Device;
  Device.open(QIODevice::WriteOnly);
  EXPECT_TRUE(WriteChartPicture(SmallChart(), Caption, Device, Svg));
  return Device.data();
}

TEST(ChartPicture, PngIsWideAndDrawn) {
  QImage Image;
  ASSERT_TRUE(Image.loadFromData(Picture(false), "PNG"));
  EXPECT_GE(Image.width(), 1200);
  EXPECT_GE(Image.height(), 600);
  // A line of dark text in the footer's right half, on the light background.
  int Dark = 0;
  for (int x = Image.width() / 2; x < Image.width(); ++x)
    for (int y = Image.height() - 30; y < Image.height(); ++y) Dark += qGray(Image.pixel(x, y)) < 128;
  EXPECT_GT(Dark, 50);
  EXPECT_GT(qGray(Image.pixel(2, 2)), 200) << "light whatever the window's theme";
}

TEST(ChartPicture, SvgParsesAndCarriesItsContext) {
  if (!CanSaveSvgPicture()) GTEST_SKIP() << "built without Qt SVG";
  QXmlStreamReader Reader(Picture(true));
  QString Text;
  double Width = 0;
  while (!Reader.atEnd()) {
    Reader.readNext();
    // viewBox holds minimum x, minimum y, width and height, so the third field is the width; a
    // missing attribute gives 0 and fails the check below.
    if (Reader.isStartElement() && Reader.name() == QStringLiteral("svg"))
      Width = Reader.attributes().value("viewBox").toString().split(' ').value(2).toDouble();
    // Character data of every element is joined, so each wanted string only has to appear
    // somewhere in the document.
    if (Reader.isCharacters()) Text += Reader.text();
  }
  ASSERT_FALSE(Reader.hasError()) << Reader.errorString().toStdString();
  EXPECT_GE(Width, 1200);
  for (const char* Wanted : {"Sequential write, 1 MiB blocks & <more>", "/home on /dev/sda1 (ext4)", "Time (s)",
                             "Speed (MB/s)", "Speed of each progress interval (MB/s)", "2026-12-17 10:30"})
    EXPECT_TRUE(Text.contains(Wanted)) << Wanted;
}

TEST(ChartPicture, FooterNamesTheProgramAndTheTime) {
  const std::string Footer = ChartFooter(Caption.Time);
  EXPECT_TRUE(Footer.starts_with("Torvane")) << Footer;
  EXPECT_TRUE(Footer.ends_with(" · 2026-12-17 10:30")) << Footer;
}

// A chart of the History window is saved from its own menu as a copy with
// the same lines and axes, at the picture's size.
TEST(ChartPicture, ChartViewsMenuSavesACopy) {
  const TTempFolder Folder;
  const THomeFolder Home(Folder.Path);
  QChartView View(SmallChart().release());
  AddSaveChartActions(View, "Throughput over time");
  // A PNG action always, plus an SVG one when the build can write SVG.
  EXPECT_EQ(View.actions().size(), CanSaveSvgPicture() ? 2 : 1);

  const std::unique_ptr<QChart> Copy = CopyLineChart(*View.chart());
  ASSERT_EQ(Copy->series().size(), 1);
  EXPECT_EQ(static_cast<QLineSeries*>(Copy->series()[0])->points(),
            static_cast<QLineSeries*>(View.chart()->series()[0])->points());
  EXPECT_EQ(Copy->series()[0]->name(), "Speed of each progress interval (MB/s)");
  ASSERT_EQ(Copy->axes(Qt::Vertical).size(), 1);
  EXPECT_EQ(Copy->axes(Qt::Vertical)[0]->titleText(), "Speed (MB/s)");
  EXPECT_EQ(Copy->series()[0]->attachedAxes().size(), 2);

  // The name is chosen without an extension; the image is then expected at runs.png, so saving
  // adds it.
  const std::string Chosen = Folder / "runs";
  // Answer has to stay alive until the triggered save opens its modal file dialog, which is then
  // given the file and accepted.
  const auto Answer = OnNextModal<QFileDialog>([Chosen](QFileDialog& Dialog) {
    Dialog.selectFile(QString::fromStdString(Chosen));
    QMetaObject::invokeMethod(&Dialog, "accept");
  });
  View.findChild<QAction*>("SaveChartPng")->trigger();
  QImage Image;
  ASSERT_TRUE(Image.load(QString::fromStdString(Chosen + ".png"), "PNG"));
  EXPECT_GE(Image.width(), 1200);
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, false); }
