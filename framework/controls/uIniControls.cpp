/*
 * Reads or writes window placement and control states in a TDIniFile. One Save flag picks the
 * direction: a variable is filled from the control, the RW call either writes it or replaces it
 * with the stored value, and on reading the result is applied back. RWFormPos keeps a restored
 * window on a screen. InstallSettingsHooks gives the settings code a QTimer-based timer and checks
 * watched files whenever the application becomes active.
 */
#include "framework/controls/uIniControls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "framework/controls/uDForm.h"
#include "framework/files/uDFile.h"
#include "framework/files/uDIniFile.h"

namespace {

// Values index WindowStateNames, so both must keep the same order.
enum TWindowState : std::uint8_t { wsNormal, wsMinimized, wsMaximized };

const std::vector<std::string> WindowStateNames = {"wsNormal", "wsMinimized", "wsMaximized"};

class TQtWindowTimer : public TWindowTimer {
 public:
  TQtWindowTimer(std::uint32_t IntervalMs, std::function<void()> Tick) {
    QObject::connect(&Timer, &QTimer::timeout, [Callback = std::move(Tick)] { Callback(); });
    Timer.start(int(IntervalMs));
  }

 private:
  // A member, so the timer stops when the object is destroyed.
  QTimer Timer;
};

// Forms whose minimum and maximum sizes are equal count as fixed; only their position is stored.
bool Sizeable(const QWidget* Form) { return Form->minimumSize() != Form->maximumSize(); }

std::string Key(const QObject* Control) { return ControlKey(Control->objectName().toStdString()); }

// A stored placement brought onto the screen its centre lands on (centred on
// the window's own screen when it lands on none): no larger than that screen's
// work area, and inside it. Screens change between runs; a window must never
// come back out of reach.
QRect KeptOnScreen(const QWidget* Form, const QRect& Stored) {
  const QScreen* Screen = QGuiApplication::screenAt(Stored.center());
  const QRect Area = Screen ? Screen->availableGeometry() : WorkAreaOf(Form);
  // With no usable area, the stored rectangle is used as is.
  if (Area.isEmpty()) return Stored;
  QRect Result = Stored;
  if (!Screen) Result.moveTopLeft(CenterPosition(Form, Stored.size().boundedTo(Area.size())));
  return KeptInArea(Result, Area);
}

// Only maximized or normal is saved; a minimized window is saved as normal.
std::uint8_t StateOf(const QWidget* Form) { return Form->isMaximized() ? wsMaximized : wsNormal; }

}  // namespace

void RWFormPos(TDIniFile& Ini, QWidget* Form, bool Save) {
  const std::string Section = Form->objectName().toStdString();
  const bool Resizable = Sizeable(Form);
  std::uint8_t State = StateOf(Form);
  if (Resizable) Ini.RWEnum(Section, "WindowState", WindowStateNames, Save, State);
  // A maximized form writes no geometry, so its maximized size does not overwrite the stored
  // normal bounds.
  if (!Save || !Form->isMaximized()) {
    const QRect Bounds = Form->geometry();
    std::int32_t Width = Bounds.width(), Height = Bounds.height();
    if (Resizable) {
      Ini.RWInteger(Section, "Width", Save, Width);
      Ini.RWInteger(Section, "Height", Save, Height);
    }
    const QPoint Center = CenterPosition(Form, {Width, Height});
    // On reading, Left and Top start from the centred position for the size just read before the
    // Ini call.
    std::int32_t Left = Save ? Bounds.x() : Center.x(), Top = Save ? Bounds.y() : Center.y();
    Ini.RWInteger(Section, "Left", Save, Left);
    Ini.RWInteger(Section, "Top", Save, Top);
    if (!Save) Form->setGeometry(KeptOnScreen(Form, QRect(Left, Top, Width, Height)));
  }
  if (!Save && Resizable) {
    // The stored state is applied after the geometry, so a maximized window keeps its normal
    // bounds underneath.
    if (State == wsMaximized)
      Form->setWindowState(Form->windowState() | Qt::WindowMaximized);
    else
      Form->setWindowState(Form->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
  }
}

void RWComboBox(TDIniFile& Ini, const std::string& Section, QComboBox* ComboBox, bool Save) {
  // Signals are blocked so loading does not fire the box's change handlers.
  const QSignalBlocker Blocker(ComboBox);
  // A fixed list stores its index, while an editable box stores its text.
  if (!ComboBox->isEditable()) {
    std::int32_t Index = ComboBox->currentIndex();
    Ini.RWInteger(Section, Key(ComboBox), Save, Index);
    // A stored index outside the current items is ignored.
    if (!Save && Index >= 0 && Index < ComboBox->count()) ComboBox->setCurrentIndex(Index);
    return;
  }
  std::string Text = ComboBox->currentText().toStdString();
  Ini.RWString(Section, Key(ComboBox), Save, Text);
  if (!Save) ComboBox->setEditText(QString::fromStdString(Text));
}

void RWButton(TDIniFile& Ini, const std::string& Section, QAbstractButton* Button, bool Save) {
  bool Down = Button->isChecked();
  Ini.RWBoolean(Section, Key(Button), Save, Down);
  if (!Save) Button->setChecked(Down);
}

void RWCheckBox(TDIniFile& Ini, const std::string& Section, QCheckBox* CheckBox, bool Save) {
  RWButton(Ini, Section, CheckBox, Save);
}

void InstallSettingsHooks() {
  SetWindowTimerFactory([](std::uint32_t IntervalMs, std::function<void()> Tick) -> std::unique_ptr<TWindowTimer> {
    return std::make_unique<TQtWindowTimer>(IntervalMs, std::move(Tick));
  });
  QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp, [](Qt::ApplicationState State) {
    // Each time the application becomes active, the watched files are checked again.
    if (State == Qt::ApplicationActive) CheckWatchedFiles();
  });
}
