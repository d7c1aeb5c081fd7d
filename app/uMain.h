// The main window: the test file, size, buffer and toggles, the start, pause,
// abort and delete buttons, the progress gauge and the panel of result lines.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/uBenchmark.h"
#include "app/uProcess.h"

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TGauge;
class TfMain;

// Reads (Save false) or writes (Save true) the window's options; installed by
// whoever keeps the settings. Without one, options are neither read nor kept.
using TMainOptionsHook = std::function<void(TfMain& Form, bool Save)>;
TMainOptionsHook SetMainOptionsHook(TMainOptionsHook Hook);

class TfMain : public QMainWindow, public TProcessForm, private TBenchmarkView {
 public:
  explicit TfMain(QWidget* Parent = nullptr);
  ~TfMain() override;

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
  QPushButton* ButtonBuffer;
  QPushButton* ButtonWriteThrough;
  QPushButton* ButtonRead;
  QPushButton* ButtonWrite;
  QPushButton* ButtonDelete;
  QPushButton* ButtonMemWrite;
  TGauge* Gauge;
  QPlainTextEdit* MemoInfo;
  QPushButton* ButtonAbort;
  QPushButton* ButtonPause;
  QPushButton* ButtonRandom;

  // Enables each button by the run state and the existence of the named file.
  void UpdateButtons();
  void RWOptions(bool Save);
  // Deletes every existing file that a write run of this window used.
  void DeleteTestFiles();

  TProcess& Process() { return *FProcess; }
  // What the last completed run did.
  const TBenchmarkResult& LastResult() const { return FLastResult; }

  void SetCaption(const std::string& Caption) override;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void CreateControls();
  void SetTabOrder();
  void ConnectHandlers();

  void FormCreate();
  void FormCloseQuery(bool& CanClose);
  void FormResize();
  void ButtonReadClick(QPushButton* Sender);
  void ButtonBufferClick();
  void ButtonDeleteClick();
  void ButtonAbortClick();
  void ButtonPauseClick();

  void ClearLines() override;
  void AddLine(const std::string& Line) override;
  void SetGaugeMax(std::int64_t Max) override;
  void SetGaugePosition(std::int64_t Position) override;
  void TestFileUsed(const TTestFile& File) override;
  bool ConfirmOverwrite(const std::string& FileName) override;
  bool ConfirmLowSpace(const std::string& FileName, std::int64_t Needed, std::int64_t Free) override;
  bool Ask(const std::string& Text, const std::string& Action);
  void RunStateChanged() override;

  std::unique_ptr<TProcess> FProcess;
  std::vector<TTestFile> TestFiles;
  TBenchmarkResult FLastResult;
  bool ClosedDuringRun = false;
};
