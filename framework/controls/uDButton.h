// The framework's push button: a painted, rounded face with a sticky Down state
// that a click toggles (AutoChange), its own Enabled flag, a picture found by
// the button's name, arrow captions and a click sound when its look changes.
#pragma once

#include <QPushButton>
#include <QString>
#include <cstdint>

#include "framework/controls/uDBitmap.h"

// Stored only; every value draws the same.
enum THighlight : std::uint8_t { hlNone, hlRect, hlBar, hlRectMov, hlBarHorz, hlBarVert, hlUnderlight };
// Where the picture stands beside the caption.
enum TButtonLayout : std::uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// A control's name without its type prefix ("DBUTTON", "BUTTON", "COMBOBOX",
// "EDIT", "MEMO", any letter case), or else without its trailing digits and
// then one trailing "_": ButtonRead gives Read, Panel_12 gives Panel.
QString NameStem(const QString& Name);
// A space between each lower-case letter a-z and an upper-case A-Z after it.
QString SpacedName(const QString& Stem);

class TDButton;
// A command button of a window: its name and caption (not translated here).
TDButton* NewDButton(QWidget* Parent, const QString& Name, const QString& Caption);

// Down is the checked state of the QPushButton (always checkable), so
// setChecked and toggled see it too; the clicked signal is the click event.
// The caption is normalised when the button is first polished (shown): "/"
// becomes the spaced name stem and a leading "&" is added to a caption with a
// letter or digit.
class TDButton : public QPushButton {
 public:
  explicit TDButton(QWidget* Parent = nullptr);
  ~TDButton() override;

  bool Down() const { return isChecked(); }
  // A change from code plays no sound.
  void SetDown(bool Value);
  bool AutoChange() const { return FAutoChange; }
  void SetAutoChange(bool Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // The button's own flag: while false the button still takes the focus, but a
  // click, Space, Enter, its accelerator or click() does nothing (no clicked
  // signal; pressed still comes from click()). Disabling the widget
  // (setEnabled) sets it from the widget's state.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  THighlight Highlight() const { return FHighlight; }
  void SetHighlight(THighlight Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  int Margin() const { return FMargin; }
  // Values below -1 are ignored.
  void SetMargin(int Value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int Value);
  // Escape's button: it gets the cancel frame (the default frame follows isDefault).
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value);

  // The click: nothing while Enabled is false; otherwise Down flips first when
  // AutoChange is set, then clicked is emitted.
  void Click();

  // What the last paint drew.
  const TDBitmap& Buffer() const { return FBuffer; }

 protected:
  bool event(QEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void enterEvent(QEnterEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void nextCheckState() override;

 private:
  void Silence();
  void Unsilence();
  void NormalizeCaption();
  void Changed(bool Different);
  bool IsActive() const;
  void PaintBuffer(bool Pressed);
  void PlayClickSound(bool Pressed);
  void LoadPicture();
  void PaintFace(const QRect& R, bool Pressed);
  void PaintArrow(const QRect& A);
  void PaintPicture(QRect& R);
  void PaintCaption(const QRect& R);
  void PaintFrame();
  void PaintGlow();
  void PaintRings(bool Pressed);

  bool FAutoChange = false;
  TColor FColor = clBtnFace;
  bool FEnabled = true;
  THighlight FHighlight = hlUnderlight;
  TButtonLayout FLayout = blGlyphLeft;
  int FMargin = -1;
  int FSpacing = 4;
  bool FCancel = false;
  TColor FFontColor = clBtnText;

  TDBitmap FBuffer;
  TDBitmap FPicture;
  bool FPictureLooked = false;
  bool FSmall = false;
  int FCorner = 0;
  bool FHot = false;
  bool FLastLook = false;
  // Inside the click's toggle, whose change of look is the user's and sounds.
  bool FClicking = false;
  // Signals are blocked for a refused click.
  bool FSilenced = false;
};
