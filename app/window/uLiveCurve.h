// The throughput curve while a run goes on: axes, grid and line drawn by the
// window itself, cheap enough to redraw between two blocks of the run.
#pragma once

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QPen>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class QPainter;

// Colours and fonts of the curve, taken from the chart that shows the finished
// run so that the two look alike.
struct TLiveCurveLook {
  QBrush Surround;  // around the chart's background
  QBrush Background;
  QPen Line;
  QPen Grid;
  QPen Axis;
  QBrush Labels;
  QFont LabelFont;
  QBrush Titles;
  QFont TitleFont;
  QString TimeTitle;
  QString SpeedTitle;
};

class TLiveCurve : public QWidget {
 public:
  explicit TLiveCurve(QWidget* Parent = nullptr);

  void SetLook(const TLiveCurveLook& Look);
  // Both axes start at 0; Seconds and MBps are their ends.
  void SetRange(double Seconds, double MBps);
  // Points in seconds and MB/s. Adding draws only the new stretch of the line;
  // setting them all draws the whole line again.
  void AddPoints(const QList<QPointF>& Points);
  void SetPoints(const QList<QPointF>& Points);
  void Clear();

  const QList<QPointF>& Points() const { return FPoints; }
  double Seconds() const { return FSeconds; }
  double MBps() const { return FMBps; }

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  QRectF PlotArea() const;
  void DrawBackdrop();
  void DrawAxes(QPainter& Painter);
  void DrawCanvas();
  // The line through Points from From on, onto the canvas; gives the part of
  // the widget it covers.
  QRect DrawLine(qsizetype From);
  QPointF Place(const QPointF& Point) const;

  TLiveCurveLook FLook;
  // Made once per look: a font's metrics take a lookup of its engine.
  QFontMetrics LabelMetrics{QFont()};
  QFontMetrics TitleMetrics{QFont()};
  QList<QPointF> FPoints;
  double FSeconds = 1;
  double FMBps = 1;
  // The backdrop changes only with the size or the look, grid and labels only
  // with the ranges. The canvas holds them all with the line drawn so far: a
  // new stretch of the line is drawn onto it, and only the part it covers is
  // shown again.
  QPixmap Backdrop;
  QPixmap Canvas;
  QRectF Area;  // of the canvas
  bool BackdropValid = false;
  bool CanvasValid = false;
};
