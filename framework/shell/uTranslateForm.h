// Translation of whole windows through the chosen language: captions, labels,
// buttons, menus, combo box items and hints of a form's controls.
#pragma once

class QMenu;
class QObject;
class QWidget;

// The form's caption (not the main window's, named "fMain") and everything it
// owns; nothing while no language is chosen.
void TranslateForm(QWidget* Form);
void TranslateComponent(QObject* Component);
// The menu's caption and its items' captions, submenus included.
void TranslateMenu(QMenu* Menu);

// The "Language" submenu at the end of Parent: a radio item for English and
// one for each dictionary, the system's language marked "(Default)", the chosen
// one checked. A click chooses for the next start; texts shown stay as they
// are. Null, and nothing added, when there are no dictionaries.
QMenu* AddLanguageMenu(QMenu* Parent);
