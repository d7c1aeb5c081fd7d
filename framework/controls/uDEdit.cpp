/*
 * Ctrl+A is handled in two steps. First, event() accepts the ShortcutOverride for that key, so no
 * shortcut of the window takes it. The key press that follows then reaches keyPressEvent, which
 * selects all. SetEditError recolours any control's palette.
 */
#include "framework/controls/uDEdit.h"

#include <QKeyEvent>

#include "framework/controls/uDBitmap.h"

TDEdit::TDEdit(QWidget* Parent) : QLineEdit(Parent) {}

bool TDEdit::event(QEvent* Event) { return ClaimSelectAllKey(*Event) || QLineEdit::event(Event); }

void TDEdit::keyPressEvent(QKeyEvent* Event) {
  if (!IsSelectAllKey(*Event)) return QLineEdit::keyPressEvent(Event);
  selectAll();
  Event->accept();
}

bool IsSelectAllKey(const QKeyEvent& Event) {
  // The keypad flag is masked off, so Ctrl+A from either key source matches; any added Shift or
  // Alt does not.
  return Event.key() == Qt::Key_A && (Event.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

bool ClaimSelectAllKey(QEvent& Event) {
  if (Event.type() != QEvent::ShortcutOverride || !IsSelectAllKey(static_cast<QKeyEvent&>(Event))) return false;
  Event.accept();
  return true;
}

void SetEditError(QWidget* Control, bool Error) {
  QPalette Palette = Control->palette();
  QRgb Text = ColorToRGB(clWindowText), Base = ColorToRGB(clWindow);
  if (Error) {
    Text = ColorToRGB(clGrayText);
    // Weights 2, 4 and 1 give at most 1785. For example, grey 192,192,192 gives 1344, which counts
    // as bright and so gets a black base.
    const bool Bright = qRed(Text) * 2 + qGreen(Text) * 4 + qBlue(Text) > 1020;
    Base = ColorToRGB(Bright ? clBlack : clWhite);
  }
  Palette.setColor(QPalette::Text, QColor::fromRgb(Text));
  Palette.setColor(QPalette::Base, QColor::fromRgb(Base));
  Control->setPalette(Palette);
}
