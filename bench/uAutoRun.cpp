#include "bench/uAutoRun.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/engine/uProcess.h"
#include "app/window/uMain.h"
#include "framework/numbers/uClock.h"

namespace {

// Updates come every few tens of milliseconds; the events of one follow each
// other at once.
constexpr std::int64_t UpdateGap = 5000000;

std::int64_t Now() { return TicksToNanoseconds(PerformanceCounter()); }

// The measured span of the run's last pass, which the engine's clock counts
// from its start; its last progress update's events follow its last point.
std::pair<std::int64_t, std::int64_t> LastSpan(TfMain& Form) {
  const std::int64_t Start = Now() - TicksToNanoseconds(Form.Process().ElapsedTicks());
  const auto& Series = Form.LastResult().Series;
  return {Start, Start + (Series.empty() ? 0 : Series.back().Nanoseconds) + UpdateGap};
}

template <class TControl>
TControl* Control(TfMain& Form, const QString& Name) {
  return Form.findChild<TControl*>(Name);
}

QPushButton* StartButton(TfMain& Form, const QString& Test) {
  if (Test == "Read") return Control<QPushButton>(Form, "ButtonRead");
  if (Test == "Write") return Control<QPushButton>(Form, "ButtonWrite");
  if (Test == "Memory") return Control<QPushButton>(Form, "ButtonMemWrite");
  return nullptr;
}

// "Buffer", "Random" and "WriteThrough" name the toggles ButtonBuffer and so on.
QPushButton* Toggle(TfMain& Form, const QString& Name) {
  QPushButton* Button = Control<QPushButton>(Form, "Button" + Name);
  return Button && Button->isCheckable() ? Button : nullptr;
}

// The window as a user sees it before a click: shown, exposed and painted,
// so that the run's span holds none of the window's first drawing.
void WaitUntilShown(TfMain& Form) {
  QElapsedTimer Waited;
  Waited.start();
  while ((!Form.windowHandle() || !Form.windowHandle()->isExposed()) && Waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  QCoreApplication::processEvents();
}

void Run(TfMain& Form, const QStringList& Fields, QPushButton* Start) {
  WaitUntilShown(Form);
  Control<QComboBox>(Form, "ComboBoxFileName")->setEditText(Fields[1]);
  Control<QComboBox>(Form, "ComboBoxFileSize")->setEditText(Fields[2]);
  Control<QComboBox>(Form, "ComboBoxXB")->setCurrentText(Fields[3]);
  Control<QComboBox>(Form, "ComboBoxBufferSize")->setEditText(Fields[4]);
  for (const QString& Name : Fields.mid(5))
    if (QPushButton* Button = Toggle(Form, Name)) Button->setChecked(true);
  Form.UpdateButtons();
  auto* Timed = dynamic_cast<TTimedApplication*>(QCoreApplication::instance());
  if (Timed) Timed->StartTiming();
  Start->click();
  if (Timed) Timed->StopTiming();
  const auto [First, Last] = LastSpan(Form);
  std::fputs(Control<QPlainTextEdit>(Form, "MemoInfo")->toPlainText().toStdString().c_str(), stdout);
  std::fputc('\n', stdout);
  if (Timed) std::fputs(Timed->Summary(First, Last).c_str(), stdout);
  std::fflush(stdout);
  Form.close();
}

}  // namespace

bool TTimedApplication::notify(QObject* Receiver, QEvent* Event) {
  const bool Timed = Timing && Depth + 1 == TimedDepth;
  const std::int64_t Start = Timed ? Now() : 0;
  ++Depth;
  const bool Handled = QApplication::notify(Receiver, Event);
  --Depth;
  if (Timed) Events.push_back({Start, Now() - Start});
  return Handled;
}

// The run happens inside the click's own event, so the events of its progress
// updates arrive one level deeper than the click.
void TTimedApplication::StartTiming() {
  Events.clear();
  Events.reserve(1 << 16);
  TimedDepth = Depth + 1;
  Timing = true;
}

std::string TTimedApplication::Summary(std::int64_t First, std::int64_t Last) const {
  std::vector<std::int64_t> Updates;
  std::int64_t End = -UpdateGap, Total = 0;
  for (const TSpan& Event : Events) {
    if (Event.Start < First || Event.Start > Last) continue;
    if (Event.Start - End >= UpdateGap) Updates.push_back(0);
    Updates.back() += Event.Length;
    End = Event.Start + Event.Length;
    Total += Event.Length;
  }
  std::sort(Updates.begin(), Updates.end());
  const auto At = [&Updates](double Share) {
    return Updates.empty() ? 0.0 : double(Updates[std::size_t(Share * double(Updates.size() - 1))]) / 1e3;
  };
  char Line[160];
  std::snprintf(Line, sizeof Line, "Updates: %zu, median %.1f, p99 %.1f, max %.1f, total %.3f\n", Updates.size(),
                At(0.5), At(0.99), At(1.0), double(Total) / 1e6);
  return Line;
}

bool ScheduleAutoRun(TfMain& Form) {
  const char* Value = std::getenv("TORVANE_AUTORUN");
  if (!Value) return false;
  const QStringList Fields = QString::fromLocal8Bit(Value).split(';');
  QPushButton* Start = Fields.size() >= 5 ? StartButton(Form, Fields[0]) : nullptr;
  if (!Start) return false;
  QTimer::singleShot(0, &Form, [&Form, Fields, Start] { Run(Form, Fields, Start); });
  return true;
}
