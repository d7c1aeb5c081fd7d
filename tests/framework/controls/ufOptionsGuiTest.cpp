// The options dialog built from an option table, and the value dialogs it opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "framework/controls/uDBitmap.h"
#include "framework/controls/uDButton.h"
#include "framework/controls/uDEdit.h"
#include "framework/controls/uDMemo.h"
#include "framework/controls/uGetInt.h"
#include "framework/controls/uGetStr.h"
#include "framework/controls/uGetTime.h"
#include "framework/controls/ufOptions.h"
#include "framework/files/uDIniFile.h"

namespace {

// Count identical spin rows named Option0, Option1, and so on, so that the layout tests vary only
// the number of rows.
std::vector<TOption> SpinOptions(int Count) {
  std::vector<TOption> Options;
  for (int i = 0; i < Count; ++i) Options.push_back({"Option" + std::to_string(i), vsSpin, 30, 0, 365, ""});
  return Options;
}

// A table with a row of each kind, its stored values and the notifications heard.
struct TDialogCase {
  // The tests address rows by index: 0 check, 1 spin, 2 combo, 3 button, 4 string, 5 multi-line
  // text, 6 time, 7 colour, 8 float.
  std::vector<TOption> Options = {
      {"Enabled", vsCheck, 1, 0, 1, ""},
      {"DaysPeriod", vsSpin, 30, 0, 365, ""},
      {"Mode", vsCombo, 10, 10, 12, "Fast\tNormal\tSafe"},
      {"Reset", vsButton, 0, 0, 0, ""},
      {"Title", vsString, 0, 0, 0, "untitled"},
      {"Notes", vsStrings, 0, 0, 0, ""},
      {"Wait", vsTime, 1500, 0, 600000, ""},
      {"Background", vsColor, std::int32_t(clBtnFace), INT32_MIN, INT32_MAX, ""},
      {"Scale", vsFloat, 2, 0, 10, ""},
  };
  std::vector<TParam> Params = std::vector<TParam>(Options.size());
  // The option indices passed to the change callback, in the order they were reported.
  std::vector<int> Heard;
  // Held by pointer so the dialog is built after the defaults are set and is destroyed with the
  // case; PlacementIsKept depends on that destruction.
  std::unique_ptr<TfOptions> Form;

  explicit TDialogCase(const std::vector<TOptionTemplate>& Templates = {}) {
    // The stored values equal the defaults, so the dialog opens with nothing changed and Apply
    // disabled.
    SetOptionDefaults(Options, Params);
    Form = std::make_unique<TfOptions>(
        "Options", Options, Params, [this](int Option) { Heard.push_back(Option); }, Templates);
  }
  // A cast with no check; use it only for rows whose control is a line edit (spin, string, time,
  // colour).
  QLineEdit* Edit(int Option) const { return static_cast<QLineEdit*>(Form->Control(Option)); }
};

// Rows are 32 px apart and columns 318 px apart. With 17 options in 2 columns of 9, option 9 (9 %
// 9 = 0) tops the second column.
TEST(OptionsDialog, GridTakesColumnsOfRows) {
  const struct { int Count, Columns, Rows; } Cases[] = {{9, 1, 9}, {17, 2, 9}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Count);
    const std::vector<TOption> Options = SpinOptions(Case.Count);
    std::vector<TParam> Params(Options.size());
    // A null callback and an empty template list are both accepted.
    TfOptions Form("Options", Options, Params, nullptr, {});
    EXPECT_EQ(Form.Columns(), Case.Columns);
    EXPECT_EQ(Form.RowsPerColumn(), Case.Rows);
    const QRect First = Form.Control(0)->geometry();
    for (int i = 0; i < Case.Count; ++i) {
      const QRect Place = Form.Control(i)->geometry();
      EXPECT_EQ(Place.top(), First.top() + i % Case.Rows * 32) << i;
      EXPECT_EQ(Place.right(), First.right() + i / Case.Rows * 318) << i;
      EXPECT_EQ(Form.Control(i)->objectName(), QString("Option%1").arg(i));
    }
    // The buttons stand under the last row, inside the window, the separator line between.
    EXPECT_GT(Form.ButtonOK->y(), Form.Control(Case.Rows - 1)->geometry().bottom());
    EXPECT_GT(Form.Bevel2->y(), Form.Control(Case.Rows - 1)->geometry().bottom());
    // The separator ends 9 px above the OK button.
    EXPECT_EQ(Form.Bevel2->geometry().bottom(), Form.ButtonOK->y() - 9);
    EXPECT_LE(Form.ButtonApply->geometry().right(), Form.width() - 8);
    // Cancel and Apply are 84 px apart.
    EXPECT_EQ(Form.ButtonApply->x() - Form.ButtonCancel->x(), 84);
    // The window ends where the last row's "<<" button ends.
    EXPECT_EQ(Form.width(), 8 + (Case.Columns - 1) * 318 + 302);
    EXPECT_EQ(Form.width(), Form.DefaultButton(Case.Count - 1)->geometry().right() + 1);
  }
}

// Typing a non-default value enables Apply and shows the row's default button; typing the default
// back undoes both. Nothing is reported before Apply.
TEST(OptionsDialog, ChangingBackDisablesApplyAndHidesDefault) {
  TDialogCase Case;
  TfOptions& Form = *Case.Form;
  EXPECT_FALSE(Form.ButtonApply->isEnabled());
  EXPECT_TRUE(Form.DefaultButton(1)->isHidden());
  Case.Edit(1)->setText("31");
  EXPECT_TRUE(Form.ButtonApply->isEnabled());
  EXPECT_FALSE(Form.DefaultButton(1)->isHidden());
  Case.Edit(1)->setText("30");
  EXPECT_FALSE(Form.ButtonApply->isEnabled());
  EXPECT_TRUE(Form.DefaultButton(1)->isHidden());
  EXPECT_TRUE(Case.Heard.empty());
}

// The title is edited twice but reported once, and the unchanged spin and float rows are not
// reported at all. The combo's index 2 stores 10 + 2 = 12, "1:02.5" stores 62500 ms, and "navy"
// stores 0x000080.
TEST(OptionsDialog, ApplyStoresAndNotifiesEachChangedOptionOnce) {
  TDialogCase Case;
  TfOptions& Form = *Case.Form;
  static_cast<QCheckBox*>(Form.Control(0))->setChecked(false);
  static_cast<QComboBox*>(Form.Control(2))->setCurrentIndex(2);
  Case.Edit(4)->setText("x");
  Case.Edit(4)->setText("named");
  static_cast<QPlainTextEdit*>(Form.Control(5))->setPlainText("a\nb");
  Case.Edit(6)->setText("1:02.5");
  Case.Edit(7)->setText("navy");
  Form.ButtonApply->click();
  EXPECT_EQ(Case.Heard, (std::vector<int>{0, 2, 4, 5, 6, 7}));
  EXPECT_EQ(Case.Params[0].Value, 0);
  EXPECT_EQ(Case.Params[2].Value, 12);
  EXPECT_EQ(Case.Params[4].Text, "named");
  EXPECT_EQ(Case.Params[5].Text, "a\nb");
  EXPECT_EQ(Case.Params[6].Value, 62500);
  EXPECT_EQ(Case.Params[7].Value, 0x000080);
  EXPECT_FALSE(Form.ButtonApply->isEnabled());
  // A second Apply with nothing changed reports nothing.
  Form.Apply();
  EXPECT_EQ(Case.Heard.size(), 6u);
  // A check turned on is stored as -1.
  static_cast<QCheckBox*>(Form.Control(0))->setChecked(true);
  // OK applies as well: the re-checked box is stored and reported.
  Form.ButtonOK->click();
  EXPECT_EQ(Case.Params[0].Value, -1);
  EXPECT_EQ(Case.Heard.back(), 0);
}

// Clicking a button row reports its index at once. A button row has neither a default button nor a
// label.
TEST(OptionsDialog, ButtonOptionNotifiesOnClick) {
  TDialogCase Case;
  static_cast<QPushButton*>(Case.Form->Control(3))->click();
  EXPECT_EQ(Case.Heard, (std::vector<int>{3}));
  EXPECT_EQ(Case.Form->DefaultButton(3), nullptr);
  EXPECT_EQ(Case.Form->Label(3), nullptr);
}

// The spin's hint gives its default and range, and its label shares it. Unreadable text greys the
// edit and replaces the hint with an explanation; readable text restores both.
TEST(OptionsDialog, BadTextShowsTheErrorLookAndExplainsInTheHint) {
  TDialogCase Case;
  QLineEdit* Spin = Case.Edit(1);
  const QColor Normal = Spin->palette().color(QPalette::Text);
  EXPECT_EQ(Spin->toolTip(), "Default: 30 [0..365]");
  EXPECT_EQ(Case.Form->Label(1)->toolTip(), Spin->toolTip());
  Spin->setText("12 days");
  EXPECT_EQ(Spin->palette().color(QPalette::Text).rgb(), ColorToRGB(clGrayText));
  EXPECT_NE(Spin->toolTip(), "Default: 30 [0..365]");
  EXPECT_FALSE(Spin->toolTip().isEmpty());
  Spin->setText("12");
  EXPECT_EQ(Spin->palette().color(QPalette::Text), Normal);
  EXPECT_EQ(Spin->toolTip(), "Default: 30 [0..365]");

  QLineEdit* Color = Case.Edit(7);
  EXPECT_EQ(Color->text(), "Button Face (theme)");
  Color->setText("no such colour");
  EXPECT_EQ(Color->palette().color(QPalette::Text).rgb(), ColorToRGB(clGrayText));
  // Unreadable colour text leaves the row's value at the default.
  EXPECT_EQ(Case.Form->ControlValue(7).Value, std::int32_t(clBtnFace));
}

TEST(OptionsDialog, TemplatesAndDefaultsAreShownNotStored) {
  std::vector<TOptionTemplate> Templates(1);
  Templates[0].Name = "Quick";
  // One TParam per row of the nine-row table.
  Templates[0].Params.resize(9);
  Templates[0].Params[1].Value = 7;
  TDialogCase Case(Templates);
  TfOptions& Form = *Case.Form;
  // With one template supplied, the combo has three entries, and the template is the third.
  ASSERT_EQ(Form.ComboBoxTemplate->count(), 3);
  EXPECT_EQ(Form.ComboBoxTemplate->itemText(2), "Quick");
  Form.ShowTemplate(2);
  EXPECT_EQ(Case.Edit(1)->text(), "7");
  EXPECT_TRUE(Form.ButtonApply->isEnabled());
  // The default button puts the row back to 30.
  Form.DefaultButton(1)->click();
  EXPECT_EQ(Case.Edit(1)->text(), "30");
  // Index 1 brings back values equal to the stored ones, so Apply turns off again.
  Form.ShowTemplate(1);
  EXPECT_FALSE(Form.ButtonApply->isEnabled());
  // Cancel leaves Params untouched and reports nothing.
  Form.ButtonCancel->click();
  EXPECT_EQ(Case.Params[1].Value, 30);
  EXPECT_TRUE(Case.Heard.empty());
}

// The value dialogs start from the row's value and show what they return in the row.
TEST(OptionsDialog, DotsEditACopyOfTheRowsValue) {
  TDialogCase Case;
  TfOptions& Form = *Case.Form;
  // Answer holds the handler for the next modal dialog; assigning it again sets the handler for
  // the following dialog.
  auto Answer = OnNextModal<TfGetInt>([](TfGetInt& Dialog) {
    EXPECT_EQ(Dialog.Now(), 30);
    EXPECT_EQ(Dialog.Maximum(), 365);
    Dialog.EditInput->setText("45");
    Dialog.ButtonOK->click();
  });
  Form.DotsButton(1)->click();
  EXPECT_EQ(Case.Edit(1)->text(), "45");
  // OK in the number dialog writes into the row only, not into Params.
  EXPECT_EQ(Form.ControlValue(1).Value, 45);
  EXPECT_TRUE(Form.ButtonApply->isEnabled());
  Answer = OnNextModal<TfGetTime>([](TfGetTime& Dialog) {
    EXPECT_EQ(Dialog.Now(), 1500);
    // One step up on the seconds adds 1000 ms, so 1500 becomes 2500.
    Dialog.UpDowns[TfGetTime::tpS]->ButtonUp->click();
    Dialog.ButtonOK->click();
  });
  Form.DotsButton(6)->click();
  EXPECT_EQ(Form.ControlValue(6).Value, 2500);
  Answer = OnNextModal<TfGetStr>([](TfGetStr& Dialog) {
    Dialog.EditInput->setText("changed");
    // Cancel leaves the row showing its old text.
    Dialog.ButtonCancel->click();
  });
  Form.DotsButton(4)->click();
  EXPECT_EQ(Case.Edit(4)->text(), "untitled");
  EXPECT_EQ(Case.Params[1].Value, 30);
  // The value dialogs outlive each call, so the test frees them to keep them out of later tests.
  delete GetIntDialog();
  delete GetTimeDialog();
  delete GetStrDialog();
}

// The dialog's place is written to the settings file when it closes and read when it opens.
TEST(OptionsDialog, PlacementIsKept) {
  TTempFolder Folder;
  TDIniFile Ini(Folder / "settings.ini");
  // A global pointer to a local file; it is reset at the end, before Ini is destroyed.
  MainIni = &Ini;
  {
    TDialogCase Case;
    Case.Form->move(123, 45);
  }
  EXPECT_EQ(Ini.ReadInteger("fOptions", "Left", -1), 123);
  EXPECT_EQ(Ini.ReadInteger("fOptions", "Top", -1), 45);
  {
    TDialogCase Case;
    // A new dialog reads the stored position when it is built.
    EXPECT_EQ(Case.Form->pos(), QPoint(123, 45));
  }
  MainIni = nullptr;
}

TEST(OptionsDialog, UnknownStyleIsRefused) {
  std::vector<TOption> Options = {{"Broken", vsUnknown, 0, 0, 0, ""}};
  std::vector<TParam> Params(1);
  // Building the dialog with an invalid style throws, before any row is shown.
  EXPECT_THROW(TfOptions("Options", Options, Params, nullptr, {}), EInvalidOption);
}

// The visible buttons are placed from the right, 76 × 24 each with 8 px gaps. The last starts at
// 300 - 8 - 76 = 216, and the next visible one at 216 - 8 - 76 = 132, because the hidden one takes
// no slot. y = 200 - 8 - 24 = 168.
TEST(OptionsDialog, ArrangeButtonsSkipsHiddenOnes) {
  QWidget Parent;
  std::array<QWidget*, 3> Buttons = {new QPushButton(&Parent), new QPushButton(&Parent), new QPushButton(&Parent)};
  Buttons[1]->hide();
  ArrangeButtons(Buttons, 300, 200);
  EXPECT_EQ(Buttons[2]->geometry(), QRect(216, 168, 76, 24));
  EXPECT_EQ(Buttons[0]->geometry(), QRect(132, 168, 76, 24));
}

// ReadColor accepts names with or without the "cl" prefix, in any case, with surrounding spaces,
// and as display names. It also accepts "#rrggbb", "$" with eight hex digits, and decimal numbers
// (4660 = 0x1234). ColorText gives a name only for named colours: navy reads as a name but is
// shown as "#000080".
TEST(ColorText, NamesNumbersAndErrors) {
  const struct {
    const char* Text;
    std::int32_t Color;
    const char* Shown;
  } Cases[] = {
      {"clBtnFace", std::int32_t(clBtnFace), "Button Face (theme)"},
      {"button face (theme)", std::int32_t(clBtnFace), "Button Face (theme)"},
      {" CLRED ", std::int32_t(clRed), "Red"},
      {"Red", std::int32_t(clRed), "Red"},
      {"navy", 0x000080, "#000080"},
      {"#0080ff", 0x0080FF, "#0080ff"},
      {"$FF000030", std::int32_t(0xFF000030u), "$FF000030"},
      {"4660", 0x1234, "#001234"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    std::int32_t Color = 0;
    std::string Error;
    ASSERT_TRUE(ReadColor(Case.Text, Color, Error)) << Error;
    EXPECT_EQ(Color, Case.Color);
    EXPECT_EQ(ColorText(Color), Case.Shown);
  }
  std::int32_t Color = 5;
  std::string Error;
  // On failure the error text is filled and Color keeps its value of 5.
  EXPECT_FALSE(ReadColor("bluish", Color, Error));
  EXPECT_FALSE(Error.empty());
  EXPECT_EQ(Color, 5);
}

// A colour row shows the colour itself beside its name, the system's colours
// resolved as they are drawn; unreadable text shows the default.
TEST(OptionsDialog, ColourRowShowsTheColour) {
  TDialogCase Case;
  QLineEdit* Color = Case.Edit(7);
  // The edit carries exactly one action, and that action's icon is the swatch.
  ASSERT_EQ(Color->actions().size(), 1);
  // Samples the centre pixel of the icon drawn at 16 × 16.
  const auto Swatch = [Color] { return Color->actions()[0]->icon().pixmap(16, 16).toImage().pixel(8, 8); };
  const struct {
    const char* Text;
    QRgb Shown;
  } Cases[] = {{"navy", 0xFF000080},
               {"Button Face (theme)", 0xFF000000 | ColorToRGB(clBtnFace)},
               {"no such colour", 0xFF000000 | ColorToRGB(clBtnFace)},
               {"#ff8000", 0xFFFF8000}};
  for (const auto& Row : Cases) {
    Color->setText(Row.Text);
    EXPECT_EQ(Swatch(), Row.Shown) << Row.Text;
  }
}

// An option's hint says what it does above its default; an option that cannot
// be changed now is disabled, says why, and keeps its value in every template.
TEST(OptionsDialog, HintsAndUnavailableOptions) {
  // The seventh field is the hint, and the eighth gives the reason an option cannot be changed.
  std::vector<TOption> Options = {{"Menu", vsCheck, 1, 0, 1, "", "An entry in the menu"},
                                  {"Desk", vsCheck, 1, 0, 1, "", "On the desk", "Not from here."}};
  std::vector<TParam> Params(Options.size());
  TfOptions Form("Options", Options, Params, nullptr, {});
  // The hint comes first, then a newline, then the default.
  EXPECT_EQ(Form.Control(0)->toolTip(), "An entry in the menu\nDefault: true");
  EXPECT_TRUE(Form.Control(0)->isEnabled());
  // For an unavailable row the reason replaces the hint, and the row's control, label and default
  // button are disabled.
  EXPECT_EQ(Form.Control(1)->toolTip(), "Not from here.");
  EXPECT_EQ(Form.Label(1)->toolTip(), "Not from here.");
  EXPECT_FALSE(Form.Control(1)->isEnabled());
  EXPECT_FALSE(Form.Label(1)->isEnabled());
  EXPECT_FALSE(Form.DefaultButton(1)->isEnabled());
  // The unavailable row keeps its unchecked state, while the available one takes its default.
  Form.ShowTemplate(1);
  EXPECT_TRUE(static_cast<QCheckBox*>(Form.Control(0))->isChecked());
  EXPECT_FALSE(static_cast<QCheckBox*>(Form.Control(1))->isChecked());
  Form.Apply();
  EXPECT_EQ(Params[1].Value, 0);
}

// An edit error paints clGrayText on white, or on black when the palette's disabled grey is bright
// (200 rather than 128). Clearing the error restores clWindowText on clWindow.
TEST(EditError, GreyTextOnWhiteOrOnBlackWhenGreyIsBright) {
  const QPalette Saved = QApplication::palette();
  const struct {
    QColor Grey;
    TColor Base;
  } Cases[] = {{QColor(128, 128, 128), clWhite}, {QColor(200, 200, 200), clBlack}};
  for (const auto& Case : Cases) {
    QPalette Palette = Saved;
    Palette.setColor(QPalette::Disabled, QPalette::WindowText, Case.Grey);
    Palette.setColor(QPalette::Disabled, QPalette::Text, Case.Grey);
    QApplication::setPalette(Palette);
    TDEdit Edit;
    SetEditError(&Edit, true);
    EXPECT_EQ(Edit.palette().color(QPalette::Text).rgb(), ColorToRGB(clGrayText));
    EXPECT_EQ(Edit.palette().color(QPalette::Base).rgb(), ColorToRGB(Case.Base));
    SetEditError(&Edit, false);
    EXPECT_EQ(Edit.palette().color(QPalette::Text).rgb(), ColorToRGB(clWindowText));
    EXPECT_EQ(Edit.palette().color(QPalette::Base).rgb(), ColorToRGB(clWindow));
  }
  // Restored so later tests see the original palette.
  QApplication::setPalette(Saved);
}

class ValueDialogs : public ::testing::Test {
 protected:
  // Each test may leave the shared value dialogs alive, so they are freed here.
  void TearDown() override {
    delete GetIntDialog();
    delete GetTimeDialog();
    delete GetStrDialog();
  }
  // The values reported through Notify, in order.
  std::vector<std::int64_t> Heard;
  TValueNotify Notify = [this](std::int64_t Value) { Heard.push_back(Value); };
};

// The minimum is 10 and the maximum 5, so the value settles at 10. The min and max buttons have
// nowhere to go, and the default 7 is clamped to 10. With a callback given, the dialog stays open
// and the call returns at once.
TEST_F(ValueDialogs, NumberWithMaximumBelowMinimumKeepsTheMinimum) {
  std::int64_t Value = 3;
  ASSERT_TRUE(GetNumber("&Count", Value, 10, Notify, 5, 7));
  TfGetInt& Form = *GetIntDialog();
  EXPECT_TRUE(Form.isVisible());
  // The "&" mnemonic is dropped from the title.
  EXPECT_EQ(Form.windowTitle(), "Count");
  EXPECT_EQ(Form.Maximum(), 10);
  EXPECT_EQ(Form.Now(), 10);
  EXPECT_EQ(Form.LabelMax->text(), "10");
  EXPECT_EQ(Form.EditInput->text(), "10");
  EXPECT_FALSE(Form.ButtonMin->isEnabled());
  EXPECT_FALSE(Form.ButtonMax->isEnabled());
  EXPECT_TRUE(Form.ButtonDef->isEnabled());
  Form.UpDown->ButtonUp->click();
  // Text beyond the range leaves the value unchanged and shows an error.
  Form.EditInput->setText("99");
  EXPECT_EQ(Form.Now(), 10);
  EXPECT_FALSE(Form.EditError->toPlainText().isEmpty());
  Form.ButtonDef->click();
  EXPECT_EQ(Form.Now(), 10);
  EXPECT_TRUE(Heard.empty() || Heard.back() == 10);
}

// Without a callback the dialog is modal: OK returns true and stores the value, Cancel returns
// false and leaves it.
TEST_F(ValueDialogs, NumberModalStoresOnOKOnly) {
  std::int32_t Value = 40;
  auto Answer = OnNextModal<TfGetInt>([](TfGetInt& Form) {
    Form.EditInput->setText("25");
    Form.ButtonOK->click();
  });
  ASSERT_TRUE(GetNumber("Count", Value, 0, nullptr, 100, 50));
  EXPECT_EQ(Value, 25);
  Answer = OnNextModal<TfGetInt>([](TfGetInt& Form) {
    Form.ButtonMax->click();
    EXPECT_EQ(Form.TrackBar->value(), 100);
    Form.ButtonCancel->click();
  });
  EXPECT_FALSE(GetNumber("Count", Value, 0, nullptr, 100, 50));
  EXPECT_EQ(Value, 25);
}

// The non-modal dialog reports each step, and Cancel reports the starting 4 again before hiding.
TEST_F(ValueDialogs, NumberCancelReportsTheStartAgain) {
  std::int64_t Value = 4;
  ASSERT_TRUE(GetNumber("Count", Value, 0, Notify, 10, 0));
  GetIntDialog()->UpDown->ButtonUp->click();
  EXPECT_EQ(Heard, (std::vector<std::int64_t>{5}));
  GetIntDialog()->ButtonCancel->click();
  EXPECT_EQ(Heard, (std::vector<std::int64_t>{5, 4}));
  EXPECT_FALSE(GetIntDialog()->isVisible());
  EXPECT_EQ(Value, 4);
}

// The tpD step moves by 100 ms and tpS by 1000 ms, clamped to 0..10000: 50 down gives 0, and 9950
// up gives 10000. Each step is reported.
TEST_F(ValueDialogs, TimeStepsStopAtTheBounds) {
  const struct {
    std::int64_t Start;
    TfGetTime::TPart Part;
    int Direction;
    std::int64_t Now;
  } Cases[] = {
      {500, TfGetTime::tpD, -1, 400},  {50, TfGetTime::tpD, -1, 0},  {9950, TfGetTime::tpD, 1, 10000},
      {1500, TfGetTime::tpS, -1, 500}, {500, TfGetTime::tpS, -1, 0}, {9500, TfGetTime::tpS, 1, 10000},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Start);
    std::int64_t Value = Case.Start;
    ASSERT_TRUE(GetTime("Wait", Value, 0, Notify, 10000, 0));
    TfGetTime& Form = *GetTimeDialog();
    QToolButton* Button = Case.Direction > 0 ? Form.UpDowns[Case.Part]->ButtonUp : Form.UpDowns[Case.Part]->ButtonDown;
    Button->click();
    EXPECT_EQ(Form.Now(), Case.Now);
    EXPECT_EQ(Heard.back(), Case.Now);
    Form.ButtonOK->click();
  }
}

// 2 h 3 min 4 s 5 ms is split into one bar per part. Moving one bar rebuilds the total from all
// four parts.
TEST_F(ValueDialogs, TimeBarsSplitTheSpan) {
  std::int64_t Value = 2 * 3600000 + 3 * 60000 + 4 * 1000 + 5;
  ASSERT_TRUE(GetTime("Wait", Value, 0, Notify, 10 * 3600000, 0));
  TfGetTime& Form = *GetTimeDialog();
  EXPECT_EQ(Form.TrackBars[TfGetTime::tpH]->value(), 2);
  EXPECT_EQ(Form.TrackBars[TfGetTime::tpM]->value(), 3);
  EXPECT_EQ(Form.TrackBars[TfGetTime::tpS]->value(), 4);
  EXPECT_EQ(Form.TrackBars[TfGetTime::tpD]->value(), 5);
  EXPECT_EQ(Form.Labels[TfGetTime::tpM]->text(), "3");
  Form.TrackBars[TfGetTime::tpM]->setValue(10);
  EXPECT_EQ(Form.Now(), 2 * 3600000 + 10 * 60000 + 4 * 1000 + 5);
  // Below a minute the seconds bar holds the whole span.
  Value = 45000;
  // The same dialog is reused by the second call. With a 50000 ms maximum the seconds bar runs
  // 0..50, and typed text counts in seconds, so "30" gives 30000.
  ASSERT_TRUE(GetTime("Wait", Value, 1000, Notify, 50000, 1000));
  EXPECT_EQ(Form.TrackBars[TfGetTime::tpS]->maximum(), 50);
  EXPECT_EQ(Form.TrackBars[TfGetTime::tpS]->value(), 45);
  Form.EditInput->setText("30");
  EXPECT_EQ(Form.Now(), 30000);
  EXPECT_EQ(Form.TrackBars[TfGetTime::tpS]->value(), 30);
}

// Every command button is the framework's own; Enter presses the default
// button and Escape the cancel button, as the user expects of any dialog.
TEST_F(ValueDialogs, CommandButtonsAreTheFrameworksAndAnswerTheKeyboard) {
  // The options dialog is opened with exec, and Open returns true only when it is accepted.
  TDialogCase Options;
  const struct {
    const char* Name;
    std::function<bool()> Open;
    // The buttons that go to the minimum, start, default and maximum, as shown.
    QStringList GoTo;
  } Dialogs[] = {
      {"options", [&Options] { return Options.Form->exec() == QDialog::Accepted; }, {}},
      {"number",
       [] {
         std::int64_t Value = 5;
         return GetNumber("Count", Value, 0, nullptr, 10, 1);
       },
       {"&Min", "C&ur", "&Def", "M&ax"}},
      {"text",
       [] {
         std::string Text = "x";
         return GetText("Name", Text, "y");
       },
       {"&Cur", "&Def"}},
      // "&Max" shares its letter with "&Min", which comes first.
      {"time",
       [] {
         std::int64_t Value = 500;
         return GetTime("Wait", Value, 0, nullptr, 60000, 1000);
       },
       {"&Min", "&Cur", "&Def", "M&ax"}},
  };
  for (const auto& Dialog : Dialogs)
    for (const Qt::Key Key : {Qt::Key_Return, Qt::Key_Escape}) {
      SCOPED_TRACE(std::string(Dialog.Name) + (Key == Qt::Key_Return ? " Enter" : " Escape"));
      // The texts of the buttons that go to the minimum, start, default and maximum, in the order
      // findChildren returns them, so mnemonic letters can be compared.
      QStringList GoTo;
      // Catches whichever dialog opens next, so one handler serves all four kinds.
      auto Answer = OnNextModal<QDialog>([&GoTo, Key](QDialog& Shown) {
        for (QPushButton* Button : Shown.findChildren<QPushButton*>()) {
          EXPECT_NE(dynamic_cast<TDButton*>(Button), nullptr) << Button->objectName().toStdString();
          if (QStringList{"ButtonMin", "ButtonCur", "ButtonDef", "ButtonMax"}.contains(Button->objectName()))
            GoTo << Button->text();
        }
        TypeKey(Shown, Key);
      });
      // Enter must accept and Escape must reject.
      EXPECT_EQ(Dialog.Open(), Key == Qt::Key_Return);
      EXPECT_EQ(GoTo, Dialog.GoTo);
    }
}

// The fourth argument, true, gives password echo, and the fifth caps the length at 8. The Cur
// button starts disabled because the text equals the start, and Def disables itself once the text
// equals the default.
TEST_F(ValueDialogs, TextRestoresStartAndDefault) {
  std::string Text = "start";
  auto Answer = OnNextModal<TfGetStr>([](TfGetStr& Form) {
    EXPECT_FALSE(Form.ButtonCur->isEnabled());
    EXPECT_EQ(Form.EditInput->selectedText(), "start");
    Form.ButtonDef->click();
    EXPECT_EQ(Form.EditInput->text(), "default");
    EXPECT_FALSE(Form.ButtonDef->isEnabled());
    EXPECT_EQ(Form.EditInput->maxLength(), 8);
    Form.ButtonOK->click();
  });
  ASSERT_TRUE(GetText("Name", Text, "default", true, 8));
  EXPECT_EQ(Text, "default");
  EXPECT_EQ(GetStrDialog()->EditInput->echoMode(), QLineEdit::Password);
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, true); }
