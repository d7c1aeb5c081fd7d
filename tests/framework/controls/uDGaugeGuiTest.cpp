// The gauge: its per-mille value and percentage, the pixels of its frames and
// bar, repainting only when what it shows changes, and its segment text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "framework/controls/uDGauge.h"
#include "framework/numbers/uOutputFormat.h"

namespace {

// Colours that tell every part of the gauge apart.
constexpr TColor ButtonFace = RGBColor(128, 128, 128);
// Not set in the palette: these are the button face 128 lightened and darkened by 64, the colours
// the bar's own bevel is expected to show.
constexpr TColor BarLight = RGBColor(192, 192, 192);
constexpr TColor BarDark = RGBColor(64, 64, 64);
constexpr TColor Highlight = RGBColor(255, 255, 200);
constexpr TColor Shadow = RGBColor(100, 0, 0);
constexpr TColor DarkShadow = RGBColor(0, 0, 0);
constexpr TColor Light3D = RGBColor(0, 100, 0);
constexpr TColor Parent = RGBColor(10, 20, 30);
// Given to the gauge as its colour in the pixel test and in the Colour repaint row.
constexpr TColor Unfilled = RGBColor(0, 0, 200);

QColor Q(TColor Color) { return QColor::fromRgb(QRgb(Color)); }

// Each palette role gets a colour of its own, so a pixel's colour tells which role painted it.
void UsePalette() {
  QPalette Palette = QApplication::palette();
  Palette.setColor(QPalette::Button, Q(ButtonFace));
  Palette.setColor(QPalette::Light, Q(Highlight));
  Palette.setColor(QPalette::Dark, Q(Shadow));
  Palette.setColor(QPalette::Shadow, Q(DarkShadow));
  Palette.setColor(QPalette::Midlight, Q(Light3D));
  // The parent's background, seen through the gauge where its colour is clNone.
  Palette.setColor(QPalette::Window, Q(Parent));
  QApplication::setPalette(Palette);
}

struct TPerMilleRow {
  const char* Name;
  std::int32_t Min, Max, Position;
  // The position's share of the range in thousandths, truncated: 129 of 256 gives 503.9, so 503
  // and caption "50.3%".
  std::int32_t PerMille;
  const char* Caption;
};

class PerMille : public ::testing::TestWithParam<TPerMilleRow> {};

TEST_P(PerMille, FollowsPositionWithinTheRange) {
  const TPerMilleRow& Row = GetParam();
  TDGauge Gauge;
  Gauge.SetMin(Row.Min);
  Gauge.SetMax(Row.Max);
  Gauge.SetPosition(Row.Position);
  EXPECT_EQ(Gauge.PerMille(), Row.PerMille);
  EXPECT_EQ(Gauge.Caption().toStdString(), Row.Caption);
}

// Rows check wide products and edge ranges: 1999999999 * 1000 does not fit in 32 bits yet must
// give 999, -1 of 3 truncates toward zero to -333, and Min above Max or an empty range gives 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, PerMille,
    ::testing::Values(TPerMilleRow{"Half", 0, 256, 128, 500, "50.0%"},
                      TPerMilleRow{"TenthsAreTruncated", 0, 256, 129, 503, "50.3%"},
                      TPerMilleRow{"NearTwoBillionDoesNotOverflow", 0, 2000000000, 1999999999, 999, "99.9%"},
                      TPerMilleRow{"WholeRangeOfInt32", INT32_MIN, INT32_MAX, INT32_MAX, 1000, "100.0%"},
                      TPerMilleRow{"MiddleOfInt32", INT32_MIN, INT32_MAX, 0, 500, "50.0%"},
                      TPerMilleRow{"BeyondMaxIsNotClamped", 0, 100, 150, 1500, "150.0%"},
                      TPerMilleRow{"BelowMinIsNegative", 0, 100, -5, -50, "-5.0%"},
                      TPerMilleRow{"NegativeTruncatesTowardZero", 0, 3, -1, -333, "-33.3%"},
                      TPerMilleRow{"MinAboveMax", 100, 0, 50, 0, "0.0%"},
                      TPerMilleRow{"EmptyRange", 7, 7, 7, 0, "0.0%"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A gauge on a parent of its own, shown, that counts its paints.
class Gauge : public ::testing::Test, public QObject {
 protected:
  Gauge() {
    Form.resize(300, 100);
    Control = new TDGauge(&Form);
    Control->setGeometry(0, 0, 206, 40);
    Control->installEventFilter(this);
    Form.show();
    // The paints of first showing are done here, so tests count only the ones their own changes
    // cause.
    Settle();
  }

  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) ++Paints;
    // Returning false lets the paint event through, so the gauge still draws while being counted.
    return false;
  }

  static void Settle() {
    for (int I = 0; I < 3; ++I) QApplication::processEvents();
  }

  // Counts paints caused by Change only: events pending before it are settled first and the
  // counter is zeroed in between.
  int PaintsOf(const std::function<void(TDGauge&)>& Change) {
    Settle();
    Paints = 0;
    Change(*Control);
    Settle();
    return Paints;
  }

  QRgb At(int X, int Y) { return Control->grab().toImage().pixel(X, Y) & 0xFFFFFF; }

  QWidget Form;
  TDGauge* Control;
  int Paints = 0;
};

TEST_F(Gauge, PaintsWhenShown) {
  // Shows the counter sees paints at all, so the zero counts expected elsewhere mean something.
  EXPECT_GT(PaintsOf([](TDGauge& G) { G.update(); }), 0);
}

struct TRepaintRow {
  const char* Name;
  std::function<void(TDGauge&)> Change;
  bool Repaints;
};

TEST_F(Gauge, RepaintsOnlyWhenWhatItShowsChanges) {
  // Rows run in order on one gauge, each starting from the state the last left. Max 1000000 with
  // position 1000 is 1 per mille; 1001 stays 1; 2500 gives 2; Max 1000001 keeps 2 (2500000 /
  // 1000001 = 2.49); Min 1000001 empties the range, dropping to 0; moving Min further keeps 0.
  const TRepaintRow Rows[] = {
      {"FirstTenth", [](TDGauge& G) { G.SetMax(1000000), G.SetPosition(1000); }, true},
      {"PositionWithinTheSameTenth", [](TDGauge& G) { G.SetPosition(1001); }, false},
      {"UnchangedPosition", [](TDGauge& G) { G.SetPosition(1001); }, false},
      {"NextTenth", [](TDGauge& G) { G.SetPosition(2500); }, true},
      {"MaxThatKeepsTheTenth", [](TDGauge& G) { G.SetMax(1000001); }, false},
      {"EmptyRangeStaysEmpty", [](TDGauge& G) { G.SetMin(1000001), G.SetMin(1000002); }, true},
      {"MinMovedWithinAnEmptyRange", [](TDGauge& G) { G.SetMin(1000003); }, false},
      {"UnchangedColour", [](TDGauge& G) { G.SetColor(G.Color()); }, false},
      {"Colour", [](TDGauge& G) { G.SetColor(Unfilled); }, true},
      {"DisplaySizeWhileLetters", [](TDGauge& G) { G.Displ().SetSizeX(9); }, false},
      {"DisplayFormat", [](TDGauge& G) { G.Displ().SetFormat("888"); }, true},
      {"DisplaySwitchedOn", [](TDGauge& G) { G.Displ().SetEnabled(true); }, true},
      {"DisplaySizeWhileSegments", [](TDGauge& G) { G.Displ().SetSizeX(5); }, true},
  };
  // Only whether any paint happened is compared, not how many.
  for (const TRepaintRow& Row : Rows) EXPECT_EQ(PaintsOf(Row.Change) > 0, Row.Repaints) << Row.Name;
}

struct TPixel {
  int X, Y;
  TColor Color;
};

struct TPixelRow {
  const char* Name;
  std::function<void(TDGauge&)> Setup;
  std::vector<TPixel> Pixels;
};

// 206 x 40 with the default frames: the raised outer bevel takes (0, 0) .. (205, 39)
// and (1, 1) .. (204, 38); the lowered inner one (2, 2) .. (203, 37) and (3, 3) ..
// (202, 36), of which the bar covers the second; the unfilled part starts at (4, 4).
TEST_F(Gauge, PaintsFramesBarAndUnfilledPart) {
  // In HalfBar the bar's room runs from x 3 to 202, 200 pixels, so half of it ends at 102 and the
  // unfilled part starts at 103.
  const std::vector<TPixelRow> Rows = {
      {"HalfBar",
       [](TDGauge& G) { G.SetMax(256), G.SetPosition(128); },
       {{0, 0, Highlight},
        {205, 39, Shadow},
        {2, 2, Shadow},
        {203, 37, Highlight},
        {3, 3, BarLight},
        {102, 36, BarDark},
        {103, 4, Unfilled},
        {201, 35, Unfilled},
        {202, 35, Highlight}}},
      {"BeyondMaxFillsTheBarAndNoMore",
       [](TDGauge& G) { G.SetMax(256), G.SetPosition(300); },
       {{3, 3, BarLight}, {202, 36, BarDark}, {203, 37, Highlight}}},
      {"BelowMinLeavesNoBar", [](TDGauge& G) { G.SetPosition(-5); }, {{3, 3, Shadow}, {4, 4, Unfilled}}},
      {"NoColourLeavesTheParentsBackground",
       [](TDGauge& G) { G.SetColor(clNone), G.SetBorderWidth(1); },
       {{4, 4, Parent}, {201, 35, Parent}, {2, 2, Shadow}}},
      {"BorderLinesBetweenTheBevels",
       [](TDGauge& G) { G.SetBorderWidth(1); },
       {{2, 2, Unfilled}, {203, 37, Unfilled}, {3, 3, Shadow}, {5, 5, Unfilled}}},
      {"BackEffectBlendsTheUnfilledPart",
       [](TDGauge& G) { G.SetBackEffect(ef08), G.SetBevelInner(bvNone), G.SetBevelOuter(bvNone); },
       {{0, 0, RGBColor(5, 10, 115)}, {205, 39, RGBColor(5, 10, 115)}}},
      {"SingleBorderOutsideEverything",
       [](TDGauge& G) { G.SetBorderStyle(bsSingle); },
       {{0, 0, Shadow}, {205, 39, Highlight}, {1, 1, DarkShadow}, {204, 38, Light3D}, {2, 2, Highlight}}},
      {"MinAboveMaxFollowsTheBarRule",
       [](TDGauge& G) { G.SetMin(100), G.SetMax(0), G.SetPosition(50); },
       {{3, 3, BarLight}, {202, 36, BarDark}}},
  };
  for (const TPixelRow& Row : Rows) {
    // A separate gauge per row on the shown form, deleted once grabbed, so the fixture's counted
    // control is left as it is.
    TDGauge& G = *new TDGauge(&Form);
    G.setGeometry(0, 0, 206, 40);
    G.SetColor(Unfilled);
    Row.Setup(G);
    const QImage Image = G.grab().toImage();
    for (const TPixel& Pixel : Row.Pixels)
      EXPECT_EQ(Image.pixel(Pixel.X, Pixel.Y) & 0xFFFFFF, Pixel.Color)
          << Row.Name << " at (" << Pixel.X << ", " << Pixel.Y << ")";
    delete &G;
  }
}

TEST_F(Gauge, SegmentTextOfFiftyPercentShowsAZeroAndABlank) {
  Control->resize(128, 32);
  Control->SetMax(256);
  Control->SetPosition(128);
  // Unlit segments are not drawn, so only lit pixels in ColorA remain to be counted.
  Control->Displ().SetColorD(clNone);
  Control->Displ().SetEnabled(true);
  ASSERT_EQ(Control->Caption(), "50.0%");
  const QImage Image = Control->grab().toImage();
  const std::uint16_t Zero = SevenSegments('0');
  int Lit = 0;
  QRect Box;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if ((Image.pixel(X, Y) & 0xFFFFFF) == Control->Displ().ColorA()) ++Lit, Box |= QRect(X, Y, 1, 1);
  int Expected = 0;
  // Expected lit pixels: for each segment bit set in the '0' pattern, the pixel length of each of
  // its lines, assuming the lines do not overlap.
  for (int Segment = 0; Segment < 7; ++Segment)
    if ((Zero >> Segment & 1) != 0)
      for (const QLine& Line : Control->Displ().SegmentLines(Segment))
        Expected += std::max(std::abs(Line.dx()), std::abs(Line.dy())) + 1;
  EXPECT_EQ(Lit, Expected) << "only the 0 is lit; the % cell is blank";
  EXPECT_LT(Box.right(), Control->width() / 2) << "the 0 stands in the left one of two centred cells";
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  // Reset to its default so the captions compared above do not depend on the machine's settings.
  NumberLocale = TNumberLocale{};
  // Set once, before any test builds a gauge.
  UsePalette();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
