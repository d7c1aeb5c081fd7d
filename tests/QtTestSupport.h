// Helpers of the Qt tests: answering a modal message box from within its own
// event loop, as a user would.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <memory>

// Act runs on the next modal message box, from within its own event loop.
inline std::unique_ptr<QTimer> OnNextBox(std::function<void(QMessageBox&)> Act) {
  auto Timer = std::make_unique<QTimer>();
  QObject::connect(Timer.get(), &QTimer::timeout, [Timer = Timer.get(), Act] {
    if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      Timer->stop();
      Act(*Box);
    }
  });
  Timer->start(0);
  return Timer;
}

inline void ClickButton(QMessageBox& Box, const QString& Caption) {
  for (QAbstractButton* Button : Box.buttons())
    if (Button->text() == Caption) Button->click();
}
