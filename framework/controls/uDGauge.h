// The framework's gauge: a progress bar with its percentage, painted from an
// off-screen image in one step.
// FIXME: the full painted gauge (bevels, colours, text forms) is still to come.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>

class TDGauge : public QWidget {
 public:
  explicit TDGauge(QWidget* Parent = nullptr);

  std::int64_t Position() const { return FPosition; }
  std::int64_t Max() const { return FMax; }
  // Both only schedule a repaint, and only when the value changes.
  void SetPosition(std::int64_t Value);
  void SetMax(std::int64_t Value);
  // Whole percent of Position in Max, 0 .. 100.
  int Percent() const;

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  void PaintBuffer();

  std::int64_t FPosition = 0;
  std::int64_t FMax = 256;
  QImage Buffer;
};
