#include "framework/controls/uDMemo.h"

#include <QKeyEvent>

#include "framework/controls/uDEdit.h"

TDMemo::TDMemo(QWidget* Parent) : QPlainTextEdit(Parent) {}

bool TDMemo::event(QEvent* Event) { return ClaimSelectAllKey(*Event) || QPlainTextEdit::event(Event); }

// A read-only text takes no keyboard selection of its own; this key selects all the same.
void TDMemo::keyPressEvent(QKeyEvent* Event) {
  if (!IsSelectAllKey(*Event)) return QPlainTextEdit::keyPressEvent(Event);
  selectAll();
  Event->accept();
}
