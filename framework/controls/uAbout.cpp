/*
 * Builds and animates the About dialog: a picture area above a two-column table and a row of
 * buttons, with the table filled from one of three row sources chosen by the mode buttons. A 25 ms
 * timer drives Tick, which throttles table and system-information refreshes to once per second,
 * adds sparks at the mouse and asks the picture for a repaint. Each paint calls DrawFrame, which
 * lays a scrolling background, a rotating logo that fades in and out, the sparks, an early title
 * and borders into one buffer. The logo comes from a file when one exists, else it is generated
 * from the run count. One dialog at most exists at a time, kept in GAbout.
 */
#include "framework/controls/uAbout.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTableWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/controls/uDButton.h"
#include "framework/controls/uDTimer.h"
#include "framework/controls/uIniControls.h"
#include "framework/controls/uMemStatus.h"
#include "framework/controls/uSysInfo.h"
#include "framework/files/uDIniFile.h"
#include "framework/files/uFile.h"
#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "framework/files/uStart.h"
#include "framework/numbers/uClock.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"
#include "framework/shell/uSystemFacts.h"
#include "framework/shell/uTranslateForm.h"
#include "platform/uOsClock.h"
#include "platform/uOsFile.h"

namespace {

// A QPointer turns null when the dialog is deleted, so ShowAbout builds a new one after a modal
// run deletes the old.
QPointer<TfAbout> GAbout;

constexpr int ButtonHeight = 24;
constexpr int RowHeight = 18;
constexpr int MaxTableRows = 10;
// Outside the logo's platter: a colour no pattern makes exactly.
constexpr TColor LogoTransparent = RGBColor(254, 1, 253);

QString QStr(const std::string& Text) { return QString::fromStdString(Text); }

// Blends per channel, rounding to nearest: T = 0.5 from 0 to 255 gives lround(127.5) = 128. T
// outside 0 .. 1 is clamped.
QRgb Mix(QRgb A, QRgb B, double T) {
  T = std::clamp(T, 0.0, 1.0);
  auto Channel = [T](int From, int To) { return int(std::lround(From + (To - From) * T)); };
  return qRgb(Channel(qRed(A), qRed(B)), Channel(qGreen(A), qGreen(B)), Channel(qBlue(A), qBlue(B)));
}

// The five backgrounds of the generated logo over the colours C0 .. C3.
QRgb LogoPatternPixel(int Pattern, int X, int Y, const QRgb C[4]) {
  // 63, not 64, so the last row and column of the 64-pixel logo reach T = 1 exactly.
  constexpr double Size = 63;
  switch (Pattern) {
    case 0: {  // Spectrum: the hue turns around the centre
      // atan2 plus 180 degrees gives 0 .. 360; the % 360 folds 360 back to 0.
      const double Angle = std::atan2(Y - Size / 2, X - Size / 2) * 180 / std::numbers::pi + 180;
      return QColor::fromHsv(int(Angle) % 360, 220, 255).rgb();
    }
    case 1: {  // Triangle: C0 to C1 and back along the diagonal
      // The triangle peaks halfway: T = 0.25 and T = 0.75 both map to a blend of 0.5.
      const double T = std::fmod((X + Y) / Size, 1.0);
      return Mix(C[0], C[1], T < 0.5 ? T * 2 : 2 - T * 2);
    }
    case 2: {  // Linear (C012): top to bottom through three colours
      const double T = Y / Size;
      return T < 0.5 ? Mix(C[0], C[1], T * 2) : Mix(C[1], C[2], T * 2 - 1);
    }
    case 3:  // Fade 2x (C0123): the four corners blended
      return Mix(Mix(C[0], C[1], X / Size), Mix(C[2], C[3], X / Size), Y / Size);
    default:  // None (C0)
      return C[0];
  }
}

// The program's emblem: a platter with its hub and a head on its arm.
void DrawEmblem(QImage& Image) {
  QPainter Painter(&Image);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setPen(QPen(QColor(30, 30, 40), 3));
  Painter.setBrush(Qt::NoBrush);
  Painter.drawEllipse(QPointF(32, 32), 29.5, 29.5);
  Painter.setPen(QPen(QColor(255, 255, 255, 120), 1));
  Painter.drawEllipse(QPointF(32, 32), 20, 20);
  Painter.drawEllipse(QPointF(32, 32), 12, 12);
  Painter.setPen(QPen(QColor(30, 30, 40), 2));
  Painter.setBrush(QColor(200, 200, 210));
  Painter.drawEllipse(QPointF(32, 32), 5, 5);
  Painter.setPen(QPen(QColor(40, 40, 50), 4, Qt::SolidLine, Qt::RoundCap));
  Painter.drawLine(QPointF(52, 50), QPointF(38, 18));
  Painter.setBrush(QColor(220, 60, 40));
  Painter.setPen(QPen(QColor(40, 40, 50), 1));
  Painter.drawRoundedRect(QRectF(33, 13, 10, 7), 2, 2);
}

// A value 0 .. 1 of background pattern Style at (X, Y).
double PatternValue(int Style, int X, int Y, int Width, int Height) {
  // Centre offsets, used by the radial and diamond cases.
  const double CX = X - Width / 2.0, CY = Y - Height / 2.0;
  switch (Style) {
    case 0:
      // Cases 0 to 3, 5, 6, 11 and 13 give only 0 or 1; the sine cases stay within 0 .. 1 because
      // three sines summed lie in -3 .. 3 and are divided by 6.
      return (Y / 8) % 2;
    case 1:
      return (X / 8) % 2;
    case 2:
      return (X / 16 + Y / 16) % 2;
    case 3:
      return ((X + Y) / 12) % 2;
    case 4:
      return 0.5 + 0.5 * std::sin(std::hypot(CX, CY) / 6);
    case 5:
      return X % 16 == 0 || Y % 16 == 0;
    case 6:
      return X % 12 < 3 && Y % 12 < 3;
    case 7:
      return double(Y) / std::max(1, Height - 1);
    case 8:
      return double(X) / std::max(1, Width - 1);
    case 9:
      return 0.5 + (std::sin(X / 13.0) + std::sin(Y / 9.0) + std::sin((X + Y) / 17.0)) / 6;
    case 10:
      return 0.5 + 0.5 * std::sin(std::hypot(X, Y) / 5);
    case 11:
      return (int(std::abs(CX) + std::abs(CY)) / 10) % 2;
    case 12:
      return 0.5 + 0.5 * std::sin(X / 10.0 + 2 * std::sin(Y / 15.0));
    case 13:
      return (X + Y) % 10 == 0 || (X - Y + 1000) % 10 == 0;
    default: {
      // Any other style gives a fixed noise: the top byte of a hash of the pixel's position,
      // scaled to 0 .. 1.
      std::uint32_t Hash = std::uint32_t(X) * 73856093u ^ std::uint32_t(Y) * 19349663u;
      Hash ^= Hash >> 13;
      Hash *= 0x5bd1e995u;
      return double(Hash >> 24 & 0xFF) / 255;
    }
  }
}

std::string NowRunTime() {
  // Unsigned subtraction keeps the difference right when the tick counter wraps past its 32-bit
  // top.
  const std::uint32_t Since = os::TickCount() - GetProgramStartTick();
  return FormatDuration(std::int64_t(Since) + 500, dfDays, 0, false, nsLocale);
}

}  // namespace

// Each row is a translated item name and its value. Version info skips items with empty values, so
// the row count depends on the project's data; any mode other than the first two lists the storage
// entries.
std::vector<std::pair<std::string, std::string>> AboutRows(TAboutMode Mode) {
  std::vector<std::pair<std::string, std::string>> Rows;
  if (Mode == amVersionInfo) {
    for (int Item = piFileVersion; Item <= piWeb; ++Item) {
      const std::string Value = GetProjectInfo(TProjectInfoName(Item));
      if (!Value.empty()) Rows.emplace_back(Translate(ProjectInfoStr(TProjectInfoName(Item))), Value);
    }
  } else if (Mode == amStatistics) {
    Rows = {{Translate("Run Count"), FormatNumber(std::int64_t(GetRunCount()), 0, nsLocale)},
            {Translate("Now Run Time"), NowRunTime()},
            {Translate("Total Run Time"), FormatDuration(GetRunTime(), dfDays, 3, false, nsLocale)},
            {Translate("I/O Read Count"), FormatNumber(std::int64_t(ReadCount), nsLocale)},
            {Translate("I/O Read Bytes"), FormatByteSize(ReadBytes, nsLocale)},
            {Translate("I/O Write Count"), FormatNumber(std::int64_t(WriteCount), nsLocale)},
            {Translate("I/O Write Bytes"), FormatByteSize(WriteBytes, nsLocale)}};
  } else {
    for (const TStorageFacts& Facts : KnownStorage())
      Rows.emplace_back(Facts.TestFile, Facts.MountPoint + ": " + StorageText(Facts, nsLocale));
  }
  return Rows;
}

std::string LogoFileName() {
  // Tries "Logo" first, then the internal name, each with the extensions in the order given; the
  // first existing file wins, and an empty name means none was found.
  for (const std::string& Name : {std::string("Logo"), GetProjectInfo(piInternalName)})
    for (const char* Extension : {"png", "gif", "jpg", "jpeg", "ico"})
      if (os::FileExists(GraphDir + Name + "." + Extension)) return GraphDir + Name + "." + Extension;
  return {};
}

TDBitmap GeneratedLogo(std::uint32_t RunCount) {
  constexpr int Size = 64;
  TDBitmap Logo(Size, Size, clBlack);
  const QRgb Colors[4] = {ColorToRGB(clBtnFace), ColorToRGB(clBlack), ColorToRGB(clBtnFace), ColorToRGB(clWhite)};
  // The background changes from run to run: run count 7 gives pattern 2, the three-colour
  // top-to-bottom blend.
  const int Pattern = int(RunCount % 5);
  for (int Y = 0; Y < Size; ++Y)
    for (int X = 0; X < Size; ++X) Logo.Image().setPixel(X, Y, LogoPatternPixel(Pattern, X, Y, Colors) | 0xFF000000);
  DrawEmblem(Logo.Image());
  // Cut round after drawing, so no edge blends into the transparent colour.
  for (int Y = 0; Y < Size; ++Y)
    for (int X = 0; X < Size; ++X)
      if (std::hypot(X + 0.5 - Size / 2.0, Y + 0.5 - Size / 2.0) > Size / 2.0 - 0.5)
        Logo.Image().setPixel(X, Y, ColorToRGB(LogoTransparent));
  // The corner pixel (0, 0) has its centre about 44.5 from the middle, past the 31.5 limit, so it
  // takes this colour and is left out when drawn.
  Logo.SetTransparentColor(LogoTransparent);
  return Logo;
}

TDBitmap AboutPattern(int Style, int Width, int Height) {
  // At least one pixel each way, so a zero or negative widget size still gives a usable bitmap.
  TDBitmap Pattern(std::max(1, Width), std::max(1, Height), clBlack);
  // Each style gets its own hue, 24 degrees apart: style 16 gives 384 % 360 = 24.
  const QColor Dark = QColor::fromHsv(Style * 24 % 360, 160, 80);
  for (int Y = 0; Y < Pattern.Height(); ++Y)
    for (int X = 0; X < Pattern.Width(); ++X)
      Pattern.Image().setPixel(X, Y,
                               Mix(qRgb(8, 8, 16), Dark.rgb(), PatternValue(Style, X, Y, Width, Height)) | 0xFF000000);
  return Pattern;
}

TAboutImage::TAboutImage(TfAbout* Owner) : QWidget(Owner), FOwner(Owner) {
  // Tracking without a pressed button lets the timer find the mouse and place sparks.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  // The buffer covers the whole widget, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAboutImage::paintEvent(QPaintEvent*) {
  // Resized on every paint so the frame always matches the widget's current size.
  FBuffer.SetSize(width(), height(), clBlack);
  FOwner->DrawFrame(FBuffer);
  QPainter Painter(this);
  FBuffer.DrawTo(Painter);
}

void TAboutImage::mouseMoveEvent(QMouseEvent* Event) { FMouse = Event->position().toPoint(); }

void TAboutImage::mousePressEvent(QMouseEvent* Event) {
  FMouse = Event->position().toPoint();
  if (Event->button() == Qt::LeftButton) {
    // A left click steps the style forward and then lets the user drag the dialog by its picture;
    // a right click steps back.
    FOwner->NextStyle(1);
    if (QWindow* Handle = window()->windowHandle()) Handle->startSystemMove();
  } else if (Event->button() == Qt::RightButton) {
    FOwner->NextStyle(-1);
  }
}

TfAbout::TfAbout(QWidget* Parent) : TDForm<QDialog>("fAbout", Parent) {
  setWindowTitle("About");
  Image = new TAboutImage(this);
  Image->setObjectName("ImageAbout");
  Table = new QTableWidget(0, 2, this);
  Table->setObjectName("ViewAbout");
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->verticalHeader()->hide();
  Table->verticalHeader()->setDefaultSectionSize(RowHeight);
  Table->horizontalHeader()->setStretchLastSection(true);
  ButtonVersionInfo = NewDButton(this, "ButtonVersionInfo", "&Version Info");
  ButtonStatistics = NewDButton(this, "ButtonStatistics", "&Statistics");
  // V, S, M and O are the other buttons' letters, and I the one "System Info"
  // gets beside "Statistics".
  ButtonStorage = NewDButton(this, "ButtonStorage", "S&torage");
  ButtonSysInfo = NewDButton(this, "ButtonSysInfo", "&System Info...");
  ButtonMemStatus = NewDButton(this, "ButtonMemStatus", "&Memory Status...");
  ButtonOK = NewDButton(this, "ButtonOK", "&OK");
  ButtonOK->setDefault(true);
  ButtonOK->SetCancel(true);
  const TAboutMode Modes[] = {amVersionInfo, amStatistics, amStorage};
  TDButton* ModeButtons[] = {ButtonVersionInfo, ButtonStatistics, ButtonStorage};
  for (int i = 0; i < 3; ++i) {
    ModeButtons[i]->setCheckable(true);
    connect(ModeButtons[i], &QPushButton::clicked, this, [this, Mode = Modes[i]] { SetMode(Mode); });
  }
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonSysInfo, &QPushButton::clicked, this, [this] {
    // With no system information form yet, 16384 entries are asked for.
    UpdateSystemInfo(SysInfoForm() ? SysInfoForm()->TableEntries() : 16384);
    ShowSystemInfo(this);
  });
  connect(ButtonMemStatus, &QPushButton::clicked, this, [this] { ShowMemStatus(this); });

  Timer = new TDTimer(this);
  Timer->SetEnabled(false);
  Timer->SetEventStep(esFrequency);
  // 25 ms between ticks, that is 40 frames a second; the timer runs only while the dialog is
  // shown.
  Timer->SetInterval(25);
  Timer->SetActiveOnly(true);
  Timer->OnTimer = [this](TDTimer&) { Tick(); };

  TranslateForm(this);
  ButtonMemStatus->hide();
  resize(460, 540);
  // SetMode rebuilds the table and lays the dialog out, which sizes the picture; LoadLogo reads
  // that size, so it must come after.
  SetMode(amVersionInfo);
  LoadLogo();
  FTitleFont = AboutTitleFont();
  // The destructor unregisters with the same owner and handler, pairing with this.
  if (MainIni) MainIni->RegisterRW({this, [this](bool Save) { RWOptions(Save); }});
}

TfAbout::~TfAbout() {
  if (MainIni) MainIni->UnregisterRW({this, [this](bool Save) { RWOptions(Save); }});
}

void TfAbout::RWOptions(bool Save) {
  RWFormPos(*MainIni, this, Save);
  std::int32_t Mode = FMode;
  MainIni->RWInteger(objectName().toStdString(), "TableMode", Save, Mode);
  // A stored value outside 0 .. 2 is clamped rather than rejected: 7 becomes 2, the storage view.
  if (!Save) SetMode(TAboutMode(std::clamp(Mode, 0, 2)));
}

void TfAbout::LoadLogo() {
  const std::string FileName = LogoFileName();
  // A missing, unreadable or empty file falls back to the generated logo.
  if (FileName.empty() || !FLogo.LoadFromFile(FileName) || FLogo.Empty()) FLogo = GeneratedLogo(GetRunCount());
  // The generated logo too grows to fill the image better.
  const int W = Image->width(), H = Image->height();
  // A logo under half the picture's width or height is doubled once; one larger than the picture
  // is halved once. Only one step is taken, so the result may still be out of range.
  if (FLogo.Width() < W / 2 || FLogo.Height() < H / 2)
    FLogo.Scale(FLogo.Width() * 2, FLogo.Height() * 2);
  else if (FLogo.Width() > W || FLogo.Height() > H)
    FLogo.Scale(FLogo.Width() / 2, FLogo.Height() / 2);
}

void TfAbout::SetMode(TAboutMode Value) {
  FMode = Value;
  ButtonVersionInfo->SetDown(FMode == amVersionInfo);
  ButtonStatistics->SetDown(FMode == amStatistics);
  ButtonStorage->SetDown(FMode == amStorage);
  RebuildTable();
}

// Adding AboutStyles after the first modulo keeps a negative step in range: style 0 with step -1
// gives AboutStyles - 1.
void TfAbout::NextStyle(int Step) { FStyle = ((FStyle + Step) % AboutStyles + AboutStyles) % AboutStyles; }

void TfAbout::RebuildTable() {
  const auto Rows = AboutRows(FMode);
  Table->setHorizontalHeaderLabels({QStr(Translate("Item Name")), QStr(Translate("Value"))});
  Table->setRowCount(int(Rows.size()));
  for (int Row = 0; Row < int(Rows.size()); ++Row) {
    Table->setItem(Row, 0, new QTableWidgetItem(QStr(Rows[std::size_t(Row)].first)));
    Table->setItem(Row, 1, new QTableWidgetItem(QStr(Rows[std::size_t(Row)].second)));
  }
  LayOut();
}

void TfAbout::LayOut() {
  const int W = width(), H = height();
  // Laid out from the bottom up: buttons 8 pixels above the bottom edge, the table above them, the
  // mode buttons right above the table, and the picture taking what is left at the top.
  const int ButtonTop = H - 8 - ButtonHeight;
  ButtonOK->setGeometry(W - 8 - 76, ButtonTop, 76, ButtonHeight);
  ButtonSysInfo->setGeometry(8, ButtonTop, 112, ButtonHeight);
  ButtonMemStatus->setGeometry(128, ButtonTop, 124, ButtonHeight);
  // The table shows between 1 and 10 rows; more rows scroll inside it.
  const int Rows = std::clamp(Table->rowCount(), 1, MaxTableRows);
  const int TableHeight = Table->horizontalHeader()->sizeHint().height() + Rows * RowHeight + 2 * Table->frameWidth();
  const int TableTop = ButtonTop - 8 - TableHeight;
  Table->setGeometry(8, TableTop, W - 16, TableHeight);
  Table->setColumnWidth(0, (W - 16) / 3);
  Table->setColumnWidth(1, (W - 16) * 2 / 3 - 24);
  const int ModeTop = TableTop - ButtonHeight;
  TDButton* ModeButtons[] = {ButtonVersionInfo, ButtonStatistics, ButtonStorage};
  for (int i = 0; i < 3; ++i) ModeButtons[i]->setGeometry(8 + 104 * i, ModeTop, 100, ButtonHeight);
  // Clamped at 0 so a small dialog never gives the picture a negative height.
  Image->setGeometry(8, 8, W - 16, std::max(0, ModeTop - 8 - 8));
}

void TfAbout::resizeEvent(QResizeEvent* Event) {
  TDForm<QDialog>::resizeEvent(Event);
  LayOut();
}

void TfAbout::showEvent(QShowEvent* Event) {
  TDForm<QDialog>::showEvent(Event);
  // Rebuilt on each show so the statistics are current; the Tick call paints the first frame
  // without waiting for the timer.
  RebuildTable();
  Timer->SetEnabled(true);
  Tick();
}

void TfAbout::hideEvent(QHideEvent* Event) {
  TDForm<QDialog>::hideEvent(Event);
  Timer->SetEnabled(false);
}

void TfAbout::Tick() {
  TfSysInfo* SysInfo = SysInfoForm();
  const std::int64_t Now = PerformanceCounter();
  // PerformanceFrequency counter ticks make one second, so the system information form is
  // refreshed at most once a second, and only while it is visible.
  if (SysInfo && SysInfo->isVisible() && Now - LastRefresh >= PerformanceFrequency) {
    LastRefresh = Now;
    UpdateSystemInfo(SysInfo->TableEntries());
    RefreshSystemInfo();
  }
  // The run time and the I/O counters go on while the box is open.
  if (FMode == amStatistics && Now - LastStatistics >= PerformanceFrequency) {
    LastStatistics = Now;
    RebuildTable();
  }
  const QPoint Mouse = Image->MousePosition();
  // Sparks start only while the mouse is inside the picture, at its last known position, red with
  // a random amount of green.
  if (Image->rect().contains(Mouse))
    FSparks.push_back({Mouse.x(), Mouse.y(), 160 + Random(111), RGBColor(255, 1 + Random(255), 0)});
  Image->update();
}

void TfAbout::DrawFrame(TDBitmap& Target) {
  const double Seconds = double(Timer->Clock()) / double(PerformanceFrequency);
  const int W = Target.Width();
  // The pattern is cached and rebuilt only when the style or the size changes, since it is
  // computed pixel by pixel.
  if (FPatternStyle != FStyle || FPattern.Width() != W || FPattern.Height() != Target.Height()) {
    FPattern = AboutPattern(FStyle, W, Target.Height());
    FPatternStyle = FStyle;
  }
  // The background scrolls 16 pixels a second and wraps at the width; the two copies at Offset - W
  // and Offset tile it without a gap. At W = 444 and 30 seconds, 480 % 444 = 36 puts them at -408
  // and 36.
  const int Offset = int(std::int64_t(16 * Seconds) % std::max(1, W));
  Target.Bmp(Offset - W, 0, FPattern, ef03);
  Target.Bmp(Offset, 0, FPattern, ef03);
  DrawLogo(Target, Seconds);
  DrawSparks(Target);
  // The title shows only during the first 200 timer events, about 5 seconds at 25 ms.
  if (Timer->EventCount() < 200) DrawTitle(Target);
  const QRect R = Target.ClientRect();
  Target.Border(R.adjusted(2, 2, -2, -2), clWhite, clBlack, 1, ef04);
  Target.Border(R.adjusted(1, 1, -1, -1), clWhite, clBlack, 1, ef08);
  Target.Border(R, clWhite, clBlack, 1, ef12);
  if (Image->hasFocus()) Target.Border(R, clHighlight, clHighlight, 3, ef08);
}

void TfAbout::DrawLogo(TDBitmap& Target, double Seconds) {
  // A cycle is 128 phase steps, 4 seconds. Within it Q equals 16 per second, so the first second
  // fades the logo in from 0 to 16, it stays at 16 until about 2.9 s, then fades out as 62 - Q
  // falls from 16 to 0 by about 3.9 s.
  const std::int64_t Phase = std::int64_t(32 * Seconds);
  const int P = int(Phase % 128), Q = int(std::int64_t(16 * Seconds) % 64);
  int Weight = 0;
  if (P <= 32)
    Weight = Q;
  else if (P <= 92)
    Weight = 16;
  else if (P <= 124)
    Weight = 62 - Q;
  else if (AdvancedCycle != Phase / 128) {
    AdvancedCycle = Phase / 128;
    NextStyle(1);
  }
  Weight = std::clamp(Weight, 0, 16);
  if (Weight == 0 || FLogo.Empty()) return;
  // The angle grows 128 units a second and wraps at 1024.
  const int Angle = int(std::int64_t(128 * Seconds) % 1024);
  Target.RotatedBmp(Target.Width() / 2.0, Target.Height() / 2.0, FLogo, Angle, TEffect(Weight));
}

void TfAbout::DrawSparks(TDBitmap& Target) {
  for (TSpark& Spark : FSparks) {
    // Each frame a spark loses 10 life, falls 2 pixels and jitters sideways.
    Spark.Life -= 10;
    Spark.Y += 2;
    Spark.X += Random(5) - 2;
  }
  // Sparks are removed once below the picture or out of life, so the list cannot grow without
  // bound.
  std::erase_if(FSparks, [&Target](const TSpark& Spark) { return Spark.Y >= Target.Height() || Spark.Life < 1; });
  for (const TSpark& Spark : FSparks) {
    // Brightness follows life: above 256 it is full at 16, and at 160 it is 10, fading to 0.
    const int Weight = std::min(16, Spark.Life / 16);
    Target.Bar(QRect(Spark.X, Spark.Y, 2, 2), Spark.Color, TEffect(Weight));
    Target.Border(QRect(Spark.X - 1, Spark.Y - 1, 4, 4), clWhite, clBlack, 1, TEffect(Weight / 2));
  }
}

QFont AboutTitleFont() {
  QFont Font("Times New Roman");
  Font.setStyleHint(QFont::Serif);
  Font.setBold(true);
  // Takes the largest pixel size, counting down from the cell height, whose line height fits the
  // cell; if none fits the loop stops with size 2.
  for (int Pixels = AboutTitleCellHeight; Pixels > 1; --Pixels) {
    Font.setPixelSize(Pixels);
    if (QFontMetrics(Font).height() <= AboutTitleCellHeight) break;
  }
  return Font;
}

void TfAbout::DrawTitle(TDBitmap& Target) {
  Target.Canvas.Font = FTitleFont;
  Target.Canvas.BrushClear = true;
  const QString Title = QStr(GetProjectInfo(piProductName));
  const QRect Area = Target.ClientRect().adjusted(16, 16, -16, -16);
  const int X = Area.left() + (Area.width() - Target.TextWidth(Title)) / 2;
  const int Y = Area.top() + (Area.height() - Target.TextHeight()) / 2;
  const struct {
    int DX, DY;
    TColor Color;
  } Copies[] = {{1, -1, clGray}, {-1, 1, clGray}, {1, 1, clBlack}, {-1, -1, clWhite}, {0, 0, clSilver}};
  for (const auto& Copy : Copies) {
    Target.Canvas.FontColor = Copy.Color;
    Target.TextOut(X + Copy.DX, Y + Copy.DY, Title);
  }
}

void ShowAbout(QWidget* Owner, bool Modal) {
  // Built on the first call only; later calls reuse the same dialog.
  if (!GAbout) GAbout = new TfAbout(Owner);
  if (Modal) {
    GAbout->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    GAbout->exec();
    // A modal run deletes the dialog when it closes, so the next call starts fresh.
    delete GAbout.data();
    return;
  }
  // The non-modal dialog is kept above other windows.
  GAbout->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  ShowOrActivate(GAbout);
}

// Null when no dialog exists.
TfAbout* AboutForm() { return GAbout; }

// Deleting through a null pointer does nothing, so this may be called when no dialog exists.
void FreeAbout() { delete GAbout.data(); }
