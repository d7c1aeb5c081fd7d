// The framework's idle-driven timer: its schedule, missed events, measured
// frequency and load on a clock of the test's own, and its cost to an idle program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "framework/controls/uDTimer.h"
#include "framework/numbers/uClock.h"

namespace {

std::int64_t FakeNow = 0;

std::int64_t FakeClock() { return FakeNow; }

std::int64_t Ms(std::int64_t Milliseconds) { return Milliseconds * PerformanceFrequency / 1000; }

// The timers read the test's clock, which starts far from 0 as a real one does.
class DTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeNow = Ms(123456789);
    Previous = SetTimerClock(FakeClock);
  }
  void TearDown() override { SetTimerClock(Previous); }

  // Moves the clock to At and runs one idle cycle.
  static std::int64_t CycleAt(std::int64_t At) {
    FakeNow = At;
    return RunTimerCycle();
  }

  TTimerClock Previous = nullptr;
};

TEST_F(DTimer, StepFollowsIntervalAndKind) {
  const struct {
    const char* Name;
    TEventStep Kind;
    std::uint32_t Interval;
    std::int64_t Step;
  } Cases[] = {
      {"IntervalInMilliseconds", esInterval, 250, Ms(250)},   {"EventsPerSecond", esFrequency, 25, Ms(40)},
      {"ZeroIntervalBecomesOne", esInterval, 0, Ms(1)},       {"StepNeverBelowOneTick", esFrequency, 4000000000u, 1},
      {"ProcessorShareStartsAtIntervalTicks", esCPU, 50, 50},
  };
  for (const auto& Case : Cases) {
    TDTimer Timer;
    Timer.SetEventStep(Case.Kind);
    Timer.SetInterval(Case.Interval);
    EXPECT_EQ(Timer.Step(), Case.Step) << Case.Name;
    EXPECT_GE(Timer.Interval(), 1u) << Case.Name;
  }
}

// An event fires up to 20 ms before it is due, never earlier, and only once per step.
TEST_F(DTimer, FiresWithinTwentyMillisecondsOfItsDueTime) {
  const std::int64_t Start = FakeNow;
  TDTimer Timer;
  Timer.SetInterval(100);
  EXPECT_EQ(CycleAt(Start + Ms(79)), Ms(21));
  EXPECT_EQ(Timer.EventCount(), 0u);
  CycleAt(Start + Ms(80));
  EXPECT_EQ(Timer.EventCount(), 1u);
  EXPECT_EQ(Timer.DueBase(), Start + Ms(100));
  CycleAt(Start + Ms(90));
  EXPECT_EQ(Timer.EventCount(), 1u);
}

// A handler that blocks for five steps: the next event covers them, four
// count as missed, and the schedule keeps its phase instead of repeating them.
TEST_F(DTimer, SlowHandlerMissesEventsAndKeepsThePhase) {
  const std::int64_t Start = FakeNow, Step = Ms(100);
  TDTimer Timer;
  Timer.SetInterval(100);
  Timer.OnTimer = [&](TDTimer& Sender) {
    if (Sender.EventCount() == 0) FakeNow += 5 * Step;
  };
  CycleAt(Start + Step);
  EXPECT_EQ(Timer.Lag(), 1);
  EXPECT_EQ(Timer.HandlerTicks(), 5 * Step);
  EXPECT_EQ(RunTimerCycle(), Step);  // due again at once: the clock stands at Start + 6 steps
  EXPECT_EQ(Timer.Lag(), 5);
  EXPECT_EQ(Timer.Missed(), 4);
  EXPECT_EQ(Timer.DueBase(), Start + 6 * Step);
  CycleAt(Start + 7 * Step - Ms(5));
  EXPECT_EQ(Timer.Lag(), 1);
  EXPECT_EQ(Timer.DueBase(), Start + 7 * Step);
  EXPECT_EQ(Timer.EventCount(), 3u);
  EXPECT_EQ(Timer.Clock(), 7 * Step);
  // Handler and idle time reach a second at the tenth step: the count moves to the last second.
  for (int I = 8; I <= 10; ++I) CycleAt(Start + I * Step);
  EXPECT_EQ(Timer.MissedLastSecond(), 4);
  EXPECT_EQ(Timer.Missed(), 0);
  EXPECT_EQ(Timer.AverageLoad(), 500);
}

TEST_F(DTimer, MeasuresFrequencyAndLoadOverASecond) {
  const std::int64_t Start = FakeNow;
  TDTimer Timer;
  Timer.SetEventStep(esFrequency);
  Timer.SetInterval(25);
  // Each handler call takes a quarter of its step.
  Timer.OnTimer = [](TDTimer&) { FakeNow += Ms(10); };
  for (int I = 1; I <= 25; ++I) CycleAt(Start + I * Ms(40));
  EXPECT_EQ(Timer.MeasuredFrequency(), 25000);
  EXPECT_EQ(Timer.SinceLast(), Ms(40));
  EXPECT_EQ(Timer.LastLoad(), 250);
  EXPECT_EQ(Timer.Missed(), 0);
}

// The handler's share of the processor sets the step: 20 % with 10 ms handlers is one event per 50 ms.
TEST_F(DTimer, ProcessorShareFollowsTheHandler) {
  TDTimer Timer;
  Timer.SetEventStep(esCPU);
  Timer.SetInterval(20);
  Timer.OnTimer = [](TDTimer&) { FakeNow += Ms(10); };
  CycleAt(FakeNow + 1);
  EXPECT_EQ(Timer.EventCount(), 1u);
  EXPECT_EQ(CycleAt(FakeNow), Ms(40));
  EXPECT_EQ(Timer.Step(), Ms(50));
}

TEST_F(DTimer, StartingAgainResetsTheStatisticsAndTheSchedule) {
  const std::int64_t Start = FakeNow;
  TDTimer Timer;
  Timer.SetInterval(10);
  CycleAt(Start + Ms(500));
  EXPECT_EQ(Timer.Missed(), 49);
  Timer.SetEnabled(false);
  EXPECT_FALSE(Timer.Running());
  EXPECT_EQ(CycleAt(Start + Ms(2000)), -1);  // nothing waits: the program idles normally
  Timer.SetEnabled(true);
  EXPECT_TRUE(Timer.Running());
  EXPECT_EQ(Timer.EventCount(), 0u);
  EXPECT_EQ(Timer.Missed(), 0);
  EXPECT_EQ(Timer.DueBase(), Start + Ms(2000));
}

// A failing handler is logged and the timer goes on; a handler may free its own
// timer and others, and a timer made inside a handler is checked.
TEST_F(DTimer, HandlersMayFailAndFreeTimers) {
  const std::int64_t Start = FakeNow;
  auto Failing = std::make_unique<TDTimer>();
  Failing->OnTimer = [](TDTimer&) { throw std::runtime_error("handler failed"); };
  auto Freeing = std::make_unique<TDTimer>();
  Freeing->OnTimer = [&](TDTimer&) {
    Freeing.reset();
    Failing.reset();
  };
  CycleAt(Start + Ms(1000));
  EXPECT_FALSE(Freeing);
  EXPECT_FALSE(Failing);

  TDTimer Outer;
  std::unique_ptr<TDTimer> Inner;
  Outer.OnTimer = [&](TDTimer&) {
    if (!Inner) Inner = std::make_unique<TDTimer>();
  };
  CycleAt(Start + Ms(2000));
  ASSERT_TRUE(Inner);
  Inner->SetInterval(1);
  Inner->OnTimer = [](TDTimer&) { throw std::logic_error("again"); };
  CycleAt(Start + Ms(2001));
  CycleAt(Start + Ms(2002));
  EXPECT_EQ(Inner->EventCount(), 2u);
}

// An ActiveOnly timer waits while the program is inactive; activation calls
// OnActivate and starts the schedule from that moment.
TEST_F(DTimer, ActiveOnlyWaitsForTheApplication) {
  if (QGuiApplication::applicationState() == Qt::ApplicationActive) GTEST_SKIP() << "the program is already active";
  const std::int64_t Start = FakeNow;
  TDTimer Timer;
  Timer.SetInterval(10);
  Timer.SetActiveOnly(true);
  int Activations = 0;
  Timer.OnActivate = [&](TDTimer&) { ++Activations; };
  EXPECT_TRUE(Timer.Suspended());
  EXPECT_EQ(CycleAt(Start + Ms(500)), -1);
  EXPECT_EQ(Timer.EventCount(), 0u);
  QWidget Window;
  Window.show();
  Window.activateWindow();
  QCoreApplication::processEvents();
  ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
  EXPECT_EQ(Activations, 1);
  EXPECT_FALSE(Timer.Suspended());
  EXPECT_EQ(Timer.DueBase(), Start + Ms(500));
  CycleAt(Start + Ms(510));
  EXPECT_EQ(Timer.EventCount(), 1u);
  EXPECT_EQ(Timer.Missed(), 0);
}

// An enabled timer in an otherwise idle program waits in the event loop: over a
// second it fires, and the process takes a small part of that second.
TEST(DTimerIdle, AnIdleProgramWithATimerUsesAlmostNoProcessor) {
  TDTimer Timer;
  Timer.SetInterval(50);
  QEventLoop Loop;
  QTimer::singleShot(1000, &Loop, &QEventLoop::quit);
  const std::clock_t Before = std::clock();
  Loop.exec();
  const double Seconds = double(std::clock() - Before) / CLOCKS_PER_SEC;
  EXPECT_GE(Timer.EventCount(), 2u);
  EXPECT_LT(Seconds, 0.3);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
