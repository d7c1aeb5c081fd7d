// Translation of whole windows through the chosen language: captions, labels,
// buttons, menus, combo box items and hints of a form's controls, and Qt's own
// texts (file dialogs, context menus) through Qt's translations.
#pragma once

class QMenu;
class QObject;
class QWidget;

// The form's caption (not the main window's, named "fMain") and everything it
// owns, translated from the English texts the program gave them; the form
// then follows every later choice of language. Nothing while English is
// chosen and the form has never been translated.
void TranslateForm(QWidget* Form);
void TranslateComponent(QObject* Component);
// The menu's caption and its items' captions, submenus included.
void TranslateMenu(QMenu* Menu);

// Index (-1 for English) becomes the language at once: every window that
// TranslateForm has seen shows its texts anew, with new mnemonics, Qt's texts
// follow, and each window gets a language-change event for the texts it makes
// itself. The choice is saved with the settings.
void ChooseLanguage(int Index);

// The "Language" submenu at the end of Parent: a radio item for English and
// one for each dictionary, each named in its own language, the system's
// language marked "(Default)", the chosen one checked; a click chooses it
// (ChooseLanguage). Null, and nothing added, when there are no dictionaries.
QMenu* AddLanguageMenu(QMenu* Parent);
