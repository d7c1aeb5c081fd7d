// The framework's timers: events at a fixed interval, frequency or share of the
// processor, checked whenever the event loop has nothing else to do, on a
// schedule that keeps its phase, with the events missed and the load measured.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

// How Interval is read: milliseconds between events, events per second, or the
// percent of the processor that the handler may take.
enum TEventStep : std::uint8_t { esInterval, esFrequency, esCPU };

// All times are in PerformanceCounter ticks (PerformanceFrequency per second).
// Every timer lives on the window thread; a handler runs to completion before
// the next timer is checked, also when it pumps events itself.
class TDTimer : public QObject {
 public:
  using TNotifyEvent = std::function<void(TDTimer& Sender)>;

  // Started at once, as Enabled is by default.
  explicit TDTimer(QObject* Parent = nullptr);
  ~TDTimer() override;
  TDTimer(const TDTimer&) = delete;
  TDTimer& operator=(const TDTimer&) = delete;

  bool Enabled() const { return FEnabled; }
  // True starts (the statistics begin anew), false stops.
  void SetEnabled(bool Value);
  std::uint32_t Interval() const { return FInterval; }
  // Values below 1 become 1.
  void SetInterval(std::uint32_t Value);
  TEventStep EventStep() const { return FEventStep; }
  void SetEventStep(TEventStep Value);
  // No events while the application is inactive; it restarts its schedule when
  // the application becomes active again.
  bool ActiveOnly() const { return FActiveOnly; }
  void SetActiveOnly(bool Value);

  // A handler's error of the std::exception family is logged and the timer goes on.
  TNotifyEvent OnTimer;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

  std::int64_t Step() const { return FStep; }
  // The next event is due at DueBase + Step.
  std::int64_t DueBase() const { return FDueBase; }
  bool Running() const { return FRunning; }
  bool Suspended() const { return FSuspended; }
  std::uint32_t EventCount() const { return FEventCount; }
  // The timer's running time: it advances by the whole steps of every event.
  std::int64_t Clock() const { return FClock; }
  // Steps that the last event covered, 1 when it came on time.
  std::int32_t Lag() const { return FLag; }
  // Events skipped in the current second and in the one before.
  std::int32_t Missed() const { return FMissed; }
  std::int32_t MissedLastSecond() const { return FMissedLastSecond; }
  std::int64_t SinceLast() const { return FSinceLast; }
  // Events per second x 1000 over the last full second.
  std::int32_t MeasuredFrequency() const { return FMeasuredFrequency; }
  std::int64_t HandlerTicks() const { return FHandlerTicks; }
  std::int64_t IdleTicks() const { return FIdleTicks; }
  // Per mille of the time spent in the handler: at the last event, and over about a second.
  std::int64_t LastLoad() const { return FLastLoad; }
  std::int64_t AverageLoad() const { return FAverageLoad; }

 private:
  friend class TDIdleTimer;

  void Start();
  void Stop();
  void RestartSchedule(std::int64_t Now);
  void UpdateStep();
  void ApplicationActivated();
  void ApplicationDeactivated();
  // Fires the timer when it is due and lowers Soonest to the ticks until its next
  // event; Now is the dispatcher's current time, which a handler call moves on.
  void Check(std::int64_t& Now, std::int64_t& Soonest);
  // False when the handler freed the timer.
  bool Fire(std::int64_t& Now, std::int64_t Since);
  void Notify(const TNotifyEvent& Event);
  void CallHandler();
  void MeasureFrequency(std::int64_t Now);
  void MeasureLoad();

  bool FEnabled = true;
  std::uint32_t FInterval = 1000;
  TEventStep FEventStep = esInterval;
  bool FActiveOnly = false;

  std::int64_t FStep = 1;
  std::int64_t FDueBase = 0;
  bool FRunning = false;
  bool FSuspended = true;
  std::uint32_t FEventCount = 0;
  std::int64_t FClock = 0;
  std::int32_t FLag = 0;
  std::int32_t FMissed = 0;
  std::int32_t FMissedLastSecond = 0;
  std::int64_t FSinceLast = 0;
  std::int32_t FMeasuredFrequency = 0;
  std::int64_t FHandlerTicks = 0;
  std::int64_t FIdleTicks = 0;
  std::int64_t FLastLoad = 0;
  std::int64_t FAverageLoad = 0;

  std::int64_t LastEventTime = 0;
  std::int64_t HandlerEnd = 0;
  std::int64_t WindowStart = 0;
  std::int64_t WindowEvents = 0;
  std::int64_t HandlerSum = 0;
  std::int64_t IdleSum = 0;
};

// The clock every timer reads; PerformanceCounter unless replaced. Returns the
// clock that was in use, so a test can drive the timers through a clock of its own.
using TTimerClock = std::int64_t (*)();
TTimerClock SetTimerClock(TTimerClock Clock);

// One idle cycle over all timers, as the event loop runs it by itself: every
// due timer fires. The ticks until the soonest next event, or -1 when no timer
// is waiting for one.
std::int64_t RunTimerCycle();

// Per mille of the time that the timers' cycles took against the idle time
// between them: the last cycle, and averaged over about a second.
struct TTimerLoad {
  std::int64_t LastLoad = 0;
  std::int64_t AverageLoad = 0;
};
TTimerLoad TimersLoad();
