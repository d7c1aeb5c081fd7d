/*
 * Turns a chart into a picture of fixed size for sharing. CopyLineChart rebuilds a shown chart's
 * value axes and line series in a new chart, and WriteChartPicture passes that chart to Paint.
 * Paint puts the chart in a scene of its own, restyles it, lays it out above a footer strip and
 * renders it, then writes the footer from ChartFooter. SaveChartPicture writes the picture to a
 * file in one step, AskChartFileName picks the name, and AddSaveChartActions puts both steps
 * behind context-menu actions that share one remembered folder.
 */
#include "app/window/uChartPicture.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFont>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QSaveFile>
#include <QValueAxis>
#include <map>
#include <memory>
#include <utility>

#ifdef TORVANE_HAVE_SVG
#include <QSvgGenerator>
#endif

#include "app/engine/uBenchmark.h"
#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "framework/files/uUserFolders.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"
#include "framework/shell/uFileDialogs.h"

namespace {

// Sizes in pixels: the strip under the chart, its side margins, and the letters of the title, the
// device line and the legend and axes.
constexpr int FooterHeight = 32;
constexpr int FooterMargin = 16;
constexpr int TitlePixels = 22;
constexpr int DevicePixels = 15;
constexpr int TextPixels = 14;

QString QStr(const std::string& Text) { return QString::fromStdString(Text); }

// "Memory fill" for the memory test, else two words translated one by one, e.g. a random write
// gives "Random" + " " + "write".
std::string TestTitle(const TBenchmarkPlan& Plan) {
  if (Plan.Test == TBenchmarkTest::Memory) return Translate("Memory fill");
  return Translate(Plan.Random ? "Random" : "Sequential") + " " +
         Translate(Plan.Test == TBenchmarkTest::Write ? "write" : "read");
}

// The title in large bold letters, the device under it in smaller plain ones.
QString TitleHtml(const TChartCaption& Caption) {
  // The title is set as HTML, so any "<" or "&" in the measured title or device is escaped before
  // the markup is added.
  QString Html = QStr(Caption.Title).toHtmlEscaped();
  if (!Caption.Device.empty())
    Html += QString("<br><span style=\"font-size:%1px; font-weight:normal\">%2</span>")
                .arg(DevicePixels)
                .arg(QStr(Caption.Device).toHtmlEscaped());
  return Html;
}

// The font is taken by value, so the caller's font stays unchanged.
QFont Sized(QFont Font, int Pixels) {
  Font.setPixelSize(Pixels);
  return Font;
}

// A picture for others has the light theme whatever the window shows, and
// letters of a size that still read when the picture is shown smaller.
void Dress(QChart& Chart, const TChartCaption& Caption) {
  // The theme comes first because setting a theme overrides earlier customizations; the fonts
  // below would be lost if they were set before it.
  Chart.setTheme(QChart::ChartThemeLight);
  Chart.setBackgroundRoundness(0);
  QFont Title = Sized(Chart.titleFont(), TitlePixels);
  Title.setBold(true);
  Chart.setTitleFont(Title);
  Chart.setTitle(TitleHtml(Caption));
  Chart.legend()->setVisible(true);
  Chart.legend()->setAlignment(Qt::AlignBottom);
  Chart.legend()->setFont(Sized(Chart.legend()->font(), TextPixels));
  for (QAbstractAxis* Axis : Chart.axes()) {
    Axis->setLabelsFont(Sized(Axis->labelsFont(), TextPixels));
    Axis->setTitleFont(Sized(Axis->titleFont(), TextPixels));
  }
}

// The chart lays itself out in a scene of its own, so the picture's size does
// not depend on the window's, and the footer goes under it.
void Paint(std::unique_ptr<QChart> Owned, const TChartCaption& Caption, QPainter& Painter) {
  QGraphicsScene Scene;
  QChart* Chart = Owned.release();
  Scene.addItem(Chart);  // the scene frees it
  Dress(*Chart, Caption);
  const QRectF Area(0, 0, ChartPictureWidth, ChartPictureHeight - FooterHeight);
  Chart->setGeometry(Area);
  // Layout normally waits for the event loop; activating it and delivering the pending layout
  // requests now makes the scene render the chart with its final layout rather than an unfinished
  // one.
  Chart->layout()->activate();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  Painter.setRenderHint(QPainter::Antialiasing);
  // The whole picture, footer strip included, gets the chart's background, so the strip matches
  // the chart.
  Painter.fillRect(QRect(0, 0, ChartPictureWidth, ChartPictureHeight), Chart->backgroundBrush());
  // Source and target are the same rectangle, so the chart is drawn at one to one scale in the
  // area above the footer.
  Scene.render(&Painter, Area, Area);
  Painter.setPen(Chart->titleBrush().color());
  Painter.setFont(Sized(Chart->legend()->font(), TextPixels));
  // An invalid time means the picture is being drawn now, so the footer shows the current time.
  const QDateTime Time = Caption.Time.isValid() ? Caption.Time : QDateTime::currentDateTime();
  Painter.drawText(
      QRect(FooterMargin, ChartPictureHeight - FooterHeight, ChartPictureWidth - 2 * FooterMargin, FooterHeight),
      Qt::AlignRight | Qt::AlignVCenter, QStr(ChartFooter(Time)));
}

}  // namespace

std::string ChartTitle(const TBenchmarkPlan& Plan) {
  // For the memory test the title ends after the file size, without the word "file" and without
  // depth or jobs; otherwise depth and jobs are added only above 1, e.g. Jobs 4 adds ", 4 jobs".
  std::string Title = TestTitle(Plan) + ", " +
                      FillParams(Translate("%1 blocks"), {FormatByteSize(Plan.BufferSize, nsLocale)}) + ", " +
                      FormatByteSize(Plan.FileSize, nsLocale);
  if (Plan.Test == TBenchmarkTest::Memory) return Title;
  Title += " " + Translate("file");
  if (Plan.Measure.QueueDepth > 1)
    Title += ", " + Translate("depth") + " " + FormatNumber(Plan.Measure.QueueDepth, 0, nsLocale);
  if (Plan.Measure.Jobs > 1) Title += ", " + FormatNumber(Plan.Measure.Jobs, 0, nsLocale) + " " + Translate("jobs");
  return Title;
}

std::string ChartFooter(const QDateTime& Time) {
  // The name falls back to "Torvane" when the project info gives none; a version is added only
  // when one is known.
  std::string Program = GetProjectInfo(piProductName);
  if (Program.empty()) Program = "Torvane";
  const std::string Version = GetProjectInfo(piFileVersion);
  if (!Version.empty()) Program += " " + Version;
  return Program + " · " + Time.toString("yyyy-MM-dd HH:mm").toStdString();
}

bool CanSaveSvgPicture() {
#ifdef TORVANE_HAVE_SVG
  return true;
#else
  return false;
#endif
}

// When the build has no SVG support, an SVG request gives false without writing anything to
// Device.
bool WriteChartPicture(std::unique_ptr<QChart> Chart, const TChartCaption& Caption, QIODevice& Device, bool Svg) {
#ifdef TORVANE_HAVE_SVG
  if (Svg) {
    QSvgGenerator Generator;
    Generator.setOutputDevice(&Device);
    Generator.setSize({ChartPictureWidth, ChartPictureHeight});
    Generator.setViewBox(QRect(0, 0, ChartPictureWidth, ChartPictureHeight));
    // The generator writes the title as it is into the XML.
    Generator.setTitle(QStr(Caption.Title).toHtmlEscaped());
    QPainter Painter(&Generator);
    Paint(std::move(Chart), Caption, Painter);
    // Ending the painter finishes the SVG document on Device; its result is the function's result.
    return Painter.end();
  }
#else
  if (Svg) return false;
#endif
  QImage Image(ChartPictureWidth, ChartPictureHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter Painter(&Image);
  Paint(std::move(Chart), Caption, Painter);
  // The image needs no clearing first because Paint fills every pixel with the background before
  // drawing.
  return Painter.end() && Image.save(&Device, "PNG");
}

// QSaveFile writes to a temporary file and replaces FileName only on commit; cancelWriting
// discards the temporary file, so a failed run leaves the old file as it was.
bool SaveChartPicture(std::unique_ptr<QChart> Chart, const TChartCaption& Caption, const std::string& FileName) {
  const bool Svg = QStr(FileName).endsWith(".svg", Qt::CaseInsensitive);
  QSaveFile File(QStr(FileName));
  if (File.open(QIODevice::WriteOnly) && WriteChartPicture(std::move(Chart), Caption, File, Svg) && File.commit())
    return true;
  File.cancelWriting();
  // When the file reports no error, the failure came from drawing, and that is the reason given.
  const QString Reason =
      File.errorString().isEmpty() ? QStr(Translate("the chart could not be drawn")) : File.errorString();
  IOErrorMessage(FileName, Reason.toStdString());
  return false;
}

bool AskChartFileName(const std::string& Name, bool Svg, std::string& Folder, std::string& FileName) {
  const std::string Extension = Svg ? ".svg" : ".png";
  if (Folder.empty()) Folder = UserDirsFolder("PICTURES", HomeFolder());
  FileName = Folder + Name + Extension;
  const std::string Filter = Svg ? "SVG (*.svg)|*.svg" : "PNG (*.png)|*.png";
  if (!ExecuteFileDialog(FileName, Translate("Save Chart"), Filter, true)) return false;
  FileName = ExpandDir(FileName);
  // The extension is compared without regard to case: "speed" becomes "speed.png", while
  // "speed.PNG" is kept as it is.
  if (!QStr(FileName).endsWith(QStr(Extension), Qt::CaseInsensitive)) FileName += Extension;
  // Folder changes only after a confirmed choice, so a cancelled dialog keeps the folder offered
  // before.
  Folder = FolderOf(FileName);
  return true;
}

// The map links each shown value axis to its copy, so each copied series attaches to the copies of
// the axes it used. Other axis types and series types are skipped, and a series attached to a
// skipped axis gets no copy of it.
std::unique_ptr<QChart> CopyLineChart(const QChart& Shown) {
  auto Chart = std::make_unique<QChart>();
  std::map<const QAbstractAxis*, QValueAxis*> Axes;
  for (const QAbstractAxis* Axis : Shown.axes()) {
    const auto* From = qobject_cast<const QValueAxis*>(Axis);
    if (!From) continue;
    auto* To = new QValueAxis;
    To->setTitleText(From->titleText());
    To->setLabelFormat(From->labelFormat());
    To->setRange(From->min(), From->max());
    Chart->addAxis(To, From->alignment());
    Axes[Axis] = To;
  }
  for (QAbstractSeries* Series : Shown.series()) {
    auto* From = qobject_cast<QLineSeries*>(Series);
    if (!From) continue;
    auto* To = new QLineSeries;
    To->setName(From->name());
    To->replace(From->points());
    // The series is added to the chart before its axes are attached, because QtCharts attaches
    // axes only to a series that is already in the chart.
    Chart->addSeries(To);
    for (const QAbstractAxis* Axis : From->attachedAxes())
      if (Axes.count(Axis)) To->attachAxis(Axes[Axis]);
  }
  return Chart;
}

void AddSaveChartActions(QChartView& View, const std::string& Title) {
  // Both actions share the folder the last picture went to.
  auto Folder = std::make_shared<std::string>();
  for (const bool Svg : {false, true}) {
    if (Svg && !CanSaveSvgPicture()) continue;
    auto* Save = new QAction(QStr(Translate(Svg ? "Save Chart as S&VG..." : "Save Chart as &PNG...")), &View);
    Save->setObjectName(Svg ? "SaveChartSvg" : "SaveChartPng");
    // The action is a child of View, so the captured reference lives as long as the action. The
    // chart is copied and Title translated when the action is triggered, so the picture shows the
    // chart as it is then; an empty device and an invalid time leave the device line out and stamp
    // the time of saving.
    QObject::connect(Save, &QAction::triggered, &View, [&View, Title, Svg, Folder] {
      std::string FileName;
      if (AskChartFileName("Chart", Svg, *Folder, FileName))
        SaveChartPicture(CopyLineChart(*View.chart()), {Translate(Title), "", {}}, FileName);
    });
    View.addAction(Save);
  }
  // With this policy a right click on the view shows the actions added to it.
  View.setContextMenuPolicy(Qt::ActionsContextMenu);
}
