// The History window: the stored runs, filtered by device, test, how they ran
// and how they ended; the selected ones side by side with their throughput
// over time, exported or deleted.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/history/uExport.h"
#include "app/history/uHistory.h"
#include "framework/controls/uDForm.h"

class QChartView;
class QComboBox;
class QLabel;
class QLayout;
class QSpinBox;
class QTableWidget;
class TDButton;

// Its controls carry the names by which the tests find them: ComboBoxDevice,
// ComboBoxTest, ComboBoxAccess, ComboBoxCache, ComboBoxWriteThrough,
// SpinBoxDepth, SpinBoxJobs, SpinBoxPasses, ComboBoxOutcome, TableRuns,
// TableCompare, ChartThroughput, ButtonExport, ButtonDelete, ButtonClose.
class TfHistory : public TDForm<QDialog> {
 public:
  explicit TfHistory(QWidget* Parent = nullptr, const std::string& FileName = HistoryFileName());
  ~TfHistory() override;

  // Reads the runs anew and lists those that pass the filters, newest first;
  // the device filter's choices follow the devices stored.
  void Reload();
  // Lists, compares, draws and exports the speeds in Unit from now on.
  void SetSpeedUnit(TSpeedUnit Unit);
  // The runs of the selected rows, oldest first.
  std::vector<THistoryRun> SelectedRuns() const;
  // Writes the selected runs to FileName in Format, replacing the file in one
  // step; false after a failure, which is reported.
  bool ExportSelection(const std::string& FileName, TExportFormat Format);
  // Asks, then removes the selected runs from the history.
  void DeleteSelection();

 private:
  void CreateControls();
  QLayout* CreateFilters();
  THistoryFilter Filter() const;
  void ShowTitles();
  void FillDevices();
  void ListRuns();
  void SelectionChanged();
  void FillCompare(const std::vector<THistoryRun>& Runs);
  void DrawThroughput(const std::vector<THistoryRun>& Runs);
  void ButtonExportClick();

  THistory History;
  std::vector<THistoryRun> Runs;  // as listed, newest first
  QComboBox* ComboBoxDevice;
  QComboBox* ComboBoxTest;
  QComboBox* ComboBoxAccess;
  QComboBox* ComboBoxCache;
  QComboBox* ComboBoxWriteThrough;
  QSpinBox* SpinBoxDepth;
  QSpinBox* SpinBoxJobs;
  QSpinBox* SpinBoxPasses;
  QComboBox* ComboBoxOutcome;
  QTableWidget* TableRuns;
  QTableWidget* TableCompare;
  QChartView* ChartThroughput;
  QLabel* LabelCount;
  TDButton* ButtonExport;
  TDButton* ButtonDelete;
  TDButton* ButtonClose;
  TSpeedUnit Unit = DefaultSpeedUnit;
};

// Makes the window on first use (owned by Parent) and shows it; later calls
// read the runs anew and bring it to the front.
void ShowHistoryWindow(QWidget* Parent);
TfHistory* HistoryForm();
