// torvane-mpi: the benchmark in every rank of an MPI job at once, for what a
// shared file system gives all its clients together. Rank 0 prints.
#include <clocale>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/uCliArguments.h"
#include "app/cli/uCliCommands.h"
#include "app/cli/uCliOutput.h"
#include "app/mpi/uMpiArguments.h"
#include "app/mpi/uMpiLink.h"
#include "app/mpi/uMpiRun.h"
#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "framework/messages/uLog.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionaryFile.h"
#include "platform/uOsConsole.h"

namespace {

// torvane-cli's reader over Args; Out gets its help.
TCliParse ReadTestOptions(const std::vector<std::string>& Args, TCliOptions& Options, std::ostream& Out,
                          std::string& Error) {
  std::vector<const char*> Argv;
  for (const std::string& Arg : Args) Argv.push_back(Arg.c_str());
  return ParseArguments(int(Argv.size()), Argv.data(), Options, Out, Error);
}

// Help or the version on rank 0.
int Answer(const TMpiLink& Link, const TMpiOptions& Mpi) {
  if (Link.Rank() != 0) return ExitOk;
  if (Mpi.Version) {
    std::cout << "torvane-mpi " << GetProjectInfo(piFileVersion) << '\n';
    return Printed(ExitOk);
  }
  TCliOptions Ignored;
  std::ostringstream CliHelp;
  std::string Error;
  ReadTestOptions({"torvane-cli", "--help"}, Ignored, CliHelp, Error);
  std::cout << MpiHelp(CliHelp.str());
  return Printed(ExitOk);
}

// The options read and checked; an exit status when the run stops here, else -1.
int ReadOptions(const TMpiLink& Link, int Argc, char** Argv, TMpiOptions& Mpi, TCliOptions& Options) {
  std::string Error;
  if (SplitArguments(std::vector<std::string>(Argv, Argv + Argc), Mpi, Error)) {
    if (Mpi.Help || Mpi.Version) return Answer(Link, Mpi);
    std::ostringstream Ignored;
    if (ReadTestOptions(Mpi.Rest, Options, Ignored, Error) == TCliParse::Run) Error = MpiContradiction(Options, Mpi);
  }
  if (Error.empty()) return -1;
  // Every rank reads the same command line: rank 0 says what is wrong.
  return Link.Rank() == 0 ? RefuseArguments(Error) : ExitUsage;
}

}  // namespace

int main(int Argc, char** Argv) {
  os::IgnoreBrokenPipe();
  std::setlocale(LC_ALL, "");
  LoadNumberLocale();
  TMpiLink Link(Argc, Argv);
  TMpiOptions Mpi;
  TCliOptions Options;
  if (const int Code = ReadOptions(Link, Argc, Argv, Mpi, Options); Code >= 0) return Code;
  // A rank that cannot start ends them all: the others would wait for it.
  if (!InitializeFiles()) Link.Abort(ExitFailure);
  InitializeLog();
  if (MainLog) MainLog->LoggingLevel = Options.LogLevel;
  if (!StartLanguage(Options.Language)) Link.Abort(ExitUsage);
  const int Code = RunMpiTest(Link, Options, Mpi);
  FreeDictionary();
  FinalizeLog();
  return Code;
}
