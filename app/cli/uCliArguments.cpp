/*
 * Reads torvane-cli's command line with CLI11 into TCliOptions. ParseArguments registers every
 * option on one App and two subcommands, binding each either straight into Options or into a
 * TTyped of raw strings and flags, then parses. Help and the version end at parse time as
 * Answered, and a parse error as Refused. After a successful parse, Checked runs a fixed sequence
 * on the typed values: ChoiceError picks one command, an empty --file is refused, Complete
 * converts the words and names into settings, and SizeError, ReadHistoryFilter and Contradiction
 * then check what Complete produced. The first non-empty message ends the sequence and becomes
 * Error.
 */
#include "app/cli/uCliArguments.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <vector>

#include "app/cli/uCliSizes.h"
#include "app/engine/uTestFiles.h"
#include "app/report/uResultJson.h"
#include "framework/files/uProjectInfo.h"
#include "framework/numbers/uInputFormat.h"

namespace {

// Printed under the option list by --help, through App.footer in ParseArguments.
constexpr const char* Footer =
    "The test file is ~/Test.tmp unless --file names one; a relative name is taken\n"
    "from the current folder. Only a regular file (or a new name) can be a test file.\n"
    "A write empties only files that a Torvane write made and nobody changed since\n"
    "(they carry its mark); any other file, and a write larger than the free space,\n"
    "needs --force. A link that another user put in a shared folder such as /tmp\n"
    "is never followed, --force or not.\n"
    "Sizes may end in a unit: --size 1G, --size 1.5GiB, --buffer 4k (k, M, G or T,\n"
    "with or without iB, any letter case: powers of 1024). Without one a size is\n"
    "in --unit (--size 1.5 --unit GiB is 1.5 GiB) and a block size in bytes. Sizes\n"
    "may be formulas: --size \"2^10\", --buffer \"32*1024\", or min and max; a unit\n"
    "applies to the whole formula (--buffer \"2*512k\" is 1 MiB, --size \"1+1G\" is\n"
    "2 GiB). The size is rounded to whole blocks.\n"
    "Sequential runs bypass the file cache unless --buffered, so --direct matters\n"
    "only with --random. With --passes the lines add each pass and the best, median\n"
    "and mean speed; --details adds IOPS and the latency percentiles.\n"
    "torvane-cli suite [--file, --size, --unit, --keep, --force, --json] runs eight\n"
    "tests on one file (sequential 1 MiB and random 4 KiB, write then read, deep\n"
    "and shallow queues) and prints them as one table.\n"
    "Every run is stored in the run history unless --no-history; torvane-cli\n"
    "history [--device NAME] [--test TEST] [--json] lists the stored runs, with\n"
    "how each ran and how it ended; history --help lists its filters.\n"
    "--units MB or MiB sets the unit of the speeds in the progress line and the\n"
    "tables (default MB, 10^6 bytes per second); the four result lines keep theirs.\n"
    "Ctrl+C or SIGTERM aborts the run: its lines are still printed and the test\n"
    "file removed (unless --keep); a second one ends at once.\n"
    "--system prints what the program knows of this machine (with --json as one\n"
    "object) and runs no test.\n"
    "Exit status: 0 done, 1 failed, 2 bad arguments or a refused file,\n"
    "130 after Ctrl+C, 143 after SIGTERM.";

// TestCheck takes its three accepted words from this array by position, and Complete matches the
// typed word against every entry.
constexpr std::array<TBenchmarkTest, 3> Tests = {TBenchmarkTest::Read, TBenchmarkTest::Write, TBenchmarkTest::Memory};

std::string Lower(std::string Text) {
  // The cast to unsigned char keeps std::tolower defined for bytes above 127 when char is signed.
  std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return Text;
}

// Index of Name in Names, any letter case; -1 when missing.
template <typename TNames>
int IndexOf(const TNames& Names, const std::string& Name) {
  // Both sides are lowered, so "mib" finds "MiB"; the first match wins, and std::size serves both
  // arrays and vectors.
  for (std::size_t i = 0; i < std::size(Names); ++i)
    if (Lower(std::string(Names[i])) == Lower(Name)) return int(i);
  return -1;
}

// The check of a test's word: read, write or memory in any letter case.
CLI::IsMember TestCheck() {
  // The word is refused at parse time unless it is one of the three test names in some letter
  // case, so Checked only sees valid words or an empty string.
  return CLI::IsMember(
      {std::string(TestName(Tests[0])), std::string(TestName(Tests[1])), std::string(TestName(Tests[2]))},
      CLI::ignore_case);
}

// The log's level names, as "--log" takes them.
std::vector<std::string> LevelNames() {
  std::vector<std::string> Names;
  // Walks the levels from mlConfirmation to mlNone inclusive, so a name's position in this list is
  // what LevelIndex returns.
  for (int Level = mlConfirmation; Level <= mlNone; ++Level) Names.push_back(MessageLevelStr(TMessageLevel(Level)));
  return Names;
}

// The list is rebuilt on each call; an unknown name gives -1.
int LevelIndex(const std::string& Name) { return IndexOf(LevelNames(), Name); }

std::string LevelList() {
  std::string List;
  // Joins the names with ", ", for example "A, B, C", with no separator before the first.
  for (const std::string& Name : LevelNames()) List += (List.empty() ? "" : ", ") + Name;
  return List;
}

std::string VersionText() { return "torvane-cli " + GetProjectInfo(piFileVersion); }

// Like the other checks below, this follows CLI11's rule that an empty string accepts the text and
// any other string is the error shown.
std::string UnitCheck(const std::string& Text) {
  return IndexOf(SizeUnitNames, Text) < 0 ? "unknown unit '" + Text + "' (bytes, KiB, MiB, GiB or TiB)" : std::string();
}

std::string DataCheck(const std::string& Text) {
  return IndexOf(DataKindNames, Text) < 0 ? "unknown data '" + Text + "' (pattern, random or zeros)" : std::string();
}

std::string UnitsCheck(const std::string& Text) {
  // ParseSpeedUnit returns an empty optional for unknown text; Complete calls it again to get the
  // value.
  return ParseSpeedUnit(Text) ? std::string() : "unknown unit '" + Text + "' (MB or MiB, also as MB/s or MiB/s)";
}

std::string OutcomeCheck(const std::string& Text) {
  return IndexOf(OutcomeNames, Text) < 0 ? "unknown outcome '" + Text + "' (done, aborted or failed)" : std::string();
}

// The history's filters of how a run ran, as typed: pairs of flags that say yes or no.
struct THistoryTyped {
  // Each pair filters one way a run ran: both false means no filter, and both true is refused by
  // Either.
  bool Random = false, Sequential = false;
  bool Direct = false, Buffered = false;
  bool WriteThrough = false, NoWriteThrough = false;
  std::string Outcome;
  int QueueDepth = 0, Jobs = 0, Passes = 0;
  // The option pointers let ReadHistoryFilter ask count(), so a number filters only when it was
  // typed.
  CLI::Option *QueueDepthOption = nullptr, *JobsOption = nullptr, *PassesOption = nullptr;
};

// What the command line says beyond the settings themselves, read after parsing.
struct TTyped {
  std::string Test;
  // Each default is a valid name, so Complete's lookups find an index even when the option was not
  // given.
  std::string Units = std::string(SpeedUnitName(DefaultSpeedUnit));
  THistoryTyped Filter;
  std::string Unit = "MiB";
  std::string Data = std::string(DataKindNames[0]);
  std::string LogLevel = MessageLevelStr(mlInformation);
  bool Direct = false;
  bool NoLatency = false;
  // Both --file options are kept so that Checked can refuse an explicit empty name from either the
  // main command or the suite.
  CLI::Option* File = nullptr;
  CLI::Option* SuiteFile = nullptr;
  // Checked reads parsed() from these to set Options.Suite and Options.History.
  CLI::App* Suite = nullptr;
  CLI::App* History = nullptr;
};

void AddUnitsOption(CLI::App& App, TTyped& Typed) {
  // Registered on both the main App and history, both bound to the same Typed.Units.
  App.add_option("--units", Typed.Units,
                 "MB or MiB (also MB/s, MiB/s), any letter case: the unit of the speeds in the progress line and "
                 "the tables (default MB); the result lines keep theirs")
      ->check(UnitsCheck);
}

// The options a single test and the suite share: where the file is, how large, and what becomes of it.
void AddFileOptions(CLI::App& App, TCliOptions& Options, TTyped& Typed, CLI::Option*& File) {
  TBenchmarkSettings& Settings = Options.Settings;
  // File is written through the reference, so the main App and the suite each keep a pointer to
  // their own --file.
  File = App.add_option("--file", Settings.FileName, "test file (default: ~/Test.tmp)");
  App.add_option("--size", Settings.FileSizeText,
                 "file size in units of --unit (default 32), or with a unit of its own: 512k, 1.5G, 2TiB");
  App.add_option("--unit", Typed.Unit,
                 "bytes, KiB, MiB, GiB or TiB, any letter case (default MiB); not with a --size that has a unit")
      ->check(UnitCheck);
  // The suite registers these too, on the same fields of Options, so the flags mean the same
  // either way.
  App.add_flag("--keep", Options.Keep, "keep the test file (default: delete it at the end)");
  App.add_flag("--force", Options.Force, "empty a file that no Torvane write made; write beyond the free space");
  App.add_flag("--json", Options.Json, "print one JSON object instead of the result lines");
  AddUnitsOption(App, Typed);
}

// How a single test moves its blocks: the four choices of the window's main panel.
void AddTransferOptions(CLI::App& App, TBenchmarkSettings& Settings) {
  // --buffer and --bs fill the same text; SizeError refuses both at once and names the one that
  // was typed.
  App.add_option("--buffer", Settings.BufferSizeText,
                 "block size in bytes, 1 to 1073741824 (default 32768), or with a unit: 4k, 1M");
  App.add_option("--bs", Settings.BufferSizeText, "another name for --buffer");
  // Random is stored as typed; --direct goes to Typed and only takes effect together with --random
  // in Complete.
  App.add_flag("--random", Settings.Random, "random positions (through the system's file cache unless --direct)");
  App.add_flag("--buffered", Settings.ThroughCache, "go through the system's file cache (default: bypass it)");
  App.add_flag("--write-through", Settings.WriteThrough, "each write reaches the device before it completes");
}

// How a test measures beyond the four choices of the window's main panel.
void AddMeasureOptions(CLI::App& App, TCliOptions& Options, TTyped& Typed) {
  TMeasureSettings& Measure = Options.Settings.Measure;
  // CLI::Range refuses a value outside 1 to MaxQueueDepth during parsing, before Checked runs.
  App.add_option("--queue-depth", Measure.QueueDepth, "requests in flight per job, 1 to 256 (default 1)")
      ->check(CLI::Range(1, MaxQueueDepth));
  App.add_option("--jobs", Measure.Jobs, "threads, each moving its share of the blocks, 1 to 64 (default 1)")
      ->check(CLI::Range(1, MaxJobs));
  App.add_flag("--direct", Typed.Direct,
               "with --random: random whole blocks bypassing the file cache (sequential runs bypass it "
               "already, so alone it changes nothing)");
  App.add_option("--passes", Measure.Passes, "counted runs of the test, 1 to 100 (default 1)")
      ->check(CLI::Range(1, MaxPasses));
  App.add_flag("--warmup", Measure.Warmup, "one more run first that is not counted");
  App.add_option("--data", Typed.Data, "what a write puts in its blocks: pattern, random or zeros (default pattern)")
      ->check(DataCheck);
  App.add_flag("--verify", Measure.Verify, "read a write back after the measured span and compare it");
  App.add_flag("--cold", Measure.Cold, "drop the file's cached pages before a read");
  App.add_flag("--details", Options.Details, "print IOPS and the latency percentiles under the result lines");
  // Stored inverted: Complete sets RecordLatency to the opposite of this flag.
  App.add_flag("--no-latency", Typed.NoLatency, "record no block's duration (for benchmarks of the program)");
}

void AddOtherOptions(CLI::App& App, TCliOptions& Options, TTyped& Typed) {
  App.add_flag("--system", Options.System,
               "print the system's facts (processor, memory, system, the storage of the proposed test files) "
               "instead of running a test");
  App.add_flag("--dry-run", Options.DryRun,
               "read the settings as a run would, print the header line (or the JSON object without the "
               "measured fields) and stop: nothing is allocated, opened or transferred");
  App.add_option("--language", Options.Language,
                 "translate the result lines with the dictionary Languages/NAME.csv beside the program "
                 "(default: English)")
      ->type_name("NAME");
  // The check accepts any letter case through LevelIndex, and the message lists the valid names
  // again.
  App.add_option("--log", Typed.LogLevel,
                 "log lines from this level on: " + LevelList() + ", any letter case (default Information)")
      ->check([](const std::string& Text) {
        return LevelIndex(Text) < 0 ? "unknown level '" + Text + "' (" + LevelList() + ")" : std::string();
      });
}

void AddSuite(CLI::App& App, TCliOptions& Options, TTyped& Typed) {
  // The suite gets its own --unit option; SizeError adds its count to the main one.
  Typed.Suite = App.add_subcommand(
      "suite", "run eight tests on one file (sequential 1 MiB and random 4 KiB, write then read) as one table");
  AddFileOptions(*Typed.Suite, Options, Typed, Typed.SuiteFile);
  // Bound to the same NoHistory as the main App's --no-history.
  Typed.Suite->add_flag("--no-history", Options.NoHistory, "store none of the cases in the run history");
}

// How a listed run ran: each filter lets only the runs through that ran so.
void AddHistoryFilters(CLI::App& History, THistoryTyped& Filter) {
  History.add_flag("--random", Filter.Random, "only runs at random positions");
  History.add_flag("--sequential", Filter.Sequential, "only sequential runs");
  History.add_flag("--direct", Filter.Direct, "only runs that bypassed the file cache");
  History.add_flag("--buffered", Filter.Buffered, "only runs through the file cache");
  History.add_flag("--write-through", Filter.WriteThrough, "only writes that went through to the device");
  History.add_flag("--no-write-through", Filter.NoWriteThrough, "only runs without write-through");
  // add_option returns the option, and check returns it again, so the pointer is stored after the
  // check is attached.
  Filter.QueueDepthOption = History.add_option("--queue-depth", Filter.QueueDepth, "only runs at this queue depth")
                                ->check(CLI::Range(1, MaxQueueDepth));
  Filter.JobsOption =
      History.add_option("--jobs", Filter.Jobs, "only runs with this many jobs")->check(CLI::Range(1, MaxJobs));
  Filter.PassesOption =
      History.add_option("--passes", Filter.Passes, "only runs of this many passes")->check(CLI::Range(1, MaxPasses));
  History.add_option("--outcome", Filter.Outcome, "only runs that ended so: done, aborted or failed, any letter case")
      ->check(OutcomeCheck);
}

void AddHistory(CLI::App& App, TCliOptions& Options, TTyped& Typed) {
  Typed.History = App.add_subcommand("history", "list the stored runs, oldest first");
  Typed.History->add_option("--device", Options.Filter.Device, "only runs on this device, mount point or model");
  Typed.History->add_option("--test", Options.Filter.Test, "only runs of this test: read, write or memory")
      ->check(TestCheck());
  Typed.History->add_flag("--json", Options.Json, "print one JSON array instead of the table");
  AddUnitsOption(*Typed.History, Typed);
  AddHistoryFilters(*Typed.History, Typed.Filter);
  // import is a subcommand of history; ->required() applies to its "file" positional, so import
  // without a file fails the parse.
  Typed.History
      ->add_subcommand("import",
                       "add the runs that torvane-cli or torvane-mpi printed with --json (here or on "
                       "other machines), skipping those the history holds")
      ->add_option("file", Options.ImportFiles, "files of JSON results")
      ->required();
}

// Options of a single test given to the suite, or to --system; empty when none.
std::string StrayOption(const CLI::App& App) {
  // Only App's own options are counted; any given one other than --log, --language, --system and
  // --units makes the whole command refused.
  for (const CLI::Option* Option : App.get_options()) {
    const std::string Name = Option->get_name();
    if (Option->count() > 0 && Name != "--log" && Name != "--language" && Name != "--system" && Name != "--units")
      return Name;
  }
  return {};
}

// What only the read and write tests heed: the memory test refuses them rather than ignore them.
constexpr std::array<const char*, 10> FileTestOptions = {"--file",     "--keep",          "--force",  "--random",
                                                         "--buffered", "--write-through", "--direct", "--queue-depth",
                                                         "--jobs",     "--data"};

// Combinations that cannot run as asked; empty when the options fit together.
std::string Contradiction(const TCliOptions& Options, const TTyped& Typed, const CLI::App& App) {
  const TBenchmarkSettings& Settings = Options.Settings;
  // Only the two typed flags are compared, whether or not --random was given.
  if (Typed.Direct && Settings.ThroughCache)
    return "--direct bypasses the file cache and --buffered goes through it: choose one";
  if (Settings.Measure.Verify && Settings.Test != TBenchmarkTest::Write) return "--verify applies to the write test";
  if (Settings.Measure.Cold && Settings.Test != TBenchmarkTest::Read) return "--cold applies to the read test";
  // Memory is refused as soon as any of the listed options was given, even with its default value.
  if (Settings.Test == TBenchmarkTest::Memory)
    for (const char* Name : FileTestOptions)
      if (App.get_option(Name)->count() > 0) return std::string(Name) + " applies to the read and write tests";
  return {};
}

// Yes (the first flag), no (the second) or either (none); Error when both were given.
std::optional<bool> Either(bool Yes, bool No, const char* YesName, const char* NoName, std::string& Error) {
  // Each call assigns Error, so when two pairs conflict the message names the last one.
  if (Yes && No) Error = std::string(YesName) + " and " + NoName + " exclude each other: choose one";
  // Trace: (true,false) gives true, (false,true) gives false, and (false,false) or (true,true)
  // gives no filter.
  if (Yes == No) return std::nullopt;
  return Yes;
}

// The history's filters from what was typed; empty when they fit together.
std::string ReadHistoryFilter(const THistoryTyped& Typed, THistoryFilter& Filter) {
  std::string Error;
  Filter.Random = Either(Typed.Random, Typed.Sequential, "--random", "--sequential", Error);
  Filter.BypassedCache = Either(Typed.Direct, Typed.Buffered, "--direct", "--buffered", Error);
  Filter.WroteThrough =
      Either(Typed.WriteThrough, Typed.NoWriteThrough, "--write-through", "--no-write-through", Error);
  // A number filters only when its option was typed; otherwise the filter stays empty.
  auto Number = [](const CLI::Option* Option, int Value) {
    return Option->count() > 0 ? std::optional<int>(Value) : std::nullopt;
  };
  Filter.QueueDepth = Number(Typed.QueueDepthOption, Typed.QueueDepth);
  Filter.Jobs = Number(Typed.JobsOption, Typed.Jobs);
  Filter.Passes = Number(Typed.PassesOption, Typed.Passes);
  // OutcomeCheck already refused unknown text, so the index here is never -1.
  if (!Typed.Outcome.empty()) Filter.Outcome = TRunOutcome(IndexOf(OutcomeNames, Typed.Outcome));
  return Error;
}

// The sizes read with their units as the run reads them; empty when it takes them.
std::string SizeError(TCliOptions& Options, const TTyped& Typed, const CLI::App& App) {
  // Counts --unit from both the main App and the suite, since either one may have read it.
  const bool UnitGiven = App.get_option("--unit")->count() + Typed.Suite->get_option("--unit")->count() > 0;
  const bool Alias = App.get_option("--bs")->count() > 0;
  if (Alias && App.get_option("--buffer")->count() > 0) return "--bs is another name for --buffer: give one of them";
  const std::string Buffer = Alias ? "--bs" : "--buffer";
  // Runs after Complete, so Settings already carries the unit index and the absolute file name.
  return ReadCliSizes(Options.Settings, UnitGiven, {"--size", Buffer});
}

// The test's word, the suite or --system: exactly one of them.
std::string ChoiceError(const TCliOptions& Options, const CLI::App& App, const TTyped& Typed) {
  // Each command adds one; for example "read suite" makes 2 and gets "suite runs its own tests",
  // while anything with --system gets the --system message first.
  const int Chosen = int(!Typed.Test.empty()) + int(Options.Suite) + int(Options.History) + int(Options.System);
  if (Chosen == 0) return "test is required";
  if (Chosen > 1)
    return Options.System    ? "--system runs no test"
           : Options.History ? "history runs no test"
                             : "suite runs its own tests";
  // The name is used only when suite or history was chosen.
  const char* Command = Options.Suite ? "suite" : "history";
  if ((Options.Suite || Options.History) && !StrayOption(App).empty())
    return StrayOption(App) + " is no option of " + Command;
  return {};
}

// The settings from what was typed, the file name made absolute.
void Complete(TCliOptions& Options, const TTyped& Typed) {
  TBenchmarkSettings& Settings = Options.Settings;
  for (TBenchmarkTest Each : Tests)
    if (Lower(Typed.Test) == TestName(Each)) Settings.Test = Each;
  // The checks already refused unknown names, so these indexes are valid; the defaults in TTyped
  // cover options that were not given.
  Settings.UnitIndex = IndexOf(SizeUnitNames, Typed.Unit);
  Settings.Measure.Data = TDataKind(IndexOf(DataKindNames, Typed.Data));
  Settings.Measure.DirectRandom = Typed.Direct && Settings.Random;
  Settings.Measure.RecordLatency = !Typed.NoLatency;
  Options.LogLevel = TMessageLevel(LevelIndex(Typed.LogLevel));
  Options.Units = ParseSpeedUnit(Typed.Units).value_or(DefaultSpeedUnit);
  // "English" in any letter case means no dictionary, which StartLanguage treats as nothing to
  // load.
  if (Lower(Options.Language) == "english") Options.Language.clear();
  // A terminal user means the current folder; the engine gets an absolute name.
  Settings.FileName = Settings.FileName.empty() ? TestFileProposals().front()
                                                : ResolveTestFileName(Settings.FileName, TNameBase::CurrentFolder);
}

// What was read, checked as a whole; empty when it can run.
std::string Checked(TCliOptions& Options, const TTyped& Typed, const CLI::App& App) {
  // Read from the subcommands before ChoiceError, which counts them.
  Options.Suite = Typed.Suite->parsed();
  Options.History = Typed.History->parsed();
  // The history filter's test word is stored lower-case, whatever case was typed.
  Options.Filter.Test = Lower(Options.Filter.Test);
  if (std::string Error = ChoiceError(Options, App, Typed); !Error.empty()) return Error;
  // Runs before Complete, because Complete would replace an empty name with the first proposed
  // test file.
  for (const CLI::Option* File : {Typed.File, Typed.SuiteFile})
    if (File->count() > 0 && Options.Settings.FileName.empty()) return "--file: the name is empty";
  Complete(Options, Typed);
  if (std::string Error = SizeError(Options, Typed, App); !Error.empty()) return Error;
  if (std::string Error = ReadHistoryFilter(Typed.Filter, Options.Filter); !Error.empty()) return Error;
  return Contradiction(Options, Typed, App);
}

}  // namespace

TCliParse ParseArguments(int Argc, const char* const* Argv, TCliOptions& Options, std::ostream& Out,
                         std::string& Error) {
  // The second argument is the program name shown in the usage line.
  CLI::App App{"Measures how fast a storage device (or main memory) moves data.", "torvane-cli"};
  App.footer(Footer);
  // CLI11 raises a Success for --version as it does for --help, and both are caught below.
  App.set_version_flag("--version", VersionText());
  TTyped Typed;
  App.add_option("test", Typed.Test, "read, write or memory")->check(TestCheck());
  AddFileOptions(App, Options, Typed, Typed.File);
  AddTransferOptions(App, Options.Settings);
  AddMeasureOptions(App, Options, Typed);
  AddOtherOptions(App, Options, Typed);
  App.add_flag("--no-history", Options.NoHistory, "do not store the run in the run history");
  AddSuite(App, Options, Typed);
  AddHistory(App, Options, Typed);
  try {
    App.parse(Argc, Argv);
  } catch (const CLI::Success& Done) {
    // App.exit writes the help or version text to Out; ReadTestOptions in torvane-mpi uses this to
    // capture torvane-cli's help.
    App.exit(Done, Out);
    return TCliParse::Answered;
  } catch (const CLI::ParseError& Failure) {
    Error = Failure.what();
    return TCliParse::Refused;
  }
  // Runs only after a successful parse, so every value bound to Options or Typed has already
  // passed its own check.
  Error = Checked(Options, Typed, App);
  return Error.empty() ? TCliParse::Run : TCliParse::Refused;
}
