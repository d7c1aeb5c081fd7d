// torvane-cli: the benchmark for terminals, scripts and servers. Prints the
// four result lines of the window's panel, or one JSON object.
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/uBenchmark.h"
#include "app/uClock.h"
#include "app/uProcess.h"
#include "app/uTestFiles.h"
#include "framework/files/uFile.h"
#include "framework/files/uFiles.h"
#include "framework/messages/uLog.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/numbers/uOutputFormat.h"

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

const char* const HelpText =
    "Usage: torvane-cli read|write|memory [options]\n"
    "Measures how fast a storage device (or main memory) moves data.\n"
    "\n"
    "  read              read the test file block by block\n"
    "  write             write the test file block by block\n"
    "  memory            fill a memory buffer block by block\n"
    "\n"
    "Options:\n"
    "  --file PATH       test file (default: the first proposal, ~/Test.tmp)\n"
    "  --size TEXT       file size in units of --unit (default 32)\n"
    "  --unit UNIT       bytes, KiB, MiB, GiB or TiB (default MiB)\n"
    "  --buffer TEXT     block size in bytes, 1 to 1073741824 (default 32768)\n"
    "  --random          random positions (always through the system's file cache)\n"
    "  --buffered        go through the system's file cache (default: bypass it)\n"
    "  --write-through   each write reaches the device before it completes\n"
    "  --keep            keep the files a write used (default: delete them at exit)\n"
    "  --force           overwrite an existing file that no Torvane write made\n"
    "  --json            print one JSON object instead of the result lines\n"
    "  --dry-run         read the settings as a run would, print the header line (with\n"
    "                    --json the object without the measured fields) and stop:\n"
    "                    nothing is allocated, opened or transferred\n"
    "  --help            show this text\n"
    "\n"
    "Sizes may be formulas: --size \"2^10\", --buffer \"32*1024\", or min and max.\n"
    "The size is rounded to whole blocks. Ctrl+C aborts the run; its lines are still printed.\n"
    "Exit status: 0 done, 1 I/O failure, 2 bad arguments or a file that must not be overwritten.\n";

struct TCliOptions {
  TBenchmarkSettings Settings;
  bool Keep = false;
  bool Force = false;
  bool Json = false;
  bool DryRun = false;
  bool Help = false;
};

const std::vector<std::string> UnitNames = {"bytes", "KiB", "MiB", "GiB", "TiB"};
const std::vector<std::string> TestNames = {"read", "write", "memory"};
constexpr std::int32_t TestTags[] = {btRead, btWrite, btMemory};

int IndexOf(const std::vector<std::string>& Names, const std::string& Name) {
  for (std::size_t i = 0; i < Names.size(); ++i)
    if (Names[i] == Name) return int(i);
  return -1;
}

// The value of an option that takes one; empty Error when it is there.
bool TakeValue(int Argc, char** Argv, int& At, std::string& Value, std::string& Error) {
  if (At + 1 >= Argc) {
    Error = std::string("option ") + Argv[At] + " needs a value";
    return false;
  }
  Value = Argv[++At];
  return true;
}

bool ParseOption(int Argc, char** Argv, int& At, TCliOptions& Options, std::string& Error) {
  const std::string Option = Argv[At];
  TBenchmarkSettings& Settings = Options.Settings;
  std::string Unit;
  if (Option == "--file") return TakeValue(Argc, Argv, At, Settings.FileName, Error);
  if (Option == "--size") return TakeValue(Argc, Argv, At, Settings.FileSizeText, Error);
  if (Option == "--buffer") return TakeValue(Argc, Argv, At, Settings.BufferSizeText, Error);
  if (Option == "--unit") {
    if (!TakeValue(Argc, Argv, At, Unit, Error)) return false;
    Settings.UnitIndex = IndexOf(UnitNames, Unit);
    if (Settings.UnitIndex < 0) Error = "unknown unit '" + Unit + "' (bytes, KiB, MiB, GiB or TiB)";
    return Settings.UnitIndex >= 0;
  }
  bool* Flag = Option == "--random"          ? &Settings.Random
               : Option == "--buffered"      ? &Settings.Buffer
               : Option == "--write-through" ? &Settings.WriteThrough
               : Option == "--keep"          ? &Options.Keep
               : Option == "--force"         ? &Options.Force
               : Option == "--json"          ? &Options.Json
               : Option == "--dry-run"       ? &Options.DryRun
               : Option == "--help" || Option == "-h" ? &Options.Help
                                                      : nullptr;
  if (!Flag) Error = "unknown option " + Option;
  if (Flag) *Flag = true;
  return Flag != nullptr;
}

bool ParseArguments(int Argc, char** Argv, TCliOptions& Options, std::string& Error) {
  int Test = -1;
  for (int At = 1; At < Argc; ++At) {
    const std::string Word = Argv[At];
    if (Word.rfind("-", 0) == 0) {
      if (!ParseOption(Argc, Argv, At, Options, Error)) return false;
    } else if (Test < 0 && (Test = IndexOf(TestNames, Word)) >= 0) {
      Options.Settings.Tag = TestTags[Test];
    } else {
      Error = "unexpected argument '" + Word + "'";
      return false;
    }
  }
  if (Test < 0 && !Options.Help) Error = "name a test: read, write or memory";
  return Test >= 0 || Options.Help;
}

volatile std::sig_atomic_t InterruptRequested = 0;

void OnInterrupt(int) {
  // A second Ctrl+C ends the program at once.
  if (InterruptRequested) std::_Exit(130);
  InterruptRequested = 1;
}

// Messages go to stderr; questions get the negative answer.
class TCliPresenter {
 public:
  TDlgButton operator()(const TMessageRequest& Request) {
    std::string Text = ReplaceParam(Request.Text, Request.Args);
    for (char& c : Text)
      if (c == '\n') c = ' ';
    std::cerr << "torvane-cli: " << MessageLevelStr(Request.Level) << ": " << Text << '\n';
    if (Request.Level >= mlWarning && Request.Level <= mlFatalError) Failed = true;
    return Request.RetryQuestion ? dbIgnore : dbCancel;
  }
  static inline bool Failed = false;
};

// Collects the panel's lines; draws a progress bar on a terminal.
class TCliView : public TBenchmarkView {
 public:
  TCliView(bool AForce, bool AShowProgress) : Force(AForce), ShowProgress(AShowProgress) {}

  void ClearLines() override { Lines.clear(); }
  void AddLine(const std::string& Line) override { Lines.push_back(Line); }
  void SetGaugeMax(std::int64_t Max) override { GaugeMax = Max; }
  void SetGaugePosition(std::int64_t Position) override {
    if (!ShowProgress || GaugeMax <= 0) return;
    constexpr int Width = 40;
    const int Done = int(__int128(Position) * Width / GaugeMax);
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(std::size_t(Done), '#').c_str(),
                 std::string(std::size_t(Width - Done), ' ').c_str(), int(__int128(Position) * 100 / GaugeMax));
    std::fflush(stderr);
    Drawn = true;
  }
  void TestFileUsed(const std::string& FileName) override { TestFiles.push_back(FileName); }
  bool ConfirmOverwrite(const std::string&) override {
    ClearProgress();
    return Force;
  }
  void ClearProgress() {
    if (Drawn) std::fprintf(stderr, "\r%*s\r", 47, "");
    Drawn = false;
  }

  std::vector<std::string> Lines;
  std::vector<std::string> TestFiles;

 private:
  bool Force;
  bool ShowProgress;
  bool Drawn = false;
  std::int64_t GaugeMax = 0;
};

std::string JsonString(const std::string& Text) {
  std::string Result = "\"";
  for (unsigned char c : Text) {
    if (c == '"' || c == '\\') {
      Result += '\\';
      Result += char(c);
    } else if (c < 0x20) {
      char Escape[8];
      std::snprintf(Escape, sizeof Escape, "\\u%04x", c);
      Result += Escape;
    } else {
      Result += char(c);
    }
  }
  return Result + "\"";
}

// The fields a run reads from the settings, shared by a run's object and a dry run's.
std::string JsonPlanFields(const TBenchmarkPlan& Plan) {
  const int Test = Plan.Tag == btMemory ? 2 : Plan.Tag;
  return "\"test\": " + JsonString(TestNames[std::size_t(Test)]) + ", \"file\": " +
         (Plan.Tag == btMemory ? std::string("null") : JsonString(Plan.FileName)) +
         ", \"file_size\": " + std::to_string(Plan.FileSize) + ", \"buffer_size\": " + std::to_string(Plan.BufferSize);
}

std::string JsonReport(const TBenchmarkResult& Result) {
  const TBenchmarkPlan& Plan = Result.Plan;
  const std::int64_t ElapsedNs = std::int64_t(__int128(Result.ElapsedTicks) * 1000000000 / PerformanceFrequency);
  return "{" + JsonPlanFields(Plan) + ", \"blocks\": " + std::to_string(Result.Blocks) +
         ", \"bytes\": " + std::to_string(Result.Bytes) + ", \"elapsed_ns\": " + std::to_string(ElapsedNs) +
         ", \"bytes_per_second\": " + std::to_string(Result.Speed) + ", \"open_flags\": " +
         std::to_string(Plan.OpenFlags) + "}";
}

// What a run would do, from the settings read exactly as the run reads them.
int DryRun(const TCliOptions& Options) {
  try {
    const TBenchmarkPlan Plan = PlanBenchmark(Options.Settings);
    if (Options.Json)
      std::cout << "{" + JsonPlanFields(Plan) + ", \"open_flags\": " + std::to_string(Plan.OpenFlags) + "}\n";
    else
      std::cout << HeaderLine(Plan) << '\n';
  } catch (const EConvertError& Error) {
    std::cerr << "torvane-cli: " << Error.what() << '\n';
    return ExitUsage;
  }
  return ExitOk;
}

int Run(TCliOptions& Options) {
  if (Options.Settings.FileName.empty()) Options.Settings.FileName = TestFileProposals().front();
  if (Options.DryRun) return DryRun(Options);
  TProcess Process;
  SetLongOperationHooks({nullptr, [&Process] {
                           if (InterruptRequested) Process.Abort();
                         },
                         nullptr});
  std::signal(SIGINT, OnInterrupt);
  SetMessagePresenter(TCliPresenter());
  TCliView View(Options.Force, isatty(STDERR_FILENO) != 0);
  TBenchmarkResult Result;
  TRunOutcome Outcome;
  try {
    Outcome = RunBenchmark(Process, Options.Settings, View, Result);
  } catch (const EConvertError& Error) {
    std::cerr << "torvane-cli: " << Error.what() << '\n';
    return ExitUsage;
  }
  View.ClearProgress();
  if (!Options.Keep) DeleteTestFiles(View.TestFiles);
  if (Outcome == roCancelled) {
    std::cerr << "torvane-cli: " << Options.Settings.FileName
              << " exists and was not made by a Torvane write; use --force to overwrite it\n";
    return ExitUsage;
  }
  if (Options.Json) {
    std::cout << JsonReport(Result) << '\n';
  } else {
    for (const std::string& Line : View.Lines) std::cout << Line << '\n';
  }
  return TCliPresenter::Failed ? ExitFailure : ExitOk;
}

}  // namespace

int main(int Argc, char** Argv) {
  std::setlocale(LC_ALL, "");
  LoadNumberLocale();
  TCliOptions Options;
  std::string Error;
  if (!ParseArguments(Argc, Argv, Options, Error)) {
    std::cerr << "torvane-cli: " << Error << "\nTry 'torvane-cli --help'.\n";
    return ExitUsage;
  }
  if (Options.Help) {
    std::cout << HelpText;
    return ExitOk;
  }
  InitializeLog();
  const int ExitCode = Run(Options);
  FinalizeLog();
  return ExitCode;
}
