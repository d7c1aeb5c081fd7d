/*
 * Parses and rewrites the '&' marks in captions so that captions shown together each get a
 * different Alt letter. Shown turns a caption into its displayed text plus the position of its
 * mark, and Marked turns text and a position back into a caption. WithDistinctMnemonics first
 * keeps every mark whose letter is still free, then gives the remaining captions a free letter
 * found by FreePlace. AssignMnemonics gathers the captions of a window or menu as TCaptioned
 * items, each carrying a setter. Distinguish writes back only the captions that changed, and the
 * walk then descends into menus.
 */
#include "framework/controls/uMnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <vector>

namespace {

// A caption as shown, and where its mark stands in that text (-1 without one).
struct TShown {
  QString Text;
  qsizetype Mark = -1;
};

TShown Shown(const QString& Caption) {
  TShown Result;
  for (qsizetype i = 0; i < Caption.size(); ++i) {
    // A lone '&' at the very end stays as text. For "&&" the index moves onto the second '&',
    // which is appended as one literal '&'.
    if (Caption[i] == '&' && i + 1 < Caption.size()) {
      ++i;
      // Only the first mark counts, and Mark indexes the shown text: "Save &As" gives "Save As"
      // with Mark 5.
      if (Caption[i] != '&' && Result.Mark < 0) Result.Mark = Result.Text.size();
    }
    Result.Text += Caption[i];
  }
  return Result;
}

// The shown text with its '&'s doubled and a mark before Mark.
QString Marked(const QString& Text, qsizetype Mark) {
  QString Result;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    // A Mark of -1 inserts no '&', so the caption comes back without a mark.
    if (i == Mark) Result += '&';
    Result += Text[i];
    // A literal '&' is doubled again so it is not taken for a mark.
    if (Text[i] == '&') Result += '&';
  }
  return Result;
}

bool StartsWord(const QString& Text, qsizetype At) { return At == 0 || !Text[At - 1].isLetterOrNumber(); }

// The first place in Text whose letter is free: word starts first.
qsizetype FreePlace(const QString& Text, const QString& Used) {
  for (const bool WordStart : {true, false})
    for (qsizetype i = 0; i < Text.size(); ++i)
      if (Text[i].isLetterOrNumber() && StartsWord(Text, i) == WordStart && !Used.contains(Text[i].toUpper())) return i;
  return -1;
}

// A caption and how to change it.
struct TCaptioned {
  QString Caption;
  std::function<void(const QString&)> Set;
};

void Distinguish(const std::vector<TCaptioned>& Items) {
  QStringList Captions;
  for (const TCaptioned& Item : Items) Captions << Item.Caption;
  const QStringList Result = WithDistinctMnemonics(Captions);
  // Only changed captions go through the setter, so untouched widgets and actions keep their text
  // exactly.
  for (std::size_t i = 0; i < Items.size(); ++i)
    if (Result[qsizetype(i)] != Items[i].Caption) Items[i].Set(Result[qsizetype(i)]);
}

void AddActions(std::vector<TCaptioned>& Items, const QList<QAction*>& Actions) {
  for (QAction* Action : Actions)
    if (Action->isVisible() && !Action->isSeparator() && !Action->text().isEmpty())
      Items.push_back({Action->text(), [Action](const QString& Text) { Action->setText(Text); }});
}

// Children drawn in the window itself, not in a window of their own.
template <class TChild>
QList<TChild*> OwnChildren(QWidget* Window) {
  QList<TChild*> Result;
  for (TChild* Child : Window->findChildren<TChild*>())
    if (Child->window() == Window && Child->isVisibleTo(Window)) Result << Child;
  return Result;
}

}  // namespace

QChar MnemonicOf(const QString& Caption) {
  const TShown Text = Shown(Caption);
  return Text.Mark < 0 ? QChar() : Text.Text[Text.Mark].toUpper();
}

QString ShownText(const QString& Caption) { return Shown(Caption).Text; }

QStringList WithDistinctMnemonics(const QStringList& Captions, const QString& Taken) {
  QString Used = Taken.toUpper();
  std::vector<bool> Kept(std::size_t(Captions.size()), false);
  for (qsizetype i = 0; i < Captions.size(); ++i) {
    const QChar Key = MnemonicOf(Captions[i]);
    // First pass: when two captions mark the same letter, the earlier one keeps it and the later
    // one is treated in the second pass.
    if (Key.isLetterOrNumber() && !Used.contains(Key)) {
      Used += Key;
      Kept[std::size_t(i)] = true;
    }
  }
  QStringList Result = Captions;
  for (qsizetype i = 0; i < Captions.size(); ++i) {
    if (Kept[std::size_t(i)]) continue;
    const TShown Text = Shown(Captions[i]);
    const qsizetype Place = FreePlace(Text.Text, Used);
    // With no free letter, a caption without a mark is left alone. A caption that has a mark is
    // rewritten without it (Place is -1).
    if (Place < 0 && Text.Mark < 0) continue;
    if (Place >= 0) Used += Text.Text[Place].toUpper();
    Result[i] = Marked(Text.Text, Place);
  }
  return Result;
}

void AssignMnemonics(QWidget* Window) {
  std::vector<TCaptioned> Items;
  for (QMenuBar* Bar : OwnChildren<QMenuBar>(Window)) AddActions(Items, Bar->actions());
  for (QAbstractButton* Button : OwnChildren<QAbstractButton>(Window))
    if (!Button->text().isEmpty())
      Items.push_back({Button->text(), [Button](const QString& Text) { Button->setText(Text); }});
  for (QLabel* Label : OwnChildren<QLabel>(Window))
    if (Label->buddy()) Items.push_back({Label->text(), [Label](const QString& Text) { Label->setText(Text); }});
  Distinguish(Items);
  // Each menu found anywhere under the window gets its own set of distinct letters, independent of
  // the window's captions.
  for (QMenu* Menu : Window->findChildren<QMenu*>()) AssignMnemonics(Menu);
}

void AssignMnemonics(QMenu* Menu) {
  std::vector<TCaptioned> Items;
  AddActions(Items, Menu->actions());
  Distinguish(Items);
  for (QAction* Action : Menu->actions())
    if (Action->menu()) AssignMnemonics(Action->menu());
}
