/*
 * Shows a splash window: a logo from the graphics folder, or a generated gradient when none loads,
 * is scaled to at most half the work area, and the product texts are painted onto it. A 40 ms
 * timer drives the states through Tick: two seconds shown, then a fade over 1.5 s, then close.
 * Clicks, a mouse move, the quit event, HideSplash and a first close all lead to StartFading. Only
 * a close while fading really closes and deletes the window. HoldsCursor pairs the busy cursor of
 * ShowSplash with exactly one release.
 */
#include "framework/shell/uSplash.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uCommon.h"
#include "framework/shell/uLongOperation.h"
#include "platform/uOsFile.h"

namespace {

// Freed by itself when it has faded out, or with its owner.
QPointer<TfSplash> GSplash;
// Whether the splash holds a busy cursor that its closing must give back.
bool HoldsCursor = false;

// Window opacity on a 0..255 scale: 240 gives 240 / 255, about 0.94, while showing, and the fade
// starts from it.
constexpr int Opaque = 240;
constexpr qint64 ShowMilliseconds = 2000;
constexpr qint64 FadeMilliseconds = 1500;
constexpr int DesignWidth = 512;
constexpr int DesignHeight = 384;

// Without a primary screen, a 1024 x 768 area is assumed, giving 512 x 384.
QSize HalfWorkArea() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  const QRect Area = Screen ? Screen->availableGeometry() : QRect(0, 0, 1024, 768);
  return Area.size() / 2;
}

bool Exceeds(QSize Size, QSize Limit) { return Size.width() > Limit.width() || Size.height() > Limit.height(); }

// Halved while larger than half the work area; a small logo that needed no
// halving is first doubled to at least 200 by 192 pixels.
QSize ScaledSize(QSize Size, bool MayGrow) {
  const QSize Limit = HalfWorkArea();
  bool Halved = false;
  // Example with a limit of 960 x 520: a 1600 x 1200 logo halves to 800 x 600, then 400 x 300, and
  // is returned. A 100 x 80 logo doubles to 200 x 160, then 400 x 320, since 160 is still below
  // 192. The 1-pixel guard stops halving once a side cannot shrink further.
  while (Exceeds(Size, Limit) && Size.width() > 1 && Size.height() > 1) {
    Size /= 2;
    Halved = true;
  }
  if (MayGrow && !Halved) {
    while (Size.width() < 200 || Size.height() < 192) Size *= 2;
    while (Exceeds(Size, Limit) && Size.width() > 1 && Size.height() > 1) Size /= 2;
  }
  return Size;
}

// Without a logo: deep blue fading to teal, crossed by faint diagonal bands.
QImage GeneratedBackground(QSize Size) {
  QImage Image(Size, QImage::Format_ARGB32_Premultiplied);
  QPainter Painter(&Image);
  QLinearGradient Fill(0, 0, Size.width(), Size.height());
  Fill.setColorAt(0, QColor(18, 32, 74));
  Fill.setColorAt(1, QColor(24, 120, 132));
  Painter.fillRect(Image.rect(), Fill);
  Painter.setPen(QPen(QColor(255, 255, 255, 28), Size.height() / 24.0));
  // Bands are 45-degree lines, one sixth of the height apart, starting one height left of the
  // image so the lower left corner is crossed too. For 384 pixels they are 64 pixels apart and 16
  // wide.
  for (int x = -Size.height(); x < Size.width(); x += Size.height() / 6)
    Painter.drawLine(x, Size.height(), x + Size.height(), 0);
  return Image;
}

QImage SplashBackground() {
  const std::string Logo = FindLogo();
  QImage Image;
  if (!Logo.empty()) Image.load(QString::fromStdString(Logo));
  // A missing or unreadable logo falls back to the generated picture at the design size, shrunk if
  // need be but never grown.
  if (Image.isNull()) return GeneratedBackground(ScaledSize({DesignWidth, DesignHeight}, false));
  return Image.scaled(ScaledSize(Image.size(), true), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QFont PixelFont(const char* Family, int Pixels) {
  QFont Font(Family);
  Font.setPixelSize(Pixels);
  Font.setBold(true);
  return Font;
}

std::string ReleaseDate() {
  const std::string Release = GetProjectInfo(piRelease);
  if (Release.empty()) return {};
  // Parse errors are discarded: a release text that gives no date above 0 is shown as it stands.
  const TDateTime Date = ParseDate(Release, 0, [](const std::string&, TMessageLevel) {});
  return Date > 0 ? FormatDate(Date, nsLocale) : Release;
}

// The texts over the background, each with a soft shadow.
void DrawTexts(QImage& Image) {
  QPainter Painter(&Image);
  Painter.setRenderHint(QPainter::TextAntialiasing);
  const auto Shadowed = [&Painter](const QRect& Place, int Flags, const QString& Text, QColor Color) {
    Painter.setPen(QColor(0, 0, 0, 140));
    Painter.drawText(Place.translated(2, 2), Flags, Text);
    Painter.setPen(Color);
    Painter.drawText(Place, Flags, Text);
  };
  Painter.setFont(PixelFont("Times New Roman", 38));
  Shadowed(Image.rect().adjusted(16, 16, -16, -16), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
           QString::fromStdString(GetProjectInfo(piProductName) + " " + GetProjectInfo(piProductVersion)),
           QColor(255, 236, 160));
  Painter.setFont(PixelFont("Tahoma", 16));
  const QRect Bottom(9, Image.height() - 9 - 20, Image.width() - 19, 20);
  Shadowed(Bottom, Qt::AlignLeft | Qt::AlignBottom, QString::fromStdString(ReleaseDate()), Qt::white);
  const std::string Author = GetProjectInfo(piAuthor);
  if (!Author.empty())
    Shadowed(Bottom, Qt::AlignRight | Qt::AlignBottom, QString::fromStdString("by " + Author), Qt::white);
  // A thin frame, light above and left, dark below and right.
  Painter.setPen(QColor(255, 255, 255, 96));
  Painter.drawLine(0, 0, Image.width() - 1, 0);
  Painter.drawLine(0, 0, 0, Image.height() - 1);
  Painter.setPen(QColor(0, 0, 0, 128));
  Painter.drawLine(0, Image.height() - 1, Image.width() - 1, Image.height() - 1);
  Painter.drawLine(Image.width() - 1, 0, Image.width() - 1, Image.height() - 1);
}

void ReleaseCursor() {
  if (!HoldsCursor) return;
  // The flag is cleared first, so the busy cursor taken by ShowSplash is ended once, however many
  // of closeEvent, HideSplash and FreeSplash call this.
  HoldsCursor = false;
  EndLongOperation(false);
}

}  // namespace

std::string FindLogo() {
  for (const char* Extension : {"tiff", "tif", "tga", "ppm", "png", "gif", "jfif", "jpeg", "jpg", "bmp"}) {
    const std::string Name = GraphDir + "Logo." + Extension;
    if (os::FileExists(Name)) return Name;
  }
  return {};
}

TfSplash::TfSplash(QWidget* Parent) : TDForm<QWidget>("fSplash", Parent), Timer1(new QTimer(this)) {
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  SetBackground(baNone);
  setCursor(Qt::WaitCursor);
  // Tracking delivers moves without a pressed button, so merely passing the pointer over the
  // splash can start the fade.
  setMouseTracking(true);
  Timer1->setInterval(40);
  connect(Timer1, &QTimer::timeout, this, [this] { Tick(StateClock.elapsed()); });
  resize(DesignWidth, DesignHeight);
  // Filtering the whole application lets the Quit event reach eventFilter whatever object it is
  // sent to.
  QCoreApplication::instance()->installEventFilter(this);
}

TfSplash::~TfSplash() = default;

bool TfSplash::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::Quit) StartFading();
  return TDForm<QWidget>::eventFilter(Watched, Event);
}

void TfSplash::ShowPicture() {
  FPicture = SplashBackground();
  DrawTexts(FPicture);
  setFixedSize(FPicture.size());
  CenterForm(this);
  setWindowOpacity(Opaque / 255.0);
  FFading = false;
  FirstMoveSeen = false;
  show();
  repaint();
  QCoreApplication::processEvents();
  // The clock starts only after showing, so the two seconds count from when the splash is visible.
  // Resetting FFading above lets a later showing restart the cycle.
  StateClock.start();
  Timer1->start();
}

void TfSplash::StartFading() {
  if (FFading) return;
  FFading = true;
  // Restarting the clock makes Tick's Elapsed count from the start of the fade.
  StateClock.start();
}

void TfSplash::Tick(qint64 Elapsed) {
  if (!FFading) {
    if (Elapsed >= ShowMilliseconds) StartFading();
  } else if (Elapsed > FadeMilliseconds) {
    close();
  } else {
    // Example: 750 ms into the fade, 240 * 750 / 1500 = 120, an opacity of 120 / 255, about 0.47.
    setWindowOpacity(double(Opaque * (FadeMilliseconds - Elapsed)) / FadeMilliseconds / 255.0);
  }
}

void TfSplash::FormPaint() {
  QPainter Painter(this);
  Painter.drawImage(0, 0, FPicture);
}

void TfSplash::mousePressEvent(QMouseEvent*) { StartFading(); }

// A move of 16 pixels from where the pointer first moved over it.
void TfSplash::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint At = Event->globalPosition().toPoint();
  if (!FirstMoveSeen) {
    FirstMoveSeen = true;
    FirstMove = At;
  } else if (QPoint::dotProduct(At - FirstMove, At - FirstMove) >= 256) {
    StartFading();
  }
}

// Closing means fading out first; once faded, the splash goes.
void TfSplash::closeEvent(QCloseEvent* Event) {
  // A first close only starts the fade. Tick's close after 1.5 s then arrives with FFading set and
  // is accepted.
  if (!FFading) {
    StartFading();
    Event->ignore();
    return;
  }
  Timer1->stop();
  FPicture = QImage();
  ReleaseCursor();
  Event->accept();
  // Once deleted, the splash leaves GSplash null through the QPointer, so the next ShowSplash
  // makes a new one.
  deleteLater();
}

void ShowSplash(bool BusyCursor) {
  if (BusyCursor && !HoldsCursor) {
    BeginLongOperation(false);
    HoldsCursor = true;
  }
  if (!GSplash) GSplash = new TfSplash(ApplicationMainForm());
  GSplash->ShowPicture();
}

void HideSplash(bool Immediately) {
  if (!GSplash || !GSplash->isVisible()) return;
  GSplash->setCursor(Qt::ArrowCursor);
  ReleaseCursor();
  if (Immediately) {
    // Setting the fade first makes the close below accepted at once instead of ignored.
    GSplash->StartFading();
    GSplash->close();
  } else if (GSplash->StateMilliseconds() >= ShowMilliseconds) {
    GSplash->StartFading();
  }
}

TfSplash* Splash() { return GSplash.data(); }

void FreeSplash() {
  ReleaseCursor();
  delete GSplash.data();
}
