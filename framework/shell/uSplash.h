// The splash screen: product name, version, release date and author over the
// logo while the program starts, fading out when start-up is over or the user
// moves the mouse over it or clicks.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>

#include "framework/controls/uDForm.h"

class QTimer;

class TfSplash : public TDForm<QWidget> {
 public:
  explicit TfSplash(QWidget* Parent = nullptr);
  ~TfSplash() override;

  // Builds the picture for the work area and shows it, not fading.
  void ShowPicture();
  // Once: from now on the splash fades out over 1.5 s.
  void StartFading();
  bool Fading() const { return FFading; }
  // Milliseconds since showing or since fading began.
  qint64 StateMilliseconds() const { return StateClock.elapsed(); }
  // One beat of the 40 ms timer, Elapsed milliseconds after the state began:
  // fading starts at 2 s, then the opacity falls from 240 to 0 over 1.5 s and
  // the splash closes.
  void Tick(qint64 Elapsed);
  const QImage& Picture() const { return FPicture; }

 protected:
  void FormPaint() override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  // The application's end closes the splash, fading or not.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QTimer* Timer1;
  QImage FPicture;
  bool FFading = false;
  bool FirstMoveSeen = false;
  QPoint FirstMove;
  QElapsedTimer StateClock;
};

// Shows the splash (made on first use); with BusyCursor the busy cursor is set
// until it closes.
void ShowSplash(bool BusyCursor);
// The end of start-up (fading once it has shown 2 s) or, Immediately, the
// option switched off (closed at once). Nothing when no splash shows.
void HideSplash(bool Immediately);
// The splash while it exists; nullptr otherwise.
TfSplash* Splash();
// Frees a splash still there (the framework's shut-down).
void FreeSplash();
// The logo of the graphics folder, the first of the framework's picture types
// found ("Logo.tiff" ... "Logo.bmp"); empty when there is none.
std::string FindLogo();
