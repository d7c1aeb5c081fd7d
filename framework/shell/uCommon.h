// The framework's start-up and shut-down around the program's main window,
// and what the Qt application lends to the drawing-free units.
#pragma once

#include <memory>

#include "framework/controls/uDBitmap.h"

class QWidget;

// Before the main window exists. Light skips the single-instance check, the log,
// the splash screen and the update check.
void InitializeFramework(bool Light);
// Once the main window exists; the framework owns it from here on.
void AttachMainForm(std::unique_ptr<QWidget> MainForm);
// The window given to AttachMainForm; null before and after.
QWidget* ApplicationMainForm();
// After the message loop: saves the framework's settings, then frees the main
// window, MainIni (which writes the settings file) and the log, in that order.
void FinalizeFramework();

// Busy cursors, event pumping and sounds of long operations through the Qt application.
void InstallLongOperationHooks();

// The global window options, read when forms, buttons and menus paint: a
// gradient with a texture behind them (default on), and the colour of form
// backgrounds (default the button face). The setters are for the options
// dialog and for tests.
// FIXME: kept in section "Global Options" once the option table exists.
bool IsWindowBackgroundTexture();
TColor WindowBackgroundColor();
void SetWindowBackgroundTexture(bool Value);
void SetWindowBackgroundColor(TColor Value);
