// torvane-cli's command line read into settings: what the program makes of
// each option, which a run shows only in part.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

#include "app/cli/uCliArguments.h"

namespace {

struct TParsed {
  TCliParse Outcome;
  TCliOptions Options;
  std::string Error;
  std::string Out;
};

// Builds an argv the way main receives it and parses it, so each case lists only the words after
// the program name.
TParsed Parse(const std::vector<std::string>& Arguments) {
  std::vector<const char*> Argv = {"torvane-cli"};
  // The c_str pointers stay valid only while Arguments lives, which covers the whole parse.
  for (const std::string& Argument : Arguments) Argv.push_back(Argument.c_str());
  TParsed Parsed;
  std::ostringstream Out;
  // The count includes the program name, so {"memory"} gives argc 2; help and version text goes to
  // the Out stream instead of standard output.
  Parsed.Outcome = ParseArguments(int(Argv.size()), Argv.data(), Parsed.Options, Out, Parsed.Error);
  Parsed.Out = Out.str();
  return Parsed;
}

// One accepted command line: Name labels a failure, and Holds checks the settings the parse should
// have produced.
struct TReading {
  const char* Name;
  std::vector<std::string> Arguments;
  std::function<bool(const TCliOptions&)> Holds;
};

TEST(CliArguments, OptionsBecomeTheSettingsARunUses) {
  // Captured by value in the relative-file case, which expects sub/t.tmp to be joined to the
  // current folder with a slash.
  const std::string Cwd = std::filesystem::current_path().string();
  // Each reading must parse to Run, and Holds then checks only the fields that case is about; for
  // example, --direct without --random must leave DirectRandom false.
  const TReading Readings[] = {
      {"DirectCountsOnlyWithRandom",
       {"read", "--file", "/t", "--direct"},
       [](const TCliOptions& O) { return !O.Settings.Measure.DirectRandom; }},
      {"DirectWithRandom",
       {"read", "--file", "/t", "--direct", "--random"},
       [](const TCliOptions& O) { return O.Settings.Measure.DirectRandom && O.Settings.Random; }},
      {"WordsInAnyLetterCase",
       {"WRITE", "--file", "/t", "--unit", "gib", "--data", "ZEROS", "--log", "debug"},
       [](const TCliOptions& O) {
         // The command, unit, data and log words are typed here in upper or lower case and must
         // still be recognised.
         return O.Settings.Test == TBenchmarkTest::Write && O.Settings.UnitIndex == 3 &&
                O.Settings.Measure.Data == TDataKind::Zeros && O.LogLevel == mlDebug;
       }},
      {"NoLatencyRecordsNone",
       {"memory", "--no-latency"},
       [](const TCliOptions& O) { return !O.Settings.Measure.RecordLatency; }},
      {"RelativeFileFromTheCurrentFolder",
       {"read", "--file", "sub/t.tmp"},
       [Cwd](const TCliOptions& O) { return O.Settings.FileName == Cwd + "/sub/t.tmp"; }},
      {"EnglishIsNoDictionary",
       {"read", "--file", "/t", "--language", "ENGLISH"},
       [](const TCliOptions& O) { return O.Language.empty(); }},
      {"SuiteKeepsItsOwnOptions",
       {"suite", "--file", "/t", "--no-history", "--json"},
       [](const TCliOptions& O) { return O.Suite && O.NoHistory && O.Json && O.Settings.FileName == "/t"; }},
      {"HistoryFilterInLowerCase",
       {"history", "--test", "READ", "--device", "/dev/sda1"},
       [](const TCliOptions& O) { return O.History && O.Filter.Test == "read" && O.Filter.Device == "/dev/sda1"; }},
      {"UnitsDefaultToMegabytes", {"memory"}, [](const TCliOptions& O) { return O.Units == TSpeedUnit::MBps; }},
      {"UnitsInAnyLetterCaseWithPerSecond",
       {"read", "--file", "/t", "--units", "mib/S"},
       [](const TCliOptions& O) { return O.Units == TSpeedUnit::MiBps; }},
      {"UnitsOfTheSuite",
       {"suite", "--file", "/t", "--units", "MiB"},
       [](const TCliOptions& O) { return O.Suite && O.Units == TSpeedUnit::MiBps; }},
      {"UnitsBeforeOrAfterHistory",
       {"--units", "MiB", "history", "--units", "MiB/s"},
       [](const TCliOptions& O) { return O.History && O.Units == TSpeedUnit::MiBps; }},
      {"HistoryWithoutFiltersListsEveryRun",
       {"history"},
       [](const TCliOptions& O) {
         const THistoryFilter& F = O.Filter;
         // With no filter option every filter field must test false, so none of them narrows what
         // history lists.
         return !F.Random && !F.BypassedCache && !F.WroteThrough && !F.QueueDepth && !F.Jobs && !F.Passes && !F.Outcome;
       }},
      {"HistoryFiltersOfHowARunRan",
       {"history", "--random", "--direct", "--no-write-through", "--queue-depth", "32", "--jobs", "4", "--passes", "3",
        "--outcome", "Aborted"},
       [](const TCliOptions& O) {
         // --direct is stored as BypassedCache and --no-write-through sets WroteThrough to false;
         // the counts arrive as numbers, and Aborted, capitalised, still names an outcome.
         const THistoryFilter& F = O.Filter;
         return F.Random == true && F.BypassedCache == true && F.WroteThrough == false && F.QueueDepth == 32 &&
                F.Jobs == 4 && F.Passes == 3 && F.Outcome == TRunOutcome::Aborted;
       }},
      {"HistoryFiltersTheOtherWay",
       {"history", "--sequential", "--buffered", "--write-through"},
       [](const TCliOptions& O) {
         // --sequential, --buffered and --write-through are the counterparts of --random, --direct
         // and --no-write-through, and fill the same fields the other way.
         const THistoryFilter& F = O.Filter;
         return F.Random == false && F.BypassedCache == false && F.WroteThrough == true;
       }},
  };
  for (const TReading& Reading : Readings) {
    const TParsed Parsed = Parse(Reading.Arguments);
    // ASSERT stops the test at the first reading that is not a Run, so later readings go
    // unchecked; the label carries the parser's error text.
    ASSERT_EQ(Parsed.Outcome, TCliParse::Run) << Reading.Name << ": " << Parsed.Error;
    EXPECT_TRUE(Reading.Holds(Parsed.Options)) << Reading.Name;
  }
}

// The whole message, where a run's stderr is only searched for a part of it.
TEST(CliArguments, RefusedCombinationsSayWhy) {
  // Each refusal is paired with its full message, which is compared exactly; an empty argument
  // list must still be refused because no test is named.
  const struct {
    std::vector<std::string> Arguments;
    std::string Error;
  } Cases[] = {
      {{"read", "--file", ""}, "--file: the name is empty"},
      {{"suite", "--file", ""}, "--file: the name is empty"},
      {{}, "test is required"},
      {{"--system", "history"}, "--system runs no test"},
      {{"read", "history"}, "history runs no test"},
      {{"--jobs", "2", "history"}, "--jobs is no option of history"},
      {{"read", "--random", "--direct", "--buffered"},
       "--direct bypasses the file cache and --buffered goes through it: choose one"},
      {{"memory", "--write-through"}, "--write-through applies to the read and write tests"},
      {{"read", "--units", "GB/s"}, "--units: unknown unit 'GB/s' (MB or MiB, also as MB/s or MiB/s)"},
      {{"history", "--units", "bytes"}, "--units: unknown unit 'bytes' (MB or MiB, also as MB/s or MiB/s)"},
      {{"history", "--outcome", "crashed"}, "--outcome: unknown outcome 'crashed' (done, aborted or failed)"},
      {{"history", "--random", "--sequential"}, "--random and --sequential exclude each other: choose one"},
      {{"history", "--direct", "--buffered"}, "--direct and --buffered exclude each other: choose one"},
      {{"history", "--write-through", "--no-write-through"},
       "--write-through and --no-write-through exclude each other: choose one"},
  };
  // Options before the command word are checked against it too, so --jobs 2 history is refused
  // because --jobs is no option of history.
  for (const auto& Case : Cases) {
    const TParsed Parsed = Parse(Case.Arguments);
    EXPECT_EQ(Parsed.Outcome, TCliParse::Refused) << Case.Error;
    // The comparison is exact, so any change to the wording or punctuation of a message fails
    // here.
    EXPECT_EQ(Parsed.Error, Case.Error);
  }
}

TEST(CliArguments, HelpAndVersionAreAnsweredOnOut) {
  // Both requests must end the parse as Answered rather than Run or Refused, with text printed to
  // Out that names the program.
  for (const char* Asked : {"--help", "--version"}) {
    const TParsed Parsed = Parse({Asked});
    EXPECT_EQ(Parsed.Outcome, TCliParse::Answered) << Asked;
    EXPECT_NE(Parsed.Out.find("torvane-cli"), std::string::npos) << Asked << ": " << Parsed.Out;
  }
}

}  // namespace
