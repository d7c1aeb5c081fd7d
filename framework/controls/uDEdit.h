// The framework's single-line edit: Ctrl+A selects all of its text, also
// read-only and also where a menu command of the window has that shortcut.
#pragma once

#include <QLineEdit>

class QEvent;
class QKeyEvent;

class TDEdit : public QLineEdit {
 public:
  explicit TDEdit(QWidget* Parent = nullptr);

 protected:
  bool event(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
};

// The error look of an edit whose text cannot be read: grey text on white, or
// on black where the system's grey text is bright; without Error the normal
// window text on the window colour.
void SetEditError(QWidget* Control, bool Error);

// Ctrl+A with no other modifier; the edits of the framework select all on it.
bool IsSelectAllKey(const QKeyEvent& Event);
// Claims Ctrl+A before the window's shortcuts see it: true when the event was such a claim.
bool ClaimSelectAllKey(QEvent& Event);
