// The log's threshold on torvane-cli's command line: "--log LEVEL".
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "TestSupport.h"

namespace {

// A file that does not exist gives an empty string.
std::string ReadAll(const std::string& Name) {
  std::ifstream Stream(Name);
  return {std::istreambuf_iterator<char>(Stream), {}};
}

// torvane-cli with its settings and log in Folder; its exit status, or -1.
int RunCli(const TTempFolder& Folder, const std::string& Arguments) {
  // TORVANE_CLI chooses the binary. Without it the shell looks torvane-cli up on PATH.
  const char* Cli = std::getenv("TORVANE_CLI");
  // The folder and program are single-quoted so blanks survive the shell. Arguments goes in
  // unquoted, so a case can quote its own words, as "'fatal error'" does. Standard error is kept
  // in stderr.txt for failure messages.
  const std::string Command = "XDG_CONFIG_HOME='" + Folder / "config" + "' LC_ALL=C '" + (Cli ? Cli : "torvane-cli") +
                              "' " + Arguments + " >/dev/null 2>'" + Folder / "stderr.txt" + "'";
  const int Status = std::system(Command.c_str());
  // A run ended by a signal is not a normal exit and maps to -1.
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// Every case expects the Started line, even at warning or fatal-error thresholds, where the
// information-level Finished line is left out.
TEST(ParamsCli, LogSetsTheThresholdOfTheRunsLog) {
  const struct {
    std::string Option;
    bool DebugLines;
    bool Finished;
  } Cases[] = {
      {"", false, true},
      {"--log debug", true, true},
      {"--log=DEBUG", true, true},
      {"--log Warning", false, false},
      {"--log 'fatal error'", false, false},
  };
  for (const auto& Case : Cases) {
    // A fresh folder per case keeps each run's log apart.
    TTempFolder Folder;
    ASSERT_EQ(
        RunCli(Folder, "write --size 64 --unit KiB --buffered --file '" + Folder / "Test.tmp" + "' " + Case.Option), 0)
        << Case.Option << ": " << ReadAll(Folder / "stderr.txt");
    const std::string Log = ReadAll(Folder / "config/Merrowit/Torvane/Log/Torvane.log");
    EXPECT_NE(Log.find("\tI\tStarted Version "), std::string::npos) << Case.Option;
    EXPECT_EQ(Log.find("\tD\tOpening for ") != std::string::npos, Case.DebugLines) << Case.Option << ":\n" << Log;
    EXPECT_EQ(Log.find("\tI\tFinished") != std::string::npos, Case.Finished) << Case.Option << ":\n" << Log;
  }
}

TEST(ParamsCli, AnUnknownLevelIsABadArgument) {
  TTempFolder Folder;
  // An unknown level ends the run with status 2 and names the level on standard error.
  EXPECT_EQ(RunCli(Folder, "memory --dry-run --log loud"), 2);
  EXPECT_NE(ReadAll(Folder / "stderr.txt").find("unknown level 'loud'"), std::string::npos)
      << ReadAll(Folder / "stderr.txt");
}

}  // namespace
