// The live curve draws a run's line a stretch at a time onto what it drew
// before: the picture must be the one a drawing of the whole line gives.
#include <gtest/gtest.h>

#include <QImage>
#include <QList>
#include <QPointF>
#include <cmath>
#include <cstdlib>

#include "QtTestSupport.h"
#include "app/window/uLiveCurve.h"

namespace {

const QColor LineColor(20, 90, 220);

TLiveCurveLook PlainLook() {
  TLiveCurveLook Look;
  Look.Surround = QColor(Qt::lightGray);
  Look.Background = QColor(Qt::white);
  Look.Line = QPen(LineColor, 2);
  Look.Grid = QPen(QColor(220, 220, 220));
  Look.Axis = QPen(Qt::black);
  Look.Labels = QColor(Qt::black);
  Look.Titles = QColor(Qt::black);
  Look.TimeTitle = "s";
  Look.SpeedTitle = "MB/s";
  return Look;
}

// A run's curve: a second of points a twentieth of a second apart.
QList<QPointF> CurvePoints(int From, int To) {
  QList<QPointF> Points;
  for (int i = From; i < To; ++i) Points.append({0.05 * (i + 1), 50 + 30 * std::sin(i * 0.7)});
  return Points;
}

bool NearLine(QRgb Pixel) {
  return std::abs(qRed(Pixel) - LineColor.red()) + std::abs(qGreen(Pixel) - LineColor.green()) +
             std::abs(qBlue(Pixel) - LineColor.blue()) <
         60;
}

int LinePixels(const QImage& Image) {
  int Count = 0;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) Count += NearLine(Image.pixel(x, y));
  return Count;
}

// Pixels that differ clearly; where two stretches meet, the smoothing of the
// joint is drawn twice, which changes a few pixels a little.
int ClearlyDifferent(const QImage& A, const QImage& B) {
  int Count = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x) {
      const QRgb P = A.pixel(x, y), Q = B.pixel(x, y);
      Count += std::abs(qRed(P) - qRed(Q)) + std::abs(qGreen(P) - qGreen(Q)) + std::abs(qBlue(P) - qBlue(Q)) > 96;
    }
  return Count;
}

class LiveCurve : public ::testing::Test {
 protected:
  LiveCurve() {
    Curve.SetLook(PlainLook());
    Curve.resize(400, 200);
  }
  QImage Picture() { return Curve.grab().toImage().convertToFormat(QImage::Format_RGB32); }
  TLiveCurve Curve;
};

TEST_F(LiveCurve, StretchByStretchDrawsTheWholeLine) {
  Curve.SetRange(2, 100);
  Curve.AddPoints(CurvePoints(0, 1));
  (void)Picture();  // the canvas is drawn; later stretches go onto it
  for (int From = 1; From < 40; From += 5) {
    Curve.AddPoints(CurvePoints(From, From + 5));
    (void)Picture();
  }
  const QImage ByStretches = Picture();
  Curve.SetPoints(Curve.Points());
  const QImage AtOnce = Picture();
  ASSERT_GT(LinePixels(AtOnce), 300) << "the line is drawn";
  EXPECT_LT(ClearlyDifferent(ByStretches, AtOnce), 20);
}

// A moved axis redraws the frame and the whole line on its new scale.
TEST_F(LiveCurve, AMovedAxisRedrawsTheLineOnItsScale) {
  Curve.SetRange(2, 100);
  Curve.AddPoints(CurvePoints(0, 20));
  const QImage Before = Picture();
  Curve.SetRange(5, 200);
  const QImage Moved = Picture();
  TLiveCurve Fresh;
  Fresh.SetLook(PlainLook());
  Fresh.resize(400, 200);
  Fresh.SetRange(5, 200);
  Fresh.AddPoints(CurvePoints(0, 20));
  EXPECT_LT(ClearlyDifferent(Moved, Fresh.grab().toImage().convertToFormat(QImage::Format_RGB32)), 20);
  EXPECT_GT(ClearlyDifferent(Moved, Before), 200) << "the line shrank to the new scale";
  Curve.Clear();
  EXPECT_EQ(LinePixels(Picture()), 0);
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, false); }
