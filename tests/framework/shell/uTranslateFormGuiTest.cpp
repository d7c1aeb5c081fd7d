// Translating whole windows: which controls' texts change, and that the main
// window's caption and every text without a chosen language stay as written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <filesystem>
#include <optional>

#include "FileContent.h"
#include "TestSupport.h"
#include "framework/controls/uDButton.h"
#include "framework/controls/uDLabel.h"
#include "framework/controls/uMnemonics.h"
#include "framework/shell/uDictionaryFile.h"
#include "framework/shell/uTranslateForm.h"

namespace {

// Each test gets a fresh folder whose German dictionary becomes the shared Translator, freed again
// in TearDown. Build then makes the windows, and the raw pointers below are owned through Qt's
// parent chain under Form.
class TranslateFormTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(Folder / "Languages");
    // Each line pairs an English key with its German text. The German,Deutsch line gives the
    // language its own name in the language menu.
    WriteFileBytes(Folder / "Languages/German.csv",
                   "File,Datei\nOpen,Öffnen\nOptions,Optionen\nBuffer,Puffer\nLabel,Beschriftung\nHint,Hinweis\n"
                   "Item,Eintrag\nWindow,Fenster\nCheck,Prüfen\nDialog,Dialog\nGerman,Deutsch\n");
    Dictionary = new TDictionary(Folder / "Languages/");
    // TranslateForm and the language menu reach the dictionary through Translator, so it must be
    // set before any window is translated.
    Translator = Dictionary;
  }
  void TearDown() override { FreeDictionary(); }

  // A main window with one control of each kind and a dialog it owns.
  void Build(const char* Name) {
    // emplace destroys any window built earlier, together with its child widgets, so the member
    // pointers always refer to the newest window.
    Form.emplace();
    Form->setObjectName(Name);
    Form->setWindowTitle("Window");
    QMenu* FileMenu = Form->menuBar()->addMenu("&File");
    FileMenu->addAction("&Open");
    FileMenu->addMenu("Options")->addAction("Item");
    auto* Client = new QWidget(&*Form);
    Form->setCentralWidget(Client);
    Label = new QLabel("&Label", Client);
    Label->setToolTip("Hint");
    FrameworkLabel = new TDLabel(Client);
    FrameworkLabel->SetCaption("Label");
    Button = new TDButton(Client);
    Button->setText("&Buffer");
    Check = new QCheckBox("Check", Client);
    Combo = new QComboBox(Client);
    Combo->addItems({"Item", "File"});
    Combo->setCurrentIndex(1);
    // The dialog is a child of the main window, so translating the main window reaches the
    // dialog's label too.
    Dialog = new QDialog(&*Form);
    Dialog->setWindowTitle("Dialog");
    DialogLabel = new QLabel("File", Dialog);
  }

  TTempFolder Folder;
  TScriptedAnswers Answers;
  // Held in an optional so that a test can build a second window in place of the first.
  std::optional<QMainWindow> Form;
  QLabel* Label = nullptr;
  TDLabel* FrameworkLabel = nullptr;
  TDButton* Button = nullptr;
  QCheckBox* Check = nullptr;
  QComboBox* Combo = nullptr;
  QDialog* Dialog = nullptr;
  QLabel* DialogLabel = nullptr;
};

TEST_F(TranslateFormTest, TranslatesEveryKindOnce) {
  ASSERT_TRUE(Dictionary->SelectLanguage("German"));
  Build("fOther");
  TranslateForm(&*Form);
  const QList<QAction*> Menus = Form->menuBar()->actions();
  ASSERT_EQ(Menus.size(), 1);
  // "&File" is looked up as "File", and the German text comes back without an ampersand.
  EXPECT_EQ(Menus[0]->text(), "Datei");
  QMenu* FileMenu = Menus[0]->menu();
  ASSERT_EQ(FileMenu->actions().size(), 2);
  EXPECT_EQ(FileMenu->actions()[0]->text(), "Öffnen");
  EXPECT_EQ(FileMenu->actions()[1]->text(), "Optionen");
  EXPECT_EQ(FileMenu->actions()[1]->menu()->actions()[0]->text(), "Eintrag");
  EXPECT_EQ(Form->windowTitle(), "Fenster");
  EXPECT_EQ(Label->text(), "Beschriftung");
  EXPECT_EQ(Label->toolTip(), "Hinweis");
  EXPECT_EQ(FrameworkLabel->Caption(), "Beschriftung");
  EXPECT_EQ(Button->text(), "Puffer");
  EXPECT_EQ(Check->text(), "Prüfen");
  EXPECT_EQ(Combo->itemText(0), "Eintrag");
  EXPECT_EQ(Combo->itemText(1), "Datei");
  // Replacing the combo's item texts keeps the item that was chosen.
  EXPECT_EQ(Combo->currentIndex(), 1);
  // "Dialog" maps to itself, so this only shows that the caption was not lost.
  EXPECT_EQ(Dialog->windowTitle(), "Dialog");
  EXPECT_EQ(DialogLabel->text(), "Datei");
}

TEST_F(TranslateFormTest, MainWindowKeepsItsCaptionAndEnglishKeepsEverything) {
  ASSERT_TRUE(Dictionary->SelectLanguage("German"));
  // A window named fMain keeps its caption while its controls are translated.
  Build("fMain");
  TranslateForm(&*Form);
  EXPECT_EQ(Form->windowTitle(), "Window");
  EXPECT_EQ(Button->text(), "Puffer");

  // With English chosen, the texts stay exactly as written, ampersands included.
  Dictionary->SelectLanguage("English");
  Build("fOther");
  TranslateForm(&*Form);
  EXPECT_EQ(Form->windowTitle(), "Window");
  EXPECT_EQ(Label->text(), "&Label");
  EXPECT_EQ(Form->menuBar()->actions()[0]->text(), "&File");
}

// A language chosen from the menu shows at once in every window translated
// before, from the English texts the program gave, with mnemonics; a text the
// program set meanwhile is its new English text. Qt's own texts follow, and
// the languages are listed by their own names.
TEST_F(TranslateFormTest, AChosenLanguageShowsAtOnceAndEnglishComesBack) {
  Build("fOther");
  TranslateForm(&*Form);
  // The language submenu goes into the File menu. English comes first, then each dictionary
  // language under its own name, and the current language is checked.
  QMenu* Languages = AddLanguageMenu(Form->menuBar()->actions()[0]->menu());
  ASSERT_NE(Languages, nullptr);
  const QList<QAction*> Items = Languages->actions();
  ASSERT_EQ(Items.size(), 2);
  EXPECT_TRUE(ShownText(Items[0]->text()).startsWith("English"));
  EXPECT_TRUE(ShownText(Items[1]->text()).startsWith("Deutsch"));
  EXPECT_TRUE(Items[0]->isChecked());
  Form->show();

  // Triggering the item switches the language and retranslates every window translated before, so
  // no further TranslateForm call is needed.
  Items[1]->trigger();
  // The German file is the dictionary's language at index 0.
  EXPECT_EQ(Dictionary->LanguageIndex, 0);
  EXPECT_EQ(Form->windowTitle(), "Fenster");
  EXPECT_EQ(Label->text(), "Beschriftung");
  EXPECT_EQ(ShownText(Button->text()), "Puffer");
  EXPECT_FALSE(MnemonicOf(Button->text()).isNull()) << "a translated caption gets a mnemonic again";
  EXPECT_EQ(ShownText(Form->menuBar()->actions()[0]->text()), "Datei");
  EXPECT_EQ(Combo->itemText(0), "Eintrag");
  EXPECT_EQ(DialogLabel->text(), "Datei");
  EXPECT_TRUE(ShownText(Items[1]->text()).startsWith("Deutsch")) << "a language's name is not translated";
  // Qt's own German texts can only be checked where the qtbase_de.qm file is installed.
  if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm")) {
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
  }

  // Set while German is shown, "Hint" becomes the label's English text. Going back to English
  // keeps it, and German again shows "Hinweis".
  Label->setText("Hint");
  Items[0]->trigger();
  EXPECT_EQ(Form->windowTitle(), "Window");
  EXPECT_EQ(Label->text(), "Hint");
  // The button gets back the program's English text with its original mnemonic.
  EXPECT_EQ(Button->text(), "&Buffer");
  EXPECT_EQ(Form->menuBar()->actions()[0]->text(), "&File");
  EXPECT_EQ(Combo->itemText(0), "Item");
  EXPECT_EQ(Combo->currentIndex(), 1);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
  Items[1]->trigger();
  EXPECT_EQ(Label->text(), "Hinweis");
}

}  // namespace

int main(int argc, char** argv) {
  // The widgets use the offscreen platform unless the environment already names one, so no display
  // is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The QApplication must exist before any widget is made, and it lives until the tests end.
  QApplication Application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
