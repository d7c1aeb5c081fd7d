// The painted label: frames and face, the text hidden, shown and turned, and
// the caption's accelerator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <memory>

#include "framework/controls/uDLabel.h"

namespace {

constexpr QRgb Light = 0xFFFAFAFA, Dark = 0xFF646464, DarkShadow = 0xFF0A0A0A, Midlight = 0xFFC8C8C8;
constexpr QRgb Face = 0xFFD0D0D0;

void SetPalette() {
  QPalette Palette = QApplication::palette();
  Palette.setColor(QPalette::Light, QColor::fromRgb(Light));
  Palette.setColor(QPalette::Dark, QColor::fromRgb(Dark));
  Palette.setColor(QPalette::Shadow, QColor::fromRgb(DarkShadow));
  Palette.setColor(QPalette::Midlight, QColor::fromRgb(Midlight));
  Palette.setColor(QPalette::Window, QColor::fromRgb(Face));
  Palette.setColor(QPalette::Button, QColor::fromRgb(Face));
  Palette.setColor(QPalette::WindowText, Qt::black);
  QApplication::setPalette(Palette);
}

QImage Shown(TDLabel& Label) { return Label.grab().toImage(); }

// The box around the text's dark pixels: the face and frames are all lighter.
QRect TextBox(const QImage& Image) {
  QRect Box;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (qRed(Image.pixel(X, Y)) < 64) Box |= QRect(X, Y, 1, 1);
  return Box;
}

// From the outside in along the diagonal: border, bevels, border lines and the
// face fading from the colour lightened by 64 (gray 128 to 192) to darkened (64).
TEST(DLabel, FramesAndFaceFromTheOutsideIn) {
  const QRgb L = qRgb(192, 192, 192), D = qRgb(64, 64, 64), C = qRgb(128, 128, 128);
  const struct {
    const char* Name;
    TBorderStyle BorderStyle;
    TBevelCut Outer, Inner;
    int BevelWidth, BorderWidth;
    std::vector<QRgb> TopLeft, BottomRight;
  } Cases[] = {
      {"Defaults", bsNone, bvRaised, bvNone, 1, 0, {Light, L}, {Dark, D}},
      {"Everything",
       bsSingle,
       bvLowered,
       bvRaised,
       2,
       1,
       {Dark, DarkShadow, Dark, Dark, C, Light, Light, L},
       {Light, Midlight, Light, Light, C, Dark, Dark, D}},
      {"NoBevels", bsNone, bvNone, bvNone, 1, 2, {C, C, L}, {C, C, D}},
  };
  for (const auto& Case : Cases) {
    TDLabel Label;
    Label.resize(40, 30);
    Label.SetColor(RGBColor(128, 128, 128));
    Label.SetBorderStyle(Case.BorderStyle);
    Label.SetBevelOuter(Case.Outer);
    Label.SetBevelInner(Case.Inner);
    Label.SetBevelWidth(Case.BevelWidth);
    Label.SetBorderWidth(Case.BorderWidth);
    const QImage Image = Shown(Label);
    for (int I = 0; I < int(Case.TopLeft.size()); ++I) {
      EXPECT_EQ(Image.pixel(I, I), Case.TopLeft[std::size_t(I)]) << Case.Name << " at " << I;
      EXPECT_EQ(Image.pixel(39 - I, 29 - I), Case.BottomRight[std::size_t(I)]) << Case.Name << " at " << I;
    }
  }
}

TEST(DLabel, NoColourLeavesTheFaceToTheBackground) {
  TDLabel Label;
  Label.resize(40, 30);
  Label.SetBevelOuter(bvNone);
  Label.SetBorderWidth(3);
  Label.SetColor(clNone);
  EXPECT_EQ(Shown(Label).pixel(0, 0), Face);
  EXPECT_EQ(Shown(Label).pixel(20, 15), Face);
}

// ef00 hides the text; a quarter turn stands the wide caption upright, blended or not.
TEST(DLabel, TextHiddenShownAndTurned) {
  TDLabel Label;
  Label.resize(100, 100);
  Label.SetColor(RGBColor(224, 224, 224));
  Label.SetCaption("WWWWW");
  Label.SetAlignment(taCenter);
  const QRect Level = TextBox(Shown(Label));
  ASSERT_FALSE(Level.isEmpty());
  EXPECT_GT(Level.width(), 2 * Level.height());
  Label.SetFontAngle(256);
  const QRect Turned = TextBox(Shown(Label));
  EXPECT_GT(Turned.height(), 2 * Turned.width());
  EXPECT_NEAR(Turned.height(), Level.width(), 2);
  Label.SetFontEffect(ef12);
  EXPECT_FALSE(TextBox(Shown(Label)).isEmpty());
  Label.SetFontEffect(ef00);
  EXPECT_TRUE(TextBox(Shown(Label)).isEmpty());
}

// The box around the segments' red pixels, lit or not.
QRect SegmentBox(const QImage& Image) {
  QRect Box;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (qRed(Image.pixel(X, Y)) >= 128 && qGreen(Image.pixel(X, Y)) < 64) Box |= QRect(X, Y, 1, 1);
  return Box;
}

// Centred: as far from one side as from the other; else close to the near
// side, with no more than one cell's gap (8 pixels) beyond the 2 of the margin.
void ExpectPlaced(bool Centred, int Near, int Before, int After, const char* Name) {
  if (Centred) {
    EXPECT_NEAR(Before, After, 2) << Name;
    return;
  }
  EXPECT_GE(Near, 2) << Name;
  EXPECT_LT(Near, 2 + 8) << Name;
}

// Segments stand 2 pixels inside the text's room (the face less 1) at the side
// they are aligned to, or centred; the text in letters is left out.
TEST(DLabel, SegmentsArePlacedByAlignmentAndLayout) {
  const struct {
    const char* Name;
    TAlignment Alignment;
    TTextLayout Layout;
  } Cases[] = {
      {"TopLeft", taLeftJustify, tlTop},
      {"BottomRight", taRightJustify, tlBottom},
      {"Centre", taCenter, tlCenter},
  };
  for (const auto& Case : Cases) {
    TDLabel Label;
    Label.resize(100, 60);
    Label.SetColor(RGBColor(192, 192, 192));
    Label.SetCaption("4&2");
    Label.SetAlignment(Case.Alignment);
    Label.SetLayout(Case.Layout);
    Label.Displ().SetFormat("88");
    Label.Displ().SetEnabled(true);
    const QImage Image = Shown(Label);
    const QRect Box = SegmentBox(Image);
    ASSERT_FALSE(Box.isEmpty()) << Case.Name;
    EXPECT_TRUE(TextBox(Image).isEmpty()) << Case.Name;
    // The room for the text: inside the one-pixel bevel, less 1.
    const QRect Room(2, 2, 96, 56);
    const int Left = Box.left() - Room.left(), Right = Room.right() - Box.right();
    const int Top = Box.top() - Room.top(), Bottom = Room.bottom() - Box.bottom();
    ExpectPlaced(Case.Alignment == taCenter, Case.Alignment == taLeftJustify ? Left : Right, Left, Right, Case.Name);
    ExpectPlaced(Case.Layout == tlCenter, Case.Layout == tlTop ? Top : Bottom, Top, Bottom, Case.Name);
  }
}

TEST(DLabel, AcceleratorFocusesTheFocusControl) {
  QWidget Window;
  auto* Label = new TDLabel(&Window);
  auto* Edit = new QLineEdit(&Window);
  auto* Other = new QLineEdit(&Window);
  Label->SetCaption("File &size");
  Label->SetFocusControl(Edit);
  Window.show();
  Window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
  Other->setFocus();
  QTest::keyClick(&Window, Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(Edit->hasFocus());

  Other->setFocus();
  Label->setEnabled(false);
  QTest::keyClick(&Window, Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(Other->hasFocus());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  SetPalette();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
