// The main window: the test file with its device, size, buffer and toggles, the
// start, pause, abort and delete buttons, the progress gauge with the live
// figures, the panel of result lines and the charts of the last run.
#pragma once

#include <QMainWindow>
#include <memory>
#include <vector>

#include "app/engine/uBenchmark.h"
#include "app/engine/uProcess.h"
#include "app/report/uSpeedUnit.h"
#include "framework/controls/uDForm.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class TDButton;
class TDMemo;
class TDGauge;
class TSuiteGrid;
class TThroughputPlot;
enum class TExportFormat : std::uint8_t;

// Its controls are its own; they carry the names by which the settings keys,
// the translation and the tests find them.
class TfMain : public TDForm<QMainWindow> {
 public:
  explicit TfMain(QWidget* Parent = nullptr);
  ~TfMain() override;

  // Enables each button by the run state and the existence of the named file.
  void UpdateButtons();
  // Reads or writes the placement and the choices through MainIni, when it
  // exists.
  void RWOptions(bool Save);
  // Deletes every existing file that a write run of this window used.
  void DeleteTestFiles();

  TProcess& Process() { return *FProcess; }
  // What the last completed run did.
  const TBenchmarkResult& LastResult() const { return FLastResult; }
  // How the window's file tests measure (Options > Measurement...).
  const TMeasureSettings& Measure() const { return FMeasure; }
  // The unit of every speed the window shows beyond the four result lines (Options > Measurement...).
  TSpeedUnit SpeedUnit() const { return FSpeedUnit; }

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  // Where the engine and the operation control report: the panel, the gauge,
  // the questions and the caption.
  class TView;

  void CreateControls();
  void CreateMenus();
  void SetTabOrder();
  void ConnectHandlers();

  void FormCreate();
  void FormCloseQuery(bool& CanClose);
  void FormResize();
  // The test, file, sizes, toggles and measurement options as chosen.
  TBenchmarkSettings WindowSettings(TBenchmarkTest Test) const;
  // After the runs of a click.
  void RunsDone();
  void ButtonReadClick(TDButton* Sender);
  void ButtonSuiteClick();
  void ButtonBufferClick();
  void ButtonDeleteClick();
  void ButtonAbortClick();
  void ButtonPauseClick();
  void MeasurementClick();
  // The charts, and the suite's grid, show their speeds in FSpeedUnit.
  void SpeedUnitChanged();
  void FileNameChanged();
  // The live figures and the curve of the running pass at a gauge update; true
  // when it redrew them.
  bool ShowProgress(std::int64_t Position, std::int64_t Max);
  // Keeps a run that ran as the last result, stores it with its outcome in the history and shows its charts.
  void RunEnded(const TBenchmarkResult& Result);
  // The last run's lines or table row on the clipboard.
  void CopyResults(TExportFormat Format);
  // Case Index of Count runs now: the grid and the progress line say so.
  void CaseStarting(std::size_t Index, std::size_t Count);
  // The suite's grid in the panel's place, or the panel.
  void ShowSuiteGrid(bool Shown);
  bool SuiteGridShown() const;
  // What the grid's copy and picture carry above the cases.
  std::vector<std::string> SuiteGridContext() const;
  void CopyPicture();

  QMenu* File1;
  QMenu* Options1;
  QMenu* Help1;
  QAction* Measurement1;
  QAction* History1;
  QAction* CopyText1;
  QAction* CopyMarkdown1;
  QAction* CopyCsv1;
  QAction* CopyPicture1;
  QAction* SaveResults1;
  QAction* SaveChartPng1;
  QAction* SaveChartSvg1;
  // The controls' own widget, in a scroll area below the menu bar.
  QWidget* Client;
  QFrame* Bevel1;
  QLabel* LabelLocation;
  QComboBox* ComboBoxFileName;
  QLabel* LabelTotalSize;
  QComboBox* ComboBoxFileSize;
  QComboBox* ComboBoxXB;
  QLabel* LabelBufferSize;
  QComboBox* ComboBoxBufferSize;
  TDButton* ButtonBuffer;
  TDButton* ButtonWriteThrough;
  TDButton* ButtonRead;
  TDButton* ButtonWrite;
  TDButton* ButtonDelete;
  TDButton* ButtonMemWrite;
  TDGauge* Gauge;
  TDMemo* MemoInfo;
  // In the panel's place from a suite's start until the next single run.
  TSuiteGrid* GridSuite;
  TDButton* ButtonAbort;
  TDButton* ButtonPause;
  TDButton* ButtonRandom;
  TDButton* ButtonSuite;
  QLabel* LabelLive;
  QLabel* LabelDevice;
  TThroughputPlot* Plot;

  // Declared before the process, which reports to it until the process goes.
  std::unique_ptr<TView> View;
  std::unique_ptr<TProcess> FProcess;
  std::vector<TTestFile> TestFiles;
  TBenchmarkResult FLastResult;
  TMeasureSettings FMeasure;
  TSpeedUnit FSpeedUnit = DefaultSpeedUnit;
  std::int64_t RunBlockBytes = 0;
  // Run time at which the live figures last changed.
  std::int64_t LiveShownAt = 0;
  bool ClosedDuringRun = false;
  // "Case 3 of 8: " before the live figures while a suite runs.
  std::string CaseText;
};
