#include "framework/controls/uDTimer.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include "framework/messages/uMsg.h"
#include "framework/numbers/uClock.h"

namespace {

constexpr std::int64_t NoneDue = std::numeric_limits<std::int64_t>::max();
// An event may fire this share of a second (20 ms) before it is due.
constexpr std::int64_t EarlyDivisor = 50;
// The dispatcher waits half the time to the soonest event, at most this long.
constexpr int MaxWaitMs = 40;

TTimerClock TimerClock = PerformanceCounter;

std::int64_t Now() { return TimerClock(); }

std::int64_t CounterHz() { return PerformanceFrequency; }

std::int64_t PerMille(std::int64_t Part, std::int64_t Total) { return Total > 0 ? RoundDivS64(Part * 1000, Total) : 0; }

bool ApplicationActive() { return !qGuiApp || QGuiApplication::applicationState() == Qt::ApplicationActive; }

}  // namespace

// The list of all timers in creation order and the idle cycle that checks
// them. It lives from the first timer to the last. Rather than sleeping, it
// waits in the event loop on a precise single-shot timer, so window events go
// on being handled while it waits and no time is spent when no timer is enabled.
class TDIdleTimer {
 public:
  TDIdleTimer() {
    Wake.setSingleShot(true);
    Wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Wake, &QTimer::timeout, [this] { Schedule(Cycle()); });
    if (qGuiApp)
      Activation = QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, [this](Qt::ApplicationState S) {
        ForEach([S](TDTimer& Timer) {
          S == Qt::ApplicationActive ? Timer.ApplicationActivated() : Timer.ApplicationDeactivated();
        });
      });
    CycleEnd = Now();
  }
  ~TDIdleTimer() { QObject::disconnect(Activation); }

  void Add(TDTimer* Timer) { Timers.push_back(Timer); }
  void Remove(TDTimer* Timer) {
    std::replace(Timers.begin(), Timers.end(), Timer, static_cast<TDTimer*>(nullptr));
    if (Walking == 0) Compact();
  }
  bool Empty() const {
    return std::none_of(Timers.begin(), Timers.end(), [](TDTimer* T) { return T; });
  }
  bool Busy() const { return Walking > 0; }

  // A cycle soon: after a timer started or the application came back.
  void Kick() {
    if (!InCycle) Wake.start(0);
  }

  std::int64_t Cycle();
  TTimerLoad Load() const { return FLoad; }

 private:
  // By index, and freed timers only cleared until the walk ends: a handler may
  // add timers or free them.
  template <typename TAction>
  void ForEach(TAction Action) {
    ++Walking;
    for (std::size_t I = 0; I < Timers.size(); ++I)
      if (Timers[I]) Action(*Timers[I]);
    if (--Walking == 0) Compact();
  }
  void Compact() { Timers.erase(std::remove(Timers.begin(), Timers.end(), nullptr), Timers.end()); }
  void MeasureLoad(std::int64_t Processing, std::int64_t Idle);
  void Schedule(std::int64_t Soonest);

  std::vector<TDTimer*> Timers;
  QTimer Wake;
  QMetaObject::Connection Activation;
  bool InCycle = false;
  int Walking = 0;
  std::int64_t CycleEnd = 0;
  std::int64_t ProcessingSum = 0;
  std::int64_t IdleSum = 0;
  TTimerLoad FLoad;
};

namespace {

std::unique_ptr<TDIdleTimer> Dispatcher;

// A timer freed by a handler leaves the dispatcher to the end of its cycle.
void FreeDispatcherWhenUnused() {
  if (Dispatcher && Dispatcher->Empty() && !Dispatcher->Busy()) Dispatcher.reset();
}

}  // namespace

std::int64_t TDIdleTimer::Cycle() {
  if (InCycle) return -1;  // a handler pumping events: the outer cycle goes on
  InCycle = true;
  const std::int64_t Start = Now();
  const std::int64_t Idle = Start - CycleEnd;
  std::int64_t Current = Start;
  std::int64_t Soonest = NoneDue;
  ForEach([&](TDTimer& Timer) { Timer.Check(Current, Soonest); });
  CycleEnd = Now();
  MeasureLoad(CycleEnd - Start, Idle);
  InCycle = false;
  if (Empty()) QTimer::singleShot(0, FreeDispatcherWhenUnused);
  return Soonest == NoneDue ? -1 : std::max<std::int64_t>(Soonest, 0);
}

void TDIdleTimer::MeasureLoad(std::int64_t Processing, std::int64_t Idle) {
  FLoad.LastLoad = PerMille(Processing, Processing + Idle);
  ProcessingSum += Processing;
  IdleSum += Idle;
  if (ProcessingSum + IdleSum < CounterHz()) return;
  FLoad.AverageLoad = PerMille(ProcessingSum, ProcessingSum + IdleSum);
  ProcessingSum = IdleSum = 0;
}

// Half the time to the soonest event, so that the wait ends close to it; with
// no timer waiting, nothing until a timer starts again.
void TDIdleTimer::Schedule(std::int64_t Soonest) {
  if (Soonest < 0) return;
  const std::int64_t WaitMs = std::min<std::int64_t>(Soonest * 500 / CounterHz(), MaxWaitMs);
  Wake.start(WaitMs <= 1 ? 0 : int(WaitMs));
}

TDTimer::TDTimer(QObject* Parent) : QObject(Parent) {
  if (!Dispatcher) Dispatcher = std::make_unique<TDIdleTimer>();
  Dispatcher->Add(this);
  HandlerEnd = Now();
  UpdateStep();
  Start();
}

TDTimer::~TDTimer() {
  Stop();
  Dispatcher->Remove(this);
  FreeDispatcherWhenUnused();
}

void TDTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  Value ? Start() : Stop();
}

void TDTimer::SetInterval(std::uint32_t Value) {
  Value = std::max<std::uint32_t>(Value, 1);
  if (Value == FInterval) return;
  FInterval = Value;
  UpdateStep();
}

void TDTimer::SetEventStep(TEventStep Value) {
  if (Value == FEventStep) return;
  FEventStep = Value;
  UpdateStep();
}

void TDTimer::SetActiveOnly(bool Value) {
  if (Value == FActiveOnly) return;
  FActiveOnly = Value;
  if (Value && FRunning && !ApplicationActive()) FSuspended = true;
}

void TDTimer::Start() {
  Stop();
  FMeasuredFrequency = 0;
  WindowEvents = 0;
  FDueBase = WindowStart = 0;
  LastEventTime = Now();
  FEventCount = 0;
  FClock = FSinceLast = FHandlerTicks = FIdleTicks = FLastLoad = FAverageLoad = 0;
  FLag = FMissed = FMissedLastSecond = 0;
  HandlerSum = IdleSum = 0;
  if (!FActiveOnly || ApplicationActive()) RestartSchedule(LastEventTime);
  FRunning = true;
  Dispatcher->Kick();
}

void TDTimer::Stop() {
  if (!FRunning) return;
  FSuspended = true;
  FRunning = false;
}

void TDTimer::RestartSchedule(std::int64_t At) {
  FDueBase = WindowStart = At;
  FSuspended = false;
}

void TDTimer::UpdateStep() {
  switch (FEventStep) {
    case esInterval:
      FStep = RoundDivS64(std::int64_t(FInterval) * CounterHz(), 1000);
      break;
    case esFrequency:
      FStep = RoundDivS64(CounterHz(), FInterval);
      break;
    case esCPU:
      // Until the first check; from then on the handler's duration sets it.
      FStep = FInterval;
      break;
  }
  FStep = std::max<std::int64_t>(FStep, 1);
}

void TDTimer::ApplicationActivated() {
  const QPointer<TDTimer> Self(this);
  Notify(OnActivate);
  if (!Self || !FRunning || !FActiveOnly) return;
  RestartSchedule(Now());
  Dispatcher->Kick();
}

void TDTimer::ApplicationDeactivated() {
  const QPointer<TDTimer> Self(this);
  Notify(OnDeactivate);
  if (Self && FRunning && FActiveOnly) FSuspended = true;
}

void TDTimer::Check(std::int64_t& Current, std::int64_t& Soonest) {
  if (!FEnabled || (FSuspended && FActiveOnly)) return;
  Current = Now();
  FIdleTicks = Current - HandlerEnd;
  const std::int64_t Since = Current - FDueBase;
  // The handler takes Interval percent of the time when the step is 100 / Interval of its duration.
  if (FEventStep == esCPU) FStep = std::max<std::int64_t>(RoundDiv(FHandlerTicks * 100, FInterval), 1);
  if (Since > 0 && Since + CounterHz() / EarlyDivisor >= FStep && !Fire(Current, Since)) return;
  Soonest = std::min(Soonest, FDueBase + FStep - Current);
}

bool TDTimer::Fire(std::int64_t& Current, std::int64_t Since) {
  MeasureFrequency(Current);
  const std::int64_t Steps = std::clamp<std::int64_t>(Since / FStep, 1, std::numeric_limits<std::int32_t>::max());
  FLag = std::int32_t(Steps);
  FMissed =
      std::int32_t(std::min<std::int64_t>(std::int64_t(FMissed) + Steps - 1, std::numeric_limits<std::int32_t>::max()));
  // Whole steps from a fixed base: late events are not repeated and the
  // schedule keeps its phase.
  FDueBase += Steps * FStep;
  FClock += Steps * FStep;
  FSinceLast = Current - LastEventTime;
  LastEventTime = Current;
  const QPointer<TDTimer> Self(this);
  CallHandler();
  const std::int64_t End = Now();
  if (!Self) {  // its handler freed it
    Current = End;
    return false;
  }
  FHandlerTicks = End - Current;
  Current = HandlerEnd = End;
  MeasureLoad();
  ++FEventCount;
  return true;
}

// From a copy: a handler may free its timer, and the handler with it.
void TDTimer::Notify(const TNotifyEvent& Event) {
  if (!Event) return;
  const TNotifyEvent Handler = Event;
  Handler(*this);
}

void TDTimer::CallHandler() {
  try {
    Notify(OnTimer);
  } catch (const std::exception& E) {
    ReportException(E, "TDTimer");
  }
}

void TDTimer::MeasureFrequency(std::int64_t Current) {
  ++WindowEvents;
  const std::int64_t Window = Current - WindowStart;
  if (Window < CounterHz()) return;
  FMeasuredFrequency = std::int32_t(RoundDivS128(__int128(WindowEvents) * CounterHz() * 1000, Window));
  WindowEvents = 0;
  WindowStart = Current;
}

void TDTimer::MeasureLoad() {
  FLastLoad = PerMille(FHandlerTicks, FHandlerTicks + FIdleTicks);
  HandlerSum += FHandlerTicks;
  IdleSum += FIdleTicks;
  if (HandlerSum + IdleSum < CounterHz()) return;
  FAverageLoad = PerMille(HandlerSum, HandlerSum + IdleSum);
  FMissedLastSecond = FMissed;
  FMissed = 0;
  HandlerSum = IdleSum = 0;
}

TTimerClock SetTimerClock(TTimerClock Clock) {
  const TTimerClock Previous = TimerClock;
  TimerClock = Clock ? Clock : PerformanceCounter;
  return Previous;
}

std::int64_t RunTimerCycle() {
  if (!Dispatcher) return -1;
  const std::int64_t Soonest = Dispatcher->Cycle();
  FreeDispatcherWhenUnused();
  return Soonest;
}

TTimerLoad TimersLoad() { return Dispatcher ? Dispatcher->Load() : TTimerLoad{}; }
