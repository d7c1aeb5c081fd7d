// The framework's start-up and shut-down around the program's main window,
// and what the Qt application lends to the drawing-free units.
#pragma once

class QWidget;

// Before the main window exists. Light skips the single-instance check, the log,
// the splash screen and the update check.
void InitializeFramework(bool Light);
// Once the main window exists; the framework owns it from here on.
void AttachMainForm(QWidget* MainForm);
// After the message loop: frees the main window and the framework's objects.
void FinalizeFramework();

// Busy cursors, event pumping and sounds of long operations through the Qt application.
void InstallLongOperationHooks();
