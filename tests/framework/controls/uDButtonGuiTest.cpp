// The push button driven as a user would: pressed, typed at, hovered and painted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "QtTestSupport.h"
#include "TestSupport.h"
#include "framework/controls/uDButton.h"
#include "framework/files/uFiles.h"
#include "framework/shell/uCommon.h"
#include "framework/sound/uSounds.h"

namespace {

// A face colour that differs from the palette's button colour, so a flat face can be told apart
// from the default one.
constexpr TColor Face = RGBColor(100, 120, 140);

// Counts the paints a widget gets.
class TPaintCounter : public QObject {
 public:
  // Counts paints on the widget, not on itself; the filter returns false, so each paint still
  // reaches the widget.
  explicit TPaintCounter(QWidget* Widget) { Widget->installEventFilter(this); }
  int Count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) ++Count;
    return false;
  }
};

// A shown, active form with one 200 x 30 button and no sounds yet.
class Button : public ::testing::Test {
 protected:
  // The button is 200 x 30 at (20, 30) inside a 400 x 200 form, and the form must be exposed and
  // active before the tests send input.
  Button() {
    Form.setGeometry(50, 60, 400, 200);
    B = NewButton("ButtonOk", "", QRect(20, 30, 200, 30));
    Form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Form));
    // The focus would blend the highlight over the face; tests that need it give it.
    B->clearFocus();
    // Each test starts with the textured background on, and the destructor turns it back on for
    // tests that turn it off; the recorded sounds are cleared so each test sees only its own.
    SetWindowBackgroundTexture(true);
    ClearSoundRequests();
  }
  ~Button() override { SetWindowBackgroundTexture(true); }

  // The form is the parent and deletes the button; tests that need a fresh button for each case
  // delete it themselves.
  TDButton* NewButton(const char* Name, const QString& Caption, const QRect& Geometry) {
    auto* Made = new TDButton(&Form);
    Made->setObjectName(Name);
    Made->setText(Caption);
    Made->setGeometry(Geometry);
    Made->show();
    return Made;
  }

  // Repaints first so the buffer the button paints into holds its current state, then reads that
  // buffer; B is always repainted, and the other button only when one is given.
  TColor At(int X, int Y, const TDButton* Of = nullptr) const {
    B->repaint();
    if (Of) const_cast<TDButton*>(Of)->repaint();
    return (Of ? Of : B)->Buffer().Pixel(X, Y) & 0xFFFFFF;
  }

  QWidget Form;
  TDButton* B = nullptr;
};

// Only a button of 22 x 22 or less keeps its corners; one more pixel in either direction rounds
// it.
TEST_F(Button, SmallButtonIsRectangularAndLargerOnesRounded) {
  const struct {
    int Width;
    int Height;
    bool Rounded;
  } Cases[] = {{22, 22, false}, {23, 22, true}, {22, 23, true}, {75, 25, true}, {10, 40, true}};
  for (const auto& C : Cases) {
    B->resize(C.Width, C.Height);
    const QRegion Shape = B->mask();
    EXPECT_EQ(!Shape.contains(QPoint(0, 0)), C.Rounded) << C.Width << "x" << C.Height;
    EXPECT_TRUE(Shape.contains(QPoint(C.Width / 2, 0)));
    EXPECT_TRUE(Shape.contains(QPoint(C.Width / 2, C.Height - 1)));
    B->SetColor(Face);
    // With the texture on, the two top rings in the middle equal the face only on the square
    // button; on rounded ones they differ from it.
    const bool FlatRings = At(C.Width / 2, 0) == Face && At(C.Width / 2, 1) == Face;
    EXPECT_EQ(FlatRings, !C.Rounded) << C.Width << "x" << C.Height;
  }
}

// With AutoChange the press only sets Qt's isDown; Down, the picture and the sounds all wait for
// the release.
TEST_F(Button, HeldToggleButtonChangesNothingUntilReleased) {
  B->SetAutoChange(true);
  B->repaint();
  const QImage Before = B->Buffer().Image();
  bool DownInHandler = false;
  QObject::connect(B, &QAbstractButton::clicked, [&] { DownInHandler = B->Down(); });

  QTest::mousePress(B, Qt::LeftButton, {}, QPoint(100, 15));
  B->repaint();
  EXPECT_TRUE(B->isDown());
  EXPECT_FALSE(B->Down());
  EXPECT_EQ(B->Buffer().Image(), Before);
  EXPECT_TRUE(SoundRequests().empty());

  // The release toggles Down before clicked is emitted and plays BUp; a second full click toggles
  // back and plays BDown.
  QTest::mouseRelease(B, Qt::LeftButton, {}, QPoint(100, 15));
  B->repaint();
  EXPECT_TRUE(B->Down());
  EXPECT_TRUE(DownInHandler) << "the click event sees the new state";
  EXPECT_NE(B->Buffer().Image(), Before);
  ASSERT_EQ(SoundRequests().size(), 1u);
  EXPECT_EQ(SoundRequests()[0].Index, SoundEventIndex("BUp")) << "the look turned pressed";

  QTest::mouseClick(B, Qt::LeftButton, {}, QPoint(100, 15));
  B->repaint();
  EXPECT_FALSE(B->Down());
  ASSERT_EQ(SoundRequests().size(), 2u);
  EXPECT_EQ(SoundRequests()[1].Index, SoundEventIndex("BDown"));
}

// A push button plays BUp on the press and BDown on the release and stays up; the sound's position
// is the button's centre, mapped to the screen and taken from the left of the work area.
TEST_F(Button, PushButtonSoundsOnPressAndRelease) {
  QTest::mousePress(B, Qt::LeftButton, {}, QPoint(100, 15));
  B->repaint();
  QTest::mouseRelease(B, Qt::LeftButton, {}, QPoint(100, 15));
  B->repaint();
  EXPECT_FALSE(B->Down());
  ASSERT_EQ(SoundRequests().size(), 2u);
  EXPECT_EQ(SoundRequests()[0].Index, SoundEventIndex("BUp"));
  EXPECT_EQ(SoundRequests()[1].Index, SoundEventIndex("BDown"));
  const QRect Work = B->screen()->availableGeometry();
  EXPECT_EQ(SoundRequests()[0].X, B->mapToGlobal(QPoint(100, 0)).x() - Work.left()) << "panned to the centre";
  EXPECT_EQ(SoundRequests()[0].Width, Work.width() - 1);
  EXPECT_GE(SoundEventIndex("BDown"), 0);
  // BUp is the event right after BDown in the sound table.
  EXPECT_EQ(SoundEventIndex("BUp"), SoundEventIndex("BDown") + 1);
}

// Down set by code makes no sound; with AutoChange the caption is underlined while down and struck
// out while up, and neither once AutoChange is off.
TEST_F(Button, DownSetFromCodeRepaintsSilentlyAndStylesTheCaption) {
  B->SetAutoChange(true);
  B->setText("&Buffer");
  B->SetDown(true);
  B->repaint();
  EXPECT_TRUE(SoundRequests().empty());
  EXPECT_TRUE(B->Buffer().Canvas.Font.underline());
  EXPECT_FALSE(B->Buffer().Canvas.Font.strikeOut());
  B->setChecked(false);
  B->repaint();
  EXPECT_TRUE(SoundRequests().empty()) << "setChecked is Down too";
  EXPECT_TRUE(B->Buffer().Canvas.Font.strikeOut());
  B->SetAutoChange(false);
  B->repaint();
  EXPECT_FALSE(B->Buffer().Canvas.Font.strikeOut());
  EXPECT_FALSE(B->Buffer().Canvas.Font.underline());
}

// SetEnabled(false) sets only the button's own flag, so the widget stays enabled and takes the
// focus, yet clicks by mouse, Space, Return, the Alt accelerator, Click and click all fail to
// reach clicked or toggle Down.
TEST_F(Button, OwnEnabledFalseIgnoresClicksButTakesTheFocus) {
  B->setText("&Go");
  B->SetAutoChange(true);
  int Clicks = 0;
  QObject::connect(B, &QAbstractButton::clicked, [&] { ++Clicks; });
  auto* Other = NewButton("ButtonOther", "x", QRect(20, 100, 75, 25));
  Other->setFocus();

  B->SetEnabled(false);
  EXPECT_TRUE(B->isEnabled());
  QTest::mouseClick(B, Qt::LeftButton, {}, QPoint(100, 15));
  EXPECT_TRUE(B->hasFocus());
  QTest::keyClick(B, Qt::Key_Space);
  QTest::keyClick(B, Qt::Key_Return);
  QTest::keyClick(&Form, Qt::Key_G, Qt::AltModifier);
  EXPECT_FALSE(B->isDown()) << "the accelerator's click would hold the button down first";
  B->Click();
  B->click();
  EXPECT_EQ(Clicks, 0);
  EXPECT_FALSE(B->Down());
  // The refused click blocks signals, and they are unblocked once pending events run.
  QApplication::processEvents();
  EXPECT_FALSE(B->signalsBlocked()) << "the refused click is silenced only until events run";

  // Once enabled again, mouse, Space, Return and Alt+G each click once; qWaitFor waits because
  // some of these clicks arrive through the event loop.
  B->SetEnabled(true);
  QTest::mouseClick(B, Qt::LeftButton, {}, QPoint(100, 15));
  QTest::keyClick(B, Qt::Key_Space);
  QTest::keyClick(B, Qt::Key_Return);
  QTest::keyClick(&Form, Qt::Key_G, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Clicks == 4; }));
  B->Click();
  EXPECT_EQ(Clicks, 5);
  EXPECT_TRUE(B->Down()) << "five toggles";
  // Re-enabling right after a refused click lifts the silence at once, so the next click counts
  // without running events.
  B->SetEnabled(false);
  B->click();
  B->SetEnabled(true);
  B->click();
  EXPECT_EQ(Clicks, 6) << "enabling again ends the silence at once";
}

// The four events are sent straight to the button; the buttons still held are none after a release
// and the left button otherwise, as a real mouse reports them.
TEST_F(Button, DoubleClickCountsTwice) {
  int Clicks = 0;
  QObject::connect(B, &QAbstractButton::clicked, [&] { ++Clicks; });
  // What a double click delivers: press, release, double click, release.
  const QPointF At(100, 15);
  for (QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent Event(Type, At, B->mapToGlobal(At), Qt::LeftButton, Held, Qt::NoModifier);
    QApplication::sendEvent(B, &Event);
  }
  EXPECT_EQ(Clicks, 2);
}

// Disabling the Qt widget clears the button's own flag as well, and enabling it sets the flag
// again.
TEST_F(Button, DisablingTheWidgetClearsTheOwnFlag) {
  B->setEnabled(false);
  EXPECT_FALSE(B->Enabled());
  B->setEnabled(true);
  EXPECT_TRUE(B->Enabled());
}

// -1 is the lowest margin accepted; a lower one leaves the old value.
TEST_F(Button, MarginBelowMinusOneIsIgnored) {
  B->SetMargin(3);
  B->SetMargin(-2);
  EXPECT_EQ(B->Margin(), 3);
  B->SetMargin(-1);
  EXPECT_EQ(B->Margin(), -1);
}

// Each Same sets the value a fresh button already has: not down, no AutoChange, clBtnFace,
// enabled, hlUnderlight, blGlyphLeft, margin -1, spacing 4, no Cancel, empty caption.
TEST_F(Button, UnchangedValuesDoNotRepaint) {
  const struct {
    const char* Name;
    std::function<void(TDButton&)> Same;
    std::function<void(TDButton&)> Other;
  } Cases[] = {
      {"Down", [](TDButton& X) { X.SetDown(false); }, [](TDButton& X) { X.SetDown(true); }},
      {"AutoChange", [](TDButton& X) { X.SetAutoChange(false); }, [](TDButton& X) { X.SetAutoChange(true); }},
      {"Color", [](TDButton& X) { X.SetColor(clBtnFace); }, [](TDButton& X) { X.SetColor(Face); }},
      {"Enabled", [](TDButton& X) { X.SetEnabled(true); }, [](TDButton& X) { X.SetEnabled(false); }},
      {"Highlight", [](TDButton& X) { X.SetHighlight(hlUnderlight); }, [](TDButton& X) { X.SetHighlight(hlBar); }},
      {"Layout", [](TDButton& X) { X.SetLayout(blGlyphLeft); }, [](TDButton& X) { X.SetLayout(blGlyphTop); }},
      {"Margin", [](TDButton& X) { X.SetMargin(-1); }, [](TDButton& X) { X.SetMargin(3); }},
      {"Spacing", [](TDButton& X) { X.SetSpacing(4); }, [](TDButton& X) { X.SetSpacing(5); }},
      {"Cancel", [](TDButton& X) { X.SetCancel(false); }, [](TDButton& X) { X.SetCancel(true); }},
      {"Caption", [](TDButton& X) { X.setText(""); }, [](TDButton& X) { X.setText("&A"); }},
  };
  for (const auto& C : Cases) {
    TDButton* Fresh = NewButton("ButtonFresh", "", QRect(20, 100, 75, 25));
    // Running events first lets the fresh button's first paint happen before the counter is
    // installed, so only paints caused by the setters are counted.
    QApplication::processEvents();
    TPaintCounter Paints(Fresh);
    C.Same(*Fresh);
    QApplication::processEvents();
    EXPECT_EQ(Paints.Count, 0) << C.Name;
    C.Other(*Fresh);
    QApplication::processEvents();
    EXPECT_GE(Paints.Count, 1) << C.Name;
    delete Fresh;
  }
}

// When first shown, a "/" is replaced by the spaced stem of the object name, with the rest of the
// caption kept, so "/ 1" on editFileName2 becomes "&File Name2 1"; a caption without a marker gets
// one in front, one with a marker stays, and an empty one stays empty.
TEST_F(Button, CaptionIsNormalisedWhenTheButtonIsFirstShown) {
  const struct {
    const char* Name;
    const char* Caption;
    const char* Shown;
  } Cases[] = {
      {"ButtonWriteThrough", "/", "&Write Through"},
      {"ButtonRead", "C&ur", "C&ur"},
      {"ButtonBare", "Go", "&Go"},
      {"DButtonOK", "&OK", "&OK"},
      {"Panel_12", "/", "&Panel"},
      {"editFileName2", "/ 1", "&File Name2 1"},
      {"ButtonNone", "", ""},
  };
  for (const auto& C : Cases) {
    std::unique_ptr<TDButton> Fresh(NewButton(C.Name, C.Caption, QRect(20, 100, 75, 25)));
    EXPECT_EQ(Fresh->text(), C.Shown) << C.Name;
  }
}

// A leading type word such as Button, DButton, ComboBox or Memo is dropped, and otherwise a
// trailing number with or without "_" is dropped; the upper-case BUTTON3 still loses its prefix,
// leaving "3".
TEST(NameStem, DropsTypePrefixOrTrailingNumber) {
  const struct {
    const char* Name;
    const char* Stem;
  } Cases[] = {{"ButtonRead", "Read"}, {"DButtonAbort", "Abort"}, {"ComboBoxXB", "XB"}, {"MemoInfo", "Info"},
               {"Panel_12", "Panel"},  {"Label7", "Label"},       {"Gauge", "Gauge"},   {"BUTTON3", "3"}};
  for (const auto& C : Cases) EXPECT_EQ(NameStem(C.Name), C.Stem) << C.Name;
  // A space goes before a capital only when a lower-case letter comes before it, so "XBuffer"
  // stays whole.
  EXPECT_EQ(SpacedName("WriteThrough"), "Write Through");
  EXPECT_EQ(SpacedName("XBuffer"), "XBuffer");
}

// The "Up" given at creation is normalised to "&Up" on show and drawn as text; setting "Up" again
// after showing draws the arrow, whose face starts at (3, 3).
TEST_F(Button, ArrowCaptionSetAfterShowingDrawsAnArrow) {
  constexpr TColor ArrowFaceStart = RGBColor(214, 230, 255);
  TDButton* Arrow = NewButton("ButtonUp", "Up", QRect(250, 30, 22, 22));
  EXPECT_EQ(Arrow->text(), "&Up");
  EXPECT_NE(At(3, 3, Arrow), ArrowFaceStart);
  Arrow->setText("Up");
  EXPECT_EQ(At(3, 3, Arrow), ArrowFaceStart);
  EXPECT_EQ(At(2, 2, Arrow), ResolveColor(clBtnFace)) << "the gap inside the arrow's frame";
}

// A caption too wide for 75 pixels becomes the tooltip without its markers; a caption that fits
// clears the tooltip, even one set by hand.
TEST_F(Button, TooLongCaptionBecomesTheTooltip) {
  TDButton* Small = NewButton("ButtonSave", "Save &All Of These Settings Now", QRect(20, 100, 75, 25));
  Small->repaint();
  EXPECT_EQ(Small->toolTip(), "Save All Of These Settings Now");
  Small->setToolTip("designed");
  Small->setText("&OK");
  Small->repaint();
  EXPECT_EQ(Small->toolTip(), "");
}

// With the texture, the face inside the two 2 pixel rings is a 196 x 26 FadeDouble from a quarter
// brighter to a quarter darker than the face, for example 100 gives 125 and 75; button (100, 2) is
// gradient (98, 0).
TEST_F(Button, FaceIsAGradientOrFlat) {
  B->SetColor(Face);
  TDBitmap Gradient(196, 26);
  Gradient.FadeDouble(Gradient.ClientRect(), RGBColor(125, 150, 175), RGBColor(75, 90, 105), ef16);
  EXPECT_EQ(At(100, 2), Gradient.Pixel(98, 0) & 0xFFFFFF);
  EXPECT_EQ(At(100, 27), Gradient.Pixel(98, 25) & 0xFFFFFF);

  // Without the texture the face is flat, with a light outer ring and a dark inner one; pressed
  // lightens the face by 64 and swaps the rings.
  SetWindowBackgroundTexture(false);
  EXPECT_EQ(At(100, 2), Face);
  EXPECT_EQ(At(100, 0), ResolveColor(clBtnHighlight)) << "raised outer ring";
  EXPECT_EQ(At(100, 1), ResolveColor(clBtnShadow)) << "raised inner ring";
  B->SetDown(true);
  EXPECT_EQ(At(100, 2), LightenColor(Face, 64)) << "pressed";
  EXPECT_EQ(At(100, 0), ResolveColor(clBtnShadow));
  EXPECT_EQ(At(100, 1), ResolveColor(clBtnHighlight));
}

// At 22 x 22 the face is flat even with the texture on.
TEST_F(Button, SmallButtonIsFlatEvenWithTheTexture) {
  B->SetColor(Face);
  B->resize(22, 22);
  EXPECT_EQ(At(10, 2), Face);
}

// Hovering adds 21/64 of each channel, rounded down: 100 + 32.8 gives 132, 120 + 39.4 gives 159,
// 140 + 45.9 gives 185.
TEST_F(Button, HoverAddsAGlowAndFocusBlendsTheHighlight) {
  SetWindowBackgroundTexture(false);
  B->SetColor(Face);
  QEnterEvent Enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(B, &Enter);
  EXPECT_EQ(At(100, 2), RGBColor(132, 159, 185)) << "the face plus 21/64 of it";
  QEvent Leave(QEvent::Leave);
  QApplication::sendEvent(B, &Leave);
  EXPECT_EQ(At(100, 2), Face);

  // Focus blends the highlight colour over the face at ef08.
  B->setFocus();
  ASSERT_TRUE(B->hasFocus());
  EXPECT_EQ(At(100, 2), BlendPixel(ColorToRGB(Face), ColorToRGB(clHighlight), ef08, true) & 0xFFFFFF);
}

// (2, 15) lies just inside the rings on the left edge; it shows the face with neither flag, lime
// for default, red for cancel and yellow for both.
TEST_F(Button, DefaultAndCancelButtonsGetTheirFrame) {
  const struct {
    bool Default;
    bool Cancel;
    TColor Frame;
  } Cases[] = {{true, false, clLime}, {false, true, clRed}, {true, true, clYellow}};
  SetWindowBackgroundTexture(false);
  B->SetColor(Face);
  EXPECT_EQ(At(2, 15), Face);
  for (const auto& C : Cases) {
    B->setDefault(C.Default);
    B->SetCancel(C.Cancel);
    EXPECT_EQ(At(2, 15), C.Frame) << C.Default << C.Cancel;
  }
}

// Puts a 16 x 16 red picture with a transparent top-left pixel at Images/Read.png in a temporary
// folder, sets GraphDir to that folder with a trailing slash, and clears GraphDir when done.
class ButtonPicture : public Button {
 protected:
  ButtonPicture() {
    std::filesystem::create_directories(Folder / "Images");
    GraphDir = Folder.Path + "/";
    QImage Picture(16, 16, QImage::Format_ARGB32);
    Picture.fill(qRgb(255, 0, 0));
    Picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
    EXPECT_TRUE(Picture.save(QString::fromStdString(Folder / "Images/Read.png")));
    SetWindowBackgroundTexture(false);
  }
  ~ButtonPicture() override { GraphDir.clear(); }
  TTempFolder Folder;
};

// A button named ButtonRead finds Read.png; the picture then forces margin 6 and spacing 2 over
// the values set, and sits at x 6 and y (30 - 16) / 2 = 7.
TEST_F(ButtonPicture, PictureForcesMarginAndSpacing) {
  TDButton* Read = NewButton("ButtonRead", "x", QRect(20, 100, 100, 30));
  Read->SetMargin(10);
  Read->SetSpacing(9);
  Read->SetColor(clBlack);
  EXPECT_EQ(At(6 + 8, 7 + 8, Read), clRed) << "at the margin, centred vertically";
  EXPECT_EQ(Read->Margin(), 6);
  EXPECT_EQ(Read->Spacing(), 2);
  EXPECT_EQ(At(6, 7, Read), clBlack) << "the transparent corner shows the face";
  // Disabled, the picture is drawn at 4/16 over the black face: 255 * 4 / 16 = 63.75 gives 64.
  Read->SetEnabled(false);
  EXPECT_EQ(At(6 + 8, 7 + 8, Read), RGBColor(64, 0, 0)) << "a quarter over the face";

  // ButtonWrite has no matching file, so its margin stays at the default -1.
  TDButton* Other = NewButton("ButtonWrite", "x", QRect(20, 100, 100, 30));
  Other->repaint();
  EXPECT_EQ(Other->Margin(), -1) << "no picture file: nothing changes";
}

// On a 20 pixel high button the picture shrinks to 14 x 14, centred by (60 - 14) / 2 = 23 and (20
// - 14) / 2 = 3; the pixels just right of it and just below it show the black face.
TEST_F(ButtonPicture, PictureIsScaledToTheButtonHeight) {
  TDButton* Read = NewButton("ButtonRead", "", QRect(20, 100, 60, 20));
  Read->SetColor(clBlack);
  // 14 x 14, centred: from (23, 3) to (36, 16).
  EXPECT_EQ(At(36, 16, Read), clRed);
  EXPECT_EQ(At(37, 10, Read), clBlack);
  EXPECT_EQ(At(30, 17, Read), clBlack);
}

}  // namespace

int main(int argc, char** argv) {
  PrepareGuiTestRun(false);
  QApplication Application(argc, argv);
  // Forms are created and destroyed between tests, and closing the last window must not end the
  // application.
  QApplication::setQuitOnLastWindowClosed(false);
  // The border colours equal the face, so default and cancel frames are pure colours.
  QPalette Palette = QApplication::palette();
  Palette.setColor(QPalette::Window, Palette.color(QPalette::Button));
  QApplication::setPalette(Palette);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
