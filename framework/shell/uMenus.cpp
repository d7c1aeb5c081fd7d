/*
 * Gives a form's Qt menus their own look and builds a toolbar from them. DecorateFormMenu finds
 * the menu bar or pop-up and installs one shared TMenuStyle on it and every submenu. It gives
 * pictureless items a picture found by object name under GraphDir's Images folder and, when the
 * form has a "PanelTool" child, fills that child with buttons for the items that qualify.
 * TMenuStyle measures and paints items, with gradients while IsWindowBackgroundTexture is on.
 * Shortcuts move between Qt key combinations and TShortCut, a key code in the low byte plus
 * modifier flags.
 */
#include "framework/shell/uMenus.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <array>
#include <utility>

#include "framework/controls/uDBitmap.h"
#include "framework/controls/uDButton.h"
#include "framework/files/uFiles.h"
#include "framework/shell/uCommon.h"
#include "framework/shell/uDictionary.h"

namespace {

// Names for the key codes that no range in KeyName covers, found by a linear search.
struct TKeyName {
  int Code;
  const char* Name;
};

constexpr TKeyName KeyNames[] = {
    {1, "L. Button"},  {2, "R. Button"},    {3, "Cancel"},       {4, "M.Button"},      {8, "BkSp"},
    {9, "Tab"},        {12, "Clear"},       {13, "Enter"},       {16, "Shift"},        {17, "Ctrl"},
    {18, "Alt"},       {19, "Pause"},       {20, "Caps Lock"},   {21, "Kana"},         {23, "Junja"},
    {24, "Final"},     {25, "Hanja"},       {27, "ESC"},         {28, "Convert"},      {29, "Nonconvert"},
    {30, "Accept"},    {31, "Mode Change"}, {32, "Space"},       {33, "PgUp"},         {34, "PgDn"},
    {35, "End"},       {36, "Home"},        {37, "Left"},        {38, "Up"},           {39, "Right"},
    {40, "Down"},      {41, "Select"},      {42, "Print"},       {43, "Execute"},      {44, "Print Screen"},
    {45, "Ins"},       {46, "Del"},         {47, "Help"},        {91, "L.Win"},        {92, "R.Win"},
    {93, "Apps"},      {106, "Num *"},      {107, "Num +"},      {108, "Separator"},   {109, "Num -"},
    {110, "Num ,"},    {111, "Num /"},      {144, "Num Lock"},   {145, "Scroll Lock"}, {160, "L. Shift"},
    {161, "R. Shift"}, {162, "L. Control"}, {163, "R. Control"}, {164, "L. Alt"},      {165, "R. Alt"},
    {170, "Search"},   {172, "WWW"},        {180, "Mail"},       {186, ";"},           {187, "="},
    {188, ","},        {189, "-"},          {190, "."},          {191, "/"},           {192, "~"},
    {219, "["},        {220, "\\"},         {221, "]"},          {222, "'"},           {229, "Process Key"},
    {246, "Attn"},     {247, "CRSEL"},      {248, "EXSEL"},      {249, "EREOF"},       {250, "Play"},
    {251, "Zoom"},     {252, "Noname"},     {253, "PA1"},        {254, "OEM Clear"},
};

// The first and last codes of the numeric keypad's digits and of F1 to F24, which KeyName and
// KeyCode handle as ranges.
constexpr int KeyNumpad0 = 96, KeyF1 = 112, KeyF24 = 135;

// Ranges come first, then the table, then a number: 65 gives "A", 100 gives "Num 4", 113 gives
// "F2", and a code in none of them gives "SC: " and the code.
QString KeyName(int Code) {
  if ((Code >= '0' && Code <= '9') || (Code >= 'A' && Code <= 'Z')) return QString(QChar(Code));
  if (Code >= KeyNumpad0 && Code <= KeyNumpad0 + 9) return "Num " + QString::number(Code - KeyNumpad0);
  if (Code >= KeyF1 && Code <= KeyF24) return "F" + QString::number(Code - KeyF1 + 1);
  for (const TKeyName& Key : KeyNames)
    if (Key.Code == Code) return Key.Name;
  return "SC: " + QString::number(Code);
}

// Qt's keys with a code of their own; letters, digits and function keys are counted apart.
constexpr std::pair<int, int> QtKeyCodes[] = {
    {Qt::Key_Cancel, 3},
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Select, 41},
    {Qt::Key_Printer, 42},
    {Qt::Key_Execute, 43},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Help, 47},
    {Qt::Key_Meta, 91},
    {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Search, 170},
    {Qt::Key_HomePage, 172},
    {Qt::Key_LaunchMail, 180},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_Play, 250},
    {Qt::Key_Zoom, 251},
};

// The keys of the numeric keypad that have a code apart from the main keyboard's.
constexpr std::pair<int, int> QtKeypadCodes[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},   {Qt::Key_Minus, 109},
    {Qt::Key_Comma, 110},    {Qt::Key_Period, 110}, {Qt::Key_Slash, 111},
};

// The first pair with the Qt key wins; 0 means no code, and no table uses 0 as a code.
template <std::size_t N>
int LookUp(const std::pair<int, int> (&Table)[N], int Key) {
  for (const auto& [QtKey, Code] : Table)
    if (QtKey == Key) return Code;
  return 0;
}

// Qt's digit and letter keys carry their character codes, so they pass through unless a keypad
// digit moves them: Qt::Key_5 on the keypad gives 96 + 5 = 101. The keypad table is tried first,
// so the keypad's minus gets 109 and not the main keyboard's 189. A key with no code returns 0.
int KeyCode(int Key, bool Keypad) {
  if (Key >= Qt::Key_0 && Key <= Qt::Key_9) return Keypad ? KeyNumpad0 + Key - Qt::Key_0 : Key;
  if (Key >= Qt::Key_A && Key <= Qt::Key_Z) return Key;
  if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24) return KeyF1 + Key - Qt::Key_F1;
  if (Keypad)
    if (const int Code = LookUp(QtKeypadCodes, Key)) return Code;
  return LookUp(QtKeyCodes, Key);
}

// The shortcut text shown for a Qt shortcut text; a key without a code keeps Qt's text.
QString ShownShortCut(const QString& QtText) {
  // Only the first key of a sequence of several keys is converted, and an unparsable text comes
  // back unchanged.
  const QKeySequence Sequence = QKeySequence::fromString(QtText, QKeySequence::NativeText);
  if (Sequence.isEmpty()) return QtText;
  const TShortCut ShortCut = ShortCutFromKey(Sequence[0]);
  // The text is rebuilt only when the key has a code in the low byte, so "Ctrl+Shift+S" becomes
  // "Shift+Ctrl+S", the fixed order of ShortCutToText.
  return (ShortCut & 0xFF) ? ShortCutToText(ShortCut) : QtText;
}

// ------------------------------------------------------------------ pictures

constexpr int PictureSize = 16;

// A null image comes back as it is; any other size is stretched to a Size square, ignoring its
// proportions.
QImage LoadPicture(const std::string& FileName, int Size) {
  QImage Image(QString::fromStdString(FileName));
  if (Image.isNull() || Image.size() == QSize(Size, Size)) return Image;
  return Image.scaled(Size, Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Without the normal picture the icon stays empty, even when a double-size one exists. The
// double-size picture is loaded at 32 pixels and marked with ratio 2, so Qt can pick it on screens
// that scale by two.
QIcon PictureFromFile(const std::string& Stem) {
  QIcon Icon;
  const QImage Normal = LoadPicture(Stem + ".png", PictureSize);
  if (Normal.isNull()) return Icon;
  Icon.addPixmap(QPixmap::fromImage(Normal));
  if (FileExistsEx(Stem + "@2x.png")) {
    QPixmap Double = QPixmap::fromImage(LoadPicture(Stem + "@2x.png", 2 * PictureSize));
    Double.setDevicePixelRatio(2);
    if (!Double.isNull()) Icon.addPixmap(Double);
  }
  return Icon;
}

// ------------------------------------------------------------------ drawing

TColor Scaled(TColor Color, double Factor) {
  // Each channel is multiplied and cut at 255: 200 at 1.25 gives 250, and 220 gives 255.
  const QRgb C = ColorToRGB(Color);
  auto Channel = [Factor](int Value) { return std::min(static_cast<int>(Value * Factor), 255); };
  return RGBColor(Channel(qRed(C)), Channel(qGreen(C)), Channel(qBlue(C)));
}

// Weight/16 of A and the rest of B.
TColor Mixed(TColor A, TColor B, int Weight) {
  const QRgb CA = ColorToRGB(A), CB = ColorToRGB(B);
  // The channels are integers: Weight 8 gives the average, and 100 and 20 at Weight 2 give (200 +
  // 280) / 16 = 30.
  auto Channel = [Weight](int VA, int VB) { return (VA * Weight + VB * (16 - Weight)) / 16; };
  return RGBColor(Channel(qRed(CA), qRed(CB)), Channel(qGreen(CA), qGreen(CB)), Channel(qBlue(CA), qBlue(CB)));
}

QColor Qc(TColor Color) { return QColor::fromRgb(ColorToRGB(Color)); }

// From Top at the top-left to Bottom at the bottom-right.
void FillFade(QPainter& Painter, const QRect& R, TColor Top, TColor Bottom) {
  QLinearGradient Gradient(R.topLeft(), R.bottomRight());
  Gradient.setColorAt(0, Qc(Top));
  Gradient.setColorAt(1, Qc(Bottom));
  Painter.fillRect(R, Gradient);
}

// The item's place among the visible items of its pop-up, for the pop-up's one gradient.
std::pair<int, int> PlaceInMenu(const QMenu& Menu, const QRect& R) {
  const QAction* At = Menu.actionAt(R.center());
  int Index = 0, Count = 0;
  for (const QAction* Action : Menu.actions()) {
    if (!Action->isVisible()) continue;
    if (Action == At) Index = Count;
    ++Count;
  }
  return {Index, std::max(Count, 1)};
}

struct TItemColors {
  TColor Text;
  TColor Shadow;  // clNone: no shadow
};

// Widths in pixels: the left column for a picture or check mark, the gap before a shortcut text
// and the room for a submenu's arrow.
constexpr int PictureColumn = 22;
constexpr int ShortCutGap = 8;
constexpr int SubMenuRoom = 8;
// The room the system keeps beside every measured item: a pop-up's two sides
// share it, and the menu bar has it between its titles.
constexpr int SystemRoom = 12;

// The shortcut text as written in the item's text after a tab, else none.
std::pair<QString, QString> SplitText(const QString& Text) {
  const qsizetype Tab = Text.indexOf('\t');
  if (Tab < 0) return {Text, {}};
  return {Text.left(Tab), Text.mid(Tab + 1)};
}

// The picture column (none in the menu bar), the caption without its marks,
// the shortcut text after a gap and the submenu's arrow.
int MeasureMenuItem(const QStyleOptionMenuItem& Item, const QFontMetrics& Metrics, bool Bar) {
  // A pop-up item with a 40-pixel caption and a 30-pixel shortcut measures 22 + 40 + 30 + 8 = 100,
  // or 108 with a submenu arrow; the accelerator marks are removed before the caption is measured.
  const auto [Caption, QtShortCut] = SplitText(Item.text);
  int Width = (Bar ? 0 : PictureColumn) + Metrics.horizontalAdvance(RemoveAccelerators(Caption));
  if (!QtShortCut.isEmpty()) Width += Metrics.horizontalAdvance(ShownShortCut(QtShortCut)) + ShortCutGap;
  if (Item.menuItemType == QStyleOptionMenuItem::SubMenu) Width += SubMenuRoom;
  return Width;
}

// The room a Qt pop-up keeps for its shortcut texts: the widest of them in its font.
int ReservedShortCutWidth(const QMenu* Menu) {
  if (!Menu) return 0;
  const QFontMetrics Metrics = Menu->fontMetrics();
  int Widest = 0;
  for (const QAction* Action : Menu->actions()) {
    if (!Action->isVisible() || Action->isSeparator()) continue;
    const auto [Caption, Written] = SplitText(Action->text());
    const QString ShortCut = Written.isEmpty() && !Action->shortcut().isEmpty()
                                 ? Action->shortcut().toString(QKeySequence::NativeText)
                                 : Written;
    Widest = std::max(Widest, Metrics.horizontalAdvance(ShortCut));
  }
  return Widest;
}

class TMenuStyle : public QProxyStyle {
 public:
  explicit TMenuStyle(QStyle* Base) : QProxyStyle(Base) {}

  // An item is as wide as it measures; the room the system gives beside it
  // lies around the items: the pop-up's sides and the gaps of the menu bar.
  int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override {
    // The pop-up panel gets a one-pixel frame. Each side of a pop-up gets half of SystemRoom, 6 +
    // 6 = 12 in all, menu bar titles stand 12 apart, and vertical margins are dropped.
    switch (Metric) {
      case PM_MenuPanelWidth:
        return 1;
      case PM_MenuHMargin:
      case PM_MenuBarHMargin:
        return SystemRoom / 2;
      case PM_MenuBarItemSpacing:
        return SystemRoom;
      case PM_MenuVMargin:
      case PM_MenuBarPanelWidth:
      case PM_MenuBarVMargin:
        return 0;
      default:
        return QProxyStyle::pixelMetric(Metric, Option, Widget);
    }
  }

  // The menu bar greys its titles while its window is inactive, so it is drawn anew when that changes.
  using QProxyStyle::polish;
  using QProxyStyle::unpolish;
  // Only menu bars are filtered, and unpolish removes the filter from widgets the style no longer
  // styles.
  void polish(QWidget* Widget) override {
    QProxyStyle::polish(Widget);
    if (qobject_cast<QMenuBar*>(Widget)) Widget->installEventFilter(this);
  }
  void unpolish(QWidget* Widget) override {
    if (qobject_cast<QMenuBar*>(Widget)) Widget->removeEventFilter(this);
    QProxyStyle::unpolish(Widget);
  }
  // The event is passed on, so the repaint is added to the normal handling.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::WindowActivate || Event->type() == QEvent::WindowDeactivate)
      static_cast<QWidget*>(Watched)->update();
    return QProxyStyle::eventFilter(Watched, Event);
  }

  QSize sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                         const QWidget* Widget) const override {
    const auto* Item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
    if (!Item || (Type != CT_MenuItem && Type != CT_MenuBarItem))
      return QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
    if (Item->menuItemType == QStyleOptionMenuItem::Separator) return {Size.width(), 5 + 6};
    // The item is measured in the font PaintTexts draws in, bold for the default item, so the
    // measured width and the painting agree.
    const QFontMetrics Metrics(ItemFont(*Item));
    const int Width = MeasureMenuItem(*Item, Metrics, Type == CT_MenuBarItem);
    // A pop-up adds the width of its widest shortcut text to every item.
    const int Reserved = Type == CT_MenuItem ? ReservedShortCutWidth(qobject_cast<const QMenu*>(Widget)) : 0;
    // Subtracting the reserved width leaves each item its measured width once the pop-up adds that
    // width back, with at least 1 pixel. The height is 5 plus the bounding height of "Wg", which
    // reaches both above and below the baseline.
    return {std::max(1, Width - Reserved), 5 + Metrics.boundingRect("Wg").height()};
  }

  void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                     const QWidget* Widget) const override {
    if (Element == PE_PanelMenu) {
      PaintPopupPanel(*Painter, Option->rect);
      return;
    }
    if (Element == PE_PanelMenuBar) {
      Painter->fillRect(Option->rect, Qc(clMenu));
      return;
    }
    // The frame is one line of shadow; adjusting by -1 keeps the right and bottom edges inside the
    // rect.
    if (Element == PE_FrameMenu) {
      Painter->setPen(Qc(clBtnShadow));
      Painter->drawRect(Option->rect.adjusted(0, 0, -1, -1));
      return;
    }
    QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
  }

  void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                   const QWidget* Widget) const override {
    // The painter is saved and restored around PaintItem because PaintItem changes pen, brush,
    // font and render hints; an option that is not a menu item goes to the base style.
    const auto* Item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
    switch (Element) {
      case CE_MenuBarEmptyArea:
        PaintBarBackground(*Painter, Option->rect);
        return;
      case CE_MenuEmptyArea:
        PaintPopupPanel(*Painter, Option->rect);
        return;
      case CE_MenuBarItem:
      case CE_MenuItem:
        if (Item) {
          Painter->save();
          PaintItem(*Painter, *Item, Widget, Element == CE_MenuBarItem);
          Painter->restore();
          return;
        }
        break;
      default:
        break;
    }
    QProxyStyle::drawControl(Element, Option, Painter, Widget);
  }

 private:
  static QFont ItemFont(const QStyleOptionMenuItem& Item) {
    QFont Font = Item.font;
    if (Item.menuItemType == QStyleOptionMenuItem::DefaultItem) Font.setBold(true);
    return Font;
  }

  // A diagonal fade from an eighth lighter to an eighth darker than the menu colour, or the flat
  // colour without texture.
  static void PaintBarBackground(QPainter& Painter, const QRect& R) {
    if (IsWindowBackgroundTexture())
      FillFade(Painter, R, Scaled(clMenu, 1.125), Scaled(clMenu, 0.875));
    else
      Painter.fillRect(R, Qc(clMenu));
  }

  // Beside and between the items the pop-up's gradient runs over its whole height.
  static void PaintPopupPanel(QPainter& Painter, const QRect& R) {
    if (!IsWindowBackgroundTexture()) {
      Painter.fillRect(R, Qc(clMenu));
      return;
    }
    // The fade runs from 1.25 to 0.75 times the menu colour, the same span that
    // PaintPopupBackground divides among the items.
    QLinearGradient Gradient(R.topLeft(), R.bottomLeft());
    Gradient.setColorAt(0, Qc(Scaled(clMenu, 1.25)));
    Gradient.setColorAt(1, Qc(Scaled(clMenu, 0.75)));
    Painter.fillRect(R, Gradient);
  }

  // Each item paints its slice of the pop-up's gradient: item 1 of 4 runs from 1.25 - 0.125 =
  // 1.125 to 1.25 - 0.25 = 1.0, so the items together span 1.25 to 0.75. Without texture, or when
  // the widget is not a QMenu, the item gets the flat menu colour.
  static void PaintPopupBackground(QPainter& Painter, const QRect& R, const QWidget* Widget) {
    const auto* Menu = qobject_cast<const QMenu*>(Widget);
    if (!IsWindowBackgroundTexture() || !Menu) {
      Painter.fillRect(R, Qc(clMenu));
      return;
    }
    const auto [Index, Count] = PlaceInMenu(*Menu, R);
    QLinearGradient Gradient(R.topLeft(), R.bottomLeft());
    Gradient.setColorAt(0, Qc(Scaled(clMenu, 1.25 - Index * 0.5 / Count)));
    Gradient.setColorAt(1, Qc(Scaled(clMenu, 1.25 - (Index + 1) * 0.5 / Count)));
    Painter.fillRect(R, Gradient);
  }

  // Without texture the selection is a flat highlight. With texture, pop-up items fade the
  // highlight colour from a third lighter to a third darker, and menu bar titles fade the menu
  // colour and get a raised edge, light at the top and left and shadow at the bottom and right.
  static void PaintSelection(QPainter& Painter, const QRect& R, bool Bar) {
    if (!IsWindowBackgroundTexture()) {
      Painter.fillRect(R, Qc(clHighlight));
      return;
    }
    const TColor Base = Bar ? clMenu : clHighlight;
    FillFade(Painter, R, Scaled(Base, 1.333), Scaled(Base, 0.667));
    if (!Bar) return;
    Painter.setPen(Qc(clBtnHighlight));
    Painter.drawLine(R.topLeft(), R.topRight());
    Painter.drawLine(R.topLeft(), R.bottomLeft());
    Painter.setPen(Qc(clBtnShadow));
    Painter.drawLine(R.bottomLeft(), R.bottomRight());
    Painter.drawLine(R.topRight(), R.bottomRight());
  }

  // Qt tells a pop-up's items whether their window is active, not the menu bar's.
  static bool IsActive(const QStyleOptionMenuItem& Item, const QWidget* Widget, bool Bar) {
    return Bar ? Widget && Widget->isActiveWindow() : bool(Item.state & State_Active);
  }

  // The cases are checked in order. Disabled items are shadow-coloured with a highlight shadow,
  // and a selected title has no shadow. A selected pop-up item's shadow is half text and half
  // highlight. Other items grey their text while inactive, with a shadow of 2/16 (menu bar) or
  // 3/16 (pop-up) text over the menu colour.
  static TItemColors ColorsOf(const QStyleOptionMenuItem& Item, bool Bar, bool Active) {
    const bool Enabled = Item.state & State_Enabled, Selected = Item.state & State_Selected;
    if (!Enabled) return {clBtnShadow, clBtnHighlight};
    if (Selected && Bar) return {clMenuText, clNone};
    if (Selected) return {clHighlightText, Mixed(clHighlightText, clHighlight, 8)};
    const TColor Text = Active ? clMenuText : clGrayText;
    return {Text, Mixed(Text, clMenu, Bar ? 2 : 3)};
  }

  // The background goes first, then the separator or the selection, then the texts and the arrow
  // on top; pop-up items give their left PictureColumn pixels to the picture or check column.
  void PaintItem(QPainter& Painter, const QStyleOptionMenuItem& Item, const QWidget* Widget, bool Bar) const {
    const QRect& R = Item.rect;
    if (Bar)
      PaintBarBackground(Painter, R);
    else
      PaintPopupBackground(Painter, R, Widget);
    if (Item.menuItemType == QStyleOptionMenuItem::Separator) {
      PaintSeparator(Painter, R);
      return;
    }
    const bool Enabled = Item.state & State_Enabled, Selected = Item.state & State_Selected;
    if (Selected) PaintSelection(Painter, R, Bar);
    const TItemColors Colors = ColorsOf(Item, Bar, IsActive(Item, Widget, Bar));
    QRect Text = R;
    // For a pressed-in look, the text of the selected, enabled title moves one pixel right and
    // down.
    if (Bar && Selected && Enabled) Text.translate(1, 1);
    if (!Bar) {
      PaintLeftColumn(Painter, Item, QRect(R.left(), R.top(), PictureColumn, R.height()), Colors.Text);
      Text.setLeft(R.left() + PictureColumn);
    }
    // This keeps a right-aligned shortcut from running under the arrow.
    if (Item.menuItemType == QStyleOptionMenuItem::SubMenu) Text.setRight(Text.right() - SubMenuRoom);
    PaintTexts(Painter, Item, Text, Colors);
    if (Item.menuItemType == QStyleOptionMenuItem::SubMenu) PaintArrow(Painter, R, Colors.Text);
  }

  static void PaintSeparator(QPainter& Painter, const QRect& R) {
    const int Y = R.top() + 4;
    Painter.setPen(Qc(clBtnShadow));
    Painter.drawLine(R.left() + 1, Y, R.right() - 1, Y);
    Painter.setPen(Qc(clBtnHighlight));
    Painter.drawLine(R.left() + 1, Y + 1, R.right() - 1, Y + 1);
  }

  // A picture takes the column ahead of a radio circle or check mark, and any checked item also
  // gets a shadow frame, so a checked item with a picture shows as framed.
  static void PaintLeftColumn(QPainter& Painter, const QStyleOptionMenuItem& Item, const QRect& Column,
                              TColor TextColor) {
    const bool Checked = Item.checkType != QStyleOptionMenuItem::NotCheckable && Item.checked;
    if (!Item.icon.isNull()) {
      // The picture is also drawn disabled while its window is inactive.
      const bool Enabled = (Item.state & State_Enabled) && (Item.state & State_Active);
      const qreal Ratio = Painter.device() ? Painter.device()->devicePixelRatioF() : 1.0;
      const QPixmap Picture =
          Item.icon.pixmap(QSize(PictureSize, PictureSize), Ratio, Enabled ? QIcon::Normal : QIcon::Disabled);
      Painter.drawPixmap(
          QRect(Column.left() + 1, Column.top() + (Column.height() - PictureSize) / 2, PictureSize, PictureSize),
          Picture);
    } else if (Item.checkType == QStyleOptionMenuItem::Exclusive) {
      // The circle's side is the column's smaller dimension less 7 pixels on each side, so a
      // 20-pixel-high item gives 20 - 14 = 6.
      const int Side = std::min(Column.width(), Column.height()) - 2 * 7;
      const QRect Circle(Column.left() + (Column.width() - Side) / 2, Column.top() + (Column.height() - Side) / 2, Side,
                         Side);
      Painter.setRenderHint(QPainter::Antialiasing);
      Painter.setPen(Qc(TextColor));
      Painter.setBrush(Checked ? QBrush(Qc(TextColor)) : Qt::NoBrush);
      Painter.drawEllipse(Circle);
      Painter.setRenderHint(QPainter::Antialiasing, false);
    } else if (Checked) {
      const QPoint C = Column.center();
      Painter.setPen(QPen(Qc(TextColor), 2));
      Painter.drawPolyline(QPolygon({C + QPoint(-4, 0), C + QPoint(-1, 3), C + QPoint(4, -3)}));
    }
    if (Checked) {
      Painter.setPen(Qc(clBtnShadow));
      Painter.setBrush(Qt::NoBrush);
      Painter.drawRect(Column.adjusted(0, 1, -2, -2));
    }
  }

  // The shadow copy is drawn first, one pixel down and right, and the text goes over it; clNone
  // skips the shadow. Whether & marks show as underlines follows the style's hint.
  void PaintTexts(QPainter& Painter, const QStyleOptionMenuItem& Item, const QRect& R,
                  const TItemColors& Colors) const {
    Painter.setFont(ItemFont(Item));
    const auto [Caption, QtShortCut] = SplitText(Item.text);
    const QString ShortCut = QtShortCut.isEmpty() ? QString() : ShownShortCut(QtShortCut);
    const int Mnemonic = styleHint(SH_UnderlineShortcut, &Item) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    auto Draw = [&](const QRect& Place, TColor Color) {
      Painter.setPen(Qc(Color));
      Painter.drawText(Place, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine) | Mnemonic, Caption);
      if (!ShortCut.isEmpty())
        Painter.drawText(Place, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, ShortCut);
    };
    if (Colors.Shadow != clNone) Draw(R.translated(1, 1), Colors.Shadow);
    Draw(R, Colors.Text);
  }

  // A filled triangle 3 pixels deep, with its tip 5 pixels inside the item's right edge and
  // centred vertically.
  static void PaintArrow(QPainter& Painter, const QRect& R, TColor Color) {
    const QPoint Tip(R.right() - 5, R.center().y());
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Qc(Color));
    Painter.drawPolygon(QPolygon({Tip + QPoint(-3, -3), Tip, Tip + QPoint(-3, 3)}));
  }
};

// One style serves all menus. The first call makes it from a new instance of the application's
// current style, found by name, and the application owns it. The QPointer turns null if the style
// is destroyed, and the next call then makes another.
QStyle* MenuStyle() {
  static QPointer<TMenuStyle> Style;
  if (!Style) {
    Style = new TMenuStyle(QStyleFactory::create(QApplication::style()->name()));
    Style->setParent(qApp);
  }
  return Style;
}

// ------------------------------------------------------------------ toolbar

constexpr int ToolButtonSize = 22;
constexpr int BevelWidth = 7;

// Whether the program connected to the item's click: menus, menu bars and
// action groups connect to it themselves, and QObject shows the connections
// to its own kind only.
struct TSignalProbe : QObject {
  // QObject::receivers is protected, and taking it as a member pointer through this derived class
  // reaches it on any QAction. Own counts the group and each menu or menu bar showing the item: an
  // item in one menu with no group has Own 1, so one connection by the program makes 2 > 1. Any
  // toggled connection counts.
  static bool HasHandler(const QAction& Action) {
    const auto Receivers = &TSignalProbe::receivers;
    int Own = Action.actionGroup() ? 1 : 0;
    for (const QObject* User : Action.associatedObjects())
      if (qobject_cast<const QMenu*>(User) || qobject_cast<const QMenuBar*>(User)) ++Own;
    return (Action.*Receivers)(SIGNAL(triggered(bool))) > Own || (Action.*Receivers)(SIGNAL(toggled(bool))) > 0;
  }
};

// A toolbar button showing its menu item's picture, sharp on any screen.
class TToolButton : public TDButton {
 public:
  TToolButton(QWidget* Parent, QIcon Picture) : TDButton(Parent), FPicture(std::move(Picture)) {}

 protected:
  // The base button paints first, then the picture is drawn centred at the screen's pixel ratio,
  // in the disabled mode when the button is disabled; the +1 puts the extra pixel of an odd
  // leftover on the left and top.
  void paintEvent(QPaintEvent* Event) override {
    TDButton::paintEvent(Event);
    QPainter Painter(this);
    const QPixmap Shown = FPicture.pixmap(QSize(PictureSize, PictureSize), devicePixelRatioF(),
                                          Enabled() ? QIcon::Normal : QIcon::Disabled);
    Painter.drawPixmap(
        QRect((width() - PictureSize + 1) / 2, (height() - PictureSize + 1) / 2, PictureSize, PictureSize), Shown);
  }

 private:
  QIcon FPicture;
};

// A separator of the toolbar: an etched line at its left edge.
class TBevel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter Painter(this);
    Painter.setPen(Qc(clBtnShadow));
    Painter.drawLine(0, 0, 0, height() - 1);
    Painter.setPen(Qc(clBtnHighlight));
    Painter.drawLine(1, 0, 1, height() - 1);
  }
};

// Object names of the items that never get a button, whatever their picture and handler.
constexpr std::array<const char*, 9> NoToolbarNames{"Exit1",           "Register1",         "Unregister1",
                                                    "DeleteFile1",     "ShowSplashScreen1", "PrinterSetup1",
                                                    "FileExtensions1", "Sounds1",           "RegisterStartup1"};

// An item needs a name, visibility, a picture, a handler and no submenu; names starting with
// "View" and the listed names are left out.
bool BelongsOnToolbar(const QAction& Item) {
  const QString Name = ItemName(Item);
  if (Name.isEmpty() || !Item.isVisible() || Item.menu() || Item.icon().isNull() || !TSignalProbe::HasHandler(Item))
    return false;
  if (Name.startsWith("View")) return false;
  return std::none_of(NoToolbarNames.begin(), NoToolbarNames.end(), [&Name](const char* No) { return Name == No; });
}

class TToolbarBuilder {
 public:
  // Buttons go through the panel's box layout when it has one, and otherwise side by side from x =
  // 0 by hand.
  explicit TToolbarBuilder(QWidget& Panel) : FPanel(Panel), FLayout(qobject_cast<QBoxLayout*>(Panel.layout())) {}

  // True when a button was added.
  bool AddButtons(const QMenu& Menu) {
    bool Any = false;
    for (QAction* Item : Menu.actions())
      if (BelongsOnToolbar(*Item)) {
        AddButton(*Item);
        Any = true;
      }
    return Any;
  }

  void AddBevel(const QString& Name) {
    auto* Bevel = new TBevel(&FPanel);
    Bevel->setObjectName(Name);
    Place(*Bevel, BevelWidth);
  }

 private:
  // The button is named after the item plus "I". Its tool tip is the translated caption with the
  // shortcut text in brackets, its colour follows the panel's background, and the item's data
  // rides in the "Tag" property. A click triggers the item, and each change of the item copies its
  // enabled state to the button.
  void AddButton(QAction& Item) {
    auto* Button = new TToolButton(&FPanel, Item.icon());
    Button->setObjectName(ItemName(Item) + "I");
    QString Hint = QString::fromStdString(Translate(RemoveAccelerators(Item.text()).toStdString()));
    if (!Item.shortcut().isEmpty()) Hint += " (" + ShortCutToText(ShortCutFromKey(Item.shortcut()[0])) + ")";
    Button->setToolTip(Hint);
    Button->setFlat(true);
    Button->SetHighlight(hlNone);
    const QColor Face = FPanel.palette().color(FPanel.backgroundRole());
    Button->SetColor(RGBColor(Face.red(), Face.green(), Face.blue()));
    Button->setProperty("Tag", Item.data());
    Button->SetEnabled(Item.isEnabled());
    QObject::connect(Button, &QPushButton::clicked, &Item, &QAction::trigger);
    QObject::connect(&Item, &QAction::changed, Button, [Button, &Item] { Button->SetEnabled(Item.isEnabled()); });
    Place(*Button, ToolButtonSize);
  }

  // Every widget is ToolButtonSize high. Without a layout, FLeft advances by each width, so a
  // button and then a bevel put the next widget at 22 + 7 = 29.
  void Place(QWidget& Widget, int Width) {
    Widget.setFixedSize(Width, ToolButtonSize);
    if (FLayout) {
      FLayout->addWidget(&Widget);
    } else {
      Widget.move(FLeft, 0);
      FLeft += Width;
    }
    Widget.show();
  }

  QWidget& FPanel;
  QBoxLayout* FLayout;
  int FLeft = 0;
};

// Recurses into every submenu; separators are skipped, and pictures already set are kept.
void DecorateItems(QWidget& Menu) {
  Menu.setStyle(MenuStyle());
  for (QAction* Item : Menu.actions()) {
    if (Item->isSeparator()) continue;
    if (Item->icon().isNull()) {
      const QIcon Picture = FindItemPicture(ItemName(*Item));
      if (!Picture.isNull()) Item->setIcon(Picture);
    }
    if (QMenu* Sub = Item->menu()) DecorateItems(*Sub);
  }
}

// A menu bar wins over a pop-up; both searches go through all descendants.
QWidget* FindMenu(QWidget& Form) {
  if (auto* Bar = Form.findChild<QMenuBar*>()) return Bar;
  return Form.findChild<QMenu*>();
}

}  // namespace

// The text is empty when the low byte holds no key code; modifiers are written in the order Shift,
// Ctrl, Alt.
QString ShortCutToText(TShortCut ShortCut) {
  const int Code = ShortCut & 0xFF;
  if (Code == 0) return {};
  QString Text;
  if (ShortCut & scShift) Text += "Shift+";
  if (ShortCut & scCtrl) Text += "Ctrl+";
  if (ShortCut & scAlt) Text += "Alt+";
  return Text + KeyName(Code);
}

// A key without a code gives 0, and its modifiers are dropped with it; the keypad modifier only
// selects the keypad codes and is not stored.
TShortCut ShortCutFromKey(QKeyCombination Key) {
  const int Code = KeyCode(Key.key(), Key.keyboardModifiers() & Qt::KeypadModifier);
  if (Code == 0) return 0;
  TShortCut ShortCut = TShortCut(Code);
  if (Key.keyboardModifiers() & Qt::ShiftModifier) ShortCut |= scShift;
  if (Key.keyboardModifiers() & Qt::ControlModifier) ShortCut |= scCtrl;
  if (Key.keyboardModifiers() & Qt::AltModifier) ShortCut |= scAlt;
  return ShortCut;
}

// An item that opens a submenu is named by that submenu.
QString ItemName(const QAction& Item) { return Item.menu() ? Item.menu()->objectName() : Item.objectName(); }

// Trailing digits go first, then one underscore, then the stem is cut at its last capital until a
// picture exists: "OpenFile1" tries OpenFile.png, then Open.png, then gives an empty icon. A stem
// with no capital is tried once.
QIcon FindItemPicture(const QString& Name) {
  QString Stem = Name;
  while (!Stem.isEmpty() && Stem.back().isDigit()) Stem.chop(1);
  if (Stem.endsWith('_')) Stem.chop(1);
  const std::string Folder = GraphDir + "Images/";
  while (!Stem.isEmpty()) {
    const std::string Path = Folder + Stem.toStdString();
    if (FileExistsEx(Path + ".png")) return PictureFromFile(Path);
    qsizetype Upper = Stem.size() - 1;
    while (Upper >= 0 && !(Stem[Upper] >= 'A' && Stem[Upper] <= 'Z')) --Upper;
    Stem.truncate(std::max<qsizetype>(Upper, 0));
  }
  return {};
}

void DecorateMenu(QWidget* Menu) {
  if (Menu) DecorateItems(*Menu);
}

// A pop-up adds its own items directly. For a menu bar, each submenu except "Help1" adds its
// items, and a bevel follows each group that added a button; deeper submenus are not searched.
void MenuToToolbar(QWidget* Menu, QWidget* Panel) {
  if (!Menu || !Panel) return;
  TToolbarBuilder Builder(*Panel);
  if (auto* Popup = qobject_cast<QMenu*>(Menu)) {
    Builder.AddButtons(*Popup);
    return;
  }
  for (QAction* Top : Menu->actions()) {
    const QMenu* Sub = Top->menu();
    if (!Sub || ItemName(*Top) == "Help1") continue;
    if (Builder.AddButtons(*Sub)) Builder.AddBevel(ItemName(*Top) + "Bevel");
  }
}

// Items are paired from the end of both lists. With 5 source and 3 target items, source 2 to 4 go
// onto target 0 to 2, and the rest stay untouched. Text, check, enabled and visible states are
// copied, and submenus present on both sides are copied the same way.
void CopyMenuState(QWidget* Source, QWidget* Target) {
  if (!Source || !Target) return;
  const QList<QAction*> From = Source->actions(), To = Target->actions();
  for (qsizetype S = From.size() - 1, T = To.size() - 1; S >= 0 && T >= 0; --S, --T) {
    QAction& A = *From[S];
    QAction& B = *To[T];
    B.setText(A.text());
    B.setChecked(A.isChecked());
    B.setEnabled(A.isEnabled());
    B.setVisible(A.isVisible());
    if (A.menu() && B.menu()) CopyMenuState(A.menu(), B.menu());
  }
}

// A null form, or a form without a menu, changes nothing.
void DecorateFormMenu(QWidget* Form) {
  QWidget* Menu = Form ? FindMenu(*Form) : nullptr;
  if (!Menu) return;
  DecorateMenu(Menu);
  if (auto* Panel = Form->findChild<QWidget*>("PanelTool")) MenuToToolbar(Menu, Panel);
}
