// torvane-cli's progress line: how often it is drawn, how it reads the time
// left, and how it gives way to the lines after Ctrl+C.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/cli/uCliView.h"
#include "framework/numbers/uOutputFormat.h"

namespace {

constexpr std::int64_t Ms = 1000000;

TEST(TimeLeftText, ReadsAsADurationInItsTwoLargestUnits) {
  const struct {
    std::int64_t Milliseconds;
    const char* Text;
  } Cases[] = {
      {0, "0 s left"},
      {45000, "45 s left"},
      {59400, "59 s left"},
      {59600, "1 min 0 s left"},
      {689000, "11 min 29 s left"},
      {7380000, "2 h 3 min left"},
      {360000000, "100 h 0 min left"},
      {-5, "0 s left"},
  };
  for (const auto& Case : Cases) EXPECT_EQ(TimeLeftText(Case.Milliseconds), Case.Text) << Case.Milliseconds;
}

// A view on a terminal whose clock, stop signal and echo the test sets, and
// whose drawing it reads.
class CliViewTest : public testing::Test {
 protected:
  void SetUp() override {
    // The speed on the line is written in the locale's style.
    NumberLocale = TNumberLocale{};
    Options.Json = true;
  }
  void TearDown() override {
    if (Stream) std::fclose(Stream);
    std::free(Buffer);
  }
  TCliView& View(bool ShowProgress = true) {
    Shown.emplace(Options, ShowProgress);
    Stream = open_memstream(&Buffer, &Size);
    Shown->Terminal = {Stream, [this] { return Now; }, [this] { return Signal; }, [this] { return Echoes; }};
    TBenchmarkPlan Plan;
    Plan.BufferSize = 1048576;
    Shown->RunPlanned(Plan);
    return *Shown;
  }
  std::string Drawn() {
    std::fflush(Stream);
    return std::string(Buffer, Size);
  }

  TCliOptions Options;
  std::optional<TCliView> Shown;
  std::FILE* Stream = nullptr;
  char* Buffer = nullptr;
  std::size_t Size = 0;
  std::int64_t Now = 0;
  int Signal = 0;
  bool Echoes = true;
};

std::size_t Count(const std::string& Text, const std::string& Part) {
  std::size_t Found = 0;
  for (std::size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1)) ++Found;
  return Found;
}

// Positions come 25 times a second for two seconds: the line is drawn every
// quarter of a second, and once more when it reaches 100 %.
TEST_F(CliViewTest, RedrawsAtMostFourTimesASecondAndAtTheEnd) {
  TCliView& Cli = View();
  Cli.SetGaugeMax(100);
  for (int Beat = 1; Beat <= 50; ++Beat) {
    Now = Beat * 40 * Ms;
    Cli.SetGaugePosition(Beat);
  }
  const std::string Half = Drawn();
  EXPECT_EQ(Count(Half, "["), 8u) << Half;
  EXPECT_NE(Half.find("] 50%"), std::string::npos) << Half;
  EXPECT_TRUE(Half.ends_with(", 2 s left")) << Half;
  Now += 10 * Ms;
  Cli.SetGaugePosition(100);
  EXPECT_EQ(Count(Drawn(), "["), 9u);
  EXPECT_NE(Drawn().find("] 100%"), std::string::npos);
}

enum class TAfter : std::uint8_t { Nothing, Wiped, NewLine };

struct TStopCase {
  const char* Name;
  bool ShowProgress;
  bool Drawn;  // the progress line is on the screen
  int Signal;
  bool Echoes;
  TAfter After;
};

class StopLine : public CliViewTest, public testing::WithParamInterface<TStopCase> {};

// What the view writes before the next line: a "^C" the terminal wrote is
// ended with its line, once; otherwise the progress line is wiped.
TEST_P(StopLine, TheNextLineStartsOnARowOfItsOwn) {
  const TStopCase& Case = GetParam();
  TCliView& Cli = View(Case.ShowProgress);
  Cli.SetGaugeMax(100);
  if (Case.Drawn) Cli.SetGaugePosition(10);
  const std::size_t Before = Drawn().size();
  Signal = Case.Signal;
  Echoes = Case.Echoes;
  Cli.ClearProgress();
  const std::string After = Drawn().substr(Before);
  switch (Case.After) {
    case TAfter::Nothing:
      EXPECT_EQ(After, "");
      break;
    case TAfter::Wiped:
      EXPECT_TRUE(After.starts_with("\r") && After.ends_with("\r")) << After;
      EXPECT_EQ(After.find('\n'), std::string::npos) << After;
      break;
    case TAfter::NewLine:
      EXPECT_EQ(After, "\n");
      break;
  }
  Cli.ClearProgress();
  EXPECT_EQ(Drawn().substr(Before), After) << "once";
}

INSTANTIATE_TEST_SUITE_P(Cases, StopLine,
                         testing::Values(TStopCase{"EchoAfterTheProgressLine", true, true, 2, true, TAfter::NewLine},
                                         TStopCase{"EchoOnAnEmptyRow", true, false, 2, true, TAfter::NewLine},
                                         TStopCase{"NoEcho", true, true, 2, false, TAfter::Wiped},
                                         TStopCase{"Terminated", true, true, 15, true, TAfter::Wiped},
                                         TStopCase{"NoSignal", true, true, 0, true, TAfter::Wiped},
                                         TStopCase{"NoSignalNothingDrawn", true, false, 0, true, TAfter::Nothing},
                                         TStopCase{"NotOnATerminal", false, false, 2, true, TAfter::Nothing}),
                         [](const testing::TestParamInfo<TStopCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
