/*
 * Tests how TProcess moves between idle, running, paused and aborted, the captions and
 * long-operation hook calls each change produces, how Interrupted waits out a pause, and how
 * UpdateDue spaces out updates. The fixture swaps in recording hooks in SetUp and puts the earlier
 * ones back in TearDown, so each test sees only its own cursor, pump and sound events. A test can
 * set OnPump to run a scripted action inside each event pump, for example ending a pause or
 * aborting from within a wait.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine/uProcess.h"
#include "framework/numbers/uClock.h"

namespace {

// Keeps every caption the process sets, in order, so a test can compare the whole sequence.
class TCaptionLog : public TProcessForm {
 public:
  void SetCaption(const std::string& Caption) override { Captions.push_back(Caption); }
  std::vector<std::string> Captions;
};

// Installs hooks that record cursors and sounds and run a scripted action per event pump.
class ProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    // SetLongOperationHooks hands back the hooks it replaces; keeping them in Previous lets
    // TearDown restore them. The three hooks are the cursor, the event pump and the sound, in that
    // order.
    Previous = SetLongOperationHooks({[this](TCursor Cursor) { Events.push_back("cursor " + std::to_string(Cursor)); },
                                      [this] {
                                        ++Pumps;
                                        if (OnPump) OnPump();
                                      },
                                      [this](const std::string& Sound) { Events.push_back("sound " + Sound); }});
  }
  void TearDown() override { SetLongOperationHooks(Previous); }

  TLongOperationHooks Previous;
  std::vector<std::string> Events;
  // Empty by default, in which case a pump is only counted.
  std::function<void()> OnPump;
  int Pumps = 0;
  TCaptionLog Form;
  // Members are constructed in declaration order, so Form already exists when Process takes its
  // address.
  TProcess Process{&Form};
};

// The window's drawing for the start of a run happens before the span, not in it.
TEST_F(ProcessTest, ResetStartPumpsEventsBeforeTheSpanBegins) {
  std::int64_t PumpedAt = 0;
  OnPump = [&] { PumpedAt = PerformanceCounter(); };
  Process.ResetStart();
  const std::int64_t Elapsed = Process.ElapsedTicks();
  const std::int64_t Started = PerformanceCounter() - Elapsed;  // not before the span's start
  EXPECT_EQ(Pumps, 1);
  // Started is the process's own start reading, so the pump must come no later than it.
  EXPECT_LE(PumpedAt, Started);
}

TEST_F(ProcessTest, StatusTransitionsAndCaptions) {
  EXPECT_TRUE(Process.Start());
  EXPECT_TRUE(Process.IsBusy());
  Process.Pause();
  EXPECT_EQ(Process.Status(), psPaused);
  EXPECT_FALSE(Process.Start()) << "a paused operation continues";
  EXPECT_EQ(Process.Status(), psRunning);
  Process.Abort();
  EXPECT_EQ(Process.Status(), psAborted);
  EXPECT_FALSE(Process.IsBusy());
  EXPECT_FALSE(Process.Start()) << "an aborted operation that has not finished refuses a new start";
  EXPECT_EQ(Process.Status(), psAborted);
  Process.Finish();
  EXPECT_EQ(Process.Status(), psIdle);

  // The idle caption is the name plus a trailing space, with no bracketed status.
  const std::vector<std::string> Expected = {"Torvane [Running]", "Torvane [Paused]", "Torvane [Running]",
                                             "Torvane [Aborted]", "Torvane "};
  EXPECT_EQ(Form.Captions, Expected);
  EXPECT_EQ(Pumps, 5) << "every change of status pumps events once";
  // Across the whole sequence only three hook events arrive: one cursor change, one sound, and the
  // cursor reset to 0.
  const std::vector<std::string> ExpectedEvents = {"cursor -19", "sound SystemAsterisk", "cursor 0"};
  EXPECT_EQ(Events, ExpectedEvents);
}

// On an idle process neither call changes the status or sets a caption.
TEST_F(ProcessTest, PauseAndAbortOnlyActOnARunningOperation) {
  Process.Pause();
  Process.Abort();
  EXPECT_EQ(Process.Status(), psIdle);
  EXPECT_TRUE(Form.Captions.empty());
  Process.Finish();
  EXPECT_TRUE(Form.Captions.empty()) << "no caption refresh when already idle";
  EXPECT_EQ(Events.back(), "cursor 0") << "but the cursor is restored";
}

TEST_F(ProcessTest, InterruptedWaitsOutAPauseAndLeavesItOutOfTheElapsedTime) {
  Process.Start();
  const std::int64_t Before = PerformanceCounter();
  Process.ResetStart();
  Process.Pause();
  const int PumpsBefore = Pumps;
  // The pause ends at the third pump of the wait: at least two 40 ms sleeps.
  OnPump = [&] {
    // A second Pause ends the pause, so the wait inside Interrupted returns after this pump.
    if (Pumps - PumpsBefore == 3) Process.Pause();
  };
  EXPECT_FALSE(Process.Interrupted());
  const std::int64_t Wall = PerformanceCounter() - Before;
  // 80 ms in counter ticks is PerformanceFrequency × 80 / 1000, rounded. The elapsed time must
  // fall short of the wall time by at least that much, showing that the paused stretch was not
  // counted.
  EXPECT_LE(Process.ElapsedTicks(), Wall - RoundDiv(PerformanceFrequency * 80, 1000));
}

TEST_F(ProcessTest, AbortWhilePausedEndsTheWait) {
  Process.Start();
  Process.Pause();
  OnPump = [&] { Process.Abort(); };
  // The abort comes from inside the pause's own pump, and it ends the wait.
  EXPECT_TRUE(Process.Interrupted());
  const int PumpsAfterAbort = Pumps;
  EXPECT_TRUE(Process.Interrupted());
  EXPECT_EQ(Pumps, PumpsAfterAbort) << "an aborted operation returns at once without pumping";
}

TEST_F(ProcessTest, UpdateDueGrantsAtMostOncePerInterval) {
  // One twenty-fifth of a second in counter ticks, so at most 25 updates a second.
  EXPECT_EQ(Process.UpdateInterval, RoundDiv(PerformanceFrequency, 25));
  EXPECT_TRUE(Process.UpdateDue()) << "the first call grants an update";
  EXPECT_FALSE(Process.UpdateDue());
}

}  // namespace
