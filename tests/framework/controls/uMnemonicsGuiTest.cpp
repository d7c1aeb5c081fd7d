// Distinct mnemonics: which letter a caption keeps or gets, and which captions
// of a window and of a menu are weighed against each other.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "QtTestSupport.h"
#include "framework/controls/uMnemonics.h"

namespace {

// Captions in, letters already used elsewhere, and the captions expected back.
struct TMnemonicCase {
  const char* Name;
  QStringList Captions;
  QString Taken;
  QStringList Expected;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const TMnemonicCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DistinctMnemonics : public ::testing::TestWithParam<TMnemonicCase> {};

TEST_P(DistinctMnemonics, KeepFreeMarksAndGiveTheRestFreeLetters) {
  EXPECT_EQ(WithDistinctMnemonics(GetParam().Captions, GetParam().Taken), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DistinctMnemonics,
    ::testing::Values(
        TMnemonicCase{"DistinctMarksStay", {"&Read", "&Write", "N&o"}, "", {"&Read", "&Write", "N&o"}},
        TMnemonicCase{"LaterClashTakesAWordStart", {"&I/O Read", "&I/O Write"}, "", {"&I/O Read", "I/&O Write"}},
        TMnemonicCase{"WordStartsBeforeOtherLetters", {"&Save", "&Save Chart"}, "", {"&Save", "Save &Chart"}},
        TMnemonicCase{"AnyLetterWhenNoWordStartIsFree", {"&Lesen", "&Löschen"}, "", {"&Lesen", "L&öschen"}},
        TMnemonicCase{"MarkedOnesChooseFirst", {"Puffer", "&Pause"}, "", {"P&uffer", "&Pause"}},
        TMnemonicCase{"UnmarkedGetOne", {"Datei", "Dateigröße"}, "", {"&Datei", "D&ateigröße"}},
        TMnemonicCase{"LetterCaseDoesNotMatter", {"&abort", "&Again"}, "", {"&abort", "A&gain"}},
        TMnemonicCase{"TakenLettersAreAvoided", {"&File Name"}, "fn", {"F&ile Name"}},
        TMnemonicCase{"NoFreeLetterDropsTheMark", {"&Ab", "&Ba", "&AB"}, "", {"&Ab", "&Ba", "AB"}},
        TMnemonicCase{"NothingToMarkStaysAsItIs", {"<", "...", ""}, "", {"<", "...", ""}},
        TMnemonicCase{
            "LiteralAmpersandsStay", {"&Copy && Paste", "Cut && Copy"}, "", {"&Copy && Paste", "C&ut && Copy"}},
        TMnemonicCase{"SecondMarkIsDropped", {"&W", "&I/O &Write"}, "i", {"&W", "I/&O Write"}}),
    [](const testing::TestParamInfo<TMnemonicCase>& Info) { return std::string(Info.param.Name); });

TEST(MnemonicOf, TheFirstSingleMarkInUpperCase) {
  // A mark on lower-case w gives 'W'; "&&" is a literal ampersand, not a mark.
  EXPECT_EQ(MnemonicOf("I/O &write"), QChar('W'));
  EXPECT_EQ(MnemonicOf("Save && &Quit"), QChar('Q'));
  EXPECT_TRUE(MnemonicOf("Fish && Chips").isNull());
  // A trailing & marks nothing and gives a null character.
  EXPECT_TRUE(MnemonicOf("Trailing&").isNull());
}

// Menu titles, buttons and labels with a buddy share one window's letters;
// a label without buddy and a hidden button take none; a menu's items are
// weighed among themselves only.
TEST(AssignMnemonics, WeighsTheControlsOfOneWindowAndTheItemsOfEachMenu) {
  QMainWindow Window;
  QMenu* File = Window.menuBar()->addMenu("&File");
  QAction* Save = File->addAction("&Save");
  QAction* SaveAs = File->addAction("&Save As...");
  File->addSeparator();
  QAction* Exit = File->addAction("Exit");
  auto* Client = new QWidget(&Window);
  Window.setCentralWidget(Client);
  auto* Name = new QComboBox(Client);
  auto* LabelName = new QLabel("&File Name", Client);
  LabelName->setBuddy(Name);
  auto* Plain = new QLabel("&Free", Client);
  auto* Hidden = new QPushButton("&Name", Client);
  Hidden->hide();
  auto* Fill = new QPushButton("&Fill", Client);
  auto* Exiting = new QPushButton("E&xit", Client);

  // The File title keeps F, so the buddy label falls back to N; the hidden N button does not block
  // it. Fill moves to i. Exiting keeps x even though the menu's Exit takes E, because menu items
  // are weighed only against Save and Save As, which becomes A.
  AssignMnemonics(&Window);
  EXPECT_EQ(File->title(), "&File");
  EXPECT_EQ(LabelName->text(), "File &Name");
  EXPECT_EQ(Fill->text(), "F&ill");
  EXPECT_EQ(Exiting->text(), "E&xit");
  EXPECT_EQ(Plain->text(), "&Free");
  EXPECT_EQ(Hidden->text(), "&Name");
  EXPECT_EQ(Save->text(), "&Save");
  EXPECT_EQ(SaveAs->text(), "Save &As...");
  EXPECT_EQ(Exit->text(), "&Exit");
}

}  // namespace

// Runs the tests through the shared GUI test runner.
int main(int argc, char** argv) { return RunGuiTests(argc, argv, false); }
