// The settings file's operations on Qt windows and controls (placement, combo
// boxes, toggle buttons, check boxes), and what Qt lends the settings file: a
// window-thread timer for the periodic save and the application's activation.
#pragma once

#include <string>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QWidget;
class TDIniFile;

// Placement in the section named after the window: "WindowState" for a
// resizable one, then "Width", "Height", "Left", "Top" unless it is maximized
// (its last normal placement stays). Reading centres the window by default and
// brings it within the work area of the screen it lands on, shrunk to fit.
void RWFormPos(TDIniFile& Ini, QWidget* Form, bool Save);
// A drop-down list keeps its index, an editable combo box its text; no change
// signal while a value is set. The key comes from the control's name.
void RWComboBox(TDIniFile& Ini, const std::string& Section, QComboBox* ComboBox, bool Save);
// A toggle button's down state.
void RWButton(TDIniFile& Ini, const std::string& Section, QAbstractButton* Button, bool Save);
void RWCheckBox(TDIniFile& Ini, const std::string& Section, QCheckBox* CheckBox, bool Save);

// Installs the QTimer behind the periodic save and the watch of changed files
// on the application's activation. Call once the application object exists.
void InstallSettingsHooks();
