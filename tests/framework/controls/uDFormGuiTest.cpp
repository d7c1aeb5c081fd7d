// The form base: its painted background against the palette and the window
// options, icons by name, placement in the work area, centring and full screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <cstdlib>
#include <memory>
#include <string>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "framework/controls/uDForm.h"
#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "framework/shell/uCommon.h"

namespace {

// The texture every form of this program tiles over its gradient, one colour throughout.
constexpr QRgb TextureColor = 0xFF50A0F0;  // 80, 160, 240

void SetGrayPalette(int Gray) {
  QPalette Palette = QGuiApplication::palette();
  for (auto Role : {QPalette::Window, QPalette::Button}) Palette.setColor(Role, QColor(Gray, Gray, Gray));
  QApplication::setPalette(Palette);
}

QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

class DForm : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGrayPalette(128);
    SetWindowBackgroundTexture(true);
    SetWindowBackgroundColor(clBtnFace);
  }
  void TearDown() override { SetWindowBackgroundTexture(true); }
};

// The corners show the form colour lightened and darkened by 64 (the gray 128
// and a dark gray 32, whose dark end stops at black), the texture laid over at
// 4/16; without the texture option the form is flat, and an explicit colour wins.
TEST_F(DForm, GradientCornersFollowThePaletteAndTheOptions) {
  const struct {
    const char* Name;
    int Gray;
    bool Texture;
    TColor Color;
    QRgb TopLeft, BottomRight;
  } Cases[] = {
      {"LightPalette", 128, true, clBtnFace, qRgb(164, 184, 204), qRgb(68, 88, 108)},
      {"DarkPalette", 32, true, clBtnFace, qRgb(92, 112, 132), qRgb(20, 40, 60)},
      {"TextureOff", 128, false, clBtnFace, qRgb(128, 128, 128), qRgb(128, 128, 128)},
      {"OwnColour", 128, true, RGBColor(64, 64, 64), qRgb(116, 136, 156), qRgb(20, 40, 60)},
  };
  TDForm<QWidget> Form("fTest");
  Form.resize(200, 100);
  Form.show();
  for (const auto& Case : Cases) {
    SetGrayPalette(Case.Gray);
    SetWindowBackgroundTexture(Case.Texture);
    Form.SetColor(Case.Color);
    const QImage Shown = Form.grab().toImage();
    EXPECT_EQ(Shown.pixel(0, 0), Case.TopLeft) << Case.Name;
    EXPECT_EQ(Shown.pixel(199, 99), Case.BottomRight) << Case.Name;
    EXPECT_EQ(Form.BackBitmap().ClientRect(), QRect(0, 0, 200, 100)) << Case.Name;
  }
}

TEST_F(DForm, BackgroundKinds) {
  TDForm<QMainWindow> Form("fTest");
  EXPECT_EQ(Form.Background(), baGradient);
  EXPECT_EQ(Form.font().pixelSize(), 11);
  Form.resize(120, 80);
  Form.show();
  Form.SetBackground(baStandard);
  EXPECT_EQ(Form.grab().toImage().pixel(0, 0), qRgb(128, 128, 128));
  Form.SetBackground(baNone);
  EXPECT_TRUE(Form.BackBitmap().Empty());
  Form.SetBackground(baGradient);
  EXPECT_EQ(Form.BackBitmap().Width(), 120);
}

// With baUser the form's own drawing goes into the bitmap, which is then shown.
TEST_F(DForm, UserBackgroundShowsWhatTheFormDraws) {
  class TUserForm : public TDForm<QDialog> {
   public:
    TUserForm() : TDForm<QDialog>("fUser") { SetBackground(baUser); }

   protected:
    void FormPaint() override { BackBitmap().Bar(QRect(0, 0, 10, 10), clRed, ef16); }
  } Form;
  Form.resize(60, 40);
  Form.show();
  const QImage Shown = Form.grab().toImage();
  EXPECT_EQ(Shown.pixel(5, 5), qRgb(255, 0, 0));
  EXPECT_EQ(Shown.pixel(30, 30), qRgb(128, 128, 128));
}

TEST_F(DForm, IconsAreFoundByTheFormsName) {
  const std::string Internal = GetProjectInfo(piInternalName);
  QImage Picture(16, 16, QImage::Format_ARGB32);
  Picture.fill(Qt::red);
  ASSERT_TRUE(Picture.save(QString::fromStdString(GraphDir + "About.ico")));
  ASSERT_TRUE(Picture.save(QString::fromStdString(GraphDir + Internal + ".ico")));
  EXPECT_FALSE(TDForm<QWidget>("fAbout").windowIcon().isNull());
  EXPECT_FALSE(TDForm<QMainWindow>("fMain").windowIcon().isNull());
  EXPECT_TRUE(TDForm<QWidget>("fOptions").windowIcon().isNull());
}

// A form larger than the work area comes back inside it with its top-left
// corner at the area's; a fixed size that cannot shrink keeps only that corner.
TEST_F(DForm, KeepInWorkAreaBringsFormsOnTheScreen) {
  const QRect A = WorkArea();
  const struct {
    const char* Name;
    QRect Bounds;
    bool FixedSize;
    QRect Expected;
  } Cases[] = {
      {"Fits", QRect(A.x() + 10, A.y() + 20, 300, 200), false, QRect(A.x() + 10, A.y() + 20, 300, 200)},
      {"OverhangsRightAndBottom", QRect(A.right() - 99, A.bottom() - 49, 300, 200), false,
       QRect(A.right() - 299, A.bottom() - 199, 300, 200)},
      {"OverhangsLeftAndTop", QRect(A.x() - 50, A.y() - 60, 300, 200), false, QRect(A.x(), A.y(), 300, 200)},
      {"LargerThanTheWorkArea", QRect(A.x() + 50, A.y() + 70, A.width() + 400, A.height() + 300), false, A},
      {"FixedAndLarger", QRect(A.x() + 50, A.y() + 70, A.width() + 400, A.height() + 300), true,
       QRect(A.x(), A.y(), A.width() + 400, A.height() + 300)},
  };
  for (const auto& Case : Cases) {
    TDForm<QWidget> Form("fTest");
    if (Case.FixedSize) Form.setFixedSize(Case.Bounds.size());
    Form.setGeometry(Case.Bounds);
    KeepInWorkArea(&Form);
    EXPECT_EQ(Form.geometry(), Case.Expected) << Case.Name;
  }
}

// A dialog is centred over the active form (here the main window, as none is
// active), the main window itself in the work area.
TEST_F(DForm, CentringOverTheActiveFormOrTheWorkArea) {
  const QRect A = WorkArea();
  auto Owned = std::make_unique<TDForm<QMainWindow>>("fMain");
  auto* Main = Owned.get();
  Main->setGeometry(A.x() + 20, A.y() + 30, 400, 300);
  AttachMainForm(std::move(Owned));
  ASSERT_EQ(ActiveForm(), Main);
  TDForm<QDialog> Dialog("fAbout");
  Dialog.resize(101, 51);
  CenterForm(&Dialog);
  EXPECT_EQ(Dialog.geometry(), QRect(A.x() + 20 + 149, A.y() + 30 + 124, 101, 51));
  EXPECT_EQ(CenterPosition(Main), QPoint(A.x() + (A.width() - 400) / 2, A.y() + (A.height() - 300) / 2));
  AttachMainForm(nullptr);
  EXPECT_EQ(ActiveForm(), nullptr);
}

TEST_F(DForm, FullScreenComesBackToTheSamePlacement) {
  TDForm<QWidget> Form("fTest");
  const QRect Normal(WorkArea().x() + 30, WorkArea().y() + 40, 320, 240);
  Form.setGeometry(Normal);
  Form.show();
  Form.SetFullScreen(true);
  EXPECT_TRUE(Form.isFullScreen());
  EXPECT_EQ(Form.BackBitmap().ClientRect().size(), Form.size());
  Form.SetFullScreen(false);
  EXPECT_FALSE(Form.isFullScreen());
  EXPECT_EQ(Form.geometry(), Normal);
}

TEST_F(DForm, ShowingFittingAndFreeing) {
  auto Form = std::make_unique<TDForm<QWidget>>("fTest");
  Form->resize(300, 100);
  auto* Combo = new QComboBox(Form.get());
  Combo->setGeometry(40, 10, 50, 20);
  FitComboWidth(Form.get(), Combo);
  EXPECT_EQ(Combo->width(), 300 - 40 - 8);
  EXPECT_FALSE(FormVisible(Form.get()));
  ShowOrActivate(Form.get());
  EXPECT_TRUE(FormVisible(Form.get()));
  ShowOrActivate(Form.get());
  EXPECT_TRUE(FormVisible(Form.get()));
  CloseAndFree(Form);
  EXPECT_FALSE(Form);
  EXPECT_FALSE(FormVisible(Form.get()));
  CloseAndFree(Form);
}

}  // namespace

int main(int argc, char** argv) {
  PrepareGuiTestRun(true);
  QApplication Application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  InitializeFiles();
  GraphDir = PrivateRoot() / "Graphics/";
  std::filesystem::create_directories(GraphDir);
  QImage Texture(8, 8, QImage::Format_ARGB32);
  Texture.fill(TextureColor);
  Texture.save(QString::fromStdString(GraphDir + "Form.png"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
