// Menus drawn by the framework: pictures beside the items, shadowed texts,
// gradients that follow the window-texture option, and a toolbar of the menu's commands.
#pragma once

#include <QIcon>
#include <QString>
#include <cstdint>

class QAction;
class QKeyCombination;
class QWidget;

// A shortcut: a key code (0 .. 255, the numbering of the key table) with modifier flags.
using TShortCut = std::uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// "Shift+", "Ctrl+", "Alt+" for the modifiers present, then the key's name;
// a key without a name gives "SC: " and its code, code 0 an empty text.
QString ShortCutToText(TShortCut ShortCut);
// The Qt key with its modifiers in that numbering; 0 for a key it has no code for.
TShortCut ShortCutFromKey(QKeyCombination Key);

// An item's component name: the submenu's name for a submenu item.
QString ItemName(const QAction& Item);
// The item's picture from GraphDir "Images/", by its name without trailing
// digits (and then one "_"), shortened before each last upper-case letter until
// a file is found: ViewAllLogFiles1 tries ViewAllLogFiles, ViewAllLog, ViewAll,
// View. A "@2x" file beside it serves screens with twice the pixels.
QIcon FindItemPicture(const QString& Name);

// Makes a menu bar or pop-up menu and every menu below it drawn by the
// framework, and gives each item without a picture its picture.
void DecorateMenu(QWidget* Menu);
// One flat 22 x 22 button (named item + "I") per command with a picture on the
// panel, a bevel (named top-level item + "Bevel") after each top-level item's
// buttons; the Help menu and items of no use on a toolbar get none.
void MenuToToolbar(QWidget* Menu, QWidget* Panel);
// Caption, checked, enabled and visible state of Source's items onto Target's,
// matched from the last item to the first and into submenus.
void CopyMenuState(QWidget* Source, QWidget* Target);

// The window's menu bar (else its first pop-up menu) decorated, and its
// "PanelTool" panel, when it has one, filled with the toolbar.
void DecorateFormMenu(QWidget* Form);
