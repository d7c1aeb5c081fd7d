// torvane-cli's command line: its options, their checks and the combinations
// it refuses, read into plain settings for the commands.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "app/engine/uBenchmark.h"
#include "app/history/uHistory.h"
#include "app/report/uSpeedUnit.h"
#include "framework/messages/uMessageLevel.h"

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
  // Of every speed beyond the four result lines: the progress line and the tables.
  TSpeedUnit Units = DefaultSpeedUnit;
  // history import: files of JSON results to add to the history.
  std::vector<std::string> ImportFiles;
  // The log's threshold for the run.
  TMessageLevel LogLevel = mlInformation;
  // A dictionary's name; empty for English (also when typed so, in any letter case).
  std::string Language;
};

enum class TCliParse : std::uint8_t {
  Run,       // Options say what to do
  Answered,  // help or the version went to Out: nothing more to do
  Refused,   // a bad argument or combination; Error says which
};

// Reads the command line into Options, the test file's name made absolute
// from the current folder (~/Test.tmp when none is given).
TCliParse ParseArguments(int Argc, const char* const* Argv, TCliOptions& Options, std::ostream& Out,
                         std::string& Error);
