/*
 * Builds window bases over QWidget, QMainWindow or QDialog that paint a background bitmap.
 * UpdateBackground fills the bitmap with the form colour, adding a lightness fade and the tiled
 * Form picture for a textured gradient. It rebuilds only when the size, resolved colour or texture
 * flag changed, unless forced. Resize, show, palette change and full-screen layout go through
 * ProcessSize or a forced rebuild. The free functions keep windows inside the screen's work area,
 * centre them and set the message font.
 */
#include "framework/controls/uDForm.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <string>
#include <type_traits>

#include "framework/controls/uMnemonics.h"
#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "framework/shell/uCommon.h"

namespace {

// The background's fade runs this far above and below the form colour's lightness.
constexpr int FadeLightness = 64;
constexpr TEffect TextureEffect = ef04;
// The pixel size set on every form's font, whatever the system's size.
constexpr int FontPixels = 11;
// The gap kept between a fitted combo box's right edge and the form's right edge.
constexpr int ComboRightMargin = 8;

// Tried in this order.
const char* const TextureExtensions[] = {"png", "gif", "jpg", "jpeg", "ico"};

// The Form picture of the graphics folder, looked up once for the whole run; null when there is none.
const TDBitmap* FormTexture() {
  static const std::unique_ptr<TDBitmap> Texture = [] {
    InitializeFiles();
    for (const char* Extension : TextureExtensions) {
      const std::string Name = GraphDir + "Form." + Extension;
      if (!FileExistsEx(Name)) continue;
      auto Picture = std::make_unique<TDBitmap>();
      // The first existing file decides: if it fails to load, no later extension is tried and the
      // result stays null.
      return Picture->LoadFromFile(Name) ? std::move(Picture) : nullptr;
    }
    return std::unique_ptr<TDBitmap>();
  }();
  return Texture.get();
}

// "fAbout" looks for About.ico; the main window for the program's own name.
std::string IconFileName(const QString& FormName) {
  std::string Name = FormName.toStdString();
  // Only a leading lower-case 'f' is removed.
  if (!Name.empty() && Name[0] == 'f') Name.erase(0, 1);
  if (Name == "Main") Name = GetProjectInfo(piInternalName);
  InitializeFiles();
  return GraphDir + Name + ".ico";
}

void LoadIcon(QWidget* Form) {
  const std::string Name = IconFileName(Form->objectName());
  // Without the file, the window keeps its current icon.
  if (FileExistsEx(Name)) Form->setWindowIcon(QIcon(QString::fromStdString(Name)));
}

// A dialog keeps its dialog type; any other form is a window of its own also with a parent.
template <class TBase>
constexpr Qt::WindowFlags FormFlags() {
  return std::is_base_of_v<QDialog, TBase> ? Qt::WindowFlags() : Qt::WindowFlags(Qt::Window);
}

// For these the form's own paint runs before the bitmap is drawn, otherwise after it.
bool DrawsIntoBitmap(TBackground Background) { return Background == baUser || Background == baOpenGLBitmap; }

bool HasBitmap(TBackground Background) { return Background != baNone && Background != baOpenGL; }

}  // namespace

template <class TBase>
TDForm<TBase>::TDForm(const QString& Name, QWidget* Parent) : TBase(Parent, FormFlags<TBase>()) {
  this->setObjectName(Name);
  FColor = WindowBackgroundColor();
  QFont Font = this->font();
  SystemMessageFont(Font);
  this->setFont(Font);
  KeepInWorkArea(this);
  // The background covers the whole window; the window system need not clear it first.
  this->setAttribute(Qt::WA_OpaquePaintEvent, HasBitmap(FBackground));
  FBackBitmap.Canvas.Font = Font;
  // The bitmap stays empty until UpdateBackground gives it the window's size.
  FBackBitmap.SetSize(0, 0);
  LoadIcon(this);
}

template <class TBase>
void TDForm<TBase>::SetBackground(TBackground Value) {
  if (Value == FBackground) return;
  FBackground = Value;
  this->setAttribute(Qt::WA_OpaquePaintEvent, HasBitmap(Value));
  // Forced, since the rebuild check compares size, colour and texture but not the background kind
  // itself.
  UpdateBackground(true);
  this->update();
}

template <class TBase>
void TDForm<TBase>::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  this->update();
}

template <class TBase>
void TDForm<TBase>::SetFullScreen(bool Value) {
  if (Value == FFullScreen) return;
  FFullScreen = Value;
  LayOutFullScreen(Value);
}

template <class TBase>
void TDForm<TBase>::SetChangeMode(bool Value) {
  if (Value == FChangeMode) return;
  FChangeMode = Value;
  // While full screen, the new mode is passed as Enter: true saves the placement again, false
  // leaves full screen and restores it.
  if (FFullScreen) LayOutFullScreen(Value);
}

template <class TBase>
void TDForm<TBase>::SetOnRWOptions(TRWOptionsEvent Handler) {
  OnRWOptions = std::move(Handler);
  // A handler is called once with false as soon as it is set; an empty one is stored without a
  // call.
  if (OnRWOptions) OnRWOptions(*this, false);
}

template <class TBase>
void TDForm<TBase>::LayOutFullScreen(bool Enter) {
  if (Enter) {
    // Saved before the state changes, so leaving restores the windowed placement.
    SavedPlacement = this->saveGeometry();
    PlacementSaved = true;
    this->setWindowState((this->windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
  } else {
    this->setWindowState(this->windowState() & ~Qt::WindowFullScreen);
    // Restored at most once per saved placement.
    if (PlacementSaved) this->restoreGeometry(SavedPlacement);
    PlacementSaved = false;
  }
  ProcessSize();
}

template <class TBase>
void TDForm<TBase>::UpdateBackground(bool Force) {
  if (!HasBitmap(FBackground)) {
    FBackBitmap.SetSize(0, 0);
    return;
  }
  const int Width = this->width(), Height = this->height();
  // Compared resolved, so a system colour whose palette value changed still triggers a rebuild.
  const TColor Resolved = ResolveColor(FColor);
  const bool Texture = FBackground == baGradient && IsWindowBackgroundTexture();
  if (!Force && FBackBitmap.Width() == Width && FBackBitmap.Height() == Height && Resolved == FilledColor &&
      Texture == FilledTexture)
    return;
  FBackBitmap.SetSize(Width, Height, FColor);
  FBackBitmap.Fill(FColor);
  FilledColor = Resolved;
  FilledTexture = Texture;
  if (FBackBitmap.Empty() || !Texture) return;
  // The fade runs from the colour lightened by 64 down to it darkened by 64.
  FBackBitmap.FadeDouble(FBackBitmap.ClientRect(), LightenColor(FColor, FadeLightness),
                         LightenColor(FColor, -FadeLightness), ef16);
  if (const TDBitmap* Tile = FormTexture()) FBackBitmap.Texture(*Tile, TextureEffect);
}

template <class TBase>
void TDForm<TBase>::ProcessSize() {
  UpdateBackground(false);
  this->update();
}

template <class TBase>
void TDForm<TBase>::paintEvent(QPaintEvent*) {
  if (DrawsIntoBitmap(FBackground)) FormPaint();
  if (HasBitmap(FBackground)) {
    // Also catches sizes skipped by resizeEvent while the window was hidden.
    UpdateBackground(false);
    QPainter Painter(this);
    FBackBitmap.DrawTo(Painter);
  }
  if (!DrawsIntoBitmap(FBackground)) FormPaint();
}

// A size of 0 (a minimised window) or a hidden window keeps the background as it is.
template <class TBase>
void TDForm<TBase>::resizeEvent(QResizeEvent* Event) {
  if (this->isVisible() && this->width() > 0 && this->height() > 0) ProcessSize();
  TBase::resizeEvent(Event);
}

template <class TBase>
void TDForm<TBase>::showEvent(QShowEvent* Event) {
  if (!(this->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized))) KeepInWorkArea(this);
  ProcessSize();
  // Captions set or translated since the window was built may share a letter.
  AssignMnemonics(this);
  TBase::showEvent(Event);
}

template <class TBase>
void TDForm<TBase>::changeEvent(QEvent* Event) {
  const bool PaletteChanged =
      Event->type() == QEvent::PaletteChange || Event->type() == QEvent::ApplicationPaletteChange;
  // These backgrounds get no forced rebuild here; their paint runs FormPaint before the bitmap is
  // drawn.
  if (PaletteChanged && !DrawsIntoBitmap(FBackground)) {
    UpdateBackground(true);
    this->update();
  }
  TBase::changeEvent(Event);
}

// The member definitions live in this file, so only these three bases can be used.
template class TDForm<QWidget>;
template class TDForm<QMainWindow>;
template class TDForm<QDialog>;

QWidget* ActiveForm() {
  // With no active window of the application, the main form is used.
  if (QWidget* Active = QApplication::activeWindow()) return Active;
  return ApplicationMainForm();
}

bool FormVisible(const QWidget* Form) { return Form && Form->isVisible(); }

QRect WorkAreaOf(const QWidget* Form) {
  const QScreen* Screen = Form && Form->screen() ? Form->screen() : QGuiApplication::primaryScreen();
  // With no screen at all the rect is empty, which KeepInWorkArea takes as nothing to do.
  return Screen ? Screen->availableGeometry() : QRect();
}

QRect KeptInArea(const QRect& Bounds, const QRect& Area) {
  // The size is bounded first so each clamp's upper limit is at least its lower. For example, with
  // area 0,0 1920x1040 and bounds at 1800,100 of 300x200, left clamps to 1620.
  QRect Result(Bounds.topLeft(), Bounds.size().boundedTo(Area.size()));
  Result.moveLeft(std::clamp(Result.left(), Area.left(), Area.left() + Area.width() - Result.width()));
  Result.moveTop(std::clamp(Result.top(), Area.top(), Area.top() + Area.height() - Result.height()));
  return Result;
}

void KeepInWorkArea(QWidget* Form) {
  const QRect Area = WorkAreaOf(Form);
  if (Area.isEmpty()) return;
  // A form that cannot shrink as far grows back from the top-left corner, which stays inside.
  const QRect Kept = KeptInArea(Form->geometry(), Area);
  // Only a real change sets the geometry, avoiding needless move and resize events.
  if (Kept != Form->geometry()) Form->setGeometry(Kept);
}

QPoint CenterPosition(const QWidget* Form, QSize Size) {
  const QWidget* Active = ActiveForm();
  if (Active && Active != Form) {
    const QRect Over = Active->geometry();
    // For example, over 100,100 800x600 a 400x300 form goes to 300,250.
    return {(Over.width() - Size.width()) / 2 + Over.x(), (Over.height() - Size.height()) / 2 + Over.y()};
  }
  const QRect Area = WorkAreaOf(Form);
  return {Area.x() + (Area.width() - Size.width()) / 2, Area.y() + (Area.height() - Size.height()) / 2};
}

QPoint CenterPosition(const QWidget* Form) { return CenterPosition(Form, Form->size()); }

// Moves the form without changing its size.
void CenterForm(QWidget* Form) { Form->setGeometry(QRect(CenterPosition(Form), Form->size())); }

void ShowOrActivate(QWidget* Form) {
  // A hidden form is only shown; a visible one is raised and activated.
  if (!Form->isVisible()) {
    Form->show();
    return;
  }
  Form->raise();
  Form->activateWindow();
}

void FitComboWidth(const QWidget* Form, QComboBox* ComboBox) {
  // Left is taken in form coordinates for a descendant, else as the combo box's x in its parent.
  // For example, a form 400 wide and a left of 120 give a width of 272.
  const int Left = Form->isAncestorOf(ComboBox) ? ComboBox->mapTo(Form, QPoint()).x() : ComboBox->x();
  ComboBox->resize(Form->width() - Left - ComboRightMargin, ComboBox->height());
}

void SystemMessageFont(QFont& Font) {
  Font = QApplication::font("QMessageBox");
  Font.setPixelSize(FontPixels);
}
