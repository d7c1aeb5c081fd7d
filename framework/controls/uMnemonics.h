// Mnemonics, the underlined letters that Alt reaches, kept distinct: in a window
// among its menu titles, buttons and labels with a buddy, in a menu among its items.
#pragma once

#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

// The letter after the first single '&' in upper case; null without one ("&&"
// shows a plain '&').
QChar MnemonicOf(const QString& Caption);
// The caption as shown: its marks dropped, "&&" as '&'.
QString ShownText(const QString& Caption);

// The captions with distinct mnemonics. A marked letter stays while it is free
// (not in Taken, not kept by an earlier caption); every other caption gets the
// first free letter or digit of its text, the first ones of its words before
// the rest, and loses its mark when none is free. Captions already fine are
// returned as they are.
QStringList WithDistinctMnemonics(const QStringList& Captions, const QString& Taken = {});

// The titles of the window's menu bar, its buttons and its labels with a buddy
// (those not hidden), then the items of each of its menus. Translated captions,
// which lose their marks, get new ones here.
void AssignMnemonics(QWidget* Window);
// The menu's visible items, and those of its submenus.
void AssignMnemonics(QMenu* Menu);
