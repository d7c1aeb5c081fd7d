/*
 * Holds the shared value dialog and the number dialog. TValueDialog::CreateControls builds the
 * input field, the error memo and the buttons; Run sets the bounds and calls the subclass's
 * Prepare before the first Update. Every source of change (go-to buttons, typing, track bar,
 * up-down) ends in SetNow or InputChanged, and both lead to Update. Update lets the subclass show
 * the value through ShowNow, refreshes the buttons and tells the notification. FShowing is set
 * while controls are set from FNow, so their change signals do not feed back into SetNow or
 * InputChanged. GetNumber runs the one TfGetInt kept in GForm.
 */
#include "framework/controls/uGetInt.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QToolButton>
#include <algorithm>

#include "framework/controls/uDButton.h"
#include "framework/controls/uDEdit.h"
#include "framework/controls/uDMemo.h"
#include "framework/controls/uFirstUse.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/numbers/uParserMsg.h"
#include "framework/shell/uCommon.h"
#include "framework/shell/uDictionary.h"

namespace {

QString QStr(const std::string& Text) { return QString::fromStdString(Text); }

QPointer<TfGetInt> GForm;

// Clamps into the 32-bit range, so 5000000000 becomes 2147483647.
std::int32_t ToInt32(std::int64_t Value) { return std::int32_t(std::clamp<std::int64_t>(Value, INT32_MIN, INT32_MAX)); }

}  // namespace

TDButton* NewDialogButton(QWidget* Parent, const char* Name, const char* Caption) {
  return NewDButton(Parent, Name, QStr(Translate(Caption)));
}

TUpDown::TUpDown(QWidget* Parent) : QWidget(Parent) {
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  // Auto-repeat makes a held button step again and again. The step reaches the dialog only through
  // OnStep, which may be unset.
  const auto Add = [this, Layout](Qt::ArrowType Arrow, int Direction) {
    auto* Button = new QToolButton(this);
    Button->setArrowType(Arrow);
    Button->setAutoRepeat(true);
    Button->setFixedSize(17, 11);
    Layout->addWidget(Button);
    QObject::connect(Button, &QToolButton::clicked, this, [this, Direction] {
      if (OnStep) OnStep(Direction);
    });
    return Button;
  };
  ButtonUp = Add(Qt::UpArrow, 1);
  ButtonDown = Add(Qt::DownArrow, -1);
}

TValueDialog::TValueDialog(const QString& Name, QWidget* Parent) : TDForm<QDialog>(Name, Parent) {
  // The window flags give a title bar, a system menu and a close button only.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

// Top goes first, so subclass controls sit above the input field.
void TValueDialog::CreateControls(QBoxLayout* Top, const TGoToCaptions& Captions) {
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Top);
  EditInput = new TDEdit(this);
  EditInput->setObjectName("EditInput");
  Layout->addWidget(EditInput);
  EditError = new TDMemo(this);
  EditError->setObjectName("EditError");
  EditError->setReadOnly(true);
  EditError->setFixedHeight(48);
  Layout->addWidget(EditError);
  auto* Buttons = new QHBoxLayout;
  ButtonMin = NewDialogButton(this, "ButtonMin", Captions.Min);
  ButtonCur = NewDialogButton(this, "ButtonCur", Captions.Cur);
  ButtonDef = NewDialogButton(this, "ButtonDef", Captions.Def);
  ButtonMax = NewDialogButton(this, "ButtonMax", Captions.Max);
  ButtonOK = NewDialogButton(this, "ButtonOK", "&OK");
  ButtonOK->setDefault(true);
  ButtonCancel = NewDialogButton(this, "ButtonCancel", "&Cancel");
  ButtonCancel->SetCancel(true);
  ButtonApply = NewDialogButton(this, "ButtonApply", "&Apply");
  ButtonApply->hide();
  for (TDButton* Button : {ButtonMin, ButtonCur, ButtonDef, ButtonMax}) Buttons->addWidget(Button);
  Buttons->addStretch();
  for (TDButton* Button : {ButtonOK, ButtonCancel, ButtonApply}) Buttons->addWidget(Button);
  Layout->addLayout(Buttons);
  // Each go-to button passes through SetNow, so its target is clamped into the range.
  QObject::connect(ButtonMin, &QPushButton::clicked, this, [this] { SetNow(FMinimum); });
  QObject::connect(ButtonCur, &QPushButton::clicked, this, [this] { SetNow(FStart); });
  QObject::connect(ButtonDef, &QPushButton::clicked, this, [this] { SetNow(FDefault); });
  QObject::connect(ButtonMax, &QPushButton::clicked, this, [this] { SetNow(FMaximum); });
  QObject::connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  QObject::connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Update's own setText also fires this signal; InputChanged ignores it while FShowing is set.
  QObject::connect(EditInput, &QLineEdit::textChanged, this, [this] { InputChanged(); });
}

bool TValueDialog::Run(const std::string& Caption, std::int64_t& Value, std::int64_t Minimum, TValueNotify Notify,
                       std::int64_t Maximum, std::int64_t Default) {
  FMinimum = Minimum;
  FMaximum = std::max(Minimum, Maximum);
  FStart = std::clamp(Value, FMinimum, FMaximum);
  FNow = FStart;
  // Default is kept unclamped. The Def button clamps it through SetNow, while its enabled state
  // compares FNow with the unclamped value.
  FDefault = Default;
  // Nothing is reported until the dialog shows the values it starts with.
  FNotify = nullptr;
  setWindowTitle(RemoveAccelerators(QStr(Translate(Caption))));
  ButtonApply->setEnabled(bool(Notify));
  // Prepare must come first so the controls' ranges exist before ShowNow sets a value in them.
  // InputChanged then reads back the text Update wrote, because the setText inside Update was
  // ignored.
  Prepare();
  Update(false);
  InputChanged();
  EditInput->setFocus();
  FNotify = std::move(Notify);
  // Without Notify, Run returns at once with true and leaves Value as it was; the choices then
  // reach only the notification.
  const bool Blocking = !FNotify;
  setWindowFlag(Qt::WindowStaysOnTopHint, !Blocking);
  if (!Blocking) {
    setModal(false);
    ShowOrActivate(this);
    return true;
  }
  setModal(true);
  // Value is written only when the dialog is accepted.
  if (exec() != QDialog::Accepted) return false;
  Value = FNow;
  return true;
}

// Example: with range 0..10, 15 becomes 10.
void TValueDialog::SetNow(std::int64_t Value) {
  FNow = std::clamp(Value, FMinimum, FMaximum);
  Update(false);
}

void TValueDialog::reject() {
  // Only a non-blocking dialog has FNotify. Its listener is sent FStart only if it has heard a
  // different value.
  if (FNotify && FNow != FStart) FNotify(FStart);
  QDialog::reject();
}

void TValueDialog::InputChanged() {
  if (FShowing) return;
  TParserMessages Messages;
  // The subclass parses the text, and any problems it lists replace the memo's text. Update(true)
  // then leaves the field as typed.
  FNow = ReadInput(EditInput->text().toStdString(), Messages);
  EditError->setPlainText(QStr(Messages.AsText()));
  Update(true);
}

// The input field is left alone while the user types in it.
void TValueDialog::Update(bool FromInput) {
  // Setting controls in ShowNow and setText below emit change signals; FShowing makes their
  // handlers ignore them.
  FShowing = true;
  ShowNow();
  if (!FromInput) {
    EditInput->setText(QStr(InputText()));
    // The text is selected so that typing replaces it.
    EditInput->selectAll();
    EditError->clear();
  }
  ButtonMin->setEnabled(FNow != FMinimum);
  ButtonCur->setEnabled(FNow != FStart);
  ButtonDef->setEnabled(FNow != FDefault);
  ButtonMax->setEnabled(FNow != FMaximum);
  FShowing = false;
  // Called on every Update, even when FNow has not changed.
  if (FNotify) FNotify(FNow);
}

TfGetInt::TfGetInt(QWidget* Parent) : TValueDialog("fGetInt", Parent) {
  auto* Top = new QVBoxLayout;
  auto* Labels = new QHBoxLayout;
  LabelMin = new QLabel(this);
  LabelMin->setObjectName("LabelMin");
  LabelNow = new QLabel(this);
  LabelNow->setObjectName("LabelNow");
  LabelNow->setAlignment(Qt::AlignCenter);
  LabelMax = new QLabel(this);
  LabelMax->setObjectName("LabelMax");
  LabelMax->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Labels->addWidget(LabelMin);
  Labels->addWidget(LabelNow, 1);
  Labels->addWidget(LabelMax);
  Top->addLayout(Labels);
  auto* Bar = new QHBoxLayout;
  TrackBar = new QSlider(Qt::Horizontal, this);
  TrackBar->setObjectName("TrackBar");
  TrackBar->setTickPosition(QSlider::TicksBelow);
  UpDown = new TUpDown(this);
  UpDown->setObjectName("UpDown");
  Bar->addWidget(TrackBar, 1);
  Bar->addWidget(UpDown);
  Top->addLayout(Bar);
  CreateControls(Top, {"&Min", "C&ur", "&Def", "M&ax"});
  QObject::connect(TrackBar, &QSlider::valueChanged, this, [this](int Position) {
    // Ignored while ShowNow or Prepare moves the bar.
    if (!FShowing) SetNow(Position);
  });
  UpDown->OnStep = [this](int Direction) { SetNow(FNow + Direction); };
  resize(420, 0);
}

void TfGetInt::Prepare() {
  // setRange may move the bar and emit valueChanged, which is ignored while FShowing is set.
  FShowing = true;
  // One tick and page step per twentieth of the span, rounded up, with the span capped so the step
  // fits an int. Example: 0..100 gives (100+19)/20 = 5.
  const std::int64_t Step = (std::min<std::int64_t>(FMaximum - FMinimum, 1073741823) + 19) / 20;
  // The bar's range is cut to 32 bits, so values beyond it leave the bar at its end.
  TrackBar->setRange(ToInt32(FMinimum), ToInt32(std::min<std::int64_t>(FMaximum, INT32_MAX)));
  TrackBar->setTickInterval(int(Step));
  TrackBar->setPageStep(int(Step));
  LabelMin->setText(QString::number(FMinimum));
  LabelMax->setText(QString::number(FMaximum));
  FShowing = false;
}

void TfGetInt::ShowNow() {
  TrackBar->setValue(ToInt32(FNow));
  LabelNow->setText(QString::number(FNow));
}

std::string TfGetInt::InputText() const { return std::to_string(FNow); }

std::int64_t TfGetInt::ReadInput(const std::string& Text, TParserMessages& Messages) const {
  return ParseInt64(Text, true, &Messages, FMinimum, FNow, FMaximum, 1);
}

// QPointer makes this null once the form has been deleted.
TfGetInt* GetIntDialog() { return GForm; }

bool GetNumber(const std::string& Caption, std::int64_t& Value, std::int64_t Minimum, TValueNotify Notify,
               std::int64_t Maximum, std::int64_t Default) {
  return FormOnFirstUse(GForm, ApplicationMainForm()).Run(Caption, Value, Minimum, std::move(Notify), Maximum, Default);
}

bool GetNumber(const std::string& Caption, std::int32_t& Value, std::int32_t Minimum, TValueNotify Notify,
               std::int32_t Maximum, std::int32_t Default) {
  // Widened for the shared dialog and narrowed back by clamping. Value is changed only when the
  // call returns true.
  std::int64_t Wide = Value;
  if (!GetNumber(Caption, Wide, Minimum, std::move(Notify), Maximum, Default)) return false;
  Value = ToInt32(Wide);
  return true;
}
