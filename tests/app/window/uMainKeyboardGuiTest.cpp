// The keyboard in every window of the program, in English and in German: no
// two mnemonics of one window (its menu titles, buttons and labels with a
// buddy) or of one menu's items share a letter, every menu title has one, and
// the usual shortcuts copy, save and quit, none of them twice.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "app/window/uMain.h"
#include "framework/controls/uAbout.h"
#include "framework/controls/uGetInt.h"
#include "framework/controls/uGetStr.h"
#include "framework/controls/uGetTime.h"
#include "framework/controls/uMnemonics.h"
#include "framework/messages/uMsgDlg.h"
#include "framework/shell/uCommon.h"
#include "framework/shell/uDictionaryFile.h"
#include "framework/shell/uTranslateForm.h"

namespace {

// One scope's captions: each letter two of them share is a fault.
void AddClashes(const QString& Scope, const QStringList& Captions, std::vector<std::string>& Faults) {
  // Owners keeps, for each mnemonic letter, the shown text of the first caption that claimed it;
  // every later caption with that letter is reported against that first owner, so three sharers
  // give two faults.
  QHash<QChar, QString> Owners;
  for (const QString& Caption : Captions) {
    const QChar Key = MnemonicOf(Caption);
    // Captions without a mnemonic cannot clash and are skipped here; menu titles without one are
    // reported by AddUnmarkedMenus instead.
    if (Key.isNull()) continue;
    if (Owners.contains(Key))
      Faults.push_back(
          QString("%1: Alt+%2 on \"%3\" and \"%4\"").arg(Scope, Key, Owners[Key], ShownText(Caption)).toStdString());
    else
      Owners[Key] = ShownText(Caption);
  }
}

// Hidden items and separators give no caption, so they neither clash with nor take a letter from
// the visible ones.
QStringList ItemCaptions(const QList<QAction*>& Items) {
  QStringList Captions;
  for (const QAction* Item : Items)
    if (Item->isVisible() && !Item->isSeparator()) Captions << Item->text();
  return Captions;
}

// Only actions that open a submenu, the menu titles, must carry a mnemonic; plain items may go
// without one.
void AddUnmarkedMenus(const QString& Scope, const QList<QAction*>& Items, std::vector<std::string>& Faults) {
  for (const QAction* Item : Items)
    if (Item->menu() && Item->isVisible() && MnemonicOf(Item->text()).isNull())
      Faults.push_back((Scope + ": the menu \"" + Item->text() + "\" has no mnemonic").toStdString());
}

// What a user of Window's keyboard would stumble on.
std::vector<std::string> KeyboardFaults(QWidget* Window) {
  // The menu bar titles, the visible buttons and the labels with a buddy form one scope for the
  // whole window; each menu's items then form a scope of their own.
  std::vector<std::string> Faults;
  const QString Scope = Window->objectName();
  QStringList Captions;
  for (const QMenuBar* Bar : Window->findChildren<QMenuBar*>()) {
    Captions << ItemCaptions(Bar->actions());
    AddUnmarkedMenus(Scope, Bar->actions(), Faults);
  }
  // The window() check leaves out buttons and labels that belong to another top-level window
  // parented under this one.
  for (const QAbstractButton* Button : Window->findChildren<QAbstractButton*>())
    if (Button->window() == Window && Button->isVisible()) Captions << Button->text();
  for (const QLabel* Label : Window->findChildren<QLabel*>())
    if (Label->window() == Window && Label->isVisible() && Label->buddy()) Captions << Label->text();
  AddClashes(Scope, Captions, Faults);
  // findChildren searches recursively, so submenus and menus owned by the window's controls are
  // each checked as their own scope.
  for (const QMenu* Menu : Window->findChildren<QMenu*>()) {
    AddClashes(Scope + " " + ShownText(Menu->title()), ItemCaptions(Menu->actions()), Faults);
    AddUnmarkedMenus(Scope, Menu->actions(), Faults);
  }
  return Faults;
}

// The search starts at -1 so that index -1 can match as well; -2 means no language has the name,
// which SetUp's ASSERT_GE(Language, -1) catches.
int LanguageIndexOf(const std::string& Name) {
  for (int Index = -1; Index < Dictionary->LanguageCount; ++Index)
    if (Dictionary->LanguageName(Index) == Name) return Index;
  return -2;
}

class Keyboard : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    InitializeFramework(true);
    const int Language = LanguageIndexOf(GetParam());
    ASSERT_GE(Language, -1) << "no dictionary " << GetParam() << " beside the test";
    ChooseLanguage(Language);
    // AttachMainForm takes ownership of the window; Main is only a borrowed pointer, valid until
    // FinalizeFramework in TearDown.
    auto Owned = std::make_unique<TfMain>();
    Main = Owned.get();
    AttachMainForm(std::move(Owned));
    Main->show();
  }
  void TearDown() override { FinalizeFramework(); }

  // Checks every window that Act opens: a modal one from within its own loop
  // (Inside then runs on it before it is left), a kept one once Act has returned.
  void Open(const std::function<void()>& Act, const std::function<void(QWidget&)>& Inside = {}) {
    // Windows visible before Act are recorded so that neither the watch nor the scan below
    // mistakes the main window, or an enclosing dialog in a nested Open, for a window Act opened.
    std::set<QWidget*> Before;
    for (QWidget* Window : QApplication::topLevelWidgets())
      if (Window->isVisible()) Before.insert(Window);
    // A zero-interval timer fires on every pass of the event loop, including the nested loop a
    // modal dialog runs inside Act, so the dialog is checked before Act returns; stopping at the
    // first new modal checks it once, and closing it lets Act return.
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
      QWidget* Modal = QApplication::activeModalWidget();
      if (!Modal || Before.count(Modal)) return;
      Watch.stop();
      Check(*Modal);
      if (Inside) Inside(*Modal);
      Modal->close();
    });
    Watch.start(0);
    Act();
    Watch.stop();
    // Pending events are processed first so that a kept window Act showed is visible to the scan;
    // popup menus are top-level widgets too, and the check below skips them.
    QApplication::processEvents();
    for (QWidget* Window : QApplication::topLevelWidgets())
      if (Window->isVisible() && !Before.count(Window) && !qobject_cast<QMenu*>(Window)) {
        Check(*Window);
        if (Inside) Inside(*Window);
      }
  }

  void Check(QWidget& Window) {
    // Windows counts every window checked, and the test compares it with the number it expects to
    // open.
    ++Windows;
    for (const std::string& Fault : KeyboardFaults(&Window)) Faults.push_back(Fault);
  }

  void Trigger(const char* Item) {
    auto* Action = Main->findChild<QAction*>(Item);
    ASSERT_NE(Action, nullptr) << Item;
    Open([Action] { Action->trigger(); });
  }

  TfMain* Main = nullptr;
  int Windows = 0;
  std::vector<std::string> Faults;
};

// Eleven windows are expected: the main window, one for each of the four menu items, About, its
// system information window, the message and the three input dialogs.
TEST_P(Keyboard, NoWindowSharesAMnemonic) {
  Check(*Main);
  for (const char* Item : {"History1", "Measurement1", "GlobalOptions1", "Sounds1"}) Trigger(Item);
  Open([this] { Main->findChild<QAction*>("About")->trigger(); },
       [this](QWidget& About) {
         // The nested Open runs inside About's own loop, with About already in its Before set; if
         // ButtonSysInfo is missing, Windows falls to ten and the count fails.
         if (auto* SysInfo = About.findChild<QAbstractButton*>("ButtonSysInfo")) Open([SysInfo] { SysInfo->click(); });
         About.close();
       });
  Open([] {
    // All five buttons are shown, the largest set of captions that must share out letters.
    ShowMessageButtons("Keep the file?", mlConfirmation, DlgButtonSet({dbYes, dbYesToAll, dbNo, dbNoToAll, dbCancel}));
  });
  Open([] {
    std::int32_t Number = 5;
    GetNumber("Passes", Number, 1, nullptr, 10, 1);
  });
  Open([] {
    std::string Text = "x";
    GetText("Name", Text, "y");
  });
  Open([] {
    std::int64_t Milliseconds = 500;
    GetTime("Interval", Milliseconds, 0, nullptr, 60000, 1000);
  });
  EXPECT_EQ(Windows, 11) << "a window did not open";
  EXPECT_EQ(Faults, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Languages, Keyboard, ::testing::Values("English", "German"));

// Ctrl+C copies the results, Ctrl+S saves the chart and Ctrl+Q quits; no key
// starts two commands.
TEST(Shortcuts, TheUsualKeysOnceEach) {
  InitializeFramework(true);
  auto Owned = std::make_unique<TfMain>();
  TfMain& Main = *Owned;
  AttachMainForm(std::move(Owned));
  const std::vector<std::pair<QKeySequence, const char*>> Wanted = {
      {QKeySequence::Copy, "CopyText1"}, {QKeySequence::Save, "SaveChartPng1"}, {QKeySequence::Quit, "Exit1"}};
  // Owners maps each key sequence to the first action holding it, so a second holder fails at
  // once; value() gives an empty name for a missing key, so a shortcut no action holds fails its
  // comparison too.
  QHash<QKeySequence, QString> Owners;
  for (const QAction* Action : Main.findChildren<QAction*>())
    for (const QKeySequence& Key : Action->shortcuts()) {
      EXPECT_FALSE(Owners.contains(Key)) << Key.toString().toStdString() << " starts " << Owners[Key].toStdString()
                                         << " and " << Action->objectName().toStdString();
      Owners[Key] = Action->objectName();
    }
  for (const auto& [Key, Name] : Wanted)
    EXPECT_EQ(Owners.value(Key).toStdString(), Name) << Key.toString().toStdString();
  // Only EXPECT checks precede this call, so it is always reached.
  FinalizeFramework();
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, true); }
