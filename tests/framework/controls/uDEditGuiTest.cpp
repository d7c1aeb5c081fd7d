// Ctrl+A in the framework's single- and multi-line edits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <functional>
#include <memory>

#include "framework/controls/uDEdit.h"
#include "framework/controls/uDMemo.h"

namespace {

// One edit under test, seen through what a user sees of it.
struct TEditCase {
  const char* Name;
  std::function<QWidget*()> Make;
  // Returns what the user would see selected in the widget passed in; each case pairs it with the
  // maker of the same widget type, since the cast inside assumes that type.
  std::function<QString(QWidget*)> Selected;
  // The whole text, which Ctrl+A must select in full.
  QString All;
};

const QString EditText = "first words";
// The line break makes select-all span two paragraphs, so the memo case covers more than one line.
const QString MemoText = "first line\nsecond line";

QWidget* NewEdit(bool ReadOnly) {
  auto* Edit = new TDEdit;
  Edit->setText(EditText);
  Edit->setReadOnly(ReadOnly);
  // With the cursor at the start and nothing selected, any selection seen later comes from the key
  // press alone.
  Edit->setCursorPosition(0);
  return Edit;
}

QWidget* NewMemo(bool ReadOnly) {
  auto* Memo = new TDMemo;
  Memo->setPlainText(MemoText);
  Memo->setReadOnly(ReadOnly);
  Memo->moveCursor(QTextCursor::Start);
  return Memo;
}

QString EditSelection(QWidget* W) { return static_cast<TDEdit*>(W)->selectedText(); }

QString MemoSelection(QWidget* W) {
  // QTextCursor::selectedText joins paragraphs with U+2029 rather than '\n'; replacing it lets the
  // result compare equal to MemoText.
  return static_cast<TDMemo*>(W)->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n');
}

const TEditCase Cases[] = {
    {"Edit", [] { return NewEdit(false); }, EditSelection, EditText},
    {"ReadOnlyEdit", [] { return NewEdit(true); }, EditSelection, EditText},
    {"Memo", [] { return NewMemo(false); }, MemoSelection, MemoText},
    {"ReadOnlyMemo", [] { return NewMemo(true); }, MemoSelection, MemoText},
};

// True when the control claimed the key ahead of the window's shortcuts.
bool Press(QWidget* Control, Qt::KeyboardModifiers Modifiers) {
  QKeyEvent Override(QEvent::ShortcutOverride, Qt::Key_A, Modifiers, "a");
  // The override event is ignored first, so isAccepted afterwards reports only whether the control
  // accepted it.
  Override.ignore();
  // Qt sends ShortcutOverride before the key press, and a widget that accepts it gets the key
  // ahead of the window's shortcuts.
  QApplication::sendEvent(Control, &Override);
  QKeyEvent Key(QEvent::KeyPress, Qt::Key_A, Modifiers, "a");
  QApplication::sendEvent(Control, &Key);
  return Override.isAccepted();
}

TEST(DEdit, ControlASelectsAllAlsoReadOnly) {
  for (const auto& Case : Cases) {
    // A fresh control for each case, so no selection is left over from an earlier case.
    std::unique_ptr<QWidget> Control(Case.Make());
    EXPECT_TRUE(Press(Control.get(), Qt::ControlModifier)) << Case.Name;
    EXPECT_EQ(Case.Selected(Control.get()), Case.All) << Case.Name;
  }
}

TEST(DEdit, ControlAWithAnotherModifierSelectsNothing) {
  for (const auto& Case : Cases) {
    // Shift or Alt added to Control must leave the key to the window and select nothing.
    for (auto Modifiers : {Qt::ControlModifier | Qt::ShiftModifier, Qt::ControlModifier | Qt::AltModifier}) {
      std::unique_ptr<QWidget> Control(Case.Make());
      EXPECT_FALSE(Press(Control.get(), Modifiers)) << Case.Name;
      EXPECT_EQ(Case.Selected(Control.get()), "") << Case.Name;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // An offscreen platform is used unless one is already chosen, so the test runs without a
  // display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
