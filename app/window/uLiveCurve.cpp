#include "app/window/uLiveCurve.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <array>

namespace {

// The chart's background sits this far inside the widget, its contents this
// far inside the background; labels keep their gaps to the axis and to the
// axis's title.
constexpr int Inset = 9;
constexpr int Margin = Inset + 2;
constexpr int LabelGap = 8;
constexpr int TickLength = 5;  // outside the axis, in the gap to the labels
constexpr int TitleGap = 5;
// Lines across the plot: both ends of an axis and three between, as the
// finished run's chart has them.
constexpr int Ticks = 5;

QString TickText(double Max, int Index) { return QString::asprintf("%g", Max * Index / (Ticks - 1)); }

std::array<QString, Ticks> TickTexts(double Max) {
  std::array<QString, Ticks> Texts;
  for (int i = 0; i < Ticks; ++i) Texts[std::size_t(i)] = TickText(Max, i);
  return Texts;
}

// Whether a pixmap has the widget's size in device pixels: the size and the
// pixel ratio (another screen) can change.
bool Fits(const QPixmap& Pixmap, const QWidget& Widget) {
  const qreal Ratio = Widget.devicePixelRatioF();
  return Pixmap.size() == Widget.size() * Ratio && Pixmap.devicePixelRatio() == Ratio;
}

// A pixmap that fits the widget, kept while it does: a new one costs fresh memory.
void Fit(QPixmap& Pixmap, const QWidget& Widget) {
  if (Fits(Pixmap, Widget)) return;
  const qreal Ratio = Widget.devicePixelRatioF();
  Pixmap = QPixmap(Widget.size() * Ratio);
  Pixmap.setDevicePixelRatio(Ratio);
}

}  // namespace

TLiveCurve::TLiveCurve(QWidget* Parent) : QWidget(Parent) {
  setObjectName("LiveCurve");
  // Every repaint covers its part of the widget with the canvas.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TLiveCurve::SetLook(const TLiveCurveLook& Look) {
  FLook = Look;
  LabelMetrics = QFontMetrics(Look.LabelFont);
  TitleMetrics = QFontMetrics(Look.TitleFont);
  BackdropValid = CanvasValid = false;
  update();
}

void TLiveCurve::SetRange(double Seconds, double MBps) {
  Seconds = Seconds > 0 ? Seconds : 1;
  MBps = MBps > 0 ? MBps : 1;
  if (Seconds == FSeconds && MBps == FMBps) return;
  FSeconds = Seconds;
  FMBps = MBps;
  CanvasValid = false;
  update();
}

void TLiveCurve::AddPoints(const QList<QPointF>& Points) {
  if (Points.isEmpty()) return;
  const qsizetype From = std::max<qsizetype>(FPoints.size() - 1, 0);
  FPoints += Points;
  if (CanvasValid && Fits(Canvas, *this))
    update(DrawLine(From));
  else
    update();
}

void TLiveCurve::SetPoints(const QList<QPointF>& Points) {
  FPoints = Points;
  CanvasValid = false;
  update();
}

void TLiveCurve::Clear() {
  FPoints.clear();
  CanvasValid = false;
  SetRange(1, 1);
  update();
}

// The plot inside room for the speed axis's title and labels on the left, the
// time axis's below, and half a label's height or width where labels overhang.
QRectF TLiveCurve::PlotArea() const {
  const QFontMetrics& Labels = LabelMetrics;
  const QFontMetrics& Titles = TitleMetrics;
  int LabelWidth = 0;
  for (const QString& Text : TickTexts(FMBps)) LabelWidth = std::max(LabelWidth, Labels.horizontalAdvance(Text));
  const double Left = Margin + Titles.height() + TitleGap + LabelWidth + LabelGap;
  const double Top = Margin + Labels.height() / 2.0 + 1;
  const double Overhang = std::max(Labels.horizontalAdvance(TickText(FSeconds, Ticks - 1)) / 2.0, 7.0);
  const double Right = width() - Margin - Overhang;
  const double Bottom = height() - Margin - Titles.height() - TitleGap - Labels.height() - LabelGap;
  return QRectF(QPointF(Left, Top), QPointF(std::max(Left + 1, Right), std::max(Top + 1, Bottom)));
}

// The chart's background inside the surround: the same for every range.
void TLiveCurve::DrawBackdrop() {
  Fit(Backdrop, *this);
  QPainter Painter(&Backdrop);
  Painter.fillRect(rect(), FLook.Surround);
  Painter.fillRect(rect().adjusted(Inset, Inset, -Inset, -Inset), FLook.Background);
  BackdropValid = true;
}

void TLiveCurve::DrawAxes(QPainter& Painter) {
  const QFontMetrics& Labels = LabelMetrics;
  const std::array<QString, Ticks> TimeTexts = TickTexts(FSeconds);
  const std::array<QString, Ticks> SpeedTexts = TickTexts(FMBps);
  const double LabelTop = Area.bottom() + LabelGap + Labels.ascent();
  const double LabelMiddle = (Labels.ascent() - Labels.descent()) / 2.0;
  Painter.setFont(FLook.LabelFont);
  for (int i = 0; i < Ticks; ++i) {
    const double x = Area.left() + Area.width() * i / (Ticks - 1);
    const double y = Area.bottom() - Area.height() * i / (Ticks - 1);
    Painter.setPen(FLook.Grid);
    Painter.drawLine(QPointF(x, Area.top()), QPointF(x, Area.bottom() + TickLength));
    Painter.drawLine(QPointF(Area.left() - TickLength, y), QPointF(Area.right(), y));
    Painter.setPen(FLook.Labels.color());
    const QString& Time = TimeTexts[std::size_t(i)];
    const QString& Speed = SpeedTexts[std::size_t(i)];
    Painter.drawText(QPointF(x - Labels.horizontalAdvance(Time) / 2.0, LabelTop), Time);
    Painter.drawText(QPointF(Area.left() - LabelGap - Labels.horizontalAdvance(Speed), y + LabelMiddle), Speed);
  }
  Painter.setPen(FLook.Axis);
  Painter.drawLine(Area.bottomLeft(), Area.bottomRight());
  Painter.drawLine(Area.bottomLeft(), Area.topLeft());

  Painter.setFont(FLook.TitleFont);
  Painter.setPen(FLook.Titles.color());
  const QFontMetrics& Titles = TitleMetrics;
  Painter.drawText(QRectF(Area.left(), height() - Margin - Titles.height(), Area.width(), Titles.height()),
                   Qt::AlignCenter, FLook.TimeTitle);
  Painter.translate(Margin, Area.bottom());
  Painter.rotate(-90);
  Painter.drawText(QRectF(0, 0, Area.height(), Titles.height()), Qt::AlignCenter, FLook.SpeedTitle);
}

void TLiveCurve::DrawCanvas() {
  if (!BackdropValid) DrawBackdrop();
  Fit(Canvas, *this);
  Area = PlotArea();
  {
    QPainter Painter(&Canvas);
    Painter.drawPixmap(0, 0, Backdrop);
    DrawAxes(Painter);
  }
  CanvasValid = true;
  DrawLine(0);
}

QPointF TLiveCurve::Place(const QPointF& Point) const {
  return {Area.left() + Area.width() * Point.x() / FSeconds, Area.bottom() - Area.height() * Point.y() / FMBps};
}

QRect TLiveCurve::DrawLine(qsizetype From) {
  QPolygonF Line;
  Line.reserve(FPoints.size() - From);
  for (qsizetype i = From; i < FPoints.size(); ++i) Line.append(Place(FPoints[i]));
  if (Line.size() < 2) return {};
  QPainter Painter(&Canvas);
  Painter.setClipRect(Area);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setPen(FLook.Line);
  Painter.drawPolyline(Line);
  // The pen's width and a pixel of smoothing around the line.
  const double Pad = FLook.Line.widthF() + 2;
  return Line.boundingRect().adjusted(-Pad, -Pad, Pad, Pad).toAlignedRect();
}

void TLiveCurve::paintEvent(QPaintEvent*) {
  if (!Fits(Canvas, *this)) BackdropValid = CanvasValid = false;
  if (!CanvasValid) DrawCanvas();
  // The painter is clipped to the part to show: only that part is copied.
  QPainter Painter(this);
  Painter.drawPixmap(0, 0, Canvas);
}
