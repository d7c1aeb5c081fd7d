// The number dialog (GetNumber): a whole number chosen within its range by
// typing, a track bar, steps or the Min/Cur/Def/Max buttons; and the base it
// shares with the time-span dialog.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "framework/controls/uDButton.h"
#include "framework/controls/uDForm.h"

class QBoxLayout;
class QLabel;
class QSlider;
class QToolButton;
class TDEdit;
class TDMemo;
class TParserMessages;

// Told every value the dialog arrives at; a dialog given one stays open
// beside the other windows instead of blocking.
using TValueNotify = std::function<void(std::int64_t Value)>;

// A pair of arrow buttons that step a value up (+1) or down (-1).
class TUpDown : public QWidget {
 public:
  explicit TUpDown(QWidget* Parent = nullptr);
  std::function<void(int Direction)> OnStep;
  QToolButton* ButtonUp = nullptr;
  QToolButton* ButtonDown = nullptr;
};

// A button of the value dialogs, the framework's own, its caption translated;
// not pressed by Enter unless made the default.
TDButton* NewDialogButton(QWidget* Parent, const char* Name, const char* Caption);

// The captions of the buttons that go to the minimum, the starting, the
// default and the maximum value.
struct TGoToCaptions {
  const char* Min;
  const char* Cur;
  const char* Def;
  const char* Max;
};

// A value between Minimum and Maximum with its starting and default values,
// the buttons that go to them, an input field whose reading problems are
// listed under it, and OK/Cancel.
class TValueDialog : public TDForm<QDialog> {
 public:
  TValueDialog(const QString& Name, QWidget* Parent);

  // Modal without Notify: true on OK, Value then holds the choice. With
  // Notify: shown on top of the other windows at once, returning true.
  bool Run(const std::string& Caption, std::int64_t& Value, std::int64_t Minimum, TValueNotify Notify,
           std::int64_t Maximum, std::int64_t Default);
  std::int64_t Now() const { return FNow; }
  std::int64_t Minimum() const { return FMinimum; }
  std::int64_t Maximum() const { return FMaximum; }
  // Clamped into the range; the controls follow and the notification hears of it.
  void SetNow(std::int64_t Value);
  // Cancel reports the starting value again to a notification that heard others.
  void reject() override;

  TDEdit* EditInput = nullptr;
  TDMemo* EditError = nullptr;
  TDButton* ButtonMin = nullptr;
  TDButton* ButtonCur = nullptr;
  TDButton* ButtonDef = nullptr;
  TDButton* ButtonMax = nullptr;
  TDButton* ButtonOK = nullptr;
  TDButton* ButtonCancel = nullptr;
  TDButton* ButtonApply = nullptr;

 protected:
  // The controls above the input field go into Top.
  void CreateControls(QBoxLayout* Top, const TGoToCaptions& Captions);
  // Sets the ranges of the controls once the bounds are known.
  virtual void Prepare() = 0;
  // Shows Now in the dialog's own controls (not the input field).
  virtual void ShowNow() = 0;
  virtual std::string InputText() const = 0;
  virtual std::int64_t ReadInput(const std::string& Text, TParserMessages& Messages) const = 0;

  std::int64_t FMinimum = 0;
  std::int64_t FMaximum = 0;
  std::int64_t FStart = 0;
  std::int64_t FDefault = 0;
  std::int64_t FNow = 0;
  // Off while the controls are being set from Now.
  bool FShowing = false;

 private:
  void InputChanged();
  void Update(bool FromInput);

  TValueNotify FNotify;
};

class TfGetInt : public TValueDialog {
 public:
  explicit TfGetInt(QWidget* Parent = nullptr);

  QLabel* LabelMin = nullptr;
  QLabel* LabelMax = nullptr;
  QLabel* LabelNow = nullptr;
  QSlider* TrackBar = nullptr;
  TUpDown* UpDown = nullptr;

 protected:
  void Prepare() override;
  void ShowNow() override;
  std::string InputText() const override;
  std::int64_t ReadInput(const std::string& Text, TParserMessages& Messages) const override;
};

// The number dialog, made on first use and kept. Maximum below Minimum counts
// as Minimum; Value is clamped into the range first.
bool GetNumber(const std::string& Caption, std::int64_t& Value, std::int64_t Minimum, TValueNotify Notify,
               std::int64_t Maximum, std::int64_t Default);
bool GetNumber(const std::string& Caption, std::int32_t& Value, std::int32_t Minimum, TValueNotify Notify,
               std::int32_t Maximum, std::int32_t Default);
// The dialog while it exists, else null; freed with the main window or as the application quits.
TfGetInt* GetIntDialog();
