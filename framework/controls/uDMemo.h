// The framework's multi-line edit: Ctrl+A selects all of its text, also
// read-only (as the result panel is) and also where a menu command has that shortcut.
#pragma once

#include <QPlainTextEdit>

class TDMemo : public QPlainTextEdit {
 public:
  explicit TDMemo(QWidget* Parent = nullptr);

 protected:
  bool event(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
};
