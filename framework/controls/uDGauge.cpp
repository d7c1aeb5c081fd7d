#include "framework/controls/uDGauge.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr int BevelWidth = 1;

}  // namespace

TDGauge::TDGauge(QWidget* Parent) : QWidget(Parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void TDGauge::SetPosition(std::int64_t Value) {
  if (Value == FPosition) return;
  FPosition = Value;
  update();
}

void TDGauge::SetMax(std::int64_t Value) {
  if (Value == FMax) return;
  FMax = Value;
  update();
}

int TDGauge::Percent() const {
  if (FMax <= 0) return 0;
  std::int64_t Position = std::clamp<std::int64_t>(FPosition, 0, FMax);
  // Position * 100 overflows only beyond 2^56 blocks; divide first there.
  if (Position > INT64_MAX / 100) return static_cast<int>(Position / (FMax / 100));
  return static_cast<int>(Position * 100 / FMax);
}

void TDGauge::PaintBuffer() {
  const qreal Ratio = devicePixelRatioF();
  if (Buffer.size() != size() * Ratio) Buffer = QImage(size() * Ratio, QImage::Format_ARGB32_Premultiplied);
  Buffer.setDevicePixelRatio(Ratio);

  QPainter Painter(&Buffer);
  const QRect Outer = rect();
  const QRect Inner = Outer.adjusted(BevelWidth, BevelWidth, -BevelWidth, -BevelWidth);
  Painter.fillRect(Outer, palette().color(QPalette::Mid));

  // A lowered bevel: shadow on top and left, light on bottom and right.
  Painter.setPen(palette().color(QPalette::Dark));
  Painter.drawLine(Outer.topLeft(), Outer.topRight());
  Painter.drawLine(Outer.topLeft(), Outer.bottomLeft());
  Painter.setPen(palette().color(QPalette::Light));
  Painter.drawLine(Outer.bottomLeft(), Outer.bottomRight());
  Painter.drawLine(Outer.topRight(), Outer.bottomRight());

  QRect Done = Inner;
  Done.setWidth(Inner.width() * Percent() / 100);
  Painter.fillRect(Done, palette().color(QPalette::Highlight));

  // The text reads in both halves: light over the bar, dark over the rest.
  const QString Text = QString::number(Percent()) + '%';
  Painter.setFont(font());
  Painter.setClipRect(Done);
  Painter.setPen(palette().color(QPalette::HighlightedText));
  Painter.drawText(Inner, Qt::AlignCenter, Text);
  Painter.setClipRect(QRect(Done.right() + 1, Inner.top(), Inner.width() - Done.width(), Inner.height()));
  Painter.setPen(palette().color(QPalette::WindowText));
  Painter.drawText(Inner, Qt::AlignCenter, Text);
}

void TDGauge::paintEvent(QPaintEvent*) {
  PaintBuffer();
  QPainter(this).drawImage(0, 0, Buffer);
}
