#include "framework/shell/uTranslateForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTranslator>
#include <string>

#include "framework/controls/uDLabel.h"
#include "framework/controls/uMnemonics.h"
#include "framework/shell/uDictionaryFile.h"

namespace {

// The mark of a window that follows the chosen language.
constexpr const char* kFollowsLanguage = "FollowsLanguage";
// A menu item that names a language in that language, the same in every one.
constexpr const char* kOwnName = "OwnName";
// The translator of Qt's own texts, a child of the application.
constexpr const char* kQtTexts = "QtTexts";

bool LanguageChosen() { return Dictionary && Dictionary->LanguageIndex >= 0; }

QString Tr(const QString& Text) {
  return Text.isEmpty() ? Text : QString::fromStdString(Translate(Text.toStdString()));
}

// The text shown as Key of Object, in the chosen language. It is translated
// from the English text the program gave: kept from the last translation while
// the object still shows what that made (mnemonics aside, which the window
// moves), else the text shown, which the program has set since.
QString Translated(QObject& Object, const QByteArray& Key, const QString& Shown) {
  const QByteArray SourceKey = "Source." + Key, MadeKey = "Made." + Key;
  const QVariant Kept = Object.property(SourceKey);
  const bool Unchanged = Kept.isValid() && ShownText(Object.property(MadeKey).toString()) == ShownText(Shown);
  const QString English = Unchanged ? Kept.toString() : Shown;
  const QString Result = Tr(English);
  Object.setProperty(SourceKey, English);
  Object.setProperty(MadeKey, Result);
  return Result;
}

// A label follows its text, as it did when it was laid out: a longer word is
// shown whole instead of cut at the old width.
void TranslateLabel(QLabel& Label) {
  Label.setText(Translated(Label, "text", Label.text()));
  if (!Label.wordWrap()) Label.adjustSize();
}

void TranslateActions(const QList<QAction*>& Actions) {
  for (QAction* Action : Actions)
    if (Action->menu())
      TranslateMenu(Action->menu());
    else if (!Action->isSeparator() && !Action->property(kOwnName).toBool())
      Action->setText(Translated(*Action, "text", Action->text()));
}

// A drop-down list's items. The items of an editable box are values the user
// may type (file names, sizes), not texts to translate.
void TranslateItems(QComboBox& Combo) {
  for (int i = 0; i < Combo.count(); ++i) {
    const QString Text = Translated(Combo, "item" + QByteArray::number(i), Combo.itemText(i));
    if (Text != Combo.itemText(i)) Combo.setItemText(i, Text);
  }
}

// Kinds whose parts are reached through the control itself, not its children.
bool OwnsItsParts(QObject* Component) { return qobject_cast<QMenuBar*>(Component) || qobject_cast<QMenu*>(Component); }

void TranslateKind(QObject* Component) {
  if (auto* Label = dynamic_cast<TDLabel*>(Component))
    Label->SetCaption(Translated(*Label, "Caption", Label->Caption()));
  else if (auto* PlainLabel = qobject_cast<QLabel*>(Component))
    TranslateLabel(*PlainLabel);
  else if (auto* Button = qobject_cast<QAbstractButton*>(Component))
    Button->setText(Translated(*Button, "text", Button->text()));
  else if (auto* Bar = qobject_cast<QMenuBar*>(Component))
    TranslateActions(Bar->actions());
  else if (auto* Menu = qobject_cast<QMenu*>(Component))
    TranslateMenu(Menu);
  else if (auto* Pages = qobject_cast<QTabWidget*>(Component))
    for (int i = 0; i < Pages->count(); ++i)
      Pages->setTabText(i, Translated(*Pages, "tab" + QByteArray::number(i), Pages->tabText(i)));
  else if (auto* Combo = qobject_cast<QComboBox*>(Component); Combo && !Combo->isEditable())
    TranslateItems(*Combo);
}

// One control; a window is a form of its own.
void Retranslate(QObject* Component) {
  auto* Widget = qobject_cast<QWidget*>(Component);
  if (Widget && Widget->isWindow()) return TranslateForm(Widget);
  if (Widget) Widget->setToolTip(Translated(*Widget, "toolTip", Widget->toolTip()));
  TranslateKind(Component);
}

// Every control below Parent once.
void TranslateChildren(QObject* Parent) {
  for (QObject* Child : Parent->children()) {
    Retranslate(Child);
    const auto* Widget = qobject_cast<QWidget*>(Child);
    if (!(Widget && Widget->isWindow()) && !OwnsItsParts(Child)) TranslateChildren(Child);
  }
}

// Qt's locale of a language named in English ("German"); C when Qt knows none.
QLocale LocaleOfLanguage(const QString& Name) {
  for (int Language = QLocale::C + 1; Language <= QLocale::LastLanguage; ++Language)
    if (QLocale::languageToString(QLocale::Language(Language)) == Name) return QLocale(QLocale::Language(Language));
  return QLocale::c();
}

// Qt's own texts in the chosen language, when Qt has a translation for it.
void FollowLanguageInQtTexts() {
  const QString Wanted =
      LanguageChosen() ? QString::fromStdString(Dictionary->LanguageName(Dictionary->LanguageIndex)) : QString();
  auto* Texts = qApp->findChild<QTranslator*>(kQtTexts, Qt::FindDirectChildrenOnly);
  if (Texts && Texts->property("Language").toString() == Wanted) return;
  // Its end takes it out of the application.
  delete Texts;
  const QLocale Locale = LocaleOfLanguage(Wanted);
  if (Wanted.isEmpty() || Locale.language() == QLocale::C) return;
  Texts = new QTranslator(qApp);
  Texts->setObjectName(kQtTexts);
  Texts->setProperty("Language", Wanted);
  if (Texts->load(Locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(Texts);
}

// Each language by its own name, the system's one marked in the chosen language.
void ShowLanguages(QMenu* Menu) {
  if (!Dictionary) return;
  const QList<QAction*> Items = Menu->actions();
  for (int i = 0; i < Items.size(); ++i) {
    const int Index = i - 1;
    std::string Caption = Dictionary->OwnName(Index);
    if (Index == Dictionary->DefaultLanguageIndex) Caption += " (" + Translate("Default") + ")";
    Items[i]->setText(QString::fromStdString(Caption));
    // The settings file may have been read again since.
    Items[i]->setChecked(Index == Dictionary->LanguageIndex);
  }
  AssignMnemonics(Menu);
}

}  // namespace

void TranslateForm(QWidget* Form) {
  const bool Followed = Form->property(kFollowsLanguage).toBool();
  Form->setProperty(kFollowsLanguage, true);
  FollowLanguageInQtTexts();
  if (!LanguageChosen() && !Followed) return;
  if (Form->objectName() != "fMain") Form->setWindowTitle(Translated(*Form, "windowTitle", Form->windowTitle()));
  TranslateChildren(Form);
}

void TranslateComponent(QObject* Component) {
  if (LanguageChosen()) Retranslate(Component);
}

void TranslateMenu(QMenu* Menu) {
  Menu->setTitle(Translated(*Menu, "title", Menu->title()));
  TranslateActions(Menu->actions());
}

void ChooseLanguage(int Index) {
  if (!Dictionary) return;
  Dictionary->ChooseLanguage(Index);
  FollowLanguageInQtTexts();
  for (QWidget* Window : QApplication::topLevelWidgets()) {
    if (!Window->property(kFollowsLanguage).toBool()) continue;
    TranslateForm(Window);
    if (Window->isVisible()) AssignMnemonics(Window);
  }
  for (QWidget* Window : QApplication::topLevelWidgets()) {
    QEvent Change(QEvent::LanguageChange);
    QApplication::sendEvent(Window, &Change);
  }
}

QMenu* AddLanguageMenu(QMenu* Parent) {
  if (!Dictionary || Dictionary->LanguageCount == 0) return nullptr;
  QMenu* Menu = Parent->addMenu("Language");
  Menu->setObjectName("Language1");
  auto* Group = new QActionGroup(Menu);
  for (int Index = -1; Index < Dictionary->LanguageCount; ++Index) {
    QAction* Item = Menu->addAction(QString());
    Item->setProperty(kOwnName, true);
    Item->setCheckable(true);
    Item->setActionGroup(Group);
    QObject::connect(Item, &QAction::triggered, [Index] { ChooseLanguage(Index); });
  }
  ShowLanguages(Menu);
  QObject::connect(Menu, &QMenu::aboutToShow, [Menu] { ShowLanguages(Menu); });
  return Menu;
}
