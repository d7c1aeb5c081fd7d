// The message dialog: every message and question of the run, kept in one list
// that the dialog pages through, with a countdown, remembered answers and
// highlighted arguments.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/controls/uDForm.h"
#include "framework/messages/uMsg.h"

class QFontMetrics;
class QFrame;
class QLabel;
class QLineEdit;
class QTextEdit;
class QTimer;
class TDButton;

// One message of the run.
struct TIgnore {
  TMessageLevel MsgType = mlNone;
  bool Retry = false;
  // 0: answer not to be reused; 1: "Use Answer for All"; 2: "Never Show".
  std::uint8_t Ignore = 0;
  std::string Msg;  // placeholders not substituted
  std::vector<std::string> Params;
  std::int32_t Result = -1;  // index of the button chosen
  std::vector<std::string> Buttons;
  double DateTime = 0;         // local date-time of creation
  std::uint16_t TimeLeft = 0;  // seconds of the countdown; 0: none
  // The first button destroys data: the last one is the default, and the answer is never reused.
  bool Destructive = false;
};

// Every message of the run, oldest first.
const std::vector<TIgnore>& Ignores();
// 0: ask, 1: reuse remembered answers, 2: show no dialog.
int IgnoreAll();
// Frees the dialog kept by ViewMessages (done as the application quits).
void FreeMessageDialog();
// Forgets the messages and the remembered answers (tests start afresh).
void ClearMessages();

// Milliseconds of a monotonic clock, which the countdown reads.
using TMsgDlgClock = std::function<std::int64_t()>;
// Installs the countdown's clock; nullptr restores the steady clock.
void SetMessageDialogClock(TMsgDlgClock Clock);

// Plays the named system sound of a level ("SystemQuestion", "SystemExclamation",
// "SystemHand") before the dialog shows.
using TMsgDlgSound = std::function<void(const std::string& Event)>;
// nullptr restores the default, which plays nothing.
void SetMessageDialogSound(TMsgDlgSound Sound);

// The index of the caption clicked, or -1 when the message got no answer. A
// remembered answer ("Use Answer for All") answers only the same question as
// the user saw it: the same level, text, arguments and captions.
std::int32_t ShowMessageDialog(const std::string& Text, const std::vector<std::string>& Args, bool Retry,
                               TMessageLevel Level, const std::vector<std::string>& Captions, std::uint16_t TimeLeft);
// A question whose first caption destroys data (empties a file) and whose last
// keeps it: Enter, Escape and the close box keep; there is no countdown, no
// "Use Answer for All", and no remembered answer answers it. The index of the
// caption clicked, or -1 when the question got no answer.
std::int32_t ShowDestructiveQuestion(const std::string& Text, const std::vector<std::string>& Args,
                                     const std::vector<std::string>& Captions);
// The buttons of the set in TDlgButton order; dbCancel when none was clicked.
TDlgButton ShowMessageButtons(const std::string& Text, const std::vector<std::string>& Args, TMessageLevel Level,
                              TDlgButtons Buttons, bool Retry = false);
TDlgButton ShowMessageButtons(const std::string& Text, TMessageLevel Level, TDlgButtons Buttons);
// The presenter of the reporting routines.
TDlgButton ShowMessageBox(const TMessageRequest& Request);
// Opens the dialog on the newest message; "No message found." when there is none.
void ViewMessages();

class TfMsgDlg : public TDForm<QDialog> {
 public:
  explicit TfMsgDlg(QWidget* Parent = nullptr);
  ~TfMsgDlg() override;

  // Shows the record of that index (0-based).
  void ShowRecord(int Index);
  int Current() const { return FCurrent; }
  // One beat of the countdown: shows the time left and closes the dialog when it ran out.
  void Tick();
  // The answer buttons in display order (only the first Captions count are shown).
  const std::vector<TDButton*>& AnswerButtons() const { return FAnswers; }
  bool ShiftHeld() const { return FShift; }
  // The text of the message as shown, with its arguments highlighted.
  QString MessageHtml() const;
  // Centred over the active window, inside the screen's work area.
  void Place();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

 private:
  void CreateControls();
  void WatchChildren();
  void SetShift(bool Held);
  void RenewMnemonics();
  void ShowCaptions(const TIgnore& Record);
  void FitHeader(const QFontMetrics& Metrics);
  void LayOut(const TIgnore& Record);
  int SizeAnswerButtons(const QFontMetrics& Metrics);
  int WrappedRows(int Width, bool Scroll) const;
  int LongestLine() const;
  QRect AvailableArea() const;
  void KeepOnScreen();
  std::size_t DefaultAnswer() const;
  // The record shown, or none before the first.
  TIgnore* CurrentRecord() const;
  void FocusDefaultAnswer();
  void Answer(int Index);
  void EditIndexChanged();
  void ButtonExitClick();
  // True when the key was taken.
  bool KeyPress(int Key);
  void ResetActivity();

  int FCurrent = -1;
  bool FShift = false;
  std::int64_t FLastActivity = 0;
  std::size_t FShownButtons = 0;
  QFrame* Bevel1 = nullptr;
  QLabel* LabelMessage = nullptr;
  TDButton* ButtonLeft = nullptr;
  QLineEdit* EditIndex = nullptr;
  TDButton* ButtonRight = nullptr;
  QLabel* LabelX = nullptr;
  QLineEdit* PanelCount = nullptr;
  TDButton* ButtonExit = nullptr;
  QLabel* Image = nullptr;
  QLabel* LabelTimeLeft = nullptr;
  QLabel* PanelTimeLeft = nullptr;
  QLabel* LabelCreated = nullptr;
  QLabel* PanelCreated = nullptr;
  QTextEdit* MemoMsg = nullptr;
  TDButton* ButtonAll = nullptr;
  QTimer* Timer1 = nullptr;
  std::vector<TDButton*> FAnswers;
};

// The dialog while it exists (shown or kept by ViewMessages); nullptr otherwise.
TfMsgDlg* MessageDialog();
