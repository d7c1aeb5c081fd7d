// The About box: its tables, the logo it finds or draws, the animation's
// sparks and styles, its layout and its two ways of being shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QTableWidget>
#include <filesystem>
#include <set>
#include <string>

#include "FileContent.h"
#include "QtTestSupport.h"
#include "TestSupport.h"
#include "framework/controls/uAbout.h"
#include "framework/controls/uDButton.h"
#include "framework/controls/uDTimer.h"
#include "framework/controls/uMnemonics.h"
#include "framework/files/uFile.h"
#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uSystemFacts.h"

namespace {

// Keeps the first of each pair, the row's name.
std::vector<std::string> Names(const std::vector<std::pair<std::string, std::string>>& Rows) {
  std::vector<std::string> Result;
  for (const auto& Row : Rows) Result.push_back(Row.first);
  return Result;
}

TEST(About, VersionRowsAreTheItemsThatHaveText) {
  // In enumeration order: this program's record holds only the two defaults.
  const auto Rows = AboutRows(amVersionInfo);
  // Rebuilds the expected rows from the project info, item by item, leaving out every empty value.
  std::vector<std::pair<std::string, std::string>> Expected;
  for (int Item = piFileVersion; Item <= piWeb; ++Item)
    if (const std::string Value = GetProjectInfo(TProjectInfoName(Item)); !Value.empty())
      Expected.emplace_back(ProjectInfoStr(TProjectInfoName(Item)), Value);
  EXPECT_EQ(Rows, Expected);
  ASSERT_GE(Rows.size(), 2u);
  EXPECT_EQ(Rows[0].first, "Company Name");
  EXPECT_EQ(Rows[1].first, "Internal Name");
}

TEST(About, StatisticsRowsShowTheCounters) {
  // The counters are plain globals; row 3 is I/O Read Count and row 6 I/O Write Bytes, both
  // formatted for the locale.
  ReadCount = 1234;
  WriteBytes = 3 * 1024 * 1024;
  const auto Rows = AboutRows(amStatistics);
  EXPECT_EQ(Names(Rows), (std::vector<std::string>{"Run Count", "Now Run Time", "Total Run Time", "I/O Read Count",
                                                   "I/O Read Bytes", "I/O Write Count", "I/O Write Bytes"}));
  EXPECT_EQ(Rows[3].second, FormatNumber(std::int64_t(1234), nsLocale));
  EXPECT_EQ(Rows[6].second, FormatByteSize(3 * 1024 * 1024, nsLocale));
}

TEST(About, StorageRowsFollowTheProposedFiles) {
  EXPECT_TRUE(AboutRows(amStorage).empty());
  // Without a storage source there are no rows; the source is reset to nullptr right after, so
  // later tests see none again.
  SetStorageSource([] { return std::vector<std::string>{PrivateRoot() / "Test.tmp"}; });
  const auto Rows = AboutRows(amStorage);
  SetStorageSource(nullptr);
  ASSERT_EQ(Rows.size(), 1u);
  EXPECT_EQ(Rows[0].first, PrivateRoot() / "Test.tmp");
  EXPECT_NE(Rows[0].second.find(" free of "), std::string::npos) << Rows[0].second;
}

// Logo first, then the internal name; within each name the extensions in their order.
TEST(About, LogoFileSearchOrder) {
  // An empty folder gives no logo. The files are written from the lowest priority up, so each new
  // file must take over from every earlier one; the folder is emptied again at the end for the
  // tests that follow.
  std::filesystem::remove_all(GraphDir);
  std::filesystem::create_directories(GraphDir);
  EXPECT_EQ(LogoFileName(), "");
  const std::string Internal = GetProjectInfo(piInternalName);
  for (const std::string& Name : {Internal + ".ico", Internal + ".png", std::string("Logo.jpeg"),
                                  std::string("Logo.gif"), std::string("Logo.png")}) {
    WriteFileBytes(GraphDir + Name, "x");
    EXPECT_EQ(LogoFileName(), GraphDir + Name);
  }
  std::filesystem::remove_all(GraphDir);
  std::filesystem::create_directories(GraphDir);
}

// Five patterns in turn by the run count, each under the same round emblem.
TEST(About, GeneratedLogoChangesWithTheRunCount) {
  // Each run's 64 x 64 image goes into the set as its 4096 pixels, so five distinct entries mean
  // five distinct pictures. The corner pixel, its alpha masked off, must be the transparent
  // colour; run 7 repeats run 2, as 7 mod 5 = 2.
  std::set<std::vector<QRgb>> Seen;
  for (std::uint32_t Run = 0; Run < 5; ++Run) {
    const TDBitmap Logo = GeneratedLogo(Run);
    ASSERT_EQ(Logo.Width(), 64);
    ASSERT_EQ(Logo.Height(), 64);
    EXPECT_EQ(Logo.Pixel(0, 0) & 0xFFFFFF, Logo.TransparentColor()) << "outside the platter";
    const QImage& Image = Logo.Image();
    Seen.insert(std::vector<QRgb>(reinterpret_cast<const QRgb*>(Image.constBits()),
                                  reinterpret_cast<const QRgb*>(Image.constBits()) + 64 * 64));
  }
  EXPECT_EQ(Seen.size(), 5u);
  EXPECT_EQ(GeneratedLogo(7).Image(), GeneratedLogo(2).Image());
}

// Every style at 48 x 32 must differ from the others in some pixel, and no pixel may be lighter
// than a gray of 128.
TEST(About, PatternsDifferAndStayDark) {
  std::set<std::vector<QRgb>> Seen;
  for (int Style = 0; Style < AboutStyles; ++Style) {
    const TDBitmap Pattern = AboutPattern(Style, 48, 32);
    std::vector<QRgb> Pixels;
    for (int Y = 0; Y < 32; ++Y)
      for (int X = 0; X < 48; ++X) {
        Pixels.push_back(Pattern.Pixel(X, Y));
        ASSERT_LE(qGray(Pattern.Pixel(X, Y)), 128) << Style;
      }
    Seen.insert(Pixels);
  }
  EXPECT_EQ(Seen.size(), std::size_t(AboutStyles));
}

// A new box for each test, deleted after it.
class AboutBox : public ::testing::Test {
 protected:
  void SetUp() override { Box = new TfAbout(); }
  void TearDown() override { delete Box; }

  // Sends a press of the given button at (10, 10) straight to the image.
  void Press(Qt::MouseButton Button) {
    QMouseEvent Event(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Button, Button, Qt::NoModifier);
    QApplication::sendEvent(Box->Image, &Event);
  }

  TfAbout* Box = nullptr;
};

TEST_F(AboutBox, ModeButtonsSwitchTheTableAndShowTheMode) {
  EXPECT_EQ(Box->Mode(), amVersionInfo);
  EXPECT_TRUE(Box->ButtonVersionInfo->Down());
  EXPECT_EQ(Box->Table->rowCount(), int(AboutRows(amVersionInfo).size()));
  EXPECT_EQ(Box->Table->horizontalHeaderItem(0)->text(), "Item Name");
  EXPECT_EQ(Box->Table->horizontalHeaderItem(1)->text(), "Value");
  Box->ButtonStatistics->click();
  EXPECT_EQ(Box->Mode(), amStatistics);
  EXPECT_TRUE(Box->ButtonStatistics->Down());
  EXPECT_FALSE(Box->ButtonVersionInfo->Down());
  // The statistics table holds the seven counter rows.
  EXPECT_EQ(Box->Table->rowCount(), 7);
  EXPECT_EQ(Box->Table->item(0, 0)->text(), "Run Count");
  // A second click on the mode shown keeps it.
  Box->ButtonStatistics->click();
  EXPECT_TRUE(Box->ButtonStatistics->Down());
  EXPECT_FALSE(Box->ButtonMemStatus->isVisibleTo(Box));
}

// Buttons 8 pixels above the bottom, the table 8 above them, the mode buttons
// on the table and the image from 8 below the top to 8 above them.
TEST_F(AboutBox, LayoutFollowsTheSize) {
  // Both sizes are checked while shown, and the box is hidden before the next size.
  for (const QSize Size : {QSize(460, 540), QSize(700, 640)}) {
    Box->resize(Size);
    Box->show();
    QApplication::processEvents();
    const QRect OK = Box->ButtonOK->geometry();
    EXPECT_EQ(OK.right() + 1, Size.width() - 8);
    EXPECT_EQ(OK.bottom() + 1, Size.height() - 8);
    EXPECT_EQ(Box->Table->geometry().bottom() + 1, OK.top() - 8);
    EXPECT_EQ(Box->ButtonVersionInfo->geometry().bottom() + 1, Box->Table->geometry().top());
    EXPECT_EQ(Box->Image->geometry(), QRect(8, 8, Size.width() - 16, Box->ButtonVersionInfo->y() - 16));
    Box->hide();
  }
}

// A spark starts where the mouse is over the image and dies out; the image shows the frame.
TEST_F(AboutBox, SparksFollowTheMouseAndDieOut) {
  Box->show();
  QApplication::processEvents();
  // Sparks may exist already, so the count is taken before the move.
  const std::size_t Before = Box->Sparks().size();
  QMouseEvent Move(QEvent::MouseMove, QPointF(40, 30), QPointF(40, 30), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Box->Image, &Move);
  Box->Tick();
  ASSERT_EQ(Box->Sparks().size(), Before + 1);
  // The new spark starts at the mouse's x, with a life of 160 to 270 and full red, no blue.
  const TfAbout::TSpark Spark = Box->Sparks().back();
  EXPECT_EQ(Spark.X, 40);
  EXPECT_GE(Spark.Life, 160);
  EXPECT_LE(Spark.Life, 270);
  EXPECT_EQ(Spark.Color >> 16, 255u);
  EXPECT_EQ(Spark.Color & 0xFF, 0u);
  // Every frame takes 10 of its life; 27 frames end the longest.
  TDBitmap Frame(Box->Image->width(), Box->Image->height());
  // Moving the mouse off the image keeps new sparks from starting while the frames age the old
  // ones.
  QMouseEvent Away(QEvent::MouseMove, QPointF(-5, -5), QPointF(-5, -5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Box->Image, &Away);
  for (int i = 0; i < 27; ++i) Box->DrawFrame(Frame);
  EXPECT_TRUE(Box->Sparks().empty());
  Box->Image->repaint();
  // After a repaint the image's buffer has the image's width.
  EXPECT_EQ(Box->Image->Buffer().Width(), Box->Image->width());
}

TEST_F(AboutBox, StatisticsFollowTheCountersWhileShown) {
  // Row 5 is I/O Write Count; a Tick in statistics mode rereads the counters.
  Box->SetMode(amStatistics);
  WriteCount = 41;
  Box->Tick();
  EXPECT_EQ(Box->Table->item(5, 1)->text().toStdString(), FormatNumber(std::int64_t(41), nsLocale));
}

TEST_F(AboutBox, MouseButtonsStepTheStyleAround) {
  // The right button steps back from 0 and wraps to AboutStyles - 1; NextStyle(2) from AboutStyles
  // - 2 wraps forward to 0.
  EXPECT_EQ(Box->Style(), 0);
  Press(Qt::RightButton);
  EXPECT_EQ(Box->Style(), AboutStyles - 1);
  Press(Qt::RightButton);
  EXPECT_EQ(Box->Style(), AboutStyles - 2);
  Box->NextStyle(2);
  EXPECT_EQ(Box->Style(), 0);
}

// Each button its own letter once shown: the table buttons switch tables and
// Alt+O stays OK's, which closes the box.
TEST_F(AboutBox, ButtonsHaveLettersOfTheirOwn) {
  Box->show();
  QApplication::processEvents();
  const std::pair<TDButton*, QChar> Letters[] = {{Box->ButtonVersionInfo, 'V'},
                                                 {Box->ButtonStatistics, 'S'},
                                                 {Box->ButtonStorage, 'T'},
                                                 {Box->ButtonSysInfo, 'I'},
                                                 {Box->ButtonOK, 'O'}};
  for (const auto& [Button, Letter] : Letters)
    EXPECT_EQ(MnemonicOf(Button->text()), Letter) << Button->objectName().toStdString();
}

// The product name's font: the largest whose cell is no higher than 32 pixels.
TEST(AboutTitle, CellHeightIs32Pixels) {
  // The font fits the cell, and one pixel more would not, so no larger size fits.
  QFont Font = AboutTitleFont();
  EXPECT_TRUE(Font.bold());
  EXPECT_LE(QFontMetrics(Font).height(), AboutTitleCellHeight);
  Font.setPixelSize(Font.pixelSize() + 1);
  EXPECT_GT(QFontMetrics(Font).height(), AboutTitleCellHeight);
}

// Less than half the image wide: shown at twice its size.
TEST_F(AboutBox, GeneratedLogoWithoutAFile) {
  // The generated logo is 64 pixels wide and shown doubled at 128, with a transparent colour set.
  EXPECT_EQ(Box->Logo().Width(), 128);
  EXPECT_NE(Box->Logo().TransparentColor(), clNone);
}

// A small picture doubles, one wider than the image halves, one that fits stays.
TEST(AboutLogo, FileScaledToTheImage) {
  // The image area is taken from a throwaway box. A quarter size doubles; a quarter wide and full
  // high still doubles, to twice the height, so the width decides; twice as wide halves to the
  // area's width; three quarters stays as is.
  const QSize Area = TfAbout().Image->size();
  const int W = Area.width(), H = Area.height();
  const struct {
    QSize File, Shown;
  } Cases[] = {{{W / 4, H / 4}, {W / 4 * 2, H / 4 * 2}},
               {{W / 4, H}, {W / 4 * 2, H * 2}},
               {{W * 2, H}, {W, H / 2}},
               {{W * 3 / 4, H * 3 / 4}, {W * 3 / 4, H * 3 / 4}}};
  for (const auto& Case : Cases) {
    QImage Picture(Case.File, QImage::Format_ARGB32);
    Picture.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(Picture.save(QString::fromStdString(GraphDir + "Logo.png")));
    // Each box is built after the file is saved, so it loads that file; the fill colour at the
    // corner shows the file was used rather than a generated logo.
    TfAbout Box;
    EXPECT_EQ(QSize(Box.Logo().Width(), Box.Logo().Height()), Case.Shown) << Case.File.width();
    EXPECT_EQ(Box.Logo().Pixel(0, 0), qRgb(10, 200, 30));
  }
  std::filesystem::remove(GraphDir + "Logo.png");
}

TEST(AboutShow, NotModalStaysAliveAndOnTop) {
  // The non-modal box is kept: a second call shows the same one, OK hides it and stops its timer
  // but keeps it, and only FreeAbout releases it.
  ShowAbout(nullptr, false);
  TfAbout* Box = AboutForm();
  ASSERT_NE(Box, nullptr);
  EXPECT_TRUE(Box->isVisible());
  EXPECT_TRUE(Box->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(Box->Timer->Enabled());
  ShowAbout(nullptr, false);
  EXPECT_EQ(AboutForm(), Box) << "the same box again";
  Box->ButtonOK->click();
  EXPECT_FALSE(Box->isVisible());
  EXPECT_FALSE(Box->Timer->Enabled());
  EXPECT_EQ(AboutForm(), Box);
  FreeAbout();
  EXPECT_EQ(AboutForm(), nullptr);
}

TEST(AboutShow, ModalIsFreedWhenClosed) {
  bool Seen = false;
  // The handler runs when the modal box opens, checks that it is modal and not kept on top, and
  // closes it with OK; once ShowAbout returns no box is left.
  auto Closer = OnNextModal<TfAbout>([&Seen](TfAbout& Box) {
    Seen = Box.isModal() && !(Box.windowFlags() & Qt::WindowStaysOnTopHint);
    ClickButton(Box, "OK");
  });
  ShowAbout(nullptr, true);
  EXPECT_TRUE(Seen);
  EXPECT_EQ(AboutForm(), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  PrepareGuiTestRun(true);
  QApplication Application(argc, argv);
  // Closing the About box must not quit the application between tests.
  QApplication::setQuitOnLastWindowClosed(false);
  InitializeFiles();
  // GraphDir is set after InitializeFiles, under the private root, and created before any test
  // writes a logo into it.
  GraphDir = PrivateRoot() / "Graphics/";
  std::filesystem::create_directories(GraphDir);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
