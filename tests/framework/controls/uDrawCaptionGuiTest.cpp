// Caption drawing: line breaks, wrapping, shortening, alignment, layout and shadow,
// observed in the ink it leaves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

#include "framework/controls/uDBitmap.h"
#include "framework/controls/uDrawCaption.h"

namespace {

// The bounding box of the pixels that are not white.
QRect InkOf(const TDBitmap& Bitmap, const QRect& Within) {
  // Scans Within inclusively, because a QRect's right and bottom are its last pixels; the box is
  // null when there is no ink.
  QRect Box;
  for (int Y = Within.top(); Y <= Within.bottom(); ++Y)
    for (int X = Within.left(); X <= Within.right(); ++X)
      if ((Bitmap.Pixel(X, Y) & 0xFFFFFF) != clWhite) Box |= QRect(X, Y, 1, 1);
  return Box;
}

// Black text on white, 11 pixels high.
class Caption : public ::testing::Test {
 protected:
  Caption() : Bitmap(200, 100, clWhite) {
    QFont Font;
    Font.setPixelSize(11);
    Bitmap.Canvas.Font = Font;
    Bitmap.Canvas.FontColor = clBlack;
    // H, the line height of this font, is the row pitch every test below works with.
    H = Bitmap.TextHeight();
  }

  QRect Ink(const QRect& Within) const { return InkOf(Bitmap, Within); }
  QRect Ink() const { return Ink(Bitmap.ClientRect()); }
  bool HasInk(const QRect& Within) const { return !Ink(Within).isNull(); }

  TDBitmap Bitmap;
  int H = 0;
};

TEST_F(Caption, BreaksEndLinesWithoutWrapping) {
  for (const char* Text : {"A\r\nB", "A\nB", "A\rB"}) {
    Bitmap.Fill(clWhite);
    // In these tests DrawCaption returns true only when text had to be shortened, so here it
    // returns false.
    EXPECT_FALSE(DrawCaption(Bitmap, Text, QRect(0, 0, 200, 3 * H), taLeftJustify, tlTop, false, 0));
    EXPECT_TRUE(HasInk(QRect(0, 0, 200, H))) << Text;
    EXPECT_TRUE(HasInk(QRect(0, H, 200, H))) << Text;
    // Each of the three break spellings gives exactly two lines, so CR LF counts as one break.
    EXPECT_FALSE(HasInk(QRect(0, 2 * H, 200, H))) << Text << ": CR LF is one break";
  }
}

TEST_F(Caption, WrapsAtTheLastSpaceWhileLinesAreLeft) {
  const QString Text = "Word Word Word";
  // The width holds "Word Word" with 2 pixels to spare, so the first line takes two words and the
  // third word moves to the second line.
  const int Width = Bitmap.TextWidth("Word Word") + 2;
  EXPECT_FALSE(DrawCaption(Bitmap, Text, QRect(0, 0, Width, 2 * H), taLeftJustify, tlTop, true, 0));
  EXPECT_LE(Ink().right(), Width) << "nothing drawn beyond the rectangle";
  EXPECT_TRUE(HasInk(QRect(0, H, Width, H)));
  const int SecondLineWidth = Ink(QRect(0, H, Width, H)).width();
  EXPECT_LT(SecondLineWidth, Bitmap.TextWidth("Word Word")) << "the first line took two words";

  Bitmap.Fill(clWhite);
  // A height of 1.5 H holds only one line, so the caption is shortened instead of wrapped.
  EXPECT_TRUE(DrawCaption(Bitmap, Text, QRect(0, 0, Width, H + H / 2), taLeftJustify, tlTop, true, 0))
      << "one line fits: no wrapping, the line is shortened";
  EXPECT_FALSE(HasInk(QRect(0, H, 200, 100 - H)));
}

TEST_F(Caption, WrapsBeforeTheCharacterWhenThereIsNoSpace) {
  // Four M fit but five do not, and there is no space, so the line breaks before the fifth
  // character; six characters make two lines and leave the third empty.
  const int Width = Bitmap.TextWidth("MMMM") + 1;
  EXPECT_FALSE(DrawCaption(Bitmap, "MMMMMM", QRect(0, 0, Width, 3 * H), taLeftJustify, tlTop, true, 0));
  EXPECT_TRUE(HasInk(QRect(0, H, Width, H)));
  EXPECT_FALSE(HasInk(QRect(0, 2 * H, 200, H)));
}

TEST_F(Caption, TooLongLineIsShortenedWithDots) {
  // The rectangle is exactly as wide as the expected result, so the pixel comparison below checks
  // both the cut point and the dots.
  const QRect T(0, 0, Bitmap.TextWidth("Long capt..."), H);
  EXPECT_TRUE(DrawCaption(Bitmap, "Long caption here", T, taLeftJustify, tlTop, false, 0));
  EXPECT_LE(Ink().right(), T.right() + 1);

  TDBitmap Reference(200, 100, clWhite);
  Reference.Canvas = Bitmap.Canvas;
  Reference.TextOut(0, 0, "Long capt...");
  EXPECT_EQ(Bitmap.Image(), Reference.Image());

  Bitmap.Fill(clWhite);
  // Even a 1-pixel rectangle reports shortening, while "Fits" in 200 pixels needs none.
  EXPECT_TRUE(DrawCaption(Bitmap, "Wide", QRect(0, 0, 1, H), taLeftJustify, tlTop, false, 0))
      << "not even the dots fit";
  EXPECT_FALSE(DrawCaption(Bitmap, "Fits", QRect(0, 0, 200, H), taLeftJustify, tlTop, false, 0));
}

TEST_F(Caption, AlignsHorizontally) {
  // Right alignment puts the text at 20 + 160 - W + 1, and centring puts it half that way, with
  // integer division rounding down.
  const QRect T(20, 0, 160, H);
  const int W = Bitmap.TextWidth("IIII");
  const struct {
    TAlignment Alignment;
    int Left;
  } Cases[] = {
      {taLeftJustify, 20},
      {taRightJustify, 20 + 160 - W + 1},
      {taCenter, 20 + (160 - W + 1) / 2},
  };
  TDBitmap Reference(200, 100, clWhite);
  Reference.Canvas = Bitmap.Canvas;
  for (const auto& C : Cases) {
    Bitmap.Fill(clWhite);
    Reference.Fill(clWhite);
    DrawCaption(Bitmap, "IIII", T, C.Alignment, tlTop, false, 0);
    Reference.TextOut(C.Left, 0, "IIII");
    EXPECT_EQ(Bitmap.Image(), Reference.Image()) << int(C.Alignment);
  }
}

TEST_F(Caption, LaysOutVertically) {
  // Two lines take 2 H in a 5 H rectangle that starts at y 10. Bottom layout starts the text at 10
  // + 3 H + 1, and centre layout starts it half that gap down.
  const QRect T(0, 10, 200, 5 * H);
  const struct {
    TTextLayout Layout;
    int Top;
  } Cases[] = {
      {tlTop, 10},
      {tlBottom, 10 + 5 * H - 2 * H + 1},
      {tlCenter, 10 + (5 * H - 2 * H + 1) / 2},
  };
  TDBitmap Reference(200, 100, clWhite);
  Reference.Canvas = Bitmap.Canvas;
  for (const auto& C : Cases) {
    Bitmap.Fill(clWhite);
    Reference.Fill(clWhite);
    DrawCaption(Bitmap, "A\nB", T, taLeftJustify, C.Layout, false, 0);
    Reference.TextOut(0, C.Top, "A");
    Reference.TextOut(0, C.Top + H, "B");
    EXPECT_EQ(Bitmap.Image(), Reference.Image()) << int(C.Layout);
  }
}

TEST_F(Caption, ShadowLiesBelowTheTextAndTheCanvasIsKept) {
  Bitmap.Canvas.BrushClear = false;
  Bitmap.Canvas.BrushColor = clWhite;
  // Shadow 2 draws gray copies with a clear brush at offsets 2 and 1 before the black text at 0.
  // The reference below repeats this, and afterwards the caller's font colour and brush setting
  // are back.
  DrawCaption(Bitmap, "W", QRect(0, 0, 100, 2 * H), taLeftJustify, tlTop, false, 2);
  EXPECT_EQ(Bitmap.Canvas.FontColor, clBlack);
  EXPECT_FALSE(Bitmap.Canvas.BrushClear);

  TDBitmap Reference(200, 100, clWhite);
  Reference.Canvas = Bitmap.Canvas;
  Reference.Canvas.BrushClear = true;
  Reference.Canvas.FontColor = clGray;
  Reference.TextOut(2, 2, "W");
  Reference.TextOut(1, 1, "W");
  Reference.Canvas.FontColor = clBlack;
  Reference.Canvas.BrushClear = false;
  Reference.TextOut(0, 0, "W");
  EXPECT_EQ(Bitmap.Image(), Reference.Image());
}

// Centred with the marker, the text starts where plain "Wx" starts, so '&' adds no width; the
// images still differ because of the underline.
TEST_F(Caption, AcceleratorIsNotMeasuredButUnderlines) {
  TDBitmap Plain(200, 100, clWhite);
  Plain.Canvas = Bitmap.Canvas;
  DrawCaption(Bitmap, "&Wx", QRect(0, 0, 200, H), taCenter, tlTop, false, 0);
  DrawCaption(Plain, "Wx", QRect(0, 0, 200, H), taCenter, tlTop, false, 0);
  EXPECT_EQ(Ink().left(), InkOf(Plain, Plain.ClientRect()).left()) << "centred by the width without the marker";
  EXPECT_NE(Bitmap.Image(), Plain.Image()) << "the underline";
}

}  // namespace

// Chooses the offscreen platform before QApplication exists, unless another one is already set.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
