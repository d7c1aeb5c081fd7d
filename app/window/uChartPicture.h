// A chart as a picture to share: wide enough to read when posted, with what
// was measured above it and the date and the program's version below it.
#pragma once

#include <QDateTime>
#include <memory>
#include <string>

#include "app/engine/uRunPlan.h"

class QChart;
class QChartView;
class QIODevice;

inline constexpr int ChartPictureWidth = 1200;
inline constexpr int ChartPictureHeight = 700;

// What a picture says about itself beside its axes and legend.
struct TChartCaption {
  std::string Title;   // what was measured
  std::string Device;  // where; empty for the memory test or runs of several devices
  QDateTime Time;      // when it was measured; invalid: when the picture is drawn
};

// "Sequential write, 1 MiB blocks, 1 GiB file, depth 8": test, block size and
// file size of a plan, and the depth and jobs when they are not 1.
std::string ChartTitle(const TBenchmarkPlan& Plan);
// "Torvane 1.4.0 · 2026-12-17 10:30": the program, its version and the time,
// written alike in every language so that any reader can place the picture.
std::string ChartFooter(const QDateTime& Time);

// Draws Chart in the light theme with Caption
// at ChartPictureWidth × ChartPictureHeight pixels, as SVG or PNG into Device.
// False when the picture could not be drawn or written.
bool WriteChartPicture(std::unique_ptr<QChart> Chart, const TChartCaption& Caption, QIODevice& Device, bool Svg);
// The same into FileName, as SVG when the name ends in ".svg" (any letter case),
// else as PNG; the file is replaced in one step or left as it was. A failure is
// reported and gives false.
bool SaveChartPicture(std::unique_ptr<QChart> Chart, const TChartCaption& Caption, const std::string& FileName);
// Whether this build writes SVG.
bool CanSaveSvgPicture();

// Asks where to save a chart as SVG or PNG, offering Name with the extension
// in Folder (at first the user's pictures folder, else the home folder); the
// name gets the extension when it lacks it, and Folder becomes its folder.
// False when the user cancelled.
bool AskChartFileName(const std::string& Name, bool Svg, std::string& Folder, std::string& FileName);
// A chart of the same line series (names and points) on value axes of the
// same titles and ranges, to be drawn as a picture.
std::unique_ptr<QChart> CopyLineChart(const QChart& Chart);
// Save Chart as PNG and as SVG in View's context menu: each asks for a file
// and saves a copy of the chart shown then, titled Title.
void AddSaveChartActions(QChartView& View, const std::string& Title);
