/*
 * Parses and checks the command line of the MPI front end, then names and places each rank's test
 * file. SplitArguments takes out the options of its own and passes the rest on for the
 * command-line options parser. MpiContradiction then checks the two parsed sets together.
 * RankFileName expands %r, %h and %% in the file name, and RankShare gives each rank its part of a
 * shared file. Usage text and refusals are printed here.
 */
#include "app/mpi/uMpiArguments.h"

#include <cmath>
#include <iostream>

#include "app/cli/uCliOutput.h"
#include "framework/files/uEscapes.h"
#include "framework/numbers/uInputFormat.h"

namespace {

// Ends where the command-line tool's own help follows; MpiHelp appends it.
constexpr const char* Usage =
    "Measures what a file system gives all its clients at once: every rank of an MPI\n"
    "job runs the same test, all start together, and rank 0 prints the aggregate.\n"
    "Usage: mpirun -np N [--hostfile FILE] torvane-mpi TEST --file NAME [options]\n"
    "\n"
    "Options of torvane-mpi:\n"
    "  --file NAME          the test file of each rank; %r becomes the rank, %h the\n"
    "                       host name (required; without --shared-file it must hold %r)\n"
    "  --shared-file        all ranks use the one file NAME, each its own segment of\n"
    "                       --size; no two ranks touch the same byte\n"
    "  --interleaved        with --shared-file: block i belongs to rank i mod N\n"
    "  --stonewall SECONDS  every rank stops SECONDS after the common start; the\n"
    "                       aggregate counts what each moved until then\n"
    "\n"
    "The aggregate speed is the bytes of all ranks over the time from the earliest\n"
    "start to the latest end, on rank 0's clock. One rank's failure ends the run\n"
    "in every rank. Exit status as torvane-cli's; mpirun passes it on.\n"
    "\n"
    "The test options are torvane-cli's (suite, history and --system excepted):\n\n";

// The value of an option given as "--name=value" or as the next argument.
bool TakeValue(const std::vector<std::string>& Args, std::size_t& i, const std::string& Name, std::string& Value) {
  // "--name=value" takes what follows the "=", even empty. The bare name takes the next argument
  // and moves i past it, or gives an empty value when none follows. Anything else leaves i as it
  // is.
  const std::string& Arg = Args[i];
  if (Arg.rfind(Name + "=", 0) == 0) {
    Value = Arg.substr(Name.size() + 1);
    return true;
  }
  if (Arg != Name) return false;
  Value = i + 1 < Args.size() ? Args[++i] : std::string();
  return true;
}

bool ReadStonewall(const std::string& Text, std::int64_t& Ms, std::string& Error) {
  // An empty value also comes from "--stonewall" as the last argument.
  if (Text.empty()) {
    Error = "--stonewall: the number of seconds is missing";
    return false;
  }
  try {
    const long double Seconds = ParseFloat(Text, true, nullptr, 0.001L, 1, 31536000.0L);
    // Seconds to whole milliseconds, rounded to nearest: 2.5 gives 2500. A parse failure arrives
    // as EConvertError and becomes the message.
    Ms = std::llround(Seconds * 1000);
    return true;
  } catch (const EConvertError& Failure) {
    Error = "--stonewall: " + std::string(Failure.what());
    return false;
  }
}

bool HoldsRank(const std::string& Name) {
  // "%%" is skipped as an escaped percent sign, as RankFileName treats it: "a%%r" holds no rank,
  // "a%r" does.
  for (std::size_t i = 0; i + 1 < Name.size(); ++i) {
    if (Name[i] != '%') continue;
    if (Name[i + 1] == 'r') return true;
    ++i;
  }
  return false;
}

// Two expansions differ only when a %h was replaced, because the rank is the same in both.
bool HoldsHost(const std::string& Name) { return RankFileName(Name, 0, "") != RankFileName(Name, 0, "x"); }

}  // namespace

bool SplitArguments(const std::vector<std::string>& Args, TMpiOptions& Mpi, std::string& Error) {
  // The program name stays first in Rest, followed by every argument not consumed here.
  Mpi.Rest.assign(Args.begin(), Args.begin() + (Args.empty() ? 0 : 1));
  for (std::size_t i = 1; i < Args.size(); ++i) {
    const std::string& Arg = Args[i];
    std::string Value;
    if (Arg == "--shared-file")
      Mpi.SharedFile = true;
    else if (Arg == "--interleaved")
      Mpi.Interleaved = true;
    else if (Arg == "--help" || Arg == "-h")
      Mpi.Help = true;
    else if (Arg == "--version")
      Mpi.Version = true;
    else if (TakeValue(Args, i, "--stonewall", Value)) {
      if (!ReadStonewall(Value, Mpi.StonewallMs, Error)) return false;
    } else {
      // --file itself stays in Rest for the other parser; this only records that it was given, in
      // either form.
      Mpi.FileGiven = Mpi.FileGiven || Arg == "--file" || Arg.rfind("--file=", 0) == 0;
      Mpi.Rest.push_back(Arg);
    }
  }
  return true;
}

std::string MpiContradiction(const TCliOptions& Options, const TMpiOptions& Mpi) {
  // Returns the first conflict found, in this order, or an empty string when the options fit
  // together.
  if (Options.Suite || Options.History || Options.System)
    return "torvane-mpi runs one test; the suite, the history and --system are torvane-cli's";
  if (Options.DryRun) return "--dry-run is torvane-cli's: run it on one machine";
  if (Options.Settings.Test == TBenchmarkTest::Memory)
    return "torvane-mpi measures files; memory is torvane-cli's test";
  if (!Mpi.FileGiven) return "--file is required: name each rank's file with %r (or one file with --shared-file)";
  const std::string& Name = Options.Settings.FileName;
  if (!Mpi.SharedFile && !HoldsRank(Name))
    return "--file " + Name + " holds no %r: every rank would use the same file (add %r, or use --shared-file)";
  if (Mpi.SharedFile && (HoldsRank(Name) || HoldsHost(Name)))
    return "--shared-file names one file for all ranks: the name may not hold %r or %h";
  if (Mpi.Interleaved && !Mpi.SharedFile) return "--interleaved applies to --shared-file";
  if (Mpi.SharedFile && Options.Settings.Measure.Verify) return "--verify applies to a file per rank";
  if (Mpi.StonewallMs > 0 && (Options.Settings.Measure.Passes > 1 || Options.Settings.Measure.Warmup))
    return "--stonewall applies to a single pass without --warmup";
  return {};
}

// %r becomes the rank's digits, %h the host and %% one percent sign; any other "%", also a
// trailing one, is kept. "data%r.%h" for rank 3 on host "n1" gives "data3.n1".
std::string RankFileName(const std::string& Name, int Rank, const std::string& Host) {
  std::string Result;
  for (std::size_t i = 0; i < Name.size(); ++i) {
    const char Next = i + 1 < Name.size() ? Name[i + 1] : '\0';
    if (Name[i] == '%' && (Next == 'r' || Next == 'h' || Next == '%')) {
      Result += Next == 'r' ? std::to_string(Rank) : Next == 'h' ? Host : "%";
      ++i;
    } else {
      Result += Name[i];
    }
  }
  return Result;
}

TFileShare RankShare(const TMpiOptions& Mpi, int Rank, int Ranks, std::int64_t BlockCount, std::int64_t BufferSize) {
  // A file per rank gets the default share.
  if (!Mpi.SharedFile) return {};
  // Interleaved: rank 2 of 4 with 4096-byte blocks starts at byte 8192 and steps 4 blocks, so
  // block i falls to rank i mod 4.
  if (Mpi.Interleaved) return {true, Rank * BufferSize, Ranks};
  // Segmented: with 100 blocks per rank of 4096 bytes, rank 2 starts at 819200 and its blocks
  // follow one after another.
  return {true, Rank * BlockCount * BufferSize, 1};
}

int RefuseArguments(const std::string& Message) {
  // The message is escaped before it reaches the terminal, and the usage exit status is returned
  // to the caller.
  std::cerr << "torvane-mpi: " << EscapeBytes(Message) << "\nTry 'torvane-mpi --help'.\n";
  return ExitUsage;
}

std::string MpiHelp(const std::string& CliHelp) { return Usage + CliHelp; }
