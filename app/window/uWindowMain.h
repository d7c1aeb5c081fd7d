// The desktop program's start and end around its main window, written once
// for the program and for the benchmark that times the very same program.
#pragma once

#include <QApplication>
#include <functional>
#include <memory>

class TfMain;

// What a caller adds to the program's start.
struct TWindowStart {
  // Makes the application from the command line (one that times its events,
  // say); none: a plain QApplication.
  std::function<std::unique_ptr<QApplication>(int& argc, char** argv)> MakeApplication;
  // Called once the main window is shown, before the message loop runs.
  std::function<void(TfMain&)> Shown;
};

// Answers --help and --version on the terminal; else starts the framework,
// shows the main window and runs the message loop until the window closes.
// The exit status.
int RunWindowProgram(int& argc, char** argv, const TWindowStart& Start = {});
