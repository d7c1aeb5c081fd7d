// The main window: the test file, size, buffer and toggles, the start, pause,
// abort and delete buttons, the progress gauge and the panel of result lines.
#pragma once

#include <QMainWindow>
#include <memory>
#include <vector>

#include "app/uBenchmark.h"
#include "app/uProcess.h"
#include "framework/controls/uDForm.h"

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class TDButton;
class TDMemo;
class TDGauge;

// Its controls are its own; they carry the names by which the settings keys,
// the translation and the tests find them.
class TfMain : public TDForm<QMainWindow> {
 public:
  explicit TfMain(QWidget* Parent = nullptr);
  ~TfMain() override;

  // Enables each button by the run state and the existence of the named file.
  void UpdateButtons();
  // Reads or writes the placement and the choices through MainIni, when it exists.
  void RWOptions(bool Save);
  // Deletes every existing file that a write run of this window used.
  void DeleteTestFiles();

  TProcess& Process() { return *FProcess; }
  // What the last completed run did.
  const TBenchmarkResult& LastResult() const { return FLastResult; }

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  // Where the engine and the operation control report: the panel, the gauge,
  // the questions and the caption.
  class TView;

  void CreateControls();
  void SetTabOrder();
  void ConnectHandlers();

  void FormCreate();
  void FormCloseQuery(bool& CanClose);
  void FormResize();
  void ButtonReadClick(TDButton* Sender);
  void ButtonBufferClick();
  void ButtonDeleteClick();
  void ButtonAbortClick();
  void ButtonPauseClick();

  QMenu* File1;
  QMenu* Options1;
  QMenu* Help1;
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
  TDButton* ButtonAbort;
  TDButton* ButtonPause;
  TDButton* ButtonRandom;

  // Declared before the process, which reports to it until the process goes.
  std::unique_ptr<TView> View;
  std::unique_ptr<TProcess> FProcess;
  std::vector<TTestFile> TestFiles;
  TBenchmarkResult FLastResult;
  bool ClosedDuringRun = false;
};
