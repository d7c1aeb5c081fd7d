// torvane-cli end to end: the program is run as a user would run it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// ExitCode stays -1 when popen fails or the program ends by a signal; Out holds stdout only.
struct TCliRun {
  int ExitCode = -1;
  std::string Out;
  std::vector<std::string> Lines() const {
    std::vector<std::string> Result;
    std::istringstream Stream(Out);
    for (std::string Line; std::getline(Stream, Line);) Result.push_back(Line);
    return Result;
  }
};

// TORVANE_CLI names the program under test; without it the shell looks torvane-cli up on the PATH.
std::string Cli() {
  const char* Path = std::getenv("TORVANE_CLI");
  return Path ? Path : "torvane-cli";
}

// Runs torvane-cli with LC_ALL=C; stderr is kept apart from stdout in a file.
TCliRun RunCli(const std::string& Arguments, const std::string& ErrorFile = "/dev/null") {
  TCliRun Run;
  // Only the program's path is quoted here; Arguments go to the shell as written, so the tests
  // single-quote every path they pass.
  const std::string Command = "LC_ALL=C '" + Cli() + "' " + Arguments + " 2>" + ErrorFile;
  FILE* Pipe = popen(Command.c_str(), "r");
  if (!Pipe) return Run;
  std::array<char, 4096> Chunk;
  // Reads until the child closes stdout, before pclose waits for it to end.
  for (std::size_t Count; (Count = fread(Chunk.data(), 1, Chunk.size(), Pipe)) > 0;) Run.Out.append(Chunk.data(), Count);
  const int Status = pclose(Pipe);
  Run.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  return Run;
}

std::string ReadAll(const std::string& Name) {
  std::ifstream Stream(Name);
  // A missing file reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(Stream), {});
}

// The program's settings and log go to the test's folder, not the user's.
class CliTest : public testing::Test {
 protected:
  // Each child started by popen inherits this; the destructor unsets the variable rather than
  // restoring an earlier value.
  CliTest() { setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1); }
  ~CliTest() override { unsetenv("XDG_CONFIG_HOME"); }

  TTempFolder Folder;
  // Members are built in declaration order, so Folder exists before File and Errors are derived
  // from it.
  std::string File = Folder / "Test.tmp";
  std::string Errors = Folder / "stderr.txt";
};

TEST_F(CliTest, WriteWithKeepThenReadBack) {
  TCliRun Write = RunCli("write --file '" + File + "' --size 4 --unit MiB --buffer 65536 --keep");
  ASSERT_EQ(Write.ExitCode, 0);
  ASSERT_EQ(Write.Lines().size(), 4u);
  // 4 MiB in 65536-byte buffers: 4194304 / 65536 = 64 blocks.
  EXPECT_EQ(Write.Lines()[0], "Writing: 4194304 B (4 MiB)  - 64 blocks");
  EXPECT_EQ(Write.Lines()[1], "Success: 4194304 B (4 MiB)");
  EXPECT_EQ(fs::file_size(File), 4194304u);

  TCliRun Read = RunCli("read --file '" + File + "' --size 4 --unit MiB --buffer 65536");
  EXPECT_EQ(Read.ExitCode, 0);
  EXPECT_EQ(Read.Lines()[1], "Success: 4194304 B (4 MiB)");
  EXPECT_TRUE(fs::exists(File)) << "a read deletes nothing";
}

TEST_F(CliTest, WriteDeletesItsFileAtExit) {
  EXPECT_EQ(RunCli("write --file '" + File + "' --size 64 --unit KiB --buffered").ExitCode, 0);
  EXPECT_FALSE(fs::exists(File));
  EXPECT_NE(ReadAll(Folder / "config/Merrowit/Torvane/Log/Torvane.log").find("Started Version 1.2.47.23"),
            std::string::npos);
}

TEST_F(CliTest, MemoryAndJson) {
  TCliRun Memory = RunCli("memory --size 8 --buffer 1048576");
  EXPECT_EQ(Memory.ExitCode, 0);
  ASSERT_EQ(Memory.Lines().size(), 4u);
  // With no --unit the size 8 reads as 8 MiB: 8 × 1048576 = 8388608 bytes, or 8 blocks of 1 MiB.
  EXPECT_EQ(Memory.Lines()[0], "Memory: 8388608 B (8 MiB)  - 8 blocks");

  TCliRun Json = RunCli("write --json --file '" + File + "' --size 128 --unit KiB --buffer 4096 --write-through");
  EXPECT_EQ(Json.ExitCode, 0);
  for (const char* Field : {"\"test\": \"write\"", "\"file_size\": 131072", "\"buffer_size\": 4096", "\"blocks\": 32",
                            "\"bytes\": 131072", "\"open_flags\": 2818572552", "\"elapsed_ns\": ", "\"bytes_per_second\": "})
    EXPECT_NE(Json.Out.find(Field), std::string::npos) << Field << " in " << Json.Out;
}

TEST_F(CliTest, BadArgumentsExitWithTwo) {
  // Every bad argument list must end with exit code 2, print nothing on stdout and write its
  // complaint to stderr.
  for (const std::string Arguments : {"write --size lots", "write --buffer 0", "write --unit PiB", "copy", "",
                                       "read --bogus"}) {
    TCliRun Run = RunCli(Arguments + " --file '" + File + "'", Errors);
    EXPECT_EQ(Run.ExitCode, 2) << Arguments;
    EXPECT_TRUE(Run.Out.empty()) << Arguments;
    EXPECT_FALSE(ReadAll(Errors).empty()) << Arguments;
  }
  // None of the refused runs may create the test file.
  EXPECT_FALSE(fs::exists(File));
}

TEST_F(CliTest, UnreadableFileExitsWithOne) {
  TCliRun Missing = RunCli("read --file '" + File + "'", Errors);
  EXPECT_EQ(Missing.ExitCode, 1);
  // The failed read still prints its four result lines, and the system's error text lands on
  // stderr.
  EXPECT_EQ(Missing.Lines().size(), 4u) << "the lines are still printed";
  EXPECT_NE(ReadAll(Errors).find("No such file or directory"), std::string::npos);
  EXPECT_EQ(RunCli("read --file '" + Folder.Path + "'").ExitCode, 1) << "a folder is no test file";
}

TEST_F(CliTest, WriteRefusesAUsersFileUnlessForced) {
  std::ofstream(File) << "keep me";
  TCliRun Refused = RunCli("write --file '" + File + "' --size 64 --unit KiB", Errors);
  EXPECT_EQ(Refused.ExitCode, 2);
  EXPECT_EQ(ReadAll(File), "keep me");
  EXPECT_NE(ReadAll(Errors).find("--force"), std::string::npos);

  // --force overwrites the user's file and --keep leaves it behind: 64 KiB is 65536 bytes.
  EXPECT_EQ(RunCli("write --file '" + File + "' --size 64 --unit KiB --force --keep").ExitCode, 0);
  EXPECT_EQ(fs::file_size(File), 65536u);
  EXPECT_EQ(RunCli("write --file '" + File + "' --size 64 --unit KiB").ExitCode, 0)
      << "a file that a write made is no user's file";
}

TEST_F(CliTest, HelpNamesEveryOption) {
  TCliRun Help = RunCli("--help");
  EXPECT_EQ(Help.ExitCode, 0);
  for (const char* Option : {"--file", "--size", "--unit", "--buffer", "--random", "--buffered", "--write-through",
                             "--keep", "--force", "--json", "--dry-run"})
    EXPECT_NE(Help.Out.find(Option), std::string::npos) << Option;
}

TEST_F(CliTest, DryRunReadsFormulasAndTouchesNothing) {
  // Sizes may be formulas: 2^10 KiB = 1048576 bytes, and 1048576 / (32*1024) = 32 blocks; a dry
  // run prints only the header line.
  TCliRun Header = RunCli("write --file '" + File + "' --size '2^10' --unit KiB --buffer '32*1024' --dry-run");
  EXPECT_EQ(Header.ExitCode, 0);
  EXPECT_EQ(Header.Lines(), std::vector<std::string>{"Writing: 1048576 B (1 MiB)  - 32 blocks"});
  EXPECT_FALSE(fs::exists(File));

  TCliRun Json = RunCli("read --file '" + File + "' --size max --unit bytes --buffer MAX --dry-run --json");
  EXPECT_EQ(Json.ExitCode, 0);
  // rfind at position 0 checks for a prefix. "max" with 1 GiB buffers gives the largest whole
  // number of buffers below 2^63: 2^63 − 2^30 = 9223372035781033984.
  EXPECT_EQ(Json.Out.rfind("{\"test\": \"read\", \"file\": \"" + File +
                               "\", \"file_size\": 9223372035781033984, \"buffer_size\": 1073741824, \"open_flags\": ",
                           0),
            0u)
      << Json.Out;
  EXPECT_EQ(Json.Out.find("elapsed_ns"), std::string::npos) << "nothing measured";

  // An unknown name in a size formula is an argument error, so the exit code is 2.
  EXPECT_EQ(RunCli("memory --size 'abc' --dry-run", Errors).ExitCode, 2);
  EXPECT_NE(ReadAll(Errors).find("Undeclared identifier 'abc'"), std::string::npos) << ReadAll(Errors);
}

TEST_F(CliTest, InterruptAbortsAndStillPrintsTheLines) {
  int Output[2];
  ASSERT_EQ(pipe(Output), 0);
  // The run is forked directly rather than through popen, so the test holds the child's pid and
  // can signal it.
  const pid_t Child = fork();
  if (Child == 0) {
    dup2(Output[1], STDOUT_FILENO);
    close(Output[0]);
    const std::string Path = Cli();
    // A 64 GiB write in 4 KiB blocks runs long enough to be interrupted midway.
    execl(Path.c_str(), Path.c_str(), "write", "--file", File.c_str(), "--size", "64", "--unit", "GiB", "--buffer",
          "4096", static_cast<char*>(nullptr));
    // Reached only when execl fails; 127 then shows up as the child's exit code.
    _exit(127);
  }
  // The parent closes its write end, so the read loop sees end of file once the child exits.
  close(Output[1]);
  // Wait until the run is under way: the test file appears.
  for (int Round = 0; Round < 500 && !fs::exists(File); ++Round) usleep(10000);
  usleep(200000);
  kill(Child, SIGINT);
  std::string Out;
  char Chunk[4096];
  for (ssize_t Count; (Count = read(Output[0], Chunk, sizeof Chunk)) > 0;) Out.append(Chunk, std::size_t(Count));
  close(Output[0]);
  int Status = 0;
  waitpid(Child, &Status, 0);
  ASSERT_TRUE(WIFEXITED(Status));
  // An interrupted run still exits with 0 and prints a Success line for the bytes done.
  EXPECT_EQ(WEXITSTATUS(Status), 0);
  EXPECT_NE(Out.find("Success:"), std::string::npos) << Out;
  // 68719476736 is the full 64 GiB, which would mean the interrupt came too late.
  EXPECT_EQ(Out.find("Success: 68719476736"), std::string::npos) << "the run ended early";
  EXPECT_FALSE(fs::exists(File)) << "the file of the aborted write is deleted";
}

}  // namespace
