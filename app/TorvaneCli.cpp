// torvane-cli: the benchmark for terminals, scripts and servers. Prints the
// lines of the window's panel, or one JSON object.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/engine/uBenchmark.h"
#include "app/history/uHistory.h"
#include "app/engine/uProcess.h"
#include "app/report/uResultJson.h"
#include "app/report/uResultText.h"
#include "app/engine/uSuite.h"
#include "app/engine/uTestFiles.h"
#include "app/report/uTextTable.h"
#include "framework/files/uEscapes.h"
#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "framework/messages/uLog.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uClock.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"
#include "framework/shell/uDictionaryFile.h"
#include "framework/shell/uSystemFacts.h"
#include "platform/uOsClock.h"
#include "platform/uOsConsole.h"
#include "platform/uOsFile.h"
#include "platform/uOsSystem.h"

namespace {

using json = nlohmann::ordered_json;

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

constexpr const char* Footer =
    "The test file is ~/Test.tmp unless --file names one; a relative name is taken\n"
    "from the current folder. Only a regular file (or a new name) can be a test file.\n"
    "A write empties only files that a Torvane write made and nobody changed since\n"
    "(they carry its mark); any other file, and a write larger than the free space,\n"
    "needs --force. A link that another user put in a shared folder such as /tmp\n"
    "is never followed, --force or not.\n"
    "Sizes may be formulas: --size \"2^10\", --buffer \"32*1024\", or min and max;\n"
    "--size 1.5 --unit GiB is 1.5 GiB. The size is rounded to whole blocks.\n"
    "Sequential runs bypass the file cache unless --buffered, so --direct matters\n"
    "only with --random. With --passes the lines add each pass and the best, median\n"
    "and mean speed; --details adds IOPS and the latency percentiles.\n"
    "torvane-cli suite [--file, --size, --unit, --keep, --force, --json] runs eight\n"
    "tests on one file (sequential 1 MiB and random 4 KiB, write then read, deep\n"
    "and shallow queues) and prints them as one table.\n"
    "Every run is stored in the run history unless --no-history; torvane-cli\n"
    "history [--device NAME] [--test TEST] [--json] lists the stored runs.\n"
    "Ctrl+C or SIGTERM aborts the run: its lines are still printed and the test\n"
    "file removed (unless --keep); a second one ends at once.\n"
    "--system prints what the program knows of this machine (with --json as one\n"
    "object) and runs no test.\n"
    "Exit status: 0 done, 1 failed, 2 bad arguments or a refused file,\n"
    "130 after Ctrl+C, 143 after SIGTERM.";

struct TCliOptions {
  TBenchmarkSettings Settings;
  bool Keep = false;
  bool Force = false;
  bool Json = false;
  bool DryRun = false;
  bool System = false;
  bool Suite = false;    // the suite instead of one test
  bool History = false;  // the stored runs instead of a test
  bool NoHistory = false;
  THistoryFilter Filter;  // of the stored runs listed
  bool Details = false;   // IOPS and latency under the four lines
  // The log's threshold for the run.
  TMessageLevel LogLevel = mlInformation;
  // A dictionary's name; empty for English.
  std::string Language;
};

std::string Lower(std::string Text) {
  std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return Text;
}

// Index of Name in Names, any letter case; -1 when missing.
template <typename TNames>
int IndexOf(const TNames& Names, const std::string& Name) {
  for (std::size_t i = 0; i < std::size(Names); ++i)
    if (Lower(std::string(Names[i])) == Lower(Name)) return int(i);
  return -1;
}

// Bad output (a closed pipe, a full disk) is a failure too.
int Printed(int Code) {
  std::cout.flush();
  return std::cout.good() && std::fflush(stdout) == 0 ? Code : ExitFailure;
}

// The log's level names, as "--log" takes them.
std::vector<std::string> LevelNames() {
  std::vector<std::string> Names;
  for (int Level = mlConfirmation; Level <= mlNone; ++Level) Names.push_back(MessageLevelStr(TMessageLevel(Level)));
  return Names;
}

int LevelIndex(const std::string& Name) { return IndexOf(LevelNames(), Name); }

std::string LevelList() {
  std::string List;
  for (const std::string& Name : LevelNames()) List += (List.empty() ? "" : ", ") + Name;
  return List;
}

std::string VersionText() { return "torvane-cli " + GetProjectInfo(piFileVersion); }

// One message on one line of stderr: a name in it may hold any byte (EscapeBytes).
void Say(const std::string& Message) { std::cerr << "torvane-cli: " << EscapeBytes(Message) << '\n'; }

int UsageError(const std::string& Message) {
  Say(Message);
  std::cerr << "Try 'torvane-cli --help'.\n";
  return ExitUsage;
}

std::string UnitCheck(const std::string& Text) {
  return IndexOf(SizeUnitNames, Text) < 0 ? "unknown unit '" + Text + "' (bytes, KiB, MiB, GiB or TiB)" : std::string();
}

std::string DataCheck(const std::string& Text) {
  return IndexOf(DataKindNames, Text) < 0 ? "unknown data '" + Text + "' (pattern, random or zeros)" : std::string();
}

// What the command line says beyond the settings themselves, read after parsing.
struct TTyped {
  std::string Test;
  std::string Unit = "MiB";
  std::string Data = std::string(DataKindNames[0]);
  std::string LogLevel = MessageLevelStr(mlInformation);
  bool Direct = false;
  bool NoLatency = false;
  CLI::Option* File = nullptr;
  CLI::Option* SuiteFile = nullptr;
  CLI::App* Suite = nullptr;
  CLI::App* History = nullptr;
};

// The options a single test and the suite share: where the file is, how large, and what becomes of it.
void AddFileOptions(CLI::App& App, TCliOptions& Options, TTyped& Typed, CLI::Option*& File) {
  TBenchmarkSettings& Settings = Options.Settings;
  File = App.add_option("--file", Settings.FileName, "test file (default: ~/Test.tmp)");
  App.add_option("--size", Settings.FileSizeText, "file size in units of --unit (default 32)");
  App.add_option("--unit", Typed.Unit, "bytes, KiB, MiB, GiB or TiB, any letter case (default MiB)")->check(UnitCheck);
  App.add_flag("--keep", Options.Keep, "keep the test file (default: delete it at the end)");
  App.add_flag("--force", Options.Force, "empty a file that no Torvane write made; write beyond the free space");
  App.add_flag("--json", Options.Json, "print one JSON object instead of the result lines");
}

// How a test measures beyond the four choices of the window's main panel.
void AddMeasureOptions(CLI::App& App, TCliOptions& Options, TTyped& Typed) {
  TMeasureSettings& Measure = Options.Settings.Measure;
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
  App.add_option("--log", Typed.LogLevel,
                 "log lines from this level on: " + LevelList() + ", any letter case (default Information)")
      ->check([](const std::string& Text) {
        return LevelIndex(Text) < 0 ? "unknown level '" + Text + "' (" + LevelList() + ")" : std::string();
      });
}

void AddSuite(CLI::App& App, TCliOptions& Options, TTyped& Typed) {
  Typed.Suite = App.add_subcommand(
      "suite", "run eight tests on one file (sequential 1 MiB and random 4 KiB, write then read) as one table");
  AddFileOptions(*Typed.Suite, Options, Typed, Typed.SuiteFile);
  Typed.Suite->add_flag("--no-history", Options.NoHistory, "store none of the cases in the run history");
}

void AddHistory(CLI::App& App, TCliOptions& Options, TTyped& Typed) {
  static constexpr TBenchmarkTest Tests[] = {TBenchmarkTest::Read, TBenchmarkTest::Write, TBenchmarkTest::Memory};
  Typed.History = App.add_subcommand("history", "list the stored runs, oldest first");
  Typed.History->add_option("--device", Options.Filter.Device, "only runs on this device, mount point or model");
  Typed.History->add_option("--test", Options.Filter.Test, "only runs of this test: read, write or memory")
      ->check(CLI::IsMember(
          {std::string(TestName(Tests[0])), std::string(TestName(Tests[1])), std::string(TestName(Tests[2]))},
          CLI::ignore_case));
  Typed.History->add_flag("--json", Options.Json, "print one JSON array instead of the table");
}

// Options of a single test given to the suite, or to --system; empty when none.
std::string StrayOption(const CLI::App& App) {
  for (const CLI::Option* Option : App.get_options()) {
    const std::string Name = Option->get_name();
    if (Option->count() > 0 && Name != "--log" && Name != "--language" && Name != "--system") return Name;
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
  if (Typed.Direct && Settings.ThroughCache)
    return "--direct bypasses the file cache and --buffered goes through it: choose one";
  if (Settings.Measure.Verify && Settings.Test != TBenchmarkTest::Write) return "--verify applies to the write test";
  if (Settings.Measure.Cold && Settings.Test != TBenchmarkTest::Read) return "--cold applies to the read test";
  if (Settings.Test == TBenchmarkTest::Memory)
    for (const char* Name : FileTestOptions)
      if (App.get_option(Name)->count() > 0) return std::string(Name) + " applies to the read and write tests";
  return {};
}

// The test's word, the suite or --system: exactly one of them.
std::string ChoiceError(const TCliOptions& Options, const CLI::App& App, const TTyped& Typed) {
  const int Chosen = int(!Typed.Test.empty()) + int(Options.Suite) + int(Options.History) + int(Options.System);
  if (Chosen == 0) return "test is required";
  if (Chosen > 1)
    return Options.System    ? "--system runs no test"
           : Options.History ? "history runs no test"
                             : "suite runs its own tests";
  const char* Command = Options.Suite ? "suite" : "history";
  if ((Options.Suite || Options.History) && !StrayOption(App).empty())
    return StrayOption(App) + " is no option of " + Command;
  return {};
}

// The settings from what was typed, the file name made absolute.
void Complete(TCliOptions& Options, const TTyped& Typed) {
  static constexpr TBenchmarkTest Tests[] = {TBenchmarkTest::Read, TBenchmarkTest::Write, TBenchmarkTest::Memory};
  TBenchmarkSettings& Settings = Options.Settings;
  for (TBenchmarkTest Each : Tests)
    if (Lower(Typed.Test) == TestName(Each)) Settings.Test = Each;
  Settings.UnitIndex = IndexOf(SizeUnitNames, Typed.Unit);
  Settings.Measure.Data = TDataKind(IndexOf(DataKindNames, Typed.Data));
  Settings.Measure.DirectRandom = Typed.Direct && Settings.Random;
  Settings.Measure.RecordLatency = !Typed.NoLatency;
  Options.LogLevel = TMessageLevel(LevelIndex(Typed.LogLevel));
  // A terminal user means the current folder; the engine gets an absolute name.
  Settings.FileName = Settings.FileName.empty() ? TestFileProposals().front()
                                                : ResolveTestFileName(Settings.FileName, TNameBase::CurrentFolder);
}

// Fills Options from the command line; returns an exit code when the program
// must end here (help, version, a bad argument), else -1.
int ParseArguments(int Argc, char** Argv, TCliOptions& Options) {
  static constexpr TBenchmarkTest Tests[] = {TBenchmarkTest::Read, TBenchmarkTest::Write, TBenchmarkTest::Memory};
  CLI::App App{"Measures how fast a storage device (or main memory) moves data.", "torvane-cli"};
  App.footer(Footer);
  App.set_version_flag("--version", VersionText());
  TBenchmarkSettings& Settings = Options.Settings;
  TTyped Typed;
  App.add_option("test", Typed.Test, "read, write or memory")
      ->check(CLI::IsMember(
          {std::string(TestName(Tests[0])), std::string(TestName(Tests[1])), std::string(TestName(Tests[2]))},
          CLI::ignore_case));
  AddFileOptions(App, Options, Typed, Typed.File);
  App.add_option("--buffer", Settings.BufferSizeText, "block size in bytes, 1 to 1073741824 (default 32768)");
  App.add_flag("--random", Settings.Random, "random positions (through the system's file cache unless --direct)");
  App.add_flag("--buffered", Settings.ThroughCache, "go through the system's file cache (default: bypass it)");
  App.add_flag("--write-through", Settings.WriteThrough, "each write reaches the device before it completes");
  AddMeasureOptions(App, Options, Typed);
  AddOtherOptions(App, Options, Typed);
  App.add_flag("--no-history", Options.NoHistory, "do not store the run in the run history");
  AddSuite(App, Options, Typed);
  AddHistory(App, Options, Typed);
  try {
    App.parse(Argc, Argv);
  } catch (const CLI::Success& Done) {
    return Printed(App.exit(Done));
  } catch (const CLI::ParseError& Error) {
    return UsageError(Error.what());
  }
  Options.Suite = Typed.Suite->parsed();
  Options.History = Typed.History->parsed();
  Options.Filter.Test = Lower(Options.Filter.Test);
  if (const std::string Error = ChoiceError(Options, App, Typed); !Error.empty()) return UsageError(Error);
  for (const CLI::Option* File : {Typed.File, Typed.SuiteFile})
    if (File->count() > 0 && Settings.FileName.empty()) return UsageError("--file: the name is empty");
  Complete(Options, Typed);
  if (const std::string Error = Contradiction(Options, Typed, App); !Error.empty()) return UsageError(Error);
  return -1;
}

// Messages go to stderr, one line each; questions get the negative answer.
class TCliPresenter {
 public:
  TDlgButton operator()(const TMessageRequest& Request) {
    // The message's own line breaks part its sentences; those in names are shown as escapes.
    std::string Text = Request.Text;
    std::replace(Text.begin(), Text.end(), '\n', ' ');
    std::vector<std::string> Args;
    for (const std::string& Arg : Request.Args) Args.push_back(EscapeBytes(Arg));
    std::cerr << "torvane-cli: " << MessageLevelStr(Request.Level) << ": " << ReplaceParam(EscapeBytes(Text), Args)
              << '\n';
    return Request.RetryQuestion ? dbIgnore : dbCancel;
  }
};

void Store(const TCliOptions& Options, TBenchmarkResult& Result);

// Prints the header line when a run starts and draws a progress line with the
// speed so far and the time left on a terminal. In the suite it names the case
// before the progress bar and stores each case as it ends.
class TCliView : public TSuiteView {
 public:
  TCliView(const TCliOptions& AOptions, bool AShowProgress)
      : Options(AOptions), ShowProgress(AShowProgress), Quiet(AOptions.Json || AOptions.Suite) {}

  // The rest of the lines follow once the run is stored.
  void RunPlanned(const TBenchmarkPlan& Plan) override {
    BufferSize = Plan.BufferSize;
    ClearProgress();
    if (!Quiet) std::cout << HeaderLine(Plan) << std::endl;
  }
  void SetGaugeMax(std::int64_t Max) override {
    GaugeMax = Max;
    StartTick = PerformanceCounter();
  }
  void SetGaugePosition(std::int64_t Position) override {
    if (ShowProgress && GaugeMax > 0) DrawProgress(Position);
  }
  void TestFileUsed(const TTestFile& File) override {
    TestFiles.push_back(File);
    if (!Options.Keep) os::SetLeftoverFile(File.Path, File.Facts.Device, File.Facts.Inode);
  }
  bool ConfirmOverwrite(const std::string& FileName) override {
    if (!Options.Force)
      Refusal = FileName + " exists and is not a file that a Torvane write left unchanged; use --force to overwrite it";
    return Options.Force;
  }
  bool ConfirmLowSpace(const std::string& FileName, std::int64_t Needed, std::int64_t Free) override {
    if (!Options.Force)
      Refusal = "the write needs " + FormatByteSize(Needed, nsPlain) + " but only " + FormatByteSize(Free, nsPlain) +
                " is free for " + FileName + "; use --force to write anyway";
    return Options.Force;
  }
  void CaseStarting(std::size_t Index, std::size_t Count, const TSuiteCase& Case) override {
    Label = "(" + std::to_string(Index + 1) + "/" + std::to_string(Count) + ") " + SuiteCaseName(Case) + " ";
  }
  void CaseRan(TBenchmarkResult& Result) override {
    ClearProgress();
    Store(Options, Result);
  }
  void ClearProgress() {
    if (Drawn) std::fprintf(stderr, "\r%*s\r", DrawnWidth, "");
    Drawn = false;
  }

  std::vector<TTestFile> TestFiles;
  std::string Refusal;

 private:
  void DrawProgress(std::int64_t Position);

  const TCliOptions& Options;
  bool ShowProgress;
  bool Quiet;
  std::string Label;  // before the progress bar: which case of the suite runs
  bool Drawn = false;
  int DrawnWidth = 0;
  std::int64_t GaugeMax = 0;
  std::int64_t StartTick = 0;
  std::int64_t BufferSize = 0;
};

void TCliView::DrawProgress(std::int64_t Position) {
  constexpr int Width = 30;
  const int Done = int(__int128(Position) * Width / GaugeMax);
  const std::int64_t Ns = TicksToNanoseconds(PerformanceCounter() - StartTick);
  std::string Figures;
  if (Ns > 0 && Position > 0) {
    const std::int64_t Speed = std::int64_t(__int128(Position) * BufferSize * 1000000000 / Ns);
    const std::int64_t LeftMs = std::int64_t(__int128(Ns) * (GaugeMax - Position) / Position / 1000000);
    Figures = "  " + FormatByteSize(Speed, nsLocale) + "/s, " + FormatDuration(LeftMs, dfSeconds, 0, false, nsLocale) +
              " s left";
  }
  const std::string Bar = Label + "[" + std::string(std::size_t(Done), '#') +
                          std::string(std::size_t(Width - Done), ' ') + "] " +
                          std::to_string(int(__int128(Position) * 100 / GaugeMax)) + "%" + Figures;
  ClearProgress();
  std::fputs(("\r" + Bar).c_str(), stderr);
  std::fflush(stderr);
  Drawn = true;
  DrawnWidth = int(Bar.size()) + 1;
}

// Valid UTF-8 whatever the file name: every string as JsonOutput escapes it.
void PrintJson(const json& Object) { std::cout << JsonOutput(Object) << std::endl; }

// What a run would do, from the settings read exactly as the run reads them.
int DryRun(const TCliOptions& Options) {
  try {
    const TBenchmarkPlan Plan = PlanBenchmark(Options.Settings);
    if (Options.Json)
      PrintJson(PlanJson(Plan));
    else
      std::cout << HeaderLine(Plan) << '\n';
  } catch (const EConvertError& Error) {
    Say(Error.what());
    return ExitUsage;
  }
  return Printed(ExitOk);
}

json SystemJson() {
  UpdateSystemInfo();
  const TSysInfo& Info = SystemInfo();
  const os::TSystemVersion& Version = Info.OSVersion;
  const os::TCpuSignature Decoded = os::DecodeSignature(Info.Signature);
  auto Hz = [](std::int64_t Value) { return Value > 0 ? json(Value) : json(); };
  json Storage = json::array();
  for (const TStorageFacts& Facts : KnownStorage()) {
    auto Text = [](const std::string& Value) { return Value.empty() ? json() : json(Value); };
    auto Bytes = [](std::int64_t Value) { return Value < 0 ? json() : json(Value); };
    Storage.push_back({{"test_file", Facts.TestFile},
                       {"mount_point", Text(Facts.MountPoint)},
                       {"file_system", Text(Facts.FileSystemType)},
                       {"device", Text(Facts.Device)},
                       {"model", Text(Facts.Model)},
                       {"size", Bytes(Facts.Size)},
                       {"free", Bytes(Facts.Free)}});
  }
  json Object = StampJson();
  Object.update(json{{"os",
                      {{"name", OSName(Version)},
                       {"system", Version.SysName},
                       {"build", Version.Version},
                       {"machine", Version.Machine},
                       {"distribution", Version.Distribution.PrettyName}}},
                     {"cpu",
                      {{"name", ProcessorText(Info)},
                       {"vendor", Info.Vendor},
                       {"signature", Info.Signature},
                       {"family", Decoded.Family},
                       {"model", Decoded.Model},
                       {"stepping", Decoded.Stepping},
                       {"processors", Info.Processors},
                       {"cores", Info.Cores > 0 ? json(Info.Cores) : json()},
                       {"stated_hz", Hz(Info.NominalHz)},
                       {"measured_hz", Hz(Info.ClockHz)},
                       {"compare_hz", Hz(Info.CompareHz)},
                       {"usage_percent", Info.Usage / 100.0}}},
                     {"counter_hz", Info.CounterHz},
                     {"memory", {{"total", Info.Memory.TotalPhys}, {"available", Info.Memory.AvailPhys}}},
                     {"swap", {{"total", Info.Memory.TotalSwap}, {"available", Info.Memory.AvailSwap}}},
                     {"storage", Storage}});
  return Object;
}

// One "Label: value" line per fact, the values aligned.
void PrintSystemLines() {
  UpdateSystemInfo();
  std::vector<TFactLine> Lines = SystemFactLines(SystemInfo(), nsLocale);
  for (const TStorageFacts& Facts : KnownStorage())
    Lines.push_back(
        {Translate("Storage"), Facts.MountPoint + " (" + Facts.TestFile + "): " + StorageText(Facts, nsLocale)});
  std::vector<TTextRow> Rows;
  for (const TFactLine& Line : Lines) Rows.push_back({Line.Label + ":", Line.Value});
  std::cout << TextTable(Rows, {TAlign::Left, TAlign::Left}, " ");
}

int PrintSystem(const TCliOptions& Options) {
  SetStorageSource(TestFileProposals);
  // The usage is measured between the first sample and the next.
  SystemInfo();
  os::SleepMs(200);
  if (Options.Json)
    PrintJson(SystemJson());
  else
    PrintSystemLines();
  return Printed(ExitOk);
}

int ExitCodeOf(const TBenchmarkResult& Result) {
  if (os::StopSignal() != 0) return 128 + os::StopSignal();
  return Result.Outcome == TRunOutcome::Failed ? ExitFailure : ExitOk;
}

// A run that did not go ahead: why, on stderr; the exit status for it.
int NotRun(const std::string& ErrorText, const TCliView& View) {
  Say(ErrorText.empty() ? View.Refusal : ErrorText);
  return ExitUsage;
}

// Stores the run unless --no-history. Ctrl+C while another program holds the
// history locked ends the wait at once, and the run counts as aborted.
void Store(const TCliOptions& Options, TBenchmarkResult& Result) {
  if (Options.NoHistory) return;
  const THistoryWait Wait{THistoryWait().Milliseconds, [] { return os::StopSignal() != 0; }};
  if (StoreRun(Result, Wait) == TStoreOutcome::Interrupted) Result.Outcome = TRunOutcome::Aborted;
}

// Every failure that ended the run has been reported on stderr by then.
int RunTest(TProcess& Process, const TCliOptions& Options, TCliView& View) {
  TBenchmarkResult Result;
  const TRunStart Start = RunBenchmark(Process, Options.Settings, View, Result);
  View.ClearProgress();
  if (Start != TRunStart::Ran) return NotRun(Result.ErrorText, View);
  Store(Options, Result);
  if (Options.Json)
    PrintJson(ResultJson(Result));
  else
    for (const std::string& Line : LinesAfterHeader(Result, Options.Details ? TDetails::With : TDetails::Without))
      std::cout << Line << '\n';
  return Printed(ExitCodeOf(Result));
}

// A stop signal's status, 1 when a case failed or was aborted, else 0.
int SuiteExitCode(const std::vector<TBenchmarkResult>& Results) {
  if (os::StopSignal() != 0) return 128 + os::StopSignal();
  const bool AllDone = std::all_of(Results.begin(), Results.end(),
                                   [](const TBenchmarkResult& Result) { return Result.Outcome == TRunOutcome::Done; });
  return AllDone ? ExitOk : ExitFailure;
}

// The cases as the suite runs them; then the table, or one object with every case.
int SuiteCommand(TProcess& Process, const TCliOptions& Options, TCliView& View) {
  const TSuiteRun Suite = RunSuite(Process, Options.Settings, View);
  View.ClearProgress();
  const int Code = Suite.Start == TRunStart::Ran ? SuiteExitCode(Suite.Results) : NotRun(Suite.ErrorText, View);
  if (Suite.Results.empty()) return Code;
  if (Options.Json) {
    json Objects = json::array();
    for (const TBenchmarkResult& Result : Suite.Results) Objects.push_back(ResultJson(Result));
    PrintJson({{"cases", Objects}});
  } else {
    std::cout << SuiteTable(Suite.Results) << std::flush;
  }
  return Printed(Code);
}

// A bad size text ends the test or the suite with the parser's message.
int RunCommand(TProcess& Process, const TCliOptions& Options, TCliView& View) {
  try {
    return Options.Suite ? SuiteCommand(Process, Options, View) : RunTest(Process, Options, View);
  } catch (const EConvertError& Error) {
    View.ClearProgress();
    Say(Error.what());
    return ExitUsage;
  }
}

int Run(const TCliOptions& Options) {
  if (Options.System) return PrintSystem(Options);
  if (Options.DryRun) return DryRun(Options);
  if (Options.History) {
    SetMessagePresenter(TCliPresenter());
    return Printed(PrintHistory(std::cout, Options.Filter, Options.Json));
  }
  TProcess Process;
  // A stop signal aborts the run at its next progress update.
  SetLongOperationHooks({nullptr,
                         [&Process] {
                           if (os::StopSignal() != 0) Process.Abort();
                         },
                         nullptr});
  os::InstallStopSignals();
  SetMessagePresenter(TCliPresenter());
  TCliView View(Options, os::IsTerminal(2));
  const int Code = RunCommand(Process, Options, View);
  if (!Options.Keep) DeleteTestFiles(View.TestFiles);
  os::SetLeftoverFile({}, 0, 0);
  return Code;
}

// False with a message when no dictionary has the name.
bool StartLanguage(const std::string& Name) {
  if (Name.empty() || Lower(Name) == "english") return true;
  StartDictionary(Name);
  if (Dictionary->LanguageIndex >= 0) return true;
  std::string Known;
  for (const std::string& Language : Dictionary->Languages) Known += ", " + Language;
  UsageError("--language: no dictionary " + Name + ".csv in " + WorkDir + "Languages (English" + Known + ")");
  FreeDictionary();
  return false;
}

}  // namespace

int main(int Argc, char** Argv) {
  os::IgnoreBrokenPipe();
  std::setlocale(LC_ALL, "");
  LoadNumberLocale();
  TCliOptions Options;
  if (const int Code = ParseArguments(Argc, Argv, Options); Code >= 0) return Code;
  SetMessagePresenter(TCliPresenter());
  // Without a home folder there is nowhere to keep the log and the history: the message says so.
  if (!InitializeFiles()) return ExitFailure;
  InitializeLog();
  if (MainLog) MainLog->LoggingLevel = Options.LogLevel;
  if (!StartLanguage(Options.Language)) {
    FinalizeLog();
    return ExitUsage;
  }
  const int ExitCode = Run(Options);
  FreeDictionary();
  FinalizeLog();
  return ExitCode;
}
