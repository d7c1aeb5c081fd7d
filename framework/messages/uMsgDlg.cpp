#include "framework/messages/uMsgDlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "framework/controls/uDButton.h"
#include "framework/controls/uMnemonics.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/numbers/uParserMsg.h"
#include "framework/shell/uCommon.h"
#include "framework/shell/uDictionary.h"
#include "platform/uOsTime.h"

namespace {

std::vector<TIgnore> GIgnores;
int GIgnoreAll = 0;
TMsgDlgClock GClock;
TMsgDlgSound GSound;
// Not a smart pointer: a widget must not outlive the application object, which
// a static's destruction at exit would do.
TfMsgDlg* GDialog = nullptr;
// Opened by ViewMessages: hidden after use, not freed.
bool GKept = false;

std::int64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t Now() { return GClock ? GClock() : SteadyMilliseconds(); }

QString QStr(const std::string& Text) { return QString::fromStdString(Text); }

// Between two columns of a text with tabs, in average letters.
constexpr int ColumnGap = 2;

const char* LevelSound(TMessageLevel Level) {
  switch (Level) {
    case mlConfirmation:
      return "SystemQuestion";
    case mlDebug:
    case mlInformation:
    case mlWarning:
      return "SystemExclamation";
    case mlError:
    case mlFatalError:
      return "SystemHand";
    default:
      return nullptr;
  }
}

void PlayLevelSound(TMessageLevel Level) {
  const char* Event = LevelSound(Level);
  if (!Event) return;
  if (GSound) GSound(Event);
}

QIcon LevelIcon(TMessageLevel Level) {
  QStyle* Style = QApplication::style();
  switch (Level) {
    case mlConfirmation:
      return Style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case mlDebug:
      return Style->standardIcon(QStyle::SP_ComputerIcon);
    case mlInformation:
      return Style->standardIcon(QStyle::SP_MessageBoxInformation);
    case mlWarning:
      return Style->standardIcon(QStyle::SP_MessageBoxWarning);
    case mlError:
      return Style->standardIcon(QStyle::SP_MessageBoxCritical);
    case mlFatalError:
      return QApplication::windowIcon();
    default:
      return {};
  }
}

// The pure hue at Position of a wheel of six 255-step ramps, red to red.
QColor Hue(int Position) {
  const int Step = Position % 255;
  switch (Position / 255 % 6) {
    case 0:
      return QColor(255, Step, 0);
    case 1:
      return QColor(255 - Step, 255, 0);
    case 2:
      return QColor(0, 255, Step);
    case 3:
      return QColor(0, 255 - Step, 255);
    case 4:
      return QColor(Step, 0, 255);
    default:
      return QColor(255, 0, 255 - Step);
  }
}

QColor ArgumentColor(int Index, const QColor& Text) {
  const QColor H = Hue(Index * 128 % 1530);
  return QColor((H.red() + Text.red()) / 2, (H.green() + Text.green()) / 2, (H.blue() + Text.blue()) / 2);
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// A "%" at At with optional blanks, signs and digits after it: the argument
// number it names (0 when it names none) and where it ends.
struct TReference {
  std::size_t End;
  std::size_t Argument;  // 1-based; 0: no argument, the "%" stays as typed
};

TReference ReadReference(const std::string& Text, std::size_t At, std::size_t Count) {
  std::size_t J = At + 1;
  while (J < Text.size() && (Text[J] == ' ' || Text[J] == '\t')) ++J;
  while (J < Text.size() && (Text[J] == '+' || Text[J] == '-')) ++J;
  const std::size_t Digits = J;
  while (J < Text.size() && IsDigit(Text[J]) && J - Digits < 9) ++J;
  const int N = J > Digits ? std::atoi(Text.substr(Digits, J - Digits).c_str()) : 0;
  if (N < 1 || std::size_t(N) > Count) return {At + 1, 0};
  return {J, std::size_t(N)};
}

// Where each argument is referred to last: only there is it highlighted.
std::vector<std::size_t> LastReferences(const std::string& Text, std::size_t Count) {
  std::vector<std::size_t> Last(Count, std::string::npos);
  for (std::size_t I = Text.find('%'); I < Text.size(); I = Text.find('%', I)) {
    const TReference Reference = ReadReference(Text, I, Count);
    if (Reference.Argument > 0) Last[Reference.Argument - 1] = I;
    I = Reference.End;
  }
  return Last;
}

// Text with each "%N" of an argument replaced by the quoted argument, as HTML
// with the argument's last occurrence bold and coloured, and as plain text.
void Substitute(const std::string& Text, const std::vector<std::string>& Args, const QColor& TextColor, QString& Html,
                QString& Plain) {
  Html.clear();
  Plain.clear();
  const std::vector<std::size_t> Last = LastReferences(Text, Args.size());
  std::size_t I = 0;
  while (I < Text.size()) {
    if (Text[I] == '%') {
      const TReference Reference = ReadReference(Text, I, Args.size());
      if (Reference.Argument > 0) {
        const std::size_t Index = Reference.Argument - 1;
        const QString Arg = QStr(Args[Index]);
        if (Last[Index] == I)
          Html += QString("'<b><font color=\"%1\">%2</font></b>'")
                      .arg(ArgumentColor(int(Index), TextColor).name(), Arg.toHtmlEscaped());
        else
          Html += "'" + Arg.toHtmlEscaped() + "'";
        Plain += "'" + Arg + "'";
        I = Reference.End;
        continue;
      }
    }
    // Everything up to the next '%' goes in one piece: a letter of several
    // bytes must reach Qt whole, never a byte at a time.
    const std::size_t J = std::min(Text.find('%', I + 1), Text.size());
    const QString Piece = QStr(Text.substr(I, J - I));
    Html += Piece.toHtmlEscaped();
    Plain += Piece;
    I = J;
  }
  // A run of tabs steps to the next column: a table whose first column holds
  // names of any length lines up in any font.
  static const QRegularExpression Tabs("\t+");
  Html.replace(Tabs, "\t");
  Plain.replace(Tabs, "\t");
  Html.replace("\n", "<br>");
  // Runs of blanks are kept as typed, lines still wrap at blanks.
  Html = "<div style=\"white-space:pre-wrap\">" + Html + "</div>";
}

// The tab stops that line up the columns of Plain's lines that hold tabs: each
// column as wide as its widest cell and a gap. None for a text without tabs.
QList<QTextOption::Tab> ColumnStops(const QString& Plain, const QFontMetrics& Metrics) {
  std::vector<int> Widths;
  for (const QString& Line : Plain.split('\n')) {
    const QStringList Cells = Line.split('\t');
    for (qsizetype Cell = 0; Cell + 1 < Cells.size(); ++Cell) {
      const auto Column = std::size_t(Cell);
      if (Column >= Widths.size()) Widths.push_back(0);
      Widths[Column] = std::max(Widths[Column], Metrics.horizontalAdvance(Cells[Cell]));
    }
  }
  QList<QTextOption::Tab> Stops;
  qreal At = 0;
  for (const int Width : Widths) {
    At += Width + ColumnGap * Metrics.averageCharWidth();
    Stops.append(QTextOption::Tab(At, QTextOption::LeftTab));
  }
  return Stops;
}

void SetColumnStops(QTextDocument& Document, const QList<QTextOption::Tab>& Stops) {
  if (Stops.isEmpty()) return;
  QTextCursor Cursor(&Document);
  Cursor.select(QTextCursor::Document);
  QTextBlockFormat Format;
  Format.setTabPositions(Stops);
  Cursor.mergeBlockFormat(Format);
}

// The gray of a caption's shadow, one pixel right of and below its letters.
const QColor ShadowGray(128, 128, 128);

// A caption drawn first in gray one pixel right and down, then in its colour.
class TShadowLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* Event) override {
    static_cast<void>(Event);
    QPainter Painter(this);
    const QRect R = contentsRect();
    QPalette Gray = palette();
    Gray.setColor(QPalette::WindowText, ShadowGray);
    style()->drawItemText(&Painter, R.translated(1, 1), int(alignment()), Gray, isEnabled(), text(),
                          QPalette::WindowText);
    style()->drawItemText(&Painter, R, int(alignment()), palette(), isEnabled(), text(), QPalette::WindowText);
  }
};

enum TLabelLook { lkPlain, lkShadowed, lkPanel };

QLabel* NewLabel(QWidget* Parent, const char* Name, const char* Caption, QRect Place, TLabelLook Look) {
  const QString Text = QStr(Translate(Caption));
  QLabel* Label = Look == lkShadowed ? new TShadowLabel(Text, Parent) : new QLabel(Text, Parent);
  Label->setObjectName(Name);
  Label->setGeometry(Place);
  if (Look == lkPanel) Label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return Label;
}

TDButton* NewButton(QWidget* Parent, const char* Name, const QString& Caption, QRect Place) {
  auto* Button = new TDButton(Parent);
  Button->setObjectName(Name);
  Button->setText(Caption);
  Button->setGeometry(Place);
  return Button;
}

}  // namespace

const std::vector<TIgnore>& Ignores() { return GIgnores; }
int IgnoreAll() { return GIgnoreAll; }

void FreeMessageDialog() {
  delete GDialog;
  GDialog = nullptr;
  GKept = false;
}

void ClearMessages() {
  FreeMessageDialog();
  GIgnores.clear();
  GIgnoreAll = 0;
}

void SetMessageDialogClock(TMsgDlgClock Clock) { GClock = std::move(Clock); }
void SetMessageDialogSound(TMsgDlgSound Sound) { GSound = std::move(Sound); }
TfMsgDlg* MessageDialog() { return GDialog; }

namespace {

// The newest record remembered for the same question, or none. The arguments
// count: an answer about one file is never an answer about another.
const TIgnore* RememberedRecord(const TIgnore& Question) {
  if (GIgnoreAll != 1) return nullptr;
  for (auto It = GIgnores.rbegin(); It != GIgnores.rend(); ++It)
    if (It->Ignore != 0 && It->Retry == Question.Retry && It->MsgType == Question.MsgType && It->Msg == Question.Msg &&
        It->Params == Question.Params && It->Buttons == Question.Buttons)
      return &*It;
  return nullptr;
}

TfMsgDlg& Dialog() {
  if (!GDialog) {
    GDialog = new TfMsgDlg();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, GDialog, FreeMessageDialog);
  }
  return *GDialog;
}

// Adds the question to the list and shows it, unless dialogs are off or the
// dialog is open already (it offers the question next); the answer, or -1.
std::int32_t ShowNewRecord(TIgnore Record) {
  const TMessageLevel Level = Record.MsgType;
  GIgnores.push_back(std::move(Record));
  const std::size_t Own = GIgnores.size() - 1;
  if (GIgnoreAll == 2 || (GDialog && GDialog->isVisible())) return -1;
  PlayLevelSound(Level);
  TfMsgDlg& Form = Dialog();
  Form.ShowRecord(int(Own));
  Form.Place();
  Form.exec();
  if (!GKept) FreeMessageDialog();
  return GIgnores[Own].Result;
}

}  // namespace

std::int32_t ShowMessageDialog(const std::string& Text, const std::vector<std::string>& Args, bool Retry,
                               TMessageLevel Level, const std::vector<std::string>& Captions, std::uint16_t TimeLeft) {
  TIgnore Question{Level, Retry, 0, Text, Args, -1, Captions, os::LocalDateTimeNow(), TimeLeft};
  if (const TIgnore* Remembered = RememberedRecord(Question)) return Remembered->Result;
  return ShowNewRecord(std::move(Question));
}

std::int32_t ShowDestructiveQuestion(const std::string& Text, const std::vector<std::string>& Args,
                                     const std::vector<std::string>& Captions) {
  TIgnore Question{mlConfirmation, false, 0, Text, Args, -1, Captions, os::LocalDateTimeNow(), 0};
  Question.Destructive = true;
  return ShowNewRecord(std::move(Question));
}

namespace {

// The buttons of the set in TDlgButton order.
std::vector<TDlgButton> ButtonsOf(TDlgButtons Buttons) {
  std::vector<TDlgButton> Shown;
  for (int Bit = dbOK; Bit <= dbCancel; ++Bit)
    if (Buttons & DlgButtonSet({TDlgButton(Bit)})) Shown.push_back(TDlgButton(Bit));
  return Shown;
}

std::vector<std::string> CaptionsOf(const std::vector<TDlgButton>& Shown) {
  std::vector<std::string> Captions;
  for (TDlgButton Button : Shown) Captions.push_back(DlgButtonCaption(Button));
  return Captions;
}

TDlgButton ButtonAt(const std::vector<TDlgButton>& Shown, std::int32_t Index) {
  return Index >= 0 && std::size_t(Index) < Shown.size() ? Shown[std::size_t(Index)] : dbCancel;
}

}  // namespace

TDlgButton ShowMessageButtons(const std::string& Text, const std::vector<std::string>& Args, TMessageLevel Level,
                              TDlgButtons Buttons, bool Retry) {
  const std::vector<TDlgButton> Shown = ButtonsOf(Buttons);
  return ButtonAt(Shown, ShowMessageDialog(Text, Args, Retry, Level, CaptionsOf(Shown), 15));
}

TDlgButton ShowMessageButtons(const std::string& Text, TMessageLevel Level, TDlgButtons Buttons) {
  return ShowMessageButtons(Text, {}, Level, Buttons);
}

TDlgButton ShowMessageBox(const TMessageRequest& Request) {
  const TDlgButtons Buttons = Request.Buttons ? Request.Buttons : DlgButtonSet({dbOK});
  if (!Request.Destructive)
    return ShowMessageButtons(Request.Text, Request.Args, Request.Level, Buttons, Request.RetryQuestion);
  const std::vector<TDlgButton> Shown = ButtonsOf(Buttons);
  return ButtonAt(Shown, ShowDestructiveQuestion(Request.Text, Request.Args, CaptionsOf(Shown)));
}

void ViewMessages() {
  if (GIgnores.empty()) {
    ShowMessageButtons("No message found.", mlInformation, DlgButtonSet({dbOK}));
    return;
  }
  TfMsgDlg& Form = Dialog();
  GKept = true;
  Form.ShowRecord(int(GIgnores.size()) - 1);
  Form.Place();
  ShowOrActivate(&Form);
}

TfMsgDlg::TfMsgDlg(QWidget* Parent) : TDForm<QDialog>("fMsgDlg", Parent) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);
  QFont Font = font();
  SystemMessageFont(Font);
  setFont(Font);
  CreateControls();
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1000);
  QObject::connect(Timer1, &QTimer::timeout, this, [this] { Tick(); });
  WatchChildren();
  resize(439, 135);
}

TfMsgDlg::~TfMsgDlg() = default;

void TfMsgDlg::CreateControls() {
  // First, so that the navigation group lies over its frame.
  Bevel1 = new QFrame(this);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Bevel1->setGeometry(8, 4, 145, 93);
  LabelMessage = NewLabel(this, "LabelMessage", "Message", {16, 7, 129, 19}, lkShadowed);
  ButtonLeft = NewButton(this, "ButtonLeft", "<", {16, 32, 19, 19});
  ButtonLeft->setProperty("Tag", 0);
  EditIndex = new QLineEdit(this);
  EditIndex->setObjectName("EditIndex");
  EditIndex->setGeometry(40, 32, 37, 21);
  ButtonRight = NewButton(this, "ButtonRight", ">", {80, 32, 19, 19});
  ButtonRight->setProperty("Tag", 1);
  LabelX = NewLabel(this, "LabelX", "/", {102, 35, 5, 13}, lkPlain);
  LabelX->setAlignment(Qt::AlignCenter);
  PanelCount = new QLineEdit(this);
  PanelCount->setObjectName("PanelCount");
  PanelCount->setReadOnly(true);
  PanelCount->setGeometry(112, 32, 33, 21);
  ButtonExit = NewButton(this, "ButtonExit", QStr(Translate("&Close Program")), {16, 64, 129, 23});
  Image = NewLabel(this, "Image", "", {160, 8, 32, 32}, lkPlain);
  LabelTimeLeft = NewLabel(this, "LabelTimeLeft", "Time to Close:", {200, 8, 73, 17}, lkShadowed);
  PanelTimeLeft = NewLabel(this, "PanelTimeLeft", "", {200, 24, 73, 17}, lkPanel);
  PanelTimeLeft->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelCreated = NewLabel(this, "LabelCreated", "Created:", {280, 8, 153, 17}, lkShadowed);
  PanelCreated = NewLabel(this, "PanelCreated", "", {280, 24, 153, 17}, lkPanel);
  PanelCreated->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  MemoMsg = new QTextEdit(this);
  MemoMsg->setObjectName("MemoMsg");
  MemoMsg->setReadOnly(true);
  // The dialog grows to the longest line instead.
  MemoMsg->setLineWrapMode(QTextEdit::NoWrap);
  MemoMsg->setGeometry(160, 48, 273, 45);
  ButtonAll = NewButton(this, "ButtonAll", QStr(Translate("&Use Answer for All")), {8, 103, 145, 23});
  ButtonAll->SetAutoChange(true);
  QObject::connect(ButtonLeft, &QPushButton::clicked, this, [this] { ShowRecord(std::max(FCurrent - 1, 0)); });
  QObject::connect(ButtonRight, &QPushButton::clicked, this,
                   [this] { ShowRecord(std::min(FCurrent + 1, int(GIgnores.size()) - 1)); });
  QObject::connect(EditIndex, &QLineEdit::textEdited, this, [this] { EditIndexChanged(); });
  QObject::connect(ButtonExit, &QPushButton::clicked, this, [this] { ButtonExitClick(); });
}

// Mouse moves over any control restart the countdown; Shift is seen wherever the focus is.
void TfMsgDlg::WatchChildren() {
  setMouseTracking(true);
  installEventFilter(this);
  for (QWidget* Child : findChildren<QWidget*>()) {
    Child->setMouseTracking(true);
    Child->installEventFilter(this);
  }
}

bool TfMsgDlg::eventFilter(QObject* Watched, QEvent* Event) {
  switch (Event->type()) {
    case QEvent::MouseMove:
      ResetActivity();
      break;
    case QEvent::MouseButtonPress:
      // The countdown stops for this showing only; the click must not reach
      // the background, which would take the countdown from the message for good.
      if (Watched == LabelTimeLeft || Watched == PanelTimeLeft) {
        Timer1->stop();
        return true;
      }
      break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* Key = static_cast<QKeyEvent*>(Event);
      if (Key->key() == Qt::Key_Shift) SetShift(Event->type() == QEvent::KeyPress);
      if (Event->type() == QEvent::KeyPress && KeyPress(Key->key())) return true;
      break;
    }
    default:
      break;
  }
  return TDForm<QDialog>::eventFilter(Watched, Event);
}

// Escape answers with the last button. A message answered before, as the
// message viewer shows it, has nothing to answer: Escape and Enter close the
// viewer, and never reach "Close Program" even when it has the focus.
bool TfMsgDlg::KeyPress(int Key) {
  const bool Enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
  if (Key != Qt::Key_Escape && !Enter) return false;
  const TIgnore* Record = CurrentRecord();
  if (Record && Record->Result >= 0) {
    reject();
    return true;
  }
  if (Key != Qt::Key_Escape || FShownButtons == 0) return false;
  FAnswers[FShownButtons - 1]->Click();
  return true;
}

void TfMsgDlg::mousePressEvent(QMouseEvent* Event) {
  if (TIgnore* Record = CurrentRecord()) Record->TimeLeft = 0;
  PanelTimeLeft->clear();
  TDForm<QDialog>::mousePressEvent(Event);
}

void TfMsgDlg::showEvent(QShowEvent* Event) {
  TDForm<QDialog>::showEvent(Event);
  ResetActivity();
  Tick();
  Timer1->start();
  FocusDefaultAnswer();
}

// The first answer, or the last (keeping) one of a question that destroys data.
std::size_t TfMsgDlg::DefaultAnswer() const {
  const TIgnore* Record = CurrentRecord();
  return Record && Record->Destructive && FShownButtons > 0 ? FShownButtons - 1 : 0;
}

void TfMsgDlg::FocusDefaultAnswer() {
  const std::size_t Default = DefaultAnswer();
  if (Default < FShownButtons && FAnswers[Default]->Enabled()) FAnswers[Default]->setFocus();
}

// FCurrent is set only by ShowRecord, after it checked the index.
TIgnore* TfMsgDlg::CurrentRecord() const { return FCurrent < 0 ? nullptr : &GIgnores[std::size_t(FCurrent)]; }

void TfMsgDlg::hideEvent(QHideEvent* Event) {
  Timer1->stop();
  SetShift(false);
  TDForm<QDialog>::hideEvent(Event);
}

void TfMsgDlg::ResetActivity() { FLastActivity = Now(); }

void TfMsgDlg::SetShift(bool Held) {
  FShift = Held;
  ButtonAll->setText(QStr(Translate(Held ? "&Never Show" : "&Use Answer for All")));
  ButtonExit->setText(QStr(Translate(Held ? "&Terminate" : "&Close Program")));
  RenewMnemonics();
}

// Captions that change while the dialog is open get letters anew, so that no two share one.
void TfMsgDlg::RenewMnemonics() {
  if (isVisible()) AssignMnemonics(this);
}

void TfMsgDlg::Tick() {
  const TIgnore* Record = CurrentRecord();
  if (!Record) return;
  const std::int64_t Limit = std::int64_t(Record->TimeLeft) * 1000;
  if (Limit == 0) {
    PanelTimeLeft->clear();
    return;
  }
  const std::int64_t Elapsed = Now() - FLastActivity;
  PanelTimeLeft->setText(
      QStr(FormatDuration(std::max<std::int64_t>(Limit - Elapsed - 1, 0), dfMinutes, 0, false, nsLocale)));
  if (Elapsed > Limit) reject();
}

QString TfMsgDlg::MessageHtml() const { return MemoMsg->toHtml(); }

void TfMsgDlg::ShowRecord(int Index) {
  if (Index < 0 || std::size_t(Index) >= GIgnores.size()) return;
  FCurrent = Index;
  const TIgnore& Record = GIgnores[std::size_t(Index)];
  EditIndex->setText(QString::number(Index + 1));
  PanelCount->setText(QString::number(GIgnores.size()));
  PanelCreated->setText(QStr(FormatDateAndTime(Record.DateTime, 0, nsLocale)));
  setWindowTitle(QStr(Translate(MessageLevelStr(Record.MsgType))));
  Image->setPixmap(LevelIcon(Record.MsgType).pixmap(32, 32));
  ShowCaptions(Record);
  LayOut(Record);
  ButtonAll->SetDown(Record.Ignore != 0);
  ButtonAll->SetEnabled(Record.Result < 0);
  ButtonAll->setVisible(!Record.Destructive);
  if (isVisible()) KeepOnScreen();
  Tick();
}

void TfMsgDlg::ShowCaptions(const TIgnore& Record) {
  FShownButtons = Record.Buttons.size();
  while (FAnswers.size() < Record.Buttons.size()) {
    const int Index = int(FAnswers.size());
    TDButton* Button = NewButton(this, ("Button" + std::to_string(Index)).c_str(), {}, {});
    Button->setProperty("Tag", Index);
    Button->setMouseTracking(true);
    Button->installEventFilter(this);
    QObject::connect(Button, &QPushButton::clicked, this, [this, Index] { Answer(Index); });
    FAnswers.push_back(Button);
  }
  const bool Open = Record.Result < 0;
  const std::size_t Default = DefaultAnswer();
  for (std::size_t I = 0; I < FAnswers.size(); ++I) {
    TDButton* Button = FAnswers[I];
    Button->setVisible(I < FShownButtons);
    if (I >= FShownButtons) continue;
    Button->setText(QStr(Translate(Record.Buttons[I])));
    Button->setDefault(I == Default);
    Button->SetCancel(I == FShownButtons - 1);
    Button->SetDown(Record.Result == std::int32_t(I));
    Button->SetEnabled(Open);
    if (I > 0) setTabOrder(FAnswers[I - 1], Button);
  }
  RenewMnemonics();
}

// The labels above the message follow their texts, which the font, the
// translation and the locale's date form decide.
void TfMsgDlg::FitHeader(const QFontMetrics& Metrics) {
  const int TimeWidth = std::max(73, Metrics.horizontalAdvance(LabelTimeLeft->text()) + 4);
  LabelTimeLeft->resize(TimeWidth, LabelTimeLeft->height());
  PanelTimeLeft->resize(TimeWidth, PanelTimeLeft->height());
  const int CreatedX = std::max(280, LabelTimeLeft->x() + TimeWidth + 7);
  const int CreatedWidth = std::max(
      {153, Metrics.horizontalAdvance(PanelCreated->text()) + 8, Metrics.horizontalAdvance(LabelCreated->text()) + 4});
  LabelCreated->setGeometry(CreatedX, LabelCreated->y(), CreatedWidth, LabelCreated->height());
  PanelCreated->setGeometry(CreatedX, PanelCreated->y(), CreatedWidth, PanelCreated->height());
}

void TfMsgDlg::LayOut(const TIgnore& Record) {
  const bool Translated = Record.Msg.rfind("Error Code", 0) != 0;
  QString Html, Plain;
  Substitute(Translated ? Translate(Record.Msg) : Record.Msg, Record.Params, palette().color(QPalette::WindowText),
             Html, Plain);
  MemoMsg->setHtml(Html);
  const QFontMetrics Metrics(font());
  QFont Bold = font();
  Bold.setBold(true);
  // A cell holding a bold argument is as wide as its letters in bold at most.
  SetColumnStops(*MemoMsg->document(), ColumnStops(Plain, Record.Params.empty() ? Metrics : QFontMetrics(Bold)));
  FitHeader(Metrics);
  const QStringList Lines = Plain.split('\n');
  int W = std::max(PanelCreated->geometry().right() + 1 + 8, LongestLine() + MemoMsg->x() + 12);
  const int B = SizeAnswerButtons(Metrics);
  W = std::max(W, MemoMsg->x() + B);
  const auto Height = [&Metrics](int Rows) { return std::max(Rows + 1, 3) * Metrics.height() + 6; };
  const QRect Area = AvailableArea();
  const int FrameHeight = frameGeometry().height() - height(), FrameWidth = frameGeometry().width() - width();
  const int Letter = std::max(Metrics.boundingRect('W').height(), 1);
  const int Available = Letter * ((Area.height() - 2 * FrameHeight - 128) / Letter) + 6;
  int Rows = int(Lines.size());
  bool Scroll = Height(Rows) > Available;
  if (Scroll) W += 20;
  // A line wider than the screen wraps, anywhere when it has no blank (a long
  // file name), so that no part of the text is cut off.
  const bool Wrap = W > Area.width() - 2 * FrameWidth;
  if (Wrap) {
    W = Area.width() - 2 * FrameWidth;
    Rows = WrappedRows(W - MemoMsg->x() - 2, Scroll);
    Scroll = Height(Rows) > Available;
  }
  const int H = std::min(Height(Rows), Available);
  MemoMsg->setLineWrapMode(Wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  MemoMsg->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // The text fits as measured; should a font still lay it out wider or taller,
  // a scroll bar reaches the rest.
  MemoMsg->setVerticalScrollBarPolicy(Scroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  MemoMsg->setHorizontalScrollBarPolicy(Wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  MemoMsg->setGeometry(MemoMsg->x(), MemoMsg->y(), W - MemoMsg->x() - 2, H);
  const int Y = MemoMsg->y() + H + 8;
  setFixedSize(W, Y + 31);
  ButtonAll->move(ButtonAll->x(), Y);
  int X = W - B;
  for (std::size_t I = 0; I < FShownButtons; ++I) {
    FAnswers[I]->move(X, Y);
    X += FAnswers[I]->width() + 8;
  }
}

QRect TfMsgDlg::AvailableArea() const { return screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768); }

// The width of the widest line as the text box lays it out, with its bold
// arguments and its tab stops.
int TfMsgDlg::LongestLine() const {
  const std::unique_ptr<QTextDocument> Text(MemoMsg->document()->clone());
  Text->setTextWidth(-1);
  return int(std::ceil(Text->idealWidth() - 2 * Text->documentMargin()));
}

// A message of another size moves the dialog back inside the screen's work
// area, frame and all, where its growth pushed it out.
void TfMsgDlg::KeepOnScreen() {
  const QRect Area = AvailableArea(), Frame = frameGeometry();
  const int X = std::clamp(Frame.x(), Area.left(), std::max(Area.left(), Area.right() + 1 - Frame.width()));
  const int Y = std::clamp(Frame.y(), Area.top(), std::max(Area.top(), Area.bottom() + 1 - Frame.height()));
  if (QPoint(X, Y) != Frame.topLeft()) move(X, Y);
}

void TfMsgDlg::Place() {
  CenterForm(this);
  KeepOnScreen();
}

// Each answer button as wide as its caption needs; the width of their row.
int TfMsgDlg::SizeAnswerButtons(const QFontMetrics& Metrics) {
  int Row = 0;
  for (std::size_t I = 0; I < FShownButtons; ++I) {
    const int Width = std::max(81, Metrics.horizontalAdvance(FAnswers[I]->text()) + 10);
    FAnswers[I]->resize(Width, 23);
    Row += Width + 8;
  }
  return Row;
}

// The rows the text takes in a text box of Width, beside a scroll bar when
// Scroll, with its lines wrapped.
int TfMsgDlg::WrappedRows(int Width, bool Scroll) const {
  const std::unique_ptr<QTextDocument> Text(MemoMsg->document()->clone());
  QTextOption Option = Text->defaultTextOption();
  Option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Text->setDefaultTextOption(Option);
  const int Bar = Scroll ? MemoMsg->verticalScrollBar()->sizeHint().width() : 0;
  Text->setTextWidth(Width - 2 * MemoMsg->frameWidth() - Bar);
  static_cast<void>(Text->size());  // lays the whole text out
  int Rows = 0;
  for (QTextBlock Block = Text->begin(); Block.isValid(); Block = Block.next())
    Rows += std::max(Block.layout()->lineCount(), 1);
  return Rows;
}

void TfMsgDlg::Answer(int Index) {
  TIgnore* Showing = CurrentRecord();
  if (!Showing || Showing->Result >= 0) return;
  TIgnore& Record = *Showing;
  Record.Result = Index;
  const bool Shift = FShift || (QApplication::keyboardModifiers() & Qt::ShiftModifier);
  Record.Ignore = ButtonAll->Down() && !Record.Destructive ? (Shift ? 2 : 1) : 0;
  if (Record.Ignore) GIgnoreAll = Record.Ignore;
  Record.TimeLeft = 0;
  for (std::size_t I = 0; I < GIgnores.size(); ++I)
    if (GIgnores[I].Result < 0) {
      ShowRecord(int(I));
      // Enter pressed again must not answer the next question with the button it pressed for this one.
      FocusDefaultAnswer();
      ResetActivity();
      return;
    }
  accept();
}

void TfMsgDlg::EditIndexChanged() {
  TParserMessages Messages;
  const int Count = int(GIgnores.size());
  const int Number = ParseSignedInteger(EditIndex->text().toStdString(), true, 1, FCurrent + 1, Count, 1, &Messages);
  const int Cursor = EditIndex->cursorPosition();
  ShowRecord(Number - 1);
  EditIndex->setCursorPosition(Cursor);
}

void TfMsgDlg::ButtonExitClick() {
  QWidget* Main = ApplicationMainForm();
  if (FShift || !Main) std::_Exit(1);
  reject();
  Main->close();
}
