// The About box: an animated logo, the program's version record, its run
// statistics and the storage it knows, and the way to the system information.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/controls/uDBitmap.h"
#include "framework/controls/uDForm.h"

class QTableWidget;
class TDButton;
class TDTimer;
class TfAbout;

// The table's contents: the version record, the run statistics, the storage.
enum TAboutMode : std::uint8_t { amVersionInfo, amStatistics, amStorage };

// Item name and value of each row of the table in Mode (names and numbers translated and in locale style).
std::vector<std::pair<std::string, std::string>> AboutRows(TAboutMode Mode);

// The first of "Logo" then the program's internal name with the extension png,
// gif, jpg, jpeg or ico in the graphics folder; empty when there is none.
std::string LogoFileName();
// The logo drawn when there is no file: 64 x 64, its background one of five
// patterns by the run count, under the program's emblem (a platter with its
// head); outside the platter the transparent colour.
TDBitmap GeneratedLogo(std::uint32_t RunCount);
// The product name over the animation: bold "Times New Roman" (or the
// system's serif) at the largest size whose cell height, ascent and descent
// together, is at most AboutTitleCellHeight pixels.
constexpr int AboutTitleCellHeight = 32;
QFont AboutTitleFont();
// Number of the animation's background patterns.
constexpr int AboutStyles = 15;
// Pattern Style (0 .. 14) of the given size: dark colours, so the logo and sparks stand out.
TDBitmap AboutPattern(int Style, int Width, int Height);

// The image view of the About box, into whose bitmap the animation draws.
class TAboutImage : public QWidget {
 public:
  explicit TAboutImage(TfAbout* Owner);
  const TDBitmap& Buffer() const { return FBuffer; }
  // Where the mouse was last over the image; (-1, -1) when it never was.
  QPoint MousePosition() const { return FMouse; }

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;

 private:
  TfAbout* FOwner;
  TDBitmap FBuffer;
  QPoint FMouse{-1, -1};
};

class TfAbout : public TDForm<QDialog> {
 public:
  struct TSpark {
    int X;
    int Y;
    int Life;
    TColor Color;
  };

  explicit TfAbout(QWidget* Parent = nullptr);
  ~TfAbout() override;

  TAboutMode Mode() const { return FMode; }
  void SetMode(TAboutMode Value);
  // 0 .. AboutStyles - 1; Next and Previous wrap around.
  int Style() const { return FStyle; }
  void NextStyle(int Step);
  const TDBitmap& Logo() const { return FLogo; }
  const std::vector<TSpark>& Sparks() const { return FSparks; }
  // One animation event: the system information's refresh (and the statistics') once a second,
  // a spark at the mouse, a repaint.
  void Tick();
  // The paint handler of the image: the next frame into Target at the timer's clock.
  void DrawFrame(TDBitmap& Target);
  void RebuildTable();

  TAboutImage* Image;
  QTableWidget* Table;
  TDButton* ButtonVersionInfo;
  TDButton* ButtonStatistics;
  TDButton* ButtonStorage;
  TDButton* ButtonSysInfo;
  TDButton* ButtonMemStatus;
  TDButton* ButtonOK;
  TDTimer* Timer;

 protected:
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

 private:
  void LoadLogo();
  void LayOut();
  void RWOptions(bool Save);
  void DrawLogo(TDBitmap& Target, double Seconds);
  void DrawSparks(TDBitmap& Target);
  void DrawTitle(TDBitmap& Target);

  TAboutMode FMode = amVersionInfo;
  int FStyle = 0;
  // The logo cycle in which the style last advanced.
  std::int64_t AdvancedCycle = -1;
  TDBitmap FLogo;
  QFont FTitleFont;
  std::vector<TSpark> FSparks;
  TDBitmap FPattern;
  int FPatternStyle = -1;
  std::int64_t LastRefresh = 0;
  std::int64_t LastStatistics = 0;
};

// Opens the About box, made on first use and owned by Owner. Modal: shown
// modally and freed when closed; otherwise kept on top and alive for later calls.
void ShowAbout(QWidget* Owner, bool Modal);
// The kept box, else null.
TfAbout* AboutForm();
void FreeAbout();
