// The framework's start-up and shut-down around the program's main window, the
// File, Options and Help menus every program shares with the global options
// behind them, and what the Qt application lends to the drawing-free units.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "framework/controls/uDBitmap.h"
#include "framework/shell/uGlobalOptions.h"

class QAction;
class QMenu;
class QWidget;

// Before the main window exists. Light skips the single-instance check, the log,
// the splash screen and the update check; so does the first run for the
// update check, and a build without an update address never checks.
void InitializeFramework(bool Light);
// Once the main window exists; the framework owns it from here on. Reads the
// command line, adds the common menus and translates the window; on the first
// run it also opens the global options, whose OK writes the entries they
// propose. A due update check starts in the background once the window shows.
void AttachMainForm(std::unique_ptr<QWidget> MainForm);
// The window given to AttachMainForm; null before and after.
QWidget* ApplicationMainForm();
// After the message loop: saves the framework's settings, then frees the main
// window, the dictionary, MainIni (which writes the settings file) and the log,
// in that order.
void FinalizeFramework();

// The process's command line, without the options that Qt took for itself.
std::string ProcessCommandLine();

// Busy cursors, event pumping and sounds of long operations through the Qt application.
void InstallLongOperationHooks();

// The items and handlers of the common menus.
class TCommonMenu {
 public:
  TCommonMenu() = default;
  TCommonMenu(const TCommonMenu&) = delete;
  TCommonMenu& operator=(const TCommonMenu&) = delete;
  ~TCommonMenu();

  // Fills the top-level items "File1", "Options1" and "Help1" of the form's
  // menu bar (or of its first pop-up menu); a missing one is skipped.
  void CreateCommonMenu(QWidget* Form);
  // "Check For Update...": the check on a thread of its own while the item is
  // disabled. A build without an update address shows the item disabled, its
  // tooltip saying why.
  void CheckForUpdateClick();
  // The check at start-up, the same way, once the main window shows; what it
  // does not ask (a failure, an older version on the web) it only logs.
  void CheckForUpdateAutomatically();
  // Waits for a running check; what it still asks gets no answer.
  void FinishCheck();
  bool CheckRunning() const { return CheckThread.joinable() && !CheckDone; }

  QAction* CheckForUpdateItem = nullptr;
  QMenu* LoggingLevelItem = nullptr;

 private:
  void AddFileItems(QMenu& Menu);
  void AddOptionsItems(QMenu& Menu);
  void AddHelpItems(QMenu& Menu);
  void AddLoggingLevels(QMenu& Menu);
  void StartCheck(bool Manual);

  std::thread CheckThread;
  std::atomic<bool> CheckDone{true};
};

extern TCommonMenu CommonMenu;

// The options dialog on the global options.
void ShowGlobalOptions();
// What a changed global option does at once (Option: a TGlobalOption).
void GlobalOptionChanged(int Option);
// Opens a file, folder or web address in the user's program for it, without
// waiting for that program; a failure to open asks Retry or Ignore.
void ShellOpen(const std::string& Target);

// The global window options, read when forms, buttons and menus paint: a
// gradient with a texture behind them, and the colour of form backgrounds.
// The setters are for tests.
bool IsWindowBackgroundTexture();
TColor WindowBackgroundColor();
void SetWindowBackgroundTexture(bool Value);
void SetWindowBackgroundColor(TColor Value);
