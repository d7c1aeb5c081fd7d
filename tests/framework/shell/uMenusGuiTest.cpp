// Menu drawing: shortcut texts, pictures found by item name, the drawn
// picture and background of an open menu, and the toolbar built from a menu bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "QtTestSupport.h"
#include "framework/controls/uDButton.h"
#include "framework/shell/uCommon.h"
#include "framework/shell/uMenus.h"

namespace {

// A shortcut is a key code combined with the scAlt, scCtrl and scShift flags; modifiers alone or 0
// give an empty text, and a code with no name in the table gives "SC: " and its number.
TEST(ShortCutToText, NamesKeysAndModifiers) {
  const struct {
    TShortCut ShortCut;
    const char* Text;
  } Cases[] = {
      {0, ""},
      {scAlt | scCtrl, ""},
      {scAlt | 115, "Alt+F4"},
      {scShift | scCtrl | scAlt | 'A', "Shift+Ctrl+Alt+A"},
      {scCtrl | '0', "Ctrl+0"},
      {'Z', "Z"},
      {96, "Num 0"},
      {105, "Num 9"},
      {112, "F1"},
      {135, "F24"},
      {1, "L. Button"},
      {4, "M.Button"},
      {8, "BkSp"},
      {13, "Enter"},
      {27, "ESC"},
      {31, "Mode Change"},
      {32, "Space"},
      {33, "PgUp"},
      {34, "PgDn"},
      {44, "Print Screen"},
      {45, "Ins"},
      {46, "Del"},
      {91, "L.Win"},
      {106, "Num *"},
      {110, "Num ,"},
      {144, "Num Lock"},
      {165, "R. Alt"},
      {186, ";"},
      {192, "~"},
      {220, "\\"},
      {222, "'"},
      {254, "OEM Clear"},
      {5, "SC: 5"},
      {136, "SC: 136"},
      {255, "SC: 255"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ShortCutToText(C.ShortCut), QString(C.Text)) << C.ShortCut;
}

// ShortCutFromKey turns Qt key combinations into the same codes, so each case must come back with
// the same name as above; the keypad modifier selects the "Num" names.
TEST(ShortCutToText, QtKeysGetTheirCodes) {
  const struct {
    QKeyCombination Key;
    const char* Text;
  } Cases[] = {
      {Qt::ALT | Qt::Key_F4, "Alt+F4"},
      {Qt::CTRL | Qt::SHIFT | Qt::Key_S, "Shift+Ctrl+S"},
      {Qt::Key_Escape, "ESC"},
      {Qt::Key_Delete, "Del"},
      {Qt::Key_PageDown, "PgDn"},
      {Qt::KeypadModifier | Qt::Key_7, "Num 7"},
      {Qt::KeypadModifier | Qt::Key_Plus, "Num +"},
      {Qt::Key_Minus, "-"},
      {Qt::Key_BracketRight, "]"},
      {Qt::Key_F12, "F12"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ShortCutToText(ShortCutFromKey(C.Key)), QString(C.Text)) << C.Text;
  EXPECT_EQ(ShortCutFromKey(Qt::Key_Dead_Grave), 0) << "a key without a code";
}

// A graphics folder with pictures of one colour each.
class MenuPictures : public ::testing::Test {
 protected:
  // GraphDir points at the temporary folder, so FindItemPicture looks for pictures in its Images
  // subfolder; the destructor clears it so later code never searches a deleted folder.
  MenuPictures() {
    std::filesystem::create_directories(Folder / "Images");
    GraphDir = Folder.Path + "/";
  }
  ~MenuPictures() override { GraphDir.clear(); }

  // Each picture is one solid colour, which lets a single pixel tell which file was chosen; a
  // Height of 0 makes the picture square.
  void Picture(const char* Name, QRgb Color, int Size = 16, int Height = 0) {
    QImage Image(Size, Height > 0 ? Height : Size, QImage::Format_ARGB32);
    Image.fill(Color);
    ASSERT_TRUE(Image.save(QString::fromStdString(Folder.Path + "/Images/" + Name + ".png")));
  }
  // Takes the middle pixel of the 16×16 pixmap at scale 1; RGB_MASK drops alpha so only the colour
  // is compared.
  static QRgb CentreOf(const QIcon& Icon) { return Icon.pixmap(QSize(16, 16), 1.0).toImage().pixel(8, 8) & RGB_MASK; }

  TTempFolder Folder;
};

// Trailing digits are dropped and the name is then cut before its last upper-case letter until a
// file is found: "ViewAllLogFiles1" becomes ViewAllLogFiles, then ViewAllLog, then ViewAll, while
// "ViewLogFile1" reaches View.
TEST_F(MenuPictures, TheNameIsShortenedUntilAPictureIsFound) {
  Picture("ViewAll", qRgb(255, 0, 0));
  Picture("View", qRgb(0, 255, 0));
  Picture("Confirmation", qRgb(0, 0, 255));
  Picture("Panel", qRgb(1, 2, 3));
  EXPECT_EQ(CentreOf(FindItemPicture("ViewAllLogFiles1")), qRgb(255, 0, 0) & RGB_MASK);
  EXPECT_EQ(CentreOf(FindItemPicture("ViewLogFile1")), qRgb(0, 255, 0) & RGB_MASK);
  EXPECT_EQ(CentreOf(FindItemPicture("Confirmation21")), qRgb(0, 0, 255) & RGB_MASK);
  EXPECT_EQ(CentreOf(FindItemPicture("Panel_12")), qRgb(1, 2, 3) & RGB_MASK);
  EXPECT_TRUE(FindItemPicture("Exit1").isNull());
  EXPECT_TRUE(FindItemPicture("about").isNull()) << "no upper-case letter to cut before";
  EXPECT_TRUE(FindItemPicture("").isNull());
}

// Pictures of any size, 40×40 or 24×12, come back only at 16×16; a file with "@2x" supplies the
// 32×32 pixmap used at a device pixel ratio of 2.
TEST_F(MenuPictures, PicturesBecome16PixelsWithASharpOneForDoubleScreens) {
  Picture("Big", qRgb(200, 0, 0), 40);
  Picture("Wide", qRgb(200, 0, 0), 24, 12);
  Picture("Sharp", qRgb(10, 10, 10));
  Picture("Sharp@2x", qRgb(250, 250, 250), 32);
  EXPECT_EQ(FindItemPicture("Big1").availableSizes(), QList<QSize>{QSize(16, 16)});
  EXPECT_EQ(FindItemPicture("Wide1").availableSizes(), QList<QSize>{QSize(16, 16)});
  const QIcon Sharp = FindItemPicture("Sharp1");
  EXPECT_EQ(Sharp.pixmap(QSize(16, 16), 1.0).toImage().pixel(8, 8) & RGB_MASK, 0x0A0A0Au);
  const QPixmap Double = Sharp.pixmap(QSize(16, 16), 2.0);
  EXPECT_EQ(Double.size(), QSize(32, 32));
  EXPECT_EQ(Double.toImage().pixel(16, 16) & RGB_MASK, 0xFAFAFAu);
}

// A window with File, Options and Help menus like the program's.
class MenuWindow : public MenuPictures {
 protected:
  // The menus cover every case the toolbar must sort: an item with no handler, one with no name, a
  // hidden one, a separator, an empty menu, and a Help item whose name has no digit.
  MenuWindow() {
    Picture("Save", qRgb(255, 0, 0));
    Picture("Open", qRgb(0, 0, 255));
    Picture("Exit", qRgb(0, 255, 0));
    Picture("GlobalOptions", qRgb(0, 128, 0));
    Picture("ViewIniFile", qRgb(0, 128, 128));
    Picture("Sounds", qRgb(128, 0, 128));
    Picture("About", qRgb(128, 128, 0));
    Window.resize(400, 300);
    File = AddMenu("&File", "File1");
    Save = AddItem(*File, "&Save", "Save1");
    Save->setShortcut(Qt::CTRL | Qt::Key_S);
    AddItem(*File, "&Open", "Open1");
    AddItem(*File, "No Handler", "Open2", false);
    AddItem(*File, "Nameless", "");
    AddItem(*File, "Hidden", "Open3")->setVisible(false);
    File->addSeparator();
    AddItem(*File, "Exit", "Exit1");
    Options = AddMenu("&Options", "Options1");
    AddItem(*Options, "Global Options...", "GlobalOptions1");
    AddItem(*Options, "Sounds...", "Sounds1");
    AddItem(*Options, "View Options File", "ViewIniFile1");
    AddMenu("Empty", "Empty1");
    QMenu* Help = AddMenu("&Help", "Help1");
    AddItem(*Help, "About...", "About");
    Panel = new QWidget(&Window);
    // "PanelTool" is the panel DecorateFormMenu fills with toolbar buttons; the horizontal layout
    // gives the buttons a row to sit in.
    Panel->setObjectName("PanelTool");
    new QHBoxLayout(Panel);
    Window.setCentralWidget(Panel);
    SetWindowBackgroundTexture(false);
  }

  QMenu* AddMenu(const char* Caption, const char* Name) {
    QMenu* Menu = Window.menuBar()->addMenu(Caption);
    Menu->setObjectName(Name);
    return Menu;
  }
  // A connected handler records the clicked item in Clicked, so a test can tell which item a
  // toolbar button triggered.
  QAction* AddItem(QMenu& Menu, const char* Caption, const char* Name, bool Handler = true) {
    QAction* Item = Menu.addAction(Caption);
    Item->setObjectName(Name);
    if (Handler) QObject::connect(Item, &QAction::triggered, [this, Item] { Clicked = Item; });
    return Item;
  }
  QStringList ToolbarNames() const {
    QStringList Names;
    // Only direct children are listed, in the order they were created, which is the order of the
    // toolbar.
    for (QWidget* Child : Panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) Names << Child->objectName();
    return Names;
  }

  QMainWindow Window;
  QMenu* File = nullptr;
  QMenu* Options = nullptr;
  QAction* Save = nullptr;
  QWidget* Panel = nullptr;
  QAction* Clicked = nullptr;
};

TEST_F(MenuWindow, TheToolbarHasAButtonPerCommandWithAPicture) {
  DecorateFormMenu(&Window);
  // Buttons are named after their item plus "I", and each menu that gave buttons ends in a
  // separator named after the menu plus "Bevel"; Exit, the items without a handler or name, the
  // hidden item and the Empty and Help menus add nothing.
  EXPECT_EQ(ToolbarNames(), (QStringList{"Save1I", "Open1I", "File1Bevel", "GlobalOptions1I", "Options1Bevel"}));
  auto* Button = Panel->findChild<TDButton*>("Save1I");
  ASSERT_NE(Button, nullptr);
  EXPECT_EQ(Button->size(), QSize(22, 22));
  EXPECT_TRUE(Button->text().isEmpty());
  // The tooltip is the caption without its '&', followed by the shortcut text in brackets when the
  // item has one.
  EXPECT_EQ(Button->toolTip(), "Save (Ctrl+S)");
  EXPECT_EQ(Panel->findChild<TDButton*>("Open1I")->toolTip(), "Open");
  EXPECT_EQ(Panel->findChild<QWidget*>("File1Bevel")->size(), QSize(7, 22));
  // (11, 11) is the middle of the 22×22 button, where the 16-pixel picture lies; (2, 11) is beside
  // the picture, on the face.
  EXPECT_EQ(Button->grab().toImage().pixel(11, 11) & RGB_MASK, 0xFF0000u) << "the picture in the middle";
  EXPECT_EQ(Button->grab().toImage().pixel(2, 11) & RGB_MASK,
            Panel->palette().color(Panel->backgroundRole()).rgb() & RGB_MASK)
      << "the face in the panel's colour";
  Button->click();
  EXPECT_EQ(Clicked, Save);
  // Disabling the item disables its button, and the picture is then drawn greyed.
  Save->setEnabled(false);
  EXPECT_FALSE(Button->Enabled()) << "the button follows its item";
  EXPECT_NE(Button->grab().toImage().pixel(11, 11) & RGB_MASK, 0xFF0000u) << "greyed";
}

TEST_F(MenuWindow, APopupMenuGivesButtonsWithoutBevels) {
  // MenuToToolbar is called directly, without DecorateFormMenu, so the pictures are set here
  // first; a pop-up menu adds no bevel after its buttons.
  for (QAction* Item : File->actions()) Item->setIcon(FindItemPicture(ItemName(*Item)));
  MenuToToolbar(File, Panel);
  EXPECT_EQ(ToolbarNames(), (QStringList{"Save1I", "Open1I"}));
}

TEST_F(MenuWindow, ItemsGetTheirPicturesAndAStyleAtEveryDepth) {
  QMenu* Sub = Options->addMenu("Log");
  Sub->setObjectName("Log1");
  // "Save2" loses its digit and finds the Save picture, which shows that the submenu is decorated
  // too.
  AddItem(*Sub, "Save Log", "Save2");
  DecorateMenu(Window.menuBar());
  EXPECT_EQ(CentreOf(Save->icon()), qRgb(255, 0, 0) & RGB_MASK);
  EXPECT_EQ(CentreOf(Sub->actions().front()->icon()), qRgb(255, 0, 0) & RGB_MASK);
  // One style is shared by the bar and the menus at each depth, and it differs from the
  // application's own style.
  EXPECT_EQ(Sub->style(), File->style());
  EXPECT_EQ(Window.menuBar()->style(), File->style());
  EXPECT_NE(File->style(), QApplication::style());
}

TEST_F(MenuWindow, CopiedStateMatchesItemsFromTheEnd) {
  QMenu Copy;
  Copy.addAction("Extra");
  // Copy holds one extra action in front of as many actions as File has, so matching from the end
  // pairs Copy[1] with Save and Copy[5] with Hidden.
  for (int I = 0; I < File->actions().size(); ++I) Copy.addAction("x")->setCheckable(true);
  Save->setText("Saved");
  Save->setCheckable(true);
  Save->setChecked(true);
  File->actions().back()->setEnabled(false);
  CopyMenuState(File, &Copy);
  EXPECT_EQ(Copy.actions()[1]->text(), "Saved");
  EXPECT_TRUE(Copy.actions()[1]->isChecked());
  EXPECT_FALSE(Copy.actions().back()->isEnabled());
  EXPECT_FALSE(Copy.actions()[5]->isVisible()) << "Hidden";
  EXPECT_EQ(Copy.actions()[0]->text(), "Extra");
}

// The open menu drawn offscreen: the picture at x = 1 beside each item, the
// plain menu colour without texture, a gradient with it.
class OpenMenu : public MenuWindow {
 protected:
  // Decorates the window, opens File at the origin and processes events so it is laid out, then
  // renders it into an image of its own size and closes it again.
  QImage Shot() {
    DecorateFormMenu(&Window);
    Window.show();
    File->popup(QPoint(0, 0));
    QApplication::processEvents();
    QImage Image(File->size(), QImage::Format_ARGB32);
    File->render(&Image);
    File->hide();
    return Image;
  }
  QRect Place(QAction* Item) const { return File->actionGeometry(Item); }
};

TEST_F(OpenMenu, ThePictureIsDrawnAtTheLeftOfItsItem) {
  const QImage Image = Shot();
  const QRect R = Place(Save);
  // An item is 5 pixels taller than the font's "Wg" box; the picture is centred in that height,
  // e.g. a height of 21 gives a top of 2.
  EXPECT_EQ(R.height(), 5 + QFontMetrics(File->font()).boundingRect("Wg").height());
  const int Top = R.top() + (R.height() - 16) / 2;
  EXPECT_EQ(Image.pixel(R.left() + 1, Top) & RGB_MASK, 0xFF0000u);
  // The picture's corners lie at x = 1 and x = 16 from the item's left edge, so column 17 must
  // already show the background.
  EXPECT_EQ(Image.pixel(R.left() + 16, Top + 15) & RGB_MASK, 0xFF0000u);
  EXPECT_NE(Image.pixel(R.left() + 17, Top + 8) & RGB_MASK, 0xFF0000u) << "16 pixels wide";
  const QRect Exit = Place(File->actions().back());
  EXPECT_EQ(Image.pixel(Exit.left() + 8, Exit.top() + Exit.height() / 2) & RGB_MASK, 0x00FF00u);
  EXPECT_EQ(Image.pixel(R.right() - 1, R.top()) & RGB_MASK, ColorToRGB(clMenu) & RGB_MASK)
      << "plain menu colour without texture";
}

// An item is as wide as the picture column, its caption, its shortcut text
// after a gap of 8 and the submenu's 8 together; the widest sets the pop-up's
// width. A title of the menu bar is as wide as its caption.
TEST_F(OpenMenu, ItemsAreMeasuredByTheirTexts) {
  // A submenu in Options adds the 8 pixels of a submenu arrow to its item's width.
  Options->addMenu("Log Level")->setObjectName("LogLevel1");
  Shot();
  const QFontMetrics Metrics(File->font());
  // 22 is the picture column; the caption is measured without its '&', a shortcut adds 8 plus its
  // text, and a submenu adds 8.
  const auto Measured = [&Metrics](const QAction& Item) {
    const QString ShortCut = Item.shortcut().toString(QKeySequence::NativeText);
    return 22 + Metrics.horizontalAdvance(QString(Item.text()).remove('&')) +
           (ShortCut.isEmpty() ? 0 : 8 + Metrics.horizontalAdvance(ShortCut)) + (Item.menu() ? 8 : 0);
  };
  for (QMenu* Menu : {File, Options}) {
    SCOPED_TRACE(Menu->objectName().toStdString());
    int Widest = 0;
    for (const QAction* Item : Menu->actions())
      if (Item->isVisible() && !Item->isSeparator()) Widest = std::max(Widest, Measured(*Item));
    Menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    for (QAction* Item : Menu->actions()) {
      if (Item->isVisible() && !Item->isSeparator()) {
        EXPECT_EQ(Menu->actionGeometry(Item).width(), Widest) << Item->text().toStdString();
      }
    }
    Menu->hide();
  }
  // The File title is as wide as "File", its caption without the '&'.
  EXPECT_EQ(Window.menuBar()->actionGeometry(File->menuAction()).width(), Metrics.horizontalAdvance("File"));
}

// Inactive, the menu bar's titles are grey; active, in the menu text colour
// (the darkest of the title's pixels, the rest being shadow, edges and background).
TEST_F(OpenMenu, TheMenuBarGreysWhileItsWindowIsInactive) {
  DecorateFormMenu(&Window);
  Window.show();
  QWidget Other;
  // The darkest pixel of the title by qGray is taken as the text colour, since shadow, edges and
  // background are all lighter.
  const auto TitleColour = [this] {
    QApplication::processEvents();
    const QImage Bar = Window.menuBar()->grab().toImage();
    const QRect Title = Window.menuBar()->actionGeometry(File->menuAction());
    QRgb Darkest = qRgb(255, 255, 255);
    for (int Y = Title.top(); Y <= Title.bottom(); ++Y)
      for (int X = Title.left(); X <= Title.right(); ++X)
        if (qGray(Bar.pixel(X, Y)) < qGray(Darkest)) Darkest = Bar.pixel(X, Y);
    return Darkest & RGB_MASK;
  };
  QApplication::setActiveWindow(&Window);
  // Some platforms never activate a window, and then there is nothing to compare.
  if (!Window.isActiveWindow()) GTEST_SKIP() << "the platform activates no window";
  EXPECT_EQ(TitleColour(), ColorToRGB(clMenuText) & RGB_MASK);
  Other.show();
  QApplication::setActiveWindow(&Other);
  ASSERT_FALSE(Window.isActiveWindow());
  EXPECT_EQ(TitleColour(), ColorToRGB(clGrayText) & RGB_MASK);
}

TEST_F(OpenMenu, WithTextureThePopupFadesFromTopToBottom) {
  SetWindowBackgroundTexture(true);
  const QImage Image = Shot();
  const QRect First = Place(Save), Last = Place(File->actions().back());
  // Both pixels are sampled near the right edge, in the first and last items, where the gradient
  // shows without text or picture.
  const QRgb Top = Image.pixel(First.right() - 2, First.top()), Bottom = Image.pixel(Last.right() - 2, Last.bottom());
  EXPECT_GT(qGray(Top), qGray(ColorToRGB(clMenu)));
  EXPECT_LT(qGray(Bottom), qGray(ColorToRGB(clMenu)));
  // The texture setting is global, so it is switched off again for the tests that follow.
  SetWindowBackgroundTexture(false);
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, true); }
