/*
 * The options dialog. It is a grid with one row per option, each made of a label, an editing
 * control chosen by style, a "..." button opening a value dialog and a "<<" button that resets to
 * the default. Each row keeps its own TParam (Row.Value), read back from its control. The caller's
 * FParams change only in Apply, which calls FChanged for every option whose value changed. The
 * template combo box fills the rows from the stored values, the defaults or a named template.
 * FHandling is false during construction and while ShowValue sets controls, so the signals those
 * settings raise do not reach ControlChanged. The colour text helpers are shared with other code.
 */
#include "framework/controls/ufOptions.h"

#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <cstdio>

#include "framework/controls/uDBitmap.h"
#include "framework/controls/uDButton.h"
#include "framework/controls/uDEdit.h"
#include "framework/controls/uDMemo.h"
#include "framework/controls/uGetInt.h"
#include "framework/controls/uGetStr.h"
#include "framework/controls/uGetTime.h"
#include "framework/controls/uIniControls.h"
#include "framework/files/uDIniFile.h"
#include "framework/files/uFiles.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/numbers/uParserMsg.h"
#include "framework/shell/uCommon.h"
#include "framework/shell/uDictionary.h"
#include "framework/shell/uFileDialogs.h"
#include "framework/shell/uTranslateForm.h"

namespace {

// Grid cells are RowHeight by ColumnWidth pixels. The dialog buttons are ButtonWidth by
// ButtonHeight, and "..." and "<<" are SmallButton square.
constexpr int RowHeight = 32;
constexpr int ColumnWidth = 318;
constexpr int Margin = 8;
constexpr int ButtonWidth = 76;
constexpr int ButtonHeight = 24;
constexpr int SmallButton = 20;

QString QStr(const std::string& Text) { return QString::fromStdString(Text); }

// The framework's name of a colour, and the name shown: a system colour is
// the desktop theme's, so it says so.
struct TColorName {
  const char* Name;
  const char* Shown;
  TColor Color;
};

// ColorText and ReadColor search this table in order, so the first matching entry wins.
constexpr std::array<TColorName, 28> ColorNames = {{
    {"clBlack", "Black", clBlack},
    {"clGray", "Gray", clGray},
    {"clSilver", "Silver", clSilver},
    {"clWhite", "White", clWhite},
    {"clRed", "Red", clRed},
    {"clLime", "Lime", clLime},
    {"clBlue", "Blue", clBlue},
    {"clYellow", "Yellow", clYellow},
    {"clFuchsia", "Fuchsia", clFuchsia},
    {"clNone", "None", clNone},
    {"clMenu", "Menu (theme)", clMenu},
    {"clWindow", "Window (theme)", clWindow},
    {"clMenuText", "Menu Text (theme)", clMenuText},
    {"clWindowText", "Window Text (theme)", clWindowText},
    {"clActiveBorder", "Active Border (theme)", clActiveBorder},
    {"clInactiveBorder", "Inactive Border (theme)", clInactiveBorder},
    {"clAppWorkSpace", "Work Space (theme)", clAppWorkSpace},
    {"clHighlight", "Highlight (theme)", clHighlight},
    {"clHighlightText", "Highlight Text (theme)", clHighlightText},
    {"clBtnFace", "Button Face (theme)", clBtnFace},
    {"clBtnShadow", "Button Shadow (theme)", clBtnShadow},
    {"clGrayText", "Gray Text (theme)", clGrayText},
    {"clBtnText", "Button Text (theme)", clBtnText},
    {"clBtnHighlight", "Button Highlight (theme)", clBtnHighlight},
    {"cl3DDkShadow", "Dark Shadow (theme)", cl3DDkShadow},
    {"cl3DLight", "Light Edge (theme)", cl3DLight},
    {"clInfoText", "Tooltip Text (theme)", clInfoText},
    {"clInfoBk", "Tooltip Background (theme)", clInfoBk},
}};

// A square of the colour in a grey frame, so that white and black show on any field.
QIcon ColorSwatch(std::int32_t Color) {
  constexpr int Side = 16;
  QPixmap Swatch(Side, Side);
  // ColorToRGB turns the value, a theme colour included, into the RGB that fills the square.
  Swatch.fill(QColor::fromRgb(ColorToRGB(TColor(Color))));
  QPainter Painter(&Swatch);
  Painter.setPen(QColor(Qt::gray));
  Painter.drawRect(0, 0, Side - 1, Side - 1);
  return QIcon(Swatch);
}

// Options with a "..." button: every style except check, combo and button.
bool HasDots(TVisualStyle Style) { return Style != vsCheck && Style != vsCombo && Style != vsButton; }

// Compares two values of one option as OptionIsDefault compares a value with the default: checks
// by truth, texts by Text, floats by RealValue.
bool SameValue(const TOption& Option, const TParam& A, const TParam& B) {
  switch (Option.Style) {
    case vsCheck:
      return (A.Value != 0) == (B.Value != 0);
    case vsFloat:
      return A.RealValue == B.RealValue;
    case vsButton:
      return true;
    default:
      return IsTextStyle(Option.Style) ? A.Text == B.Text : A.Value == B.Value;
  }
}

TDButton* NewButton(QWidget* Parent, const QString& Name, const QString& Caption, QSize Size) {
  TDButton* Button = NewDButton(Parent, Name, Caption);
  Button->resize(Size);
  return Button;
}

}  // namespace

std::string ColorText(std::int32_t Color) {
  const auto Value = TColor(Color);
  for (const TColorName& Entry : ColorNames)
    if (Entry.Color == Value) return Entry.Shown;
  // A 24-bit value not found in the table is shown by QColor's name(), a '#' and six hex digits. A
  // larger one is shown as '$' and eight upper-case hex digits.
  if (Value <= 0xFFFFFF) return QColor::fromRgb(QRgb(Value)).name().toStdString();
  char Text[16];
  std::snprintf(Text, sizeof Text, "$%08X", unsigned(Value));
  return Text;
}

bool ReadColor(const std::string& Text, std::int32_t& Color, std::string& Error) {
  const QString Name = QStr(Text).trimmed();
  const auto Names = [&Name](const TColorName& Entry) {
    // Matches, ignoring case, the framework name, the English shown name or the translated shown
    // name, so the text ColorText produces and Translate translates reads back.
    return Name.compare(Entry.Name, Qt::CaseInsensitive) == 0 || Name.compare(Entry.Shown, Qt::CaseInsensitive) == 0 ||
           Name.compare(QStr(Translate(Entry.Shown)), Qt::CaseInsensitive) == 0;
  };
  for (const TColorName& Entry : ColorNames)
    if (Names(Entry)) {
      Color = std::int32_t(Entry.Color);
      return true;
    }
  // Next, any name QColor accepts, such as "#ff0000".
  if (QColor::isValidColorName(Name)) {
    const QColor Named = QColor::fromString(Name);
    Color = std::int32_t(RGBColor(Named.red(), Named.green(), Named.blue()));
    return true;
  }
  TParserMessages Messages;
  // Last, a number. Parser messages become Error and the read fails.
  const std::int64_t Number = ParseInt64(Name.toStdString(), true, &Messages, INT32_MIN, 0, UINT32_MAX, 1);
  if (Messages.Count() > 0) {
    Error = Messages.AsText();
    return false;
  }
  // Keeps the low 32 bits, so 4294967295 and -1 give the same colour.
  Color = std::int32_t(std::uint32_t(Number));
  return true;
}

void ArrangeButtons(std::span<QWidget* const> Buttons, int ClientWidth, int ClientHeight) {
  // Buttons are placed from the right edge leftwards, the span's last entry rightmost. Hidden ones
  // are skipped so the visible ones pack to the right: with Add and Delete hidden, Apply lands at
  // ClientWidth-84, Cancel at -168 and OK at -252.
  int Left = ClientWidth - (ButtonWidth + Margin);
  for (auto Button = Buttons.rbegin(); Button != Buttons.rend(); ++Button) {
    if ((*Button)->isHidden()) continue;
    (*Button)->setGeometry(Left, ClientHeight - (ButtonHeight + Margin), ButtonWidth, ButtonHeight);
    Left -= ButtonWidth + Margin;
  }
}

TfOptions::TfOptions(const std::string& Caption, std::span<const TOption> Options, std::span<TParam> Params,
                     TOptionChanged Changed, const std::vector<TOptionTemplate>& Templates, QWidget* Parent)
    : TDForm<QDialog>("fOptions", Parent),
      FOptions(Options.first(std::min(Options.size(), Params.size()))),
      FParams(Params),
      FChanged(std::move(Changed)),
      FTemplates(Templates),
      FRows(FOptions.size()) {
  // Raises EInvalidOption before any widget is made; ShowOptionsDialog catches it.
  for (const TOption& Option : FOptions) CheckOptionStyle(Option.Style);
  FHintPrefix = QStr(Translate("Default:")) + " ";
  // Order matters. CreateRows needs FTop and ButtonOK's height from CreateFrame. LayOut needs the
  // rows' right edge. ShowTemplate(0) shows the stored values while FHandling is still false, and
  // setting it true only afterwards lets later user edits reach ControlChanged.
  CreateFrame(Caption);
  CreateRows();
  LayOut();
  ShowTemplate(0);
  FHandling = true;
  RegisterPlacement();
  TranslateForm(this);
}

TfOptions::~TfOptions() {
  // Removes the placement entry added by RegisterPlacement, only when one was added and MainIni is
  // still set.
  if (FPlacementRegistered && MainIni)
    MainIni->UnregisterRW({this, [this](bool Save) { RWFormPos(*MainIni, this, Save); }});
}

void TfOptions::CreateFrame(const std::string& Caption) {
  // A tool window with a title bar, system menu and close button, but no minimise or maximise.
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);
  setWindowTitle(QStr(Caption));
  auto* LabelTemplate = new QLabel(QStr(Translate("&Template")), this);
  LabelTemplate->setObjectName("LabelTemplate");
  LabelTemplate->adjustSize();
  // Centres the label vertically against the 24-pixel combo box.
  LabelTemplate->move(Margin, Margin + (ButtonHeight - LabelTemplate->height()) / 2);
  ComboBoxTemplate = new QComboBox(this);
  ComboBoxTemplate->setObjectName("ComboBoxTemplate");
  ComboBoxTemplate->move(LabelTemplate->geometry().right() + 1 + Margin, Margin);
  LabelTemplate->setBuddy(ComboBoxTemplate);
  // Index 0 is "Previous", 1 is "Default" and 2 onwards are FTemplates in order; ShowTemplate
  // relies on this numbering.
  ComboBoxTemplate->addItem(QStr(Translate("Previous")));
  ComboBoxTemplate->addItem(QStr(Translate("Default")));
  for (const TOptionTemplate& Template : FTemplates) ComboBoxTemplate->addItem(QStr(Template.Name));
  // activated fires only on a user's choice, not when the index is set by code.
  QObject::connect(ComboBoxTemplate, &QComboBox::activated, this, [this](int Index) { ShowTemplate(Index); });
  const auto NewBevel = [this](const char* Name) {
    auto* Bevel = new QFrame(this);
    Bevel->setObjectName(Name);
    Bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    return Bevel;
  };
  Bevel1 = NewBevel("Bevel1");
  Bevel1->setGeometry(Margin, 40, 100, 2);
  // The first row starts just below Bevel1 (y 40, 2 high), so FTop is 42.
  FTop = Bevel1->geometry().bottom() + 1;
  Bevel2 = NewBevel("Bevel2");
  const QSize Size(ButtonWidth, ButtonHeight);
  ButtonOK = NewButton(this, "ButtonOK", QStr(Translate("&OK")), Size);
  ButtonOK->setDefault(true);
  ButtonCancel = NewButton(this, "ButtonCancel", QStr(Translate("&Cancel")), Size);
  ButtonCancel->SetCancel(true);
  ButtonApply = NewButton(this, "ButtonApply", QStr(Translate("&Apply")), Size);
  ButtonAdd = NewButton(this, "ButtonAdd", QStr(Translate("&Add")), Size);
  ButtonDelete = NewButton(this, "ButtonDelete", QStr(Translate("&Delete")), Size);
  for (TDButton* Button : {ButtonAdd, ButtonDelete}) {
    Button->setEnabled(false);
    // Add and Delete stay hidden and disabled, so ArrangeButtons skips them.
    Button->hide();
  }
  QObject::connect(ButtonOK, &QPushButton::clicked, this, [this] {
    // OK applies first only when Apply is enabled, that is, when some row differs from FParams.
    if (ButtonApply->isEnabled()) Apply();
    accept();
  });
  QObject::connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  QObject::connect(ButtonApply, &QPushButton::clicked, this, [this] { Apply(); });
}

// As many columns as the work area takes, each no longer than the rows that fit.
void TfOptions::CreateRows() {
  const QRect Work = WorkAreaOf(this);
  const int FrameWidth = frameGeometry().width() - width();
  const int FrameHeight = frameGeometry().height() - height();
  // Columns that fit in the work area's width less the frame and a margin. A 1920-pixel area with
  // a 16-pixel frame fits (1920-8-16)/318 = 5.
  const int ColumnsFit = (Work.width() - Margin - FrameWidth) / ColumnWidth;
  // Rows that fit in the work area's height after the frame, the template strip above FTop, the
  // buttons and 24 spare pixels.
  const int RowsFit = (Work.height() - FrameHeight - 24 - ButtonOK->height() - FTop) / RowHeight;
  FGrid = OptionGrid(std::int32_t(FOptions.size()), ColumnsFit, RowsFit);
  for (size_t i = 0; i < FOptions.size(); ++i) {
    // Rows fill column by column, top to bottom. The max with 1 avoids dividing by zero when there
    // are no options and Rows is 0.
    const int Column = int(i) / std::max(FGrid.Rows, 1), Row = int(i) % std::max(FGrid.Rows, 1);
    CreateRow(int(i), Margin + Column * ColumnWidth, FTop + Row * RowHeight);
  }
}

void TfOptions::CreateRow(int Index, int X, int Y) {
  TRow& Row = FRows[size_t(Index)];
  const TOption& Option = FOptions[size_t(Index)];
  int Left = X;
  // A button option has no label; its button carries the label text.
  if (Option.Style != vsButton) {
    Row.Label = new QLabel(QStr(LabelText(Index)), this);
    Row.Label->adjustSize();
    Row.Label->move(X, Y + (RowHeight - Row.Label->height()) / 2);
    Row.Label->installEventFilter(this);
    Left = X + Row.Label->width() + Margin;
  }
  Row.Control = CreateControl(Index);
  Row.Control->setObjectName(QStr(OptionControlName(Option.Name)));
  // The control ends at X+254 to leave room for "..." there, or at X+274 without it; "<<" sits at
  // X+282. Its width is at least SmallButton, so a long label cannot leave it zero or negative.
  const int Right = X + (HasDots(Option.Style) ? 254 : 274);
  // A vsStrings memo takes the full row height; other controls keep their natural height and are
  // centred.
  const int Height = Option.Style == vsStrings ? RowHeight : Row.Control->sizeHint().height();
  Row.Control->setGeometry(Left, Y + (RowHeight - Height) / 2, std::max(Right - Left, SmallButton), Height);
  const QSize Small(SmallButton, SmallButton);
  if (HasDots(Option.Style)) {
    Row.Dots = NewButton(this, "Dots" + QString::number(Index), "...", Small);
    // Y+6 centres a 20-pixel button in the 32-pixel row.
    Row.Dots->move(X + 254, Y + 6);
    QObject::connect(Row.Dots, &QPushButton::clicked, this, [this, Index] { DotsClick(Index); });
  }
  if (Option.Style != vsButton) {
    Row.Default = NewButton(this, "Default" + QString::number(Index), "<<", Small);
    Row.Default->move(X + 282, Y + 6);
    QObject::connect(Row.Default, &QPushButton::clicked, this, [this, Index] { DefaultClick(Index); });
  }
  if (Option.Style == vsColor) AddSwatch(Index);
  // An option that cannot be changed now has every part of its row disabled. DefaultHint then
  // shows why.
  if (!Option.Unavailable.empty())
    for (QWidget* Part : {static_cast<QWidget*>(Row.Label), Row.Control, static_cast<QWidget*>(Row.Dots),
                          static_cast<QWidget*>(Row.Default)})
      if (Part) Part->setEnabled(false);
  SetHint(Index, DefaultHint(Index));
  // Connected last, so setting up the control raises no change signal here.
  ConnectControl(Index);
}

// The colour itself before its name; a click on it opens the colour dialog as "..." does.
void TfOptions::AddSwatch(int Index) {
  TRow& Row = FRows[size_t(Index)];
  // The icon shows the row's current Value. ReadColorControl repaints it whenever the text is
  // read.
  Row.Swatch =
      static_cast<QLineEdit*>(Row.Control)->addAction(ColorSwatch(Row.Value.Value), QLineEdit::LeadingPosition);
  Row.Swatch->setObjectName("Swatch" + QString::number(Index));
  QObject::connect(Row.Swatch, &QAction::triggered, this, [this, Index] { DotsClick(Index); });
}

QWidget* TfOptions::CreateControl(int Index) {
  const TOption& Option = FOptions[size_t(Index)];
  switch (Option.Style) {
    case vsCheck:
      return new QCheckBox(" ", this);
    case vsCombo: {
      auto* Combo = new QComboBox(this);
      for (const std::string& Item : ComboItems(Option)) Combo->addItem(QStr(Item));
      Combo->setMaxVisibleItems(16);
      return Combo;
    }
    case vsButton:
      // A button option is a push button captioned with the option's label.
      return NewDButton(this, {}, QStr(LabelText(Index)));
    case vsStrings: {
      auto* Memo = new TDMemo(this);
      Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
      Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      return Memo;
    }
    default:
      return new TDEdit(this);
  }
}

void TfOptions::ConnectControl(int Index) {
  QWidget* Control = FRows[size_t(Index)].Control;
  const auto Changed = [this, Index] { ControlChanged(Index); };
  if (auto* Check = qobject_cast<QCheckBox*>(Control))
    QObject::connect(Check, &QCheckBox::toggled, this, Changed);
  else if (auto* Combo = qobject_cast<QComboBox*>(Control))
    QObject::connect(Combo, &QComboBox::currentIndexChanged, this, Changed);
  else if (auto* Memo = qobject_cast<QPlainTextEdit*>(Control))
    QObject::connect(Memo, &QPlainTextEdit::textChanged, this, Changed);
  else if (auto* Edit = qobject_cast<QLineEdit*>(Control))
    QObject::connect(Edit, &QLineEdit::textChanged, this, Changed);
  else if (auto* Button = qobject_cast<QPushButton*>(Control))
    QObject::connect(Button, &QPushButton::clicked, this, [this, Index] {
      // A button option acts at once through FChanged; it has no value for Apply.
      if (FChanged) FChanged(Index);
    });
}

// The right end of the rows: the last column's "<<" buttons, hidden or not
// (a last row of a button option, which has none, cuts no other row's off).
int TfOptions::RowsRight() const {
  int Right = 0;
  for (const TRow& Row : FRows)
    for (const QWidget* Part : {static_cast<QWidget*>(Row.Label), Row.Control, static_cast<QWidget*>(Row.Dots),
                                static_cast<QWidget*>(Row.Default)})
      if (Part) Right = std::max(Right, Part->x() + Part->width());
  return Right;
}

void TfOptions::LayOut() {
  // Wide enough for the rows, and at least for three buttons with their gaps: 3·76 + 32 = 260.
  const int ClientWidth = std::max(RowsRight(), 3 * ButtonOK->width() + 32);
  // Height is the grid's rows, plus the buttons, the strip above FTop and 24 spare pixels.
  const int ClientHeight = FGrid.Rows * RowHeight + ButtonOK->height() + FTop + 24;
  setFixedSize(ClientWidth, ClientHeight);
  const std::array<QWidget*, 5> Buttons = {ButtonAdd, ButtonDelete, ButtonOK, ButtonCancel, ButtonApply};
  ArrangeButtons(Buttons, ClientWidth, ClientHeight);
  constexpr int BevelHeight = 2;
  // Placed after ArrangeButtons because it reads ButtonOK's position, 8 pixels above it.
  Bevel2->setGeometry(Margin, ButtonOK->y() - Margin - BevelHeight, ClientWidth - 2 * Margin, BevelHeight);
  // Bevel1 keeps the height from CreateFrame and is stretched to the final width.
  Bevel1->setGeometry(Margin, Bevel1->y(), ClientWidth - 2 * Margin, BevelHeight);
  ComboBoxTemplate->resize(ClientWidth - ComboBoxTemplate->x() - Margin, ButtonHeight);
}

void TfOptions::RegisterPlacement() {
  if (!MainIni) return;
  // Ties this window's placement to the main settings file under this dialog as owner; RWFormPos
  // reads or writes it when the file does.
  MainIni->RegisterRW({this, [this](bool Save) { RWFormPos(*MainIni, this, Save); }});
  FPlacementRegistered = true;
}

std::string TfOptions::LabelText(int Index) const { return Translate(OptionLabel(FOptions[size_t(Index)].Name)); }

std::string TfOptions::ControlText(int Index) const {
  QWidget* Control = FRows[size_t(Index)].Control;
  if (auto* Memo = qobject_cast<QPlainTextEdit*>(Control)) return Memo->toPlainText().toStdString();
  if (auto* Edit = qobject_cast<QLineEdit*>(Control)) return Edit->text().toStdString();
  return {};
}

void TfOptions::SetControlText(int Index, const std::string& Text) {
  QWidget* Control = FRows[size_t(Index)].Control;
  if (auto* Memo = qobject_cast<QPlainTextEdit*>(Control))
    Memo->setPlainText(QStr(Text));
  else if (auto* Edit = qobject_cast<QLineEdit*>(Control)) {
    Edit->setText(QStr(Text));
    // A text longer than its field shows its beginning, where a name starts.
    Edit->setCursorPosition(0);
  }
}

void TfOptions::ShowValue(int Index, const TParam& Value) {
  const TOption& Option = FOptions[size_t(Index)];
  TRow& Row = FRows[size_t(Index)];
  // Saves and restores FHandling rather than setting it true, so a call during construction leaves
  // it false.
  const bool Handling = FHandling;
  FHandling = false;
  switch (Option.Style) {
    case vsCheck:
      static_cast<QCheckBox*>(Row.Control)->setChecked(Value.Value != 0);
      break;
    case vsCombo:
      static_cast<QComboBox*>(Row.Control)->setCurrentIndex(Value.Value - Option.Minimum);
      break;
    case vsButton:
      break;
    case vsSpin:
      SetControlText(Index, FormatNumber(Value.Value, 0, nsLocale));
      break;
    case vsFloat:
      SetControlText(Index, FormatReal(Value.RealValue, nsLocale));
      break;
    case vsTime:
      SetControlText(Index, FormatDuration(Value.Value, dfDays, -3, false, nsLocale));
      break;
    case vsColor:
      SetControlText(Index, Translate(ColorText(Value.Value)));
      break;
    default:
      SetControlText(Index, Value.Text);
  }
  FHandling = Handling;
  // Row.Value takes the given value, then is re-read from the control. This keeps it equal to what
  // the control now holds after formatting, and it also sets the field's error mark and hint.
  Row.Value = Value;
  ReadControl(Index, Row.Value);
}

bool TfOptions::ReadControl(int Index, TParam& Value) {
  const TOption& Option = FOptions[size_t(Index)];
  QWidget* Control = FRows[size_t(Index)].Control;
  switch (Option.Style) {
    case vsCheck: {
      const bool Checked = static_cast<QCheckBox*>(Control)->isChecked();
      // Returns false when the truth is unchanged, so a stored 1 is not rewritten as -1; a change
      // to true writes -1.
      if (Checked == (Value.Value != 0)) return false;
      Value.Value = Checked ? -1 : 0;
      return true;
    }
    case vsCombo: {
      // With no item selected the index is -1, which reads as Minimum-1.
      const std::int32_t Read = static_cast<QComboBox*>(Control)->currentIndex() + Option.Minimum;
      // exchange returns the old value, so the result is true exactly when the value changed.
      return std::exchange(Value.Value, Read) != Read;
    }
    case vsButton:
      return false;
    case vsSpin:
    case vsFloat:
    case vsTime:
      return ReadNumber(Index, Value);
    case vsColor:
      return ReadColorControl(Index, Value);
    default: {
      const std::string Text = ControlText(Index);
      // A missing file or folder is kept as typed; only the look warns.
      if (Option.Style == vsFilename || Option.Style == vsDirectory) {
        const bool Exists = Option.Style == vsFilename ? FileExistsEx(Text) : DirectoryExistsEx(Text);
        // An empty path is not marked as an error.
        SetEditError(Control, !Text.empty() && !Exists);
      }
      return std::exchange(Value.Text, Text) != Text;
    }
  }
}

bool TfOptions::ReadNumber(int Index, TParam& Value) {
  const TOption& Option = FOptions[size_t(Index)];
  const std::string Text = ControlText(Index);
  TParserMessages Messages;
  bool Changed = false;
  if (Option.Style == vsFloat) {
    const double Read = double(ParseFloat(Text, true, &Messages, Option.Minimum, Option.DefaultValue, Option.Maximum));
    Changed = std::exchange(Value.RealValue, Read) != Read;
  } else {
    // Durations are read as unsigned, so negative limits count as 0.
    const auto Bound = [](std::int32_t Limit) { return std::uint32_t(std::max(Limit, 0)); };
    const std::int32_t Read =
        Option.Style == vsSpin
            ? ParseSignedInteger(Text, true, Option.Minimum, Option.DefaultValue, Option.Maximum, 1, &Messages)
            : std::int32_t(ParseDuration(Text, Bound(Option.Minimum), Bound(Option.DefaultValue), Bound(Option.Maximum),
                                         true, &Messages));
    Changed = std::exchange(Value.Value, Read) != Read;
  }
  // A parse problem marks the field and shows the messages as its hint. Text that reads cleanly
  // brings back the default hint.
  SetEditError(FRows[size_t(Index)].Control, Messages.Count() > 0);
  SetHint(Index, Messages.Count() > 0 ? QStr(Messages.AsText()) : DefaultHint(Index));
  return Changed;
}

// Unreadable text gives the default colour, as the number readers give their default.
bool TfOptions::ReadColorControl(int Index, TParam& Value) {
  const TOption& Option = FOptions[size_t(Index)];
  std::int32_t Read = Option.DefaultValue;
  std::string Error;
  const bool Valid = ReadColor(ControlText(Index), Read, Error);
  if (!Valid) Read = Option.DefaultValue;
  const TRow& Row = FRows[size_t(Index)];
  SetEditError(Row.Control, !Valid);
  SetHint(Index, Valid ? DefaultHint(Index) : QStr(Error));
  // The swatch follows the colour just read, the default colour when the text was unreadable.
  if (Row.Swatch) Row.Swatch->setIcon(ColorSwatch(Read));
  return std::exchange(Value.Value, Read) != Read;
}

QString TfOptions::DefaultHint(int Index) const {
  const TOption& Option = FOptions[size_t(Index)];
  // An unavailable option's reason replaces the whole hint.
  if (!Option.Unavailable.empty()) return QStr(Translate(Option.Unavailable));
  const QString Default = DefaultValueHint(Index);
  if (Option.Hint.empty()) return Default;
  const QString Hint = QStr(Translate(Option.Hint));
  // The option's own hint comes first, with the default on the next line.
  return Default.isEmpty() ? Hint : Hint + "\n" + Default;
}

QString TfOptions::DefaultValueHint(int Index) const {
  const TOption& Option = FOptions[size_t(Index)];
  const auto Range = [&Option](const auto& Format) {
    // For example "Default: 10 [1..100]", each number in the style's own format.
    return Format(Option.DefaultValue) + " [" + Format(Option.Minimum) + ".." + Format(Option.Maximum) + "]";
  };
  switch (Option.Style) {
    case vsCheck:
      return FHintPrefix + (Option.DefaultValue != 0 ? "true" : "false");
    case vsCombo: {
      const std::vector<std::string> Items = ComboItems(Option);
      const std::int64_t Item = std::int64_t{Option.DefaultValue} - Option.Minimum;
      // A default outside the item list shows only the prefix.
      return FHintPrefix + (Item >= 0 && Item < std::int64_t(Items.size()) ? QStr(Items[size_t(Item)]) : QString());
    }
    case vsButton:
      return {};
    case vsSpin:
      return FHintPrefix + QStr(Range([](std::int32_t V) { return FormatNumber(V, 0, nsLocale); }));
    case vsFloat:
      // vsFloat limits and default are whole numbers, shown in real-number format.
      return FHintPrefix + QStr(Range([](std::int32_t V) { return FormatReal(V, nsLocale); }));
    case vsTime:
      return FHintPrefix + QStr(Range([](std::int32_t V) { return FormatDuration(V, dfDays, -3, false, nsLocale); }));
    case vsColor:
      return FHintPrefix + QStr(Translate(ColorText(Option.DefaultValue)));
    default:
      return FHintPrefix + QStr(Option.DefaultText);
  }
}

void TfOptions::SetHint(int Index, const QString& Hint) {
  const TRow& Row = FRows[size_t(Index)];
  for (QWidget* Widget : {static_cast<QWidget*>(Row.Label), Row.Control, static_cast<QWidget*>(Row.Dots),
                          static_cast<QWidget*>(Row.Default)})
    if (Widget) Widget->setToolTip(Hint);
}

void TfOptions::ControlChanged(int Index) {
  // Ignores the signals raised during construction and while ShowValue sets a control.
  if (!FHandling) return;
  // Updates only the row's copy; FParams waits for Apply.
  ReadControl(Index, FRows[size_t(Index)].Value);
  Refresh();
}

void TfOptions::Refresh() {
  bool Pending = false;
  for (size_t i = 0; i < FOptions.size(); ++i) {
    if (FOptions[i].Style == vsButton) continue;
    // "<<" shows only while the row differs from the default. Apply is enabled while any row
    // differs from FParams.
    FRows[i].Default->setVisible(!OptionIsDefault(FOptions[i], FRows[i].Value));
    Pending = Pending || !SameValue(FOptions[i], FRows[i].Value, FParams[i]);
  }
  ButtonApply->setEnabled(Pending);
}

void TfOptions::Apply() {
  for (size_t i = 0; i < FOptions.size(); ++i)
    if (FOptions[i].Style != vsButton && ReadControl(int(i), FParams[i]) && FChanged) FChanged(int(i));
  Refresh();
}

void TfOptions::ShowTemplate(int Index) {
  for (size_t i = 0; i < FOptions.size(); ++i) {
    if (FOptions[i].Style == vsButton) continue;
    // Starts from the stored value, which is all that index 0 ("Previous") shows.
    TParam Value = FParams[i];
    // An option that cannot be changed now keeps its stored value in every template.
    const bool Changeable = FOptions[i].Unavailable.empty();
    if (Index == 1 && Changeable) SetOptionDefault(FOptions[i], Value);
    // For indexes 0 and 1 the subtraction wraps around, but the test below requires Index >= 2
    // first.
    const size_t Template = size_t(Index) - 2;
    // A template with fewer params than options leaves the rest at their stored values.
    if (Index >= 2 && Changeable && Template < FTemplates.size() && i < FTemplates[Template].Params.size())
      Value = FTemplates[Template].Params[i];
    ShowValue(int(i), Value);
  }
  Refresh();
}

void TfOptions::DefaultClick(int Index) {
  // Works on a copy so the other fields of the row's value are kept; ShowValue then stores it in
  // the row.
  TParam Value = FRows[size_t(Index)].Value;
  SetOptionDefault(FOptions[size_t(Index)], Value);
  ShowValue(Index, Value);
  Refresh();
}

// The value dialogs work on a copy of the control's value.
void TfOptions::DotsClick(int Index) {
  const TOption& Option = FOptions[size_t(Index)];
  TParam Value = FRows[size_t(Index)].Value;
  const std::string Title = LabelText(Index);
  bool Chosen = false;
  switch (Option.Style) {
    case vsSpin:
      // The value dialogs change only the copy, so cancelling leaves the row as it was.
      Chosen = GetNumber(Title, Value.Value, Option.Minimum, nullptr, Option.Maximum, Option.DefaultValue);
      break;
    case vsString:
    case vsStrings:
      Chosen = GetText(Title, Value.Text, Option.DefaultText);
      break;
    case vsFilename:
      Chosen = ExecuteFileDialog(Value.Text, Title, {}, false);
      break;
    case vsDirectory:
      Chosen = SelectFolder(Value.Text, Title);
      break;
    case vsTime: {
      // GetTime works on 64-bit milliseconds; the result is narrowed back to the 32-bit Value.
      std::int64_t Milliseconds = Value.Value;
      Chosen = GetTime(Title, Milliseconds, Option.Minimum, nullptr, Option.Maximum, Option.DefaultValue);
      Value.Value = std::int32_t(Milliseconds);
      break;
    }
    case vsColor: {
      const QColor Color =
          QColorDialog::getColor(QColor::fromRgb(ColorToRGB(TColor(Value.Value))), this, Title.c_str());
      Chosen = Color.isValid();
      // getColor returns an invalid colour when cancelled.
      if (Chosen) Value.Value = std::int32_t(RGBColor(Color.red(), Color.green(), Color.blue()));
      break;
    }
    default:
      // Real numbers have no dialog of their own.
      break;
  }
  // Nothing chosen leaves the row untouched.
  if (!Chosen) return;
  ShowValue(Index, Value);
  Refresh();
}

bool TfOptions::eventFilter(QObject* Watched, QEvent* Event) {
  // A click on a label focuses its row's control, as a buddy would. The filter is installed on
  // each label in CreateRow.
  if (Event->type() == QEvent::MouseButtonPress)
    for (const TRow& Row : FRows)
      if (Row.Label == Watched) Row.Control->setFocus();
  return TDForm<QDialog>::eventFilter(Watched, Event);
}

bool ShowOptionsDialog(const std::string& Caption, std::span<const TOption> Options, std::span<TParam> Params,
                       TOptionChanged Changed, const std::vector<TOptionTemplate>& Templates) {
  // The constructor raises EInvalidOption for a bad style. It is reported as an error message, and
  // the result is false.
  try {
    TfOptions Form(Caption, Options, Params, std::move(Changed), Templates, ApplicationMainForm());
    // True only for OK. After Cancel, FParams still holds whatever an earlier Apply wrote.
    return Form.exec() == QDialog::Accepted;
  } catch (const EInvalidOption& Error) {
    ErrorMessage(Error.what());
    return false;
  }
}
