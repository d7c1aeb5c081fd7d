// Helpers of the Qt tests: answering a modal message box or the framework's
// message dialog from within its own event loop, as a user would.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <memory>

#include "TestSupport.h"
#include "framework/files/uFiles.h"
#include "framework/messages/uMsgDlg.h"

// Act runs on the next modal widget of type TBox, from within its own event loop.
template <class TBox>
std::unique_ptr<QTimer> OnNextModal(std::function<void(TBox&)> Act) {
  auto Timer = std::make_unique<QTimer>();
  QObject::connect(Timer.get(), &QTimer::timeout, [Timer = Timer.get(), Act] {
    if (auto* Box = dynamic_cast<TBox*>(QApplication::activeModalWidget())) {
      Timer->stop();
      Act(*Box);
    }
  });
  Timer->start(0);
  return Timer;
}

// Act runs on the next modal message box.
inline std::unique_ptr<QTimer> OnNextBox(std::function<void(QMessageBox&)> Act) {
  return OnNextModal<QMessageBox>(std::move(Act));
}

// Act runs on the next showing of the message dialog.
inline std::unique_ptr<QTimer> OnNextDialog(std::function<void(TfMsgDlg&)> Act) {
  return OnNextModal<TfMsgDlg>(std::move(Act));
}

inline void ClickButton(QMessageBox& Box, const QString& Caption) {
  for (QAbstractButton* Button : Box.buttons())
    if (Button->text() == Caption) Button->click();
}

// Clicks the visible button whose caption, accelerator marks aside, is Caption's.
inline void ClickButton(QWidget& Dialog, const QString& Caption) {
  const QString Wanted = QString(Caption).remove('&');
  for (QAbstractButton* Button : Dialog.findChildren<QAbstractButton*>())
    if (Button->isVisible() && QString(Button->text()).remove('&') == Wanted) {
      Button->click();
      return;
    }
}

// A key pressed where the user's keyboard goes: to the window's focus widget,
// or to the window itself when nothing in it has the focus.
inline void TypeKey(QWidget& Window, Qt::Key Key) {
  QWidget* Focus = Window.focusWidget() ? Window.focusWidget() : &Window;
  QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier);
  QApplication::sendEvent(Focus, &Press);
}

// Settings, log and temporary files of a test program stay in a folder of its own.
inline TTempFolder& PrivateRoot() {
  static TTempFolder Root;
  return Root;
}

// Before the application object: the offscreen platform unless another is
// asked for, and with PrivateFolders the home, temporary, runtime, cache and
// settings folders inside PrivateRoot, in English with the C locale's numbers,
// as a later run (the first run opens the global options by itself).
inline void PrepareGuiTestRun(bool PrivateFolders) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!PrivateFolders) return;
  const std::string& Root = PrivateRoot().Path;
  setenv("HOME", Root.c_str(), 1);
  setenv("TMPDIR", Root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (Root + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (Root + "/data").c_str(), 1);
  // The root is the user's alone, as the runtime folder that the login makes.
  setenv("XDG_RUNTIME_DIR", Root.c_str(), 1);
  setenv("XDG_CACHE_HOME", (Root + "/cache").c_str(), 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  InitializeFiles();
  UserDataDirExisted = true;
}

// The main of a Qt test program: PrepareGuiTestRun, an application that stays
// when its last window closes, then every test.
inline int RunGuiTests(int argc, char** argv, bool PrivateFolders) {
  PrepareGuiTestRun(PrivateFolders);
  QApplication Application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
