// The splash screen: its picture, how long it stays, what makes it fade and
// how the fading ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>

#include "QtTestSupport.h"
#include "framework/shell/uSplash.h"

namespace {

class SplashScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ShowSplash(false);
    ASSERT_NE(Splash(), nullptr);
  }
  void TearDown() override { FreeSplash(); }

  void MoveMouse(QPoint Global) {
    QMouseEvent Move(QEvent::MouseMove, Splash()->mapFromGlobal(Global), Global, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(Splash(), &Move);
  }
};

// Without a logo the drawn background of 512 x 384 is halved while it is
// larger than half the work area.
TEST_F(SplashScreen, TheDrawnBackgroundFitsHalfTheWorkArea) {
  ASSERT_TRUE(FindLogo().empty()) << "a logo lies in the test's graphics folder";
  const QSize Half = QGuiApplication::primaryScreen()->availableGeometry().size() / 2;
  QSize Expected(512, 384);
  while (Expected.width() > Half.width() || Expected.height() > Half.height()) Expected /= 2;
  EXPECT_EQ(Splash()->Picture().size(), Expected);
  EXPECT_TRUE(Splash()->isVisible());
  EXPECT_NEAR(Splash()->windowOpacity(), 240 / 255.0, 0.01);
}

TEST_F(SplashScreen, StaysTwoSecondsThenFadesOverOneAndAHalf) {
  TfSplash* Shown = Splash();
  Shown->Tick(1999);
  EXPECT_FALSE(Shown->Fading());
  Shown->Tick(2000);
  EXPECT_TRUE(Shown->Fading());
  Shown->Tick(750);
  EXPECT_NEAR(Shown->windowOpacity(), 120 / 255.0, 0.01);
  Shown->Tick(1500);
  EXPECT_TRUE(Shown->isVisible());
  Shown->Tick(1501);
  EXPECT_FALSE(Shown->isVisible());
}

// A move of less than 16 pixels from the first position over it keeps it.
TEST_F(SplashScreen, AMouseMoveOf16PixelsOrAClickStartsFading) {
  const QPoint Start = Splash()->mapToGlobal(QPoint(20, 20));
  MoveMouse(Start);
  MoveMouse(Start + QPoint(9, 12));  // 15 pixels away
  EXPECT_FALSE(Splash()->Fading());
  MoveMouse(Start + QPoint(0, 16));
  EXPECT_TRUE(Splash()->Fading());

  FreeSplash();
  ShowSplash(false);
  QMouseEvent Click(QEvent::MouseButtonPress, QPointF(5, 5), Splash()->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Splash(), &Click);
  EXPECT_TRUE(Splash()->Fading());
}

TEST_F(SplashScreen, ClosingFadesFirstAndHidingImmediatelyCloses) {
  EXPECT_FALSE(Splash()->close()) << "a close while shown starts the fading instead";
  EXPECT_TRUE(Splash()->Fading());
  EXPECT_TRUE(Splash()->isVisible());
  HideSplash(true);
  EXPECT_FALSE(Splash()->isVisible());
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, true); }
