// torvane-cli: the benchmark for terminals, scripts and servers. Prints the
// lines of the window's panel, or one JSON object.
#include <clocale>
#include <iostream>
#include <string>

#include "app/cli/uCliArguments.h"
#include "app/cli/uCliCommands.h"
#include "app/cli/uCliOutput.h"
#include "framework/files/uFiles.h"
#include "framework/messages/uLog.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionaryFile.h"
#include "platform/uOsConsole.h"

int main(int Argc, char** Argv) {
  os::IgnoreBrokenPipe();
  std::setlocale(LC_ALL, "");
  LoadNumberLocale();
  TCliOptions Options;
  std::string Error;
  switch (ParseArguments(Argc, Argv, Options, std::cout, Error)) {
    case TCliParse::Answered:
      return Printed(ExitOk);
    case TCliParse::Refused:
      return UsageError(Error);
    case TCliParse::Run:
      break;
  }
  SetMessagePresenter(TCliPresenter());
  // Without a home folder there is nowhere to keep the log and the history: the message says so.
  if (!InitializeFiles()) return ExitFailure;
  InitializeLog();
  if (MainLog) MainLog->LoggingLevel = Options.LogLevel;
  if (!StartLanguage(Options.Language)) {
    FinalizeLog();
    return ExitUsage;
  }
  const int ExitCode = RunCliCommand(Options);
  FreeDictionary();
  FinalizeLog();
  return ExitCode;
}
