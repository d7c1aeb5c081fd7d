#include "framework/controls/uDEdit.h"

#include <QKeyEvent>

TDEdit::TDEdit(QWidget* Parent) : QLineEdit(Parent) {}

bool TDEdit::event(QEvent* Event) { return ClaimSelectAllKey(*Event) || QLineEdit::event(Event); }

void TDEdit::keyPressEvent(QKeyEvent* Event) {
  if (!IsSelectAllKey(*Event)) return QLineEdit::keyPressEvent(Event);
  selectAll();
  Event->accept();
}

bool IsSelectAllKey(const QKeyEvent& Event) {
  return Event.key() == Qt::Key_A && (Event.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

bool ClaimSelectAllKey(QEvent& Event) {
  if (Event.type() != QEvent::ShortcutOverride || !IsSelectAllKey(static_cast<QKeyEvent&>(Event))) return false;
  Event.accept();
  return true;
}
