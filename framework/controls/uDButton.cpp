#include "framework/controls/uDButton.h"

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "framework/controls/uDrawCaption.h"
#include "framework/controls/uMnemonics.h"
#include "framework/files/uFiles.h"
#include "framework/numbers/uClock.h"
#include "framework/shell/uCommon.h"
#include "framework/sound/uSounds.h"

namespace {

constexpr int DefaultWidth = 75;
constexpr int DefaultHeight = 25;
// A button at most this wide and high is rectangular with flat rings.
constexpr int SmallSize = 22;
// Face and picture keep this distance from the edges.
constexpr int FaceInset = 2;
constexpr int PictureBorder = 6;
constexpr int PictureMargin = 6;
constexpr int PictureSpacing = 2;
// Channel factors in 1/65536: light and dark end of the face gradient, and the glow.
constexpr int LightFactor = 0x14000;
constexpr int DarkFactor = 0xC000;
constexpr int GlowFactor = 0x5400;
constexpr int PressedLightening = 64;
constexpr int ShadowDivisor = 20;
constexpr int MinArrowSize = 7;

// "BDown" sounds when the look turns raised, "BUp" when it turns pressed.
const int SoundBDown = RegisterSounds({"BDown", "BUp"}, false);
const int SoundBUp = SoundBDown + 1;

struct TFrameColors {
  TColor Default;
  TColor Cancel;
  TColor Both;
};

// Where the palette cannot tell the border colours from the face, pure
// colours stand out instead. Fixed at first use, when the palette exists.
const TFrameColors& FrameColors() {
  static const TFrameColors Colors = [] {
    const TColor Face = ResolveColor(clBtnFace);
    const TColor Active = ResolveColor(clActiveBorder);
    const TColor Inactive = ResolveColor(clInactiveBorder);
    if (Face == Active || Face == Inactive || Active == Inactive) return TFrameColors{clLime, clRed, clYellow};
    const QRgb A = ColorToRGB(Active), I = ColorToRGB(Inactive);
    return TFrameColors{Active, Inactive,
                        RGBColor((qRed(A) + qRed(I)) / 2, (qGreen(A) + qGreen(I)) / 2, (qBlue(A) + qBlue(I)) / 2)};
  }();
  return Colors;
}

TColor ScaleColor(TColor Color, int Factor) {
  const QRgb C = ColorToRGB(Color);
  auto Channel = [Factor](int Value) { return std::min((Value * Factor) >> 16, 255); };
  return RGBColor(Channel(qRed(C)), Channel(qGreen(C)), Channel(qBlue(C)));
}

bool IsArrowCaption(const QString& Caption) {
  return Caption == "Up" || Caption == "Left" || Caption == "Down" || Caption == "Right";
}

bool IsClickKey(int Key) {
  return Key == Qt::Key_Space || Key == Qt::Key_Select || Key == Qt::Key_Enter || Key == Qt::Key_Return;
}

// Two parallel strokes from the arms' ends to the tip.
void DrawChevron(TDBitmap& Bitmap, const QRect& C, const QString& Direction) {
  constexpr TColor ChevronColor = RGBColor(77, 97, 133);
  const QPoint M = C.center();
  const int D = std::max(1, std::min(C.width(), C.height()) / 3);
  const int H = D / 2;
  QPoint Tip, End1, End2, Thick;
  if (Direction == "Up") {
    Tip = {M.x(), M.y() - H}, End1 = {M.x() - D, M.y() - H + D}, End2 = {M.x() + D, M.y() - H + D}, Thick = {0, 1};
  } else if (Direction == "Down") {
    Tip = {M.x(), M.y() + H}, End1 = {M.x() - D, M.y() + H - D}, End2 = {M.x() + D, M.y() + H - D}, Thick = {0, -1};
  } else if (Direction == "Left") {
    Tip = {M.x() - H, M.y()}, End1 = {M.x() - H + D, M.y() - D}, End2 = {M.x() - H + D, M.y() + D}, Thick = {1, 0};
  } else {
    Tip = {M.x() + H, M.y()}, End1 = {M.x() + H - D, M.y() - D}, End2 = {M.x() + H - D, M.y() + D}, Thick = {-1, 0};
  }
  for (const QPoint Offset : {QPoint(0, 0), Thick}) {
    Bitmap.Line(End1 + Offset, Tip + Offset, ChevronColor, ef16);
    Bitmap.Line(End2 + Offset, Tip + Offset, ChevronColor, ef16);
  }
}

}  // namespace

QString NameStem(const QString& Name) {
  for (const char* Prefix : {"DBUTTON", "BUTTON", "COMBOBOX", "EDIT", "MEMO"})
    if (Name.startsWith(QLatin1String(Prefix), Qt::CaseInsensitive))
      return Name.mid(static_cast<qsizetype>(std::strlen(Prefix)));
  QString Stem = Name;
  while (!Stem.isEmpty() && Stem.back() >= '0' && Stem.back() <= '9') Stem.chop(1);
  if (Stem.endsWith('_')) Stem.chop(1);
  return Stem;
}

QString SpacedName(const QString& Stem) {
  QString Result;
  for (qsizetype I = 0; I < Stem.size(); ++I) {
    if (I > 0 && Stem[I - 1] >= 'a' && Stem[I - 1] <= 'z' && Stem[I] >= 'A' && Stem[I] <= 'Z') Result += ' ';
    Result += Stem[I];
  }
  return Result;
}

TDButton* NewDButton(QWidget* Parent, const QString& Name, const QString& Caption) {
  auto* Button = new TDButton(Parent);
  Button->setObjectName(Name);
  Button->setText(Caption);
  return Button;
}

TDButton::TDButton(QWidget* Parent) : QPushButton(Parent) {
  setCheckable(true);
  setAutoDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  resize(DefaultWidth, DefaultHeight);
  // Down set from code moves the remembered look along, so it makes no sound;
  // the click's own toggle leaves it, so the next paint sounds.
  connect(this, &QAbstractButton::toggled, this, [this](bool Checked) {
    if (!FClicking) FLastLook = Checked;
    update();
  });
}

TDButton::~TDButton() = default;

void TDButton::Changed(bool Different) {
  if (Different) update();
}

// Also done here, since toggled does not come while the signals are silenced.
void TDButton::SetDown(bool Value) {
  if (Value == Down()) return;
  setChecked(Value);
  FLastLook = Value;
  update();
}

void TDButton::SetAutoChange(bool Value) { Changed(std::exchange(FAutoChange, Value) != Value); }

void TDButton::SetColor(TColor Value) { Changed(std::exchange(FColor, Value) != Value); }

void TDButton::SetEnabled(bool Value) {
  if (Value) Unsilence();
  Changed(std::exchange(FEnabled, Value) != Value);
}

void TDButton::SetHighlight(THighlight Value) { Changed(std::exchange(FHighlight, Value) != Value); }

void TDButton::SetLayout(TButtonLayout Value) { Changed(std::exchange(FLayout, Value) != Value); }

void TDButton::SetMargin(int Value) {
  if (Value >= -1) Changed(std::exchange(FMargin, Value) != Value);
}

void TDButton::SetSpacing(int Value) { Changed(std::exchange(FSpacing, Value) != Value); }

void TDButton::SetCancel(bool Value) { Changed(std::exchange(FCancel, Value) != Value); }

void TDButton::Click() {
  if (FEnabled) click();
}

// Every click passes here just before clicked is emitted. A click that the
// own flag refuses but that came past the input handlers (click() from code, a
// dialog's Enter for its default button) is silenced until events run again.
void TDButton::nextCheckState() {
  if (!FEnabled) return Silence();
  if (!FAutoChange) return;
  FClicking = true;
  setChecked(!isChecked());
  FClicking = false;
}

void TDButton::Silence() {
  if (FSilenced || signalsBlocked()) return;
  FSilenced = true;
  blockSignals(true);
  QTimer::singleShot(0, this, [this] { Unsilence(); });
}

void TDButton::Unsilence() {
  if (FSilenced) blockSignals(false);
  FSilenced = false;
}

void TDButton::NormalizeCaption() {
  FFontColor = clBtnText;
  QString Caption = text();
  if (Caption.startsWith('/')) Caption = SpacedName(NameStem(objectName())) + Caption.mid(1);
  // A caption that marks a letter of its own keeps it: a second mark in front
  // would take that letter's place. Alt with a sign ("...", "<<") is no key a
  // user looks for, and the rows of a dialog would all share it.
  const bool Markable = std::any_of(Caption.begin(), Caption.end(), [](QChar C) { return C.isLetterOrNumber(); });
  if (Markable && MnemonicOf(Caption).isNull()) Caption.prepend('&');
  setText(Caption);
}

bool TDButton::event(QEvent* Event) {
  if (Event->type() == QEvent::Polish) NormalizeCaption();
  if (Event->type() == QEvent::Shortcut && !FEnabled) return true;
  return QPushButton::event(Event);
}

void TDButton::mousePressEvent(QMouseEvent* Event) {
  if (FEnabled)
    QPushButton::mousePressEvent(Event);
  else
    Event->accept();
}

void TDButton::mouseReleaseEvent(QMouseEvent* Event) {
  if (FEnabled)
    QPushButton::mouseReleaseEvent(Event);
  else
    Event->accept();
}

// A quick second press counts as a press of its own.
void TDButton::mouseDoubleClickEvent(QMouseEvent* Event) { mousePressEvent(Event); }

// Enter clicks the focused button, as Space does.
void TDButton::keyPressEvent(QKeyEvent* Event) {
  if (!FEnabled && IsClickKey(Event->key())) return Event->accept();
  if (Event->key() == Qt::Key_Enter || Event->key() == Qt::Key_Return) {
    Click();
    return Event->accept();
  }
  QPushButton::keyPressEvent(Event);
}

void TDButton::keyReleaseEvent(QKeyEvent* Event) {
  if (!FEnabled && IsClickKey(Event->key())) return Event->accept();
  QPushButton::keyReleaseEvent(Event);
}

void TDButton::enterEvent(QEnterEvent* Event) {
  QPushButton::enterEvent(Event);
  Changed(!std::exchange(FHot, true));
}

void TDButton::leaveEvent(QEvent* Event) {
  QPushButton::leaveEvent(Event);
  Changed(std::exchange(FHot, false));
}

void TDButton::changeEvent(QEvent* Event) {
  QPushButton::changeEvent(Event);
  if (Event->type() == QEvent::EnabledChange) {
    FEnabled = isEnabled();
    if (FEnabled) Unsilence();
    update();
  }
}

// Rounded buttons take the shape of a rounded rectangle one pixel larger than
// the button, so that the right and bottom edges keep their full length.
void TDButton::resizeEvent(QResizeEvent* Event) {
  QPushButton::resizeEvent(Event);
  FSmall = width() <= SmallSize && height() <= SmallSize;
  if (FSmall) {
    setMask(QRegion(rect()));
    return;
  }
  FCorner = std::min(width(), height()) / 2;
  setMask(RoundRectRegion(QRect(0, 0, width() + 1, height() + 1), FCorner, FCorner) & QRegion(rect()));
}

bool TDButton::IsActive() const {
  if (hasFocus()) return true;
  return isDefault() && !qobject_cast<QPushButton*>(QApplication::focusWidget());
}

// A toggle button shows no look while it is held: its look changes with Down.
void TDButton::paintEvent(QPaintEvent*) {
  const bool Pressed = isDown() != Down();
  if (!(FAutoChange && Pressed != Down() && Pressed != FLastLook)) PaintBuffer(Pressed);
  QPainter Painter(this);
  FBuffer.DrawTo(Painter);
}

void TDButton::PaintBuffer(bool Pressed) {
  FBuffer.SetSize(width(), height(), clBtnFace);
  if (Pressed != FLastLook) PlayClickSound(Pressed);
  FLastLook = Pressed;
  if (!FPictureLooked) LoadPicture();

  QRect R = rect().adjusted(FaceInset, FaceInset, -FaceInset, -FaceInset);
  PaintFace(R, Pressed);
  if (Pressed) R.translate(1, 1);
  QFont Font = font();
  Font.setUnderline(FAutoChange && Down());
  Font.setStrikeOut(FAutoChange && !Down());
  FBuffer.Canvas.Font = Font;
  const bool Arrow = IsArrowCaption(text());
  if (Arrow) {
    PaintArrow(R.adjusted(-1, -1, 0, 0));
  } else {
    PaintPicture(R);
    PaintCaption(R);
  }
  PaintFrame();
  if (!Arrow && FHot && FEnabled) PaintGlow();
  if (IsActive() && hasFocus()) FBuffer.Bar(QRect(QPoint(2, 2), QPoint(width() - 3, height() - 3)), clHighlight, ef08);
  PaintRings(Pressed);
}

void TDButton::PlayClickSound(bool Pressed) {
  const QScreen* Screen = screen();
  const QRect Work = Screen ? Screen->availableGeometry() : QRect();
  const int Centre = mapToGlobal(QPoint(width() / 2, 0)).x() - Work.left();
  PlaySoundEvent(Pressed ? SoundBUp : SoundBDown, Centre, Work.width() - 1);
}

// Looked up once: a missing file leaves the button without a picture.
void TDButton::LoadPicture() {
  FPictureLooked = true;
  const std::string FileName = GraphDir + "Images/" + NameStem(objectName()).toStdString() + ".png";
  if (!FileExistsEx(FileName) || !FPicture.LoadFromFile(FileName)) return;
  const int Room = height() - PictureBorder;
  if (FPicture.Height() > 0 && Room < FPicture.Height())
    FPicture.Scale(RoundDivS32(FPicture.Width() * Room, FPicture.Height()), Room);
}

void TDButton::PaintFace(const QRect& R, bool Pressed) {
  if (!FSmall && IsWindowBackgroundTexture())
    FBuffer.FadeDouble(R, ScaleColor(FColor, LightFactor), ScaleColor(FColor, DarkFactor), ef16);
  else
    FBuffer.Bar(R, Pressed ? LightenColor(FColor, PressedLightening) : FColor, ef16);
}

void TDButton::PaintArrow(const QRect& A) {
  FBuffer.Rect(A, Down() ? clSilver : clWhite, ef16);
  const QRect Inside = A.adjusted(2, 2, -2, -2);
  if (FHot)
    FBuffer.FadeDouble(Inside, RGBColor(253, 255, 255), RGBColor(185, 218, 251), ef16);
  else
    FBuffer.FadeDouble(Inside, RGBColor(214, 230, 255), RGBColor(174, 195, 241), ef16);
  if (A.width() >= MinArrowSize && A.height() >= MinArrowSize)
    DrawChevron(FBuffer, A.adjusted(3, 3, -3, -3).translated(Down() ? QPoint(1, 1) : QPoint()), text());
}

// A picture forces its margin and spacing; it does not move when pressed.
void TDButton::PaintPicture(QRect& R) {
  const int W = FBuffer.Width(), H = FBuffer.Height(), PW = FPicture.Width(), PH = FPicture.Height();
  const bool Vertical = FLayout == blGlyphTop || FLayout == blGlyphBottom;
  int X = Vertical ? (W - PW + 1) / 2 : 0;
  int Y = Vertical ? 0 : (H - PH + 1) / 2;
  if (FPicture.Empty()) return;
  FMargin = PictureMargin;
  FSpacing = PictureSpacing;
  if (text().isEmpty()) {
    X = (W - PW + 1) / 2;
    Y = (H - PH + 1) / 2;
  } else if (FLayout == blGlyphLeft) {
    X = FMargin;
    R.setLeft(R.left() + FMargin + PW + FSpacing);
  } else if (FLayout == blGlyphRight) {
    X = W - FMargin - PW;
    R.setRight(R.right() - PW - FSpacing);
  } else if (FLayout == blGlyphTop) {
    Y = FMargin;
    R.setTop(R.top() + FMargin + PH + FSpacing);
  } else {
    Y = H - FMargin - PH;
    R.setBottom(R.bottom() - PH - FSpacing);
  }
  FBuffer.Bmp(X, Y, FPicture, FEnabled ? ef16 : ef04);
}

// A caption that had to be shortened becomes the tooltip.
void TDButton::PaintCaption(const QRect& R) {
  FBuffer.Canvas.FontColor = FEnabled ? FFontColor : clBtnShadow;
  FBuffer.Canvas.BrushColor = FEnabled ? FColor : clBtnHighlight;
  FBuffer.Canvas.BrushClear = true;
  if (text().isEmpty()) return;
  // The font's height as a negative character height: 11 pixels give a shadow of 1.
  const int Shadow = std::abs(RoundDivS32(-QFontInfo(font()).pixelSize(), ShadowDivisor));
  const bool Shortened = DrawCaption(FBuffer, text(), R, taCenter, tlCenter, true, Shadow);
  setToolTip(Shortened ? RemoveAccelerators(text()) : QString());
}

void TDButton::PaintFrame() {
  TColor Frame = clNone;
  if (isDefault() && FCancel)
    Frame = FrameColors().Both;
  else if (isDefault())
    Frame = FrameColors().Default;
  else if (FCancel)
    Frame = FrameColors().Cancel;
  FBuffer.RoundRect(QRect(QPoint(2, 2), QPoint(width() - 3, height() - 3)), FCorner, FCorner, Frame, ef16);
}

void TDButton::PaintGlow() {
  const TColor Glow = ScaleColor(FColor, GlowFactor);
  if (IsWindowBackgroundTexture())
    FBuffer.FadeDouble(FBuffer.ClientRect(), Glow, clBlack, efAdd);
  else
    FBuffer.Bar(FBuffer.ClientRect(), Glow, efAdd);
}

// The rings swap their colours when pressed; a small button's raised rings are flat.
void TDButton::PaintRings(bool Pressed) {
  const TColor Outer = Pressed ? clBtnShadow : FSmall ? FColor : clBtnHighlight;
  const TColor Inner = Pressed ? clBtnHighlight : FSmall ? FColor : clBtnShadow;
  const QRect OuterRect = rect();
  const QRect InnerRect = rect().adjusted(1, 1, -1, -1);
  if (FSmall) {
    FBuffer.Rect(OuterRect, Outer, ef16);
    FBuffer.Rect(InnerRect, Inner, ef16);
  } else {
    FBuffer.RoundRect(OuterRect, FCorner + 2, FCorner + 2, Outer, ef16);
    FBuffer.RoundRect(InnerRect, FCorner, FCorner, Inner, ef16);
  }
}
