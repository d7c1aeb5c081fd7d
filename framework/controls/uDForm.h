// The base of every window of the program (TDForm<QWidget>, TDForm<QMainWindow>,
// TDForm<QDialog>): the message font, a painted background, an icon found by
// the window's name, placement that stays on the screen and full screen; and
// the free functions that place, show and close windows.
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/controls/uDBitmap.h"

class QComboBox;

// What is painted behind the controls. The OpenGL kinds draw through the
// bitmap as well: baOpenGL like baNone, baOpenGLBitmap like baUser.
enum TBackground : std::uint8_t {
  // Nothing of the form's own; the window system's background shows.
  baNone,
  // FormPaint draws into BackBitmap, which is then shown.
  baUser,
  // BackBitmap filled with the form colour.
  baStandard,
  // As baStandard, or, while the window-texture option is on, a double fade
  // from the form colour lightened to darkened with the Form picture of the
  // graphics folder tiled over it.
  baGradient,
  baOpenGL,
  baOpenGLBitmap
};

template <class TBase>
class TDForm : public TBase {
 public:
  using TRWOptionsEvent = std::function<void(TDForm& Sender, bool Save)>;

  // Name is the object name, by which the icon (graphics folder + Name without
  // a leading "f" + ".ico"; "fMain" takes the program's internal name), the
  // settings section and the translation find the window. The form starts with
  // baGradient and the colour of the window options, inside the work area.
  explicit TDForm(const QString& Name, QWidget* Parent = nullptr);

  // The background buffer, as big as the window once it is shown.
  const TDBitmap& BackBitmap() const { return FBackBitmap; }
  TDBitmap& BackBitmap() { return FBackBitmap; }
  TBackground Background() const { return FBackground; }
  void SetBackground(TBackground Value);
  // The form colour; system colours follow the palette.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // Frameless over the whole screen; leaving brings back the exact placement and state.
  bool FullScreen() const { return FFullScreen; }
  void SetFullScreen(bool Value);
  // Full screen also switches the display mode; this platform keeps the mode,
  // so it only lays the window out anew.
  bool ChangeMode() const { return FChangeMode; }
  void SetChangeMode(bool Value);
  // Called at once with Save = false, as at the form's creation.
  void SetOnRWOptions(TRWOptionsEvent Handler);

  // Rebuilds BackBitmap for the window's size, colour and the texture option;
  // unless Force, only when one of them changed since the last build.
  void UpdateBackground(bool Force);

 protected:
  // The form's own drawing, in place of paintEvent: with baUser and
  // baOpenGLBitmap into BackBitmap before it is shown; with the other kinds
  // onto the window (a QPainter on the form) over the background.
  virtual void FormPaint() {}

  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  void ProcessSize();
  void LayOutFullScreen(bool Enter);

  TDBitmap FBackBitmap;
  TBackground FBackground = baGradient;
  TColor FColor = clBtnFace;
  bool FFullScreen = false;
  bool FChangeMode = false;
  TRWOptionsEvent OnRWOptions;
  // What BackBitmap was last built with.
  TColor FilledColor = clNone;
  bool FilledTexture = false;
  // The placement to come back to from full screen.
  QByteArray SavedPlacement;
  bool PlacementSaved = false;
};

extern template class TDForm<QWidget>;
extern template class TDForm<QMainWindow>;
extern template class TDForm<QDialog>;

// The active window; the program's main window when none is active.
QWidget* ActiveForm();
bool FormVisible(const QWidget* Form);
// Closes and frees the form the pointer holds, if any; the pointer is then empty.
template <class TForm>
void CloseAndFree(std::unique_ptr<TForm>& Form) {
  if (!Form) return;
  Form->close();
  Form.reset();
}

// The work area of the screen the form is on (the primary screen's when it is on none).
QRect WorkAreaOf(const QWidget* Form);
// Bounds within Area: shrunk to it when larger, then moved inside it; where the
// form cannot shrink, its top-left corner stays inside.
QRect KeptInArea(const QRect& Bounds, const QRect& Area);
void KeepInWorkArea(QWidget* Form);
// Where a form of the given size (its own by default) is centred: over the
// active form when there is one other than itself, else in the work area of its screen.
QPoint CenterPosition(const QWidget* Form, QSize Size);
QPoint CenterPosition(const QWidget* Form);
// Moves the form to CenterPosition, keeping its size.
void CenterForm(QWidget* Form);
// Shows a hidden form; brings a visible one to the front and activates it.
void ShowOrActivate(QWidget* Form);
// The combo box reaches to 8 pixels before the form's right edge.
void FitComboWidth(const QWidget* Form, QComboBox* ComboBox);
// The system's message font with a character height of 11 pixels.
void SystemMessageFont(QFont& Font);
