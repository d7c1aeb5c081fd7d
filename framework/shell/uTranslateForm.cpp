#include "framework/shell/uTranslateForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <string>

#include "framework/controls/uDLabel.h"
#include "framework/shell/uDictionaryFile.h"

namespace {

bool LanguageChosen() { return Dictionary && Dictionary->LanguageIndex >= 0; }

QString Tr(const QString& Text) {
  return Text.isEmpty() ? Text : QString::fromStdString(Translate(Text.toStdString()));
}

// A label follows its text, as it did when it was laid out: a longer word is
// shown whole instead of cut at the old width.
void TranslateLabel(QLabel& Label) {
  Label.setText(Tr(Label.text()));
  if (!Label.wordWrap()) Label.adjustSize();
}

void TranslateActions(const QList<QAction*>& Actions) {
  for (QAction* Action : Actions)
    if (Action->menu())
      TranslateMenu(Action->menu());
    else if (!Action->isSeparator())
      Action->setText(Tr(Action->text()));
}

// Kinds whose parts are reached through the control itself, not its children.
bool OwnsItsParts(QObject* Component) { return qobject_cast<QMenuBar*>(Component) || qobject_cast<QMenu*>(Component); }

// Every control below Parent once: a window below it is a form of its own.
void TranslateChildren(QObject* Parent) {
  for (QObject* Child : Parent->children()) {
    TranslateComponent(Child);
    const auto* Widget = qobject_cast<QWidget*>(Child);
    if (!(Widget && Widget->isWindow()) && !OwnsItsParts(Child)) TranslateChildren(Child);
  }
}

void TranslateKind(QObject* Component) {
  if (auto* Label = dynamic_cast<TDLabel*>(Component))
    Label->SetCaption(Tr(Label->Caption()));
  else if (auto* PlainLabel = qobject_cast<QLabel*>(Component))
    TranslateLabel(*PlainLabel);
  else if (auto* Button = qobject_cast<QAbstractButton*>(Component))
    Button->setText(Tr(Button->text()));
  else if (auto* Bar = qobject_cast<QMenuBar*>(Component))
    TranslateActions(Bar->actions());
  else if (auto* Menu = qobject_cast<QMenu*>(Component))
    TranslateMenu(Menu);
  else if (auto* Pages = qobject_cast<QTabWidget*>(Component))
    for (int i = 0; i < Pages->count(); ++i) Pages->setTabText(i, Tr(Pages->tabText(i)));
  else if (auto* Combo = qobject_cast<QComboBox*>(Component))
    for (int i = 0; i < Combo->count(); ++i) Combo->setItemText(i, Tr(Combo->itemText(i)));
}

}  // namespace

void TranslateForm(QWidget* Form) {
  if (!LanguageChosen()) return;
  if (Form->objectName() != "fMain") Form->setWindowTitle(Tr(Form->windowTitle()));
  TranslateChildren(Form);
}

void TranslateComponent(QObject* Component) {
  if (!LanguageChosen()) return;
  auto* Widget = qobject_cast<QWidget*>(Component);
  if (Widget && Widget->isWindow()) return TranslateForm(Widget);
  if (Widget) Widget->setToolTip(Tr(Widget->toolTip()));
  TranslateKind(Component);
}

void TranslateMenu(QMenu* Menu) {
  Menu->setTitle(Tr(Menu->title()));
  TranslateActions(Menu->actions());
}

QMenu* AddLanguageMenu(QMenu* Parent) {
  if (!Dictionary || Dictionary->LanguageCount == 0) return nullptr;
  QMenu* Menu = Parent->addMenu("Language");
  Menu->setObjectName("Language1");
  auto* Group = new QActionGroup(Menu);
  for (int Index = -1; Index < Dictionary->LanguageCount; ++Index) {
    std::string Caption = Dictionary->LanguageName(Index);
    if (Index == Dictionary->DefaultLanguageIndex) Caption += " (" + Translate("Default") + ")";
    QAction* Item = Menu->addAction(QString::fromStdString(Caption));
    Item->setCheckable(true);
    Item->setActionGroup(Group);
    Item->setChecked(Index == Dictionary->LanguageIndex);
    QObject::connect(Item, &QAction::triggered, [Index] {
      if (Dictionary) Dictionary->LanguageIndex = Index;
    });
  }
  // The settings file may have been read again since.
  QObject::connect(Menu, &QMenu::aboutToShow, [Menu] {
    const QList<QAction*> Items = Menu->actions();
    for (int i = 0; i < Items.size(); ++i) Items[i]->setChecked(Dictionary && i - 1 == Dictionary->LanguageIndex);
  });
  return Menu;
}
