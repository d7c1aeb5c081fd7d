// The off-screen bitmap: blends, fades, shapes, frames, pictures and files, pixel by pixel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPalette>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "framework/controls/uDBitmap.h"
#include "framework/messages/uMsg.h"

namespace {

// Builds a colour with the same level in all three channels, so each blend case can give one
// number per channel.
TColor Gray(int Level) { return RGBColor(Level, Level, Level); }

// Keeps only the low 24 colour bits of the pixel, so anything Pixel returns in the top byte never
// takes part in a comparison.
TColor PixelColor(const TDBitmap& Bitmap, int X, int Y) { return Bitmap.Pixel(X, Y) & 0xFFFFFF; }

// One channel value in all three channels: d the old colour, s the new one.
struct TBlendCase {
  // Becomes the suffix of the test's name through the name generator below, so it may hold only
  // letters, digits and underscores.
  const char* Name;
  TEffect Effect;
  int D;
  int S;
  // For example ef04 with d 0 and s 2 gives 2 * 4 / 16 = 0.5, which becomes 1 here.
  int OverBitmap;  // a bitmap drawn over: weighted blends round halves up
  // The same 0.5 becomes 0 here, so the two paths only differ when a weighted result lands on an
  // exact half or above it.
  int OverFill;    // a one-colour fill: weighted blends round down
};

class Blend : public ::testing::TestWithParam<TBlendCase> {};

// Runs each case down both paths on one 1 x 1 target, drawing a bitmap and then filling a bar; the
// Fill in between puts the old colour back so the second path starts from d again.
TEST_P(Blend, ChannelRule) {
  const TBlendCase& C = GetParam();
  TDBitmap Target(1, 1, Gray(C.D));
  Target.Bmp(0, 0, TDBitmap(1, 1, Gray(C.S)), C.Effect);
  EXPECT_EQ(PixelColor(Target, 0, 0), Gray(C.OverBitmap));
  Target.Fill(Gray(C.D));
  Target.Bar(Target.ClientRect(), Gray(C.S), C.Effect);
  EXPECT_EQ(PixelColor(Target, 0, 0), Gray(C.OverFill));
}

// Worked rules: a weight of n sixteenths gives d + (s - d) * n / 16, so ef12 from 10 to 11 is
// 10.75, which gives 11 over a bitmap and 10 as a fill; efAdd127 is d + s - 127, so 200 + 100 -
// 127 = 173; efSub127 is d - s + 127, so 100 - 50 + 127 = 177; efNeg gives 255 for d up to 126 and
// 0 from 127; efDif is |d - s|.
INSTANTIATE_TEST_SUITE_P(Effects, Blend,
                         ::testing::Values(TBlendCase{"NothingAtEf00", ef00, 40, 200, 40, 40},
                                           TBlendCase{"OneSixteenthRoundsHalfUpOnlyOverBitmaps", ef01, 0, 255, 16, 15},
                                           TBlendCase{"HalfOfOneIsOneOverBitmapsAndNoneInFills", ef04, 0, 2, 1, 0},
                                           TBlendCase{"TwelveSixteenths", ef12, 10, 11, 11, 10},
                                           TBlendCase{"HalfAlwaysRoundsDown", ef08, 1, 2, 1, 1},
                                           TBlendCase{"FifteenSixteenths", ef15, 255, 0, 16, 15},
                                           TBlendCase{"SixteenSixteenthsReplace", ef16, 7, 200, 200, 200},
                                           TBlendCase{"AddCapsAt255", efAdd, 200, 100, 255, 255},
                                           TBlendCase{"AddBelowTheCap", efAdd, 10, 20, 30, 30},
                                           TBlendCase{"SubFloorsAt0", efSub, 10, 20, 0, 0},
                                           TBlendCase{"SubAboveTheFloor", efSub, 200, 50, 150, 150},
                                           TBlendCase{"Add127FloorsAt0", efAdd127, 100, 10, 0, 0},
                                           TBlendCase{"Add127CapsAt255", efAdd127, 255, 255, 255, 255},
                                           TBlendCase{"Add127Within", efAdd127, 200, 100, 173, 173},
                                           TBlendCase{"Sub127FloorsAt0", efSub127, 10, 200, 0, 0},
                                           TBlendCase{"Sub127CapsAt255", efSub127, 200, 10, 255, 255},
                                           TBlendCase{"Sub127Within", efSub127, 100, 50, 177, 177},
                                           TBlendCase{"XorOfTheColours", efXor, 0x0F, 0xFF, 0xF0, 0xF0},
                                           TBlendCase{"NegBelow127IsWhite", efNeg, 126, 0, 255, 255},
                                           TBlendCase{"NegFrom127IsBlack", efNeg, 127, 255, 0, 0},
                                           TBlendCase{"DifIsTheDistance", efDif, 10, 200, 190, 190}),
                         [](const ::testing::TestParamInfo<TBlendCase>& Info) { return std::string(Info.param.Name); });

// Each channel is weighted on its own: red 0 toward 255 at 4/16 is 63.75, which gives 64; blue 255
// toward 0 is 191.25, which gives 191; green has 100 on both sides and stays 100.
TEST(Blend, ChannelsAreBlendedApart) {
  TDBitmap Target(1, 1, RGBColor(0, 100, 255));
  Target.Bmp(0, 0, TDBitmap(1, 1, RGBColor(255, 100, 0)), ef04);
  EXPECT_EQ(PixelColor(Target, 0, 0), RGBColor(64, 100, 191));
  // Xor is also taken channel by channel on the result of the blend before it.
  Target.Bmp(0, 0, TDBitmap(1, 1, RGBColor(0x0F, 0xF0, 0x33)), efXor);
  EXPECT_EQ(PixelColor(Target, 0, 0), RGBColor(64 ^ 0x0F, 100 ^ 0xF0, 191 ^ 0x33));
}

// Pixel 0 keeps the key and pixel 1 is painted black before the key is set, so only pixel 1 is
// blended: half of 0 toward 255 is 127.5, which falls to 127.
TEST(Blend, TransparentColourIsLeftOut) {
  const TColor Key = clFuchsia;
  TDBitmap Target(2, 1, Key);
  Target.Bar(QRect(1, 0, 1, 1), clBlack, ef16);
  Target.SetTransparentColor(Key);
  Target.Bar(Target.ClientRect(), clWhite, ef08);
  EXPECT_EQ(PixelColor(Target, 0, 0), Key) << "a fill leaves the target's transparent pixels";
  EXPECT_EQ(PixelColor(Target, 1, 0), Gray(127));

  // In the second half the transparent colour is set on the source instead of the target, to show
  // that a drawn bitmap skips its own key pixels.
  TDBitmap Source(2, 1, Key);
  Source.Bar(QRect(1, 0, 1, 1), clRed, ef16);
  Source.SetTransparentColor(Key);
  TDBitmap Under(2, 1, clBlue);
  Under.Bmp(0, 0, Source, ef16);
  EXPECT_EQ(PixelColor(Under, 0, 0), clBlue) << "a drawn bitmap leaves out its transparent pixels";
  EXPECT_EQ(PixelColor(Under, 1, 0), clRed);
}

// The 5 x 3 rectangle starts at (1, 1), so A sits in its top-left corner and B in its
// bottom-right; each pixel averages a left-to-right blend with a top-to-bottom one.
TEST(FadeDouble, CornersAndInsideAverageTheTwoBlends) {
  const TColor A = RGBColor(0, 100, 200), B = RGBColor(200, 100, 0);
  TDBitmap Bitmap(7, 5, clBlack);
  Bitmap.FadeDouble(QRect(1, 1, 5, 3), A, B, ef16);
  EXPECT_EQ(PixelColor(Bitmap, 1, 1), A);
  EXPECT_EQ(PixelColor(Bitmap, 5, 3), B);
  EXPECT_EQ(PixelColor(Bitmap, 5, 1), RGBColor(100, 100, 100)) << "top right: B across, A down";
  EXPECT_EQ(PixelColor(Bitmap, 1, 3), RGBColor(100, 100, 100));
  // At the centre (3, 2) both blends are halfway: the average of (100, 100, 100) and (100, 100,
  // 100).
  EXPECT_EQ(PixelColor(Bitmap, 3, 2), RGBColor(100, 100, 100));
  // At x 2 the across blend is a quarter of the way, (50, 100, 150); the down blend on the top row
  // is A, (0, 100, 200); their average is (25, 100, 175).
  EXPECT_EQ(PixelColor(Bitmap, 2, 1), RGBColor(25, 100, 175)) << "(3A + B) / 4 across, A down";
  EXPECT_EQ(PixelColor(Bitmap, 0, 0), clBlack) << "outside the rectangle";
  EXPECT_EQ(PixelColor(Bitmap, 6, 4), clBlack);

  // At (1, 0) of a 2 x 2 square the across blend is already white and the down blend still black,
  // so the average is 127.5.
  TDBitmap Half(2, 2, clBlack);
  Half.FadeDouble(Half.ClientRect(), clBlack, clWhite, ef16);
  EXPECT_EQ(PixelColor(Half, 1, 0), Gray(128)) << "127.5 rounds up";
}

// With a single row the down blend stays at 100 throughout, while the across blend goes from 100
// to 0; the averages 100 and 50 are then added to 200 under efAdd.
TEST(FadeDouble, BlendsUnderItsEffect) {
  TDBitmap Bitmap(2, 1, Gray(200));
  Bitmap.FadeDouble(Bitmap.ClientRect(), Gray(100), clBlack, efAdd);
  EXPECT_EQ(PixelColor(Bitmap, 0, 0), clWhite) << "200 + 100 capped";
  EXPECT_EQ(PixelColor(Bitmap, 1, 0), Gray(250)) << "200 + 50";
}

// Grays move by the amount and are held at 0 and 255; a pure colour keeps its hue and its channels
// spread toward white, so red plus 64 gives (255, 128, 128), and minus 64 brings it back.
TEST(LightenColor, MovesLightnessOnly) {
  const struct {
    TColor Color;
    int Amount;
    TColor Expected;
  } Cases[] = {
      {Gray(128), 64, Gray(192)},
      {clBlack, 64, Gray(64)},
      {Gray(240), 64, clWhite},
      {clWhite, 64, clWhite},
      {clRed, 64, RGBColor(255, 128, 128)},
      {RGBColor(0, 0, 255), 64, RGBColor(128, 128, 255)},
      {RGBColor(255, 128, 128), -64, clRed},
      {Gray(64), -64, clBlack},
      {Gray(30), -64, clBlack},
  };
  // The colour is printed in hex when a case fails, so the failing row can be found.
  for (const auto& C : Cases) EXPECT_EQ(LightenColor(C.Color, C.Amount), C.Expected) << std::hex << C.Color;
}

// A pixel blended twice at ef08 from white would become 127 and then 63, so 127 on the edges and
// corners shows each pixel is blended once, and the untouched inside shows that Rect draws only
// the outline.
TEST(Shapes, OutlinesBlendEachPixelOnce) {
  TDBitmap Bitmap(3, 3, clWhite);
  Bitmap.Rect(Bitmap.ClientRect(), clBlack, ef08);
  EXPECT_EQ(PixelColor(Bitmap, 0, 0), Gray(127));
  EXPECT_EQ(PixelColor(Bitmap, 1, 0), Gray(127));
  EXPECT_EQ(PixelColor(Bitmap, 1, 1), clWhite);

  // The loop over every pixel looks for 63, the value of a pixel that two overlapping arc or edge
  // segments would have blended twice.
  TDBitmap Round(23, 22, clWhite);
  Round.RoundRect(Round.ClientRect(), 11, 11, clBlack, ef08);
  for (int Y = 0; Y < 22; ++Y)
    for (int X = 0; X < 23; ++X) ASSERT_NE(PixelColor(Round, X, Y), Gray(63)) << X << "," << Y;
  EXPECT_EQ(PixelColor(Round, 0, 0), clWhite) << "outside the rounded corner";
  EXPECT_EQ(PixelColor(Round, 11, 0), Gray(127));
  EXPECT_EQ(PixelColor(Round, 0, 11), Gray(127));
  EXPECT_EQ(PixelColor(Round, 11, 11), clWhite);
}

TEST(Shapes, RoundedRegionCutsTheCorners) {
  // The corners of a 23 x 22 rectangle with radius 11 fall outside, and the midpoints of the edges
  // stay inside.
  const QRegion Round = RoundRectRegion(QRect(0, 0, 23, 22), 11, 11);
  EXPECT_FALSE(Round.contains(QPoint(0, 0)));
  EXPECT_FALSE(Round.contains(QPoint(22, 21)));
  EXPECT_TRUE(Round.contains(QPoint(11, 0)));
  EXPECT_TRUE(Round.contains(QPoint(0, 11)));
  // A zero radius gives the plain rectangle.
  EXPECT_EQ(RoundRectRegion(QRect(0, 0, 5, 4), 0, 0), QRegion(0, 0, 5, 4));

  // With ef16 on black, RoundBar must paint exactly the pixels in the region above, checked pixel
  // by pixel in both directions.
  TDBitmap Bitmap(23, 22, clBlack);
  Bitmap.RoundBar(Bitmap.ClientRect(), 11, 11, clWhite, ef16);
  for (int Y = 0; Y < 22; ++Y)
    for (int X = 0; X < 23; ++X)
      ASSERT_EQ(PixelColor(Bitmap, X, Y) == clWhite, Round.contains(QPoint(X, Y))) << X << "," << Y;
}

// The light colour takes the top and left bands and the dark colour the bottom and right ones,
// each 2 pixels wide; where they meet at the top-right and bottom-left corners the dark colour
// takes the lower half of the diagonal, and the gray centre is left untouched.
TEST(Shapes, BorderIsA3DFrameOfItsWidth) {
  TDBitmap Bitmap(6, 6, Gray(128));
  Bitmap.Border(Bitmap.ClientRect(), clWhite, clBlack, 2, ef16);
  const char* Expected[] = {
      "WWWWWB",  //
      "WWWWBB",  //
      "WW..BB",  //
      "WW..BB",  //
      "WBBBBB",  //
      "BBBBBB",
  };
  for (int Y = 0; Y < 6; ++Y)
    for (int X = 0; X < 6; ++X) {
      const char C = Expected[Y][X];
      EXPECT_EQ(PixelColor(Bitmap, X, Y), C == 'W' ? clWhite : C == 'B' ? clBlack : Gray(128)) << X << "," << Y;
    }
}

// From (0, 0) to (4, 2) the line steps one row every two columns, so it passes through (2, 1),
// while (4, 0) lies off it.
TEST(Shapes, LinesIncludeBothEnds) {
  TDBitmap Bitmap(5, 3, clBlack);
  Bitmap.Line(QPoint(0, 0), QPoint(4, 2), clWhite, ef16);
  EXPECT_EQ(PixelColor(Bitmap, 0, 0), clWhite);
  EXPECT_EQ(PixelColor(Bitmap, 2, 1), clWhite);
  EXPECT_EQ(PixelColor(Bitmap, 4, 2), clWhite);
  EXPECT_EQ(PixelColor(Bitmap, 4, 0), clBlack);
}

// At (2, 3) only the source's top row fits, on (2, 3) and (3, 3): 255 * 4 / 16 = 63.75, which
// gives 64. At (-2, -1) only the source pixel (2, 1) lands inside, on (0, 0).
TEST(Pictures, DrawnAtAPositionClippedAndWeighted) {
  TDBitmap Source(3, 2, clWhite);
  TDBitmap Target(4, 4, clBlack);
  Target.Bmp(2, 3, Source, ef04);
  Target.Bmp(-2, -1, Source, ef16);
  EXPECT_EQ(PixelColor(Target, 0, 0), clWhite);
  EXPECT_EQ(PixelColor(Target, 1, 0), clBlack);
  EXPECT_EQ(PixelColor(Target, 2, 3), Gray(64));
  EXPECT_EQ(PixelColor(Target, 3, 3), Gray(64));
  EXPECT_EQ(PixelColor(Target, 2, 2), clBlack);
}

// The arrow has a red tail at x 0 and a blue head at x 1; an angle of 256 about (2, 2) puts the
// head above the tail, a quarter turn.
TEST(Pictures, RotationTurnsCounterClockwiseAboutTheCentre) {
  TDBitmap Arrow(2, 1, clRed);
  Arrow.Bar(QRect(1, 0, 1, 1), clBlue, ef16);
  TDBitmap Target(4, 4, clBlack);
  Target.RotatedBmp(2, 2, Arrow, 256, ef16);
  EXPECT_EQ(PixelColor(Target, 1, 1), clBlue) << "the head now points up";
  EXPECT_EQ(PixelColor(Target, 1, 2), clRed);
  // Counting the non-black pixels shows the turn draws just the two source pixels, with no spread
  // or smoothing.
  int Drawn = 0;
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 4; ++X) Drawn += PixelColor(Target, X, Y) != clBlack;
  EXPECT_EQ(Drawn, 2);

  Target.Fill(clBlack);
  // Angle 0 leaves the arrow on row 1, at columns 1 and 2; at ef08 each 255 channel becomes 127.
  Target.RotatedBmp(2, 2, Arrow, 0, ef08);
  EXPECT_EQ(PixelColor(Target, 1, 1), RGBColor(127, 0, 0)) << "unturned, blended";
  EXPECT_EQ(PixelColor(Target, 2, 1), RGBColor(0, 0, 127));
}

// Tiles repeat from (0, 0), so every target pixel equals the tile pixel at (X % 2, Y % 2), and the
// 5 x 3 target cuts off the last column and row of tiles.
TEST(Pictures, TextureTilesFromTheTopLeft) {
  TDBitmap Tile(2, 2, clBlack);
  Tile.Bar(QRect(1, 0, 1, 1), clWhite, ef16);
  Tile.Bar(QRect(0, 1, 1, 1), clRed, ef16);
  TDBitmap Target(5, 3, Gray(128));
  Target.Texture(Tile, ef16);
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 5; ++X) EXPECT_EQ(PixelColor(Target, X, Y), PixelColor(Tile, X % 2, Y % 2)) << X << "," << Y;
}

TEST(Pictures, ScalingKeepsTheTransparentColourUnmixed) {
  // The left column is black and the right column is the key; scaling by 4 across and 3 down keeps
  // the left edge black and the right edge the key.
  TDBitmap Picture(2, 2, clFuchsia);
  Picture.Bar(QRect(0, 0, 1, 2), clBlack, ef16);
  Picture.SetTransparentColor(clFuchsia);
  Picture.Scale(8, 6);
  ASSERT_EQ(Picture.Width(), 8);
  ASSERT_EQ(Picture.Height(), 6);
  EXPECT_EQ(PixelColor(Picture, 0, 3), clBlack);
  EXPECT_EQ(PixelColor(Picture, 7, 3), clFuchsia);
  for (int Y = 0; Y < 6; ++Y)
    for (int X = 0; X < 8; ++X) {
      const TColor C = PixelColor(Picture, X, Y);
      EXPECT_TRUE(C == clFuchsia || (C >> 16 & 0xFF) == (C & 0xFF)) << "no mix of key and picture at " << X;
    }
}

// SetUp puts in a message presenter that records each text and answers dbOK, so a failed load
// reports without waiting on anyone; TearDown restores the one found before.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    Previous = SetMessagePresenter([this](const TMessageRequest& Request) {
      Reported.push_back(Request.Text);
      return dbOK;
    });
  }
  void TearDown() override { SetMessagePresenter(Previous); }

  // A 4 x 2 picture: opaque fuchsia, opaque green, a transparent pixel, and opaque blue below.
  QImage Sample() const {
    // Filling with blue first makes the whole bottom row blue; the top row is then set one pixel
    // at a time, and (3, 0) stays blue.
    QImage Image(4, 2, QImage::Format_ARGB32);
    Image.fill(qRgb(0, 0, 255));
    Image.setPixel(0, 0, qRgb(255, 0, 255));
    Image.setPixel(1, 0, qRgb(0, 255, 0));
    Image.setPixel(2, 0, qRgba(0, 0, 0, 0));
    return Image;
  }

  // A temporary folder that holds the files each test writes.
  TTempFolder Folder;
  TMessagePresenter Previous;
  std::vector<std::string> Reported;
};

// Both formats keep alpha, so the fully transparent pixel must come back as a chosen key colour;
// that key must differ from fuchsia, which is a real colour in the picture.
TEST_F(Files, TransparentPixelsGetAColourNoOpaquePixelHas) {
  for (const char* Format : {"png", "ico"}) {
    const std::string Name = Folder / (std::string("a.") + Format);
    ASSERT_TRUE(Sample().save(QString::fromStdString(Name), Format)) << Format;
    TDBitmap Picture;
    ASSERT_TRUE(Picture.LoadFromFile(Name)) << Format;
    ASSERT_EQ(Picture.Width(), 4);
    EXPECT_NE(Picture.TransparentColor(), clNone) << Format;
    EXPECT_NE(Picture.TransparentColor(), clFuchsia) << "fuchsia is one of the picture's colours";
    EXPECT_EQ(PixelColor(Picture, 2, 0), Picture.TransparentColor());
    EXPECT_EQ(PixelColor(Picture, 0, 0), clFuchsia);
    EXPECT_EQ(PixelColor(Picture, 1, 0), clLime);

    // Drawing onto black skips the key pixel, which stays black.
    TDBitmap Target(4, 2, clBlack);
    Target.Bmp(0, 0, Picture, ef16);
    EXPECT_EQ(PixelColor(Target, 2, 0), clBlack) << Format;
  }
  // Loading a good file reports nothing.
  EXPECT_TRUE(Reported.empty());
}

// White at quality 100 stays exactly white even through the lossy jpg encoder; formats without
// alpha give no key.
TEST_F(Files, OpaqueFormatsHaveNoTransparentColour) {
  for (const char* Format : {"bmp", "jpg"}) {
    const std::string Name = Folder / (std::string("a.") + Format);
    QImage Image(3, 3, QImage::Format_RGB32);
    Image.fill(qRgb(255, 255, 255));
    ASSERT_TRUE(Image.save(QString::fromStdString(Name), Format, 100));
    TDBitmap Picture;
    ASSERT_TRUE(Picture.LoadFromFile(Name)) << Format;
    EXPECT_EQ(Picture.TransparentColor(), clNone);
    EXPECT_EQ(PixelColor(Picture, 1, 1), clWhite);
  }
}

TEST_F(Files, GifKeepsItsTransparentIndex) {
  // One transparent pixel beside one white one: a two-colour palette whose
  // index 0 is declared transparent.
  const unsigned char Gif[] = {'G', 'I', 'F', '8', '9',  'a',  2, 0, 1, 0,    0x80, 0, 0,    0, 0,
                               0,   255, 255, 255, 0x21, 0xF9, 4, 1, 0, 0,    0,    0, 0x2C, 0, 0,
                               0,   0,   2,   0,   1,    0,    0, 2, 2, 0x44, 0x0A, 0, 0x3B};
  // The bytes are written as they are with QFile, so the loader reads this exact file and not one
  // that Qt has re-encoded.
  const std::string Name = Folder / "a.gif";
  QFile File(QString::fromStdString(Name));
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write(reinterpret_cast<const char*>(Gif), sizeof Gif);
  File.close();
  TDBitmap Picture;
  ASSERT_TRUE(Picture.LoadFromFile(Name));
  ASSERT_EQ(Picture.Width(), 2);
  EXPECT_NE(Picture.TransparentColor(), clNone);
  EXPECT_EQ(PixelColor(Picture, 0, 0), Picture.TransparentColor());
  EXPECT_EQ(PixelColor(Picture, 1, 0), clWhite);
}

// The file has a picture's extension but holds text; the failed load returns false, empties the
// bitmap even though it was 2 x 2, and reports exactly one message.
TEST_F(Files, UnreadableFileIsReportedAndLeavesTheBitmapEmpty) {
  const std::string Name = Folder / "broken.png";
  QFile File(QString::fromStdString(Name));
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write("not a picture");
  File.close();
  TDBitmap Picture(2, 2);
  EXPECT_FALSE(Picture.LoadFromFile(Name));
  EXPECT_TRUE(Picture.Empty());
  EXPECT_EQ(Reported.size(), 1u);
}

TEST(Text, AcceleratorsAreNotMeasured) {
  // A single marker is dropped, a doubled one becomes one literal ampersand, and a marker with
  // nothing after it is dropped.
  EXPECT_EQ(RemoveAccelerators("&File"), "File");
  EXPECT_EQ(RemoveAccelerators("Save && &Quit"), "Save & Quit");
  EXPECT_EQ(RemoveAccelerators("End&"), "End");
  TDBitmap Bitmap(80, 20, clWhite);
  // Widths are measured on the text with its markers removed, so "A&&B" is measured as "A&B",
  // which is wider than "AB".
  EXPECT_EQ(Bitmap.TextWidth("&File"), Bitmap.TextWidth("File"));
  EXPECT_GT(Bitmap.TextWidth("A&&B"), Bitmap.TextWidth("AB")) << "a doubled marker shows one";
  EXPECT_GT(Bitmap.TextHeight(), 0);
}

// With BrushClear off, the red brush fills the box behind the text; (1, 1) lies just outside it
// and stays white.
TEST(Text, DrawsInTheCanvasColourAndBackground) {
  TDBitmap Bitmap(60, 30, clWhite);
  Bitmap.Canvas.FontColor = clBlack;
  Bitmap.Canvas.BrushClear = false;
  Bitmap.Canvas.BrushColor = clRed;
  Bitmap.TextOut(2, 2, "&W");
  EXPECT_EQ(PixelColor(Bitmap, 2, 2), clRed) << "the opaque background behind the text";
  EXPECT_EQ(PixelColor(Bitmap, 1, 1), clWhite);
  // Dark pixels are counted on the blue channel only, which is low both for the black letter and
  // for the red background, but the background alone never reaches the text's colour on white.
  int Dark = 0;
  for (int Y = 0; Y < 30; ++Y)
    for (int X = 0; X < 60; ++X) Dark += (PixelColor(Bitmap, X, Y) & 0xFF) < 64;
  EXPECT_GT(Dark, 5) << "the letter itself";
}

// The 3 x 2 bitmap placed at (1, 2) covers columns 1 to 3 and rows 2 to 3 of the screen image.
TEST(Text, CopiedToAPainterInOneStep) {
  TDBitmap Bitmap(3, 2, clRed);
  QImage Screen(5, 5, QImage::Format_ARGB32);
  Screen.fill(Qt::black);
  {
    QPainter Painter(&Screen);
    Bitmap.DrawTo(Painter, 1, 2);
  }
  EXPECT_EQ(Screen.pixel(1, 2) & 0xFFFFFF, clRed);
  EXPECT_EQ(Screen.pixel(3, 3) & 0xFFFFFF, clRed);
  EXPECT_EQ(Screen.pixel(0, 2) & 0xFFFFFF, clBlack);
}

// System colours are looked up in the application palette when they are used, and plain RGB
// colours pass through unchanged; the saved palette is put back at the end, since a failed EXPECT
// does not return early.
TEST(Colors, SystemColoursComeFromThePalette) {
  QPalette Palette = QApplication::palette();
  const QPalette Saved = Palette;
  Palette.setColor(QPalette::Button, QColor(1, 2, 3));
  Palette.setColor(QPalette::Dark, QColor(4, 5, 6));
  QApplication::setPalette(Palette);
  EXPECT_EQ(ResolveColor(clBtnFace), RGBColor(1, 2, 3));
  EXPECT_EQ(ResolveColor(clBtnShadow), RGBColor(4, 5, 6));
  EXPECT_EQ(ResolveColor(RGBColor(7, 8, 9)), RGBColor(7, 8, 9));
  TDBitmap Bitmap(1, 1, clBtnFace);
  EXPECT_EQ(PixelColor(Bitmap, 0, 0), RGBColor(1, 2, 3));
  QApplication::setPalette(Saved);
}

// clNone is a no-op for a bar, a rectangle and a fill alike.
TEST(Colors, NoneDrawsNothing) {
  TDBitmap Bitmap(2, 2, Gray(9));
  Bitmap.Bar(Bitmap.ClientRect(), clNone, ef16);
  Bitmap.Rect(Bitmap.ClientRect(), clNone, ef16);
  Bitmap.Fill(clNone);
  EXPECT_EQ(PixelColor(Bitmap, 0, 0), Gray(9));
}

// SetSize returns true only when the size really changes; it fills only in that case, and a zero
// side leaves the bitmap empty.
TEST(Size, ChangedSizeIsFilledAndSameSizeKept) {
  TDBitmap Bitmap;
  EXPECT_TRUE(Bitmap.Empty());
  EXPECT_TRUE(Bitmap.SetSize(3, 2, clRed));
  EXPECT_EQ(PixelColor(Bitmap, 2, 1), clRed);
  Bitmap.Fill(clWhite);
  EXPECT_FALSE(Bitmap.SetSize(3, 2, clRed));
  EXPECT_EQ(PixelColor(Bitmap, 2, 1), clWhite) << "an unchanged size keeps the pixels";
  EXPECT_TRUE(Bitmap.SetSize(0, 2));
  EXPECT_TRUE(Bitmap.Empty());
}

}  // namespace

int main(int argc, char** argv) {
  // Uses the offscreen platform unless one is already chosen, so the tests run without a display;
  // a QApplication must exist before any test touches fonts, palettes or images.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
