// torvane-mpi end to end: four ranks on this machine under mpirun, as a user
// starts them. Skipped without mpirun or without root (mpirun then needs
// --allow-run-as-root, and the full-disk case mounts a small tmpfs).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

constexpr int Ranks = 4;
constexpr std::int64_t Block = 4096;

std::string Program() {
  const char* Cli = std::getenv("TORVANE_CLI");
  return Cli ? (fs::path(Cli).parent_path() / "torvane-mpi").string() : "torvane-mpi";
}

std::string ReadAll(const std::string& Name) {
  std::ifstream Stream(Name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Stream), {});
}

// The shell line that runs torvane-mpi in every rank.
std::string Mpirun(const std::string& Arguments) {
  return "mpirun --oversubscribe --allow-run-as-root -np " + std::to_string(Ranks) + " '" + Program() + "' " +
         Arguments;
}

// The same, where a fault that hangs the job is ended by timeout instead of
// hanging the test. The job that gets Ctrl+C runs without it: timeout passes
// a signal on to its whole process group, which holds the ranks too.
std::string Job(const std::string& Arguments) { return "exec timeout 120 " + Mpirun(Arguments); }

// Waits for the child Pid; one still running after two minutes is killed.
void Reap(pid_t Pid) {
  int Status = 0;
  for (int Tries = 0; Tries < 12000 && waitpid(Pid, &Status, WNOHANG) == 0; ++Tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (waitpid(Pid, &Status, WNOHANG) == 0) {
    kill(Pid, SIGKILL);
    waitpid(Pid, &Status, 0);
  }
}

class TorvaneMpi : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mpirun runs here only as root";
    if (std::system("command -v mpirun >/dev/null 2>&1") != 0) GTEST_SKIP() << "no mpirun";
    // The ranks keep their log and history in a home of their own.
    setenv("HOME", Folder.Path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
  }

  // Runs the job to its end: its exit status; Out and Err get what it printed.
  int Run(const std::string& Arguments) {
    const int Status = std::system((Job(Arguments) + " >" + Folder / "out" + " 2>" + Folder / "err").c_str());
    Out = ReadAll(Folder / "out");
    Err = ReadAll(Folder / "err");
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }

  json RunJson(const std::string& Arguments) {
    Run(Arguments + " --json --no-history");
    const json Object = json::parse(Out, nullptr, false);
    EXPECT_TRUE(Object.is_object()) << Out << Err;
    return Object;
  }

  TTempFolder Folder;
  std::string Out;
  std::string Err;
};

// The aggregate holds every rank's bytes, and its span holds every rank's.
void ExpectAggregateOfRanks(const json& Object) {
  ASSERT_EQ(Object["ranks"].size(), std::size_t(Ranks));
  std::int64_t Bytes = 0;
  for (const json& Rank : Object["ranks"]) {
    Bytes += Rank["bytes"].get<std::int64_t>();
    EXPECT_EQ(Rank["outcome"], "done");
    EXPECT_LE(Rank["elapsed_ns"].get<std::int64_t>(), Object["elapsed_ns"].get<std::int64_t>());
  }
  EXPECT_EQ(Object["bytes"].get<std::int64_t>(), Bytes);
  EXPECT_EQ(Object["outcome"], "done");
}

TEST_F(TorvaneMpi, FilePerRankIsWrittenReadAndRemoved) {
  const std::string Name = Folder / "T.%r.tmp";
  const json Written = RunJson("write --buffered --size 256 --unit KiB --keep --file '" + Name + "'");
  ExpectAggregateOfRanks(Written);
  EXPECT_EQ(Written["bytes"], Ranks * 256 * 1024);
  for (int Rank = 0; Rank < Ranks; ++Rank)
    EXPECT_EQ(fs::file_size(Folder / ("T." + std::to_string(Rank) + ".tmp")), 256u * 1024) << Rank;
  ExpectAggregateOfRanks(RunJson("read --buffered --size 256 --unit KiB --file '" + Name + "'"));
  // Without --keep the write removes what it made, in every rank.
  ExpectAggregateOfRanks(RunJson("write --buffered --size 256 --unit KiB --file '" + Name + "'"));
  for (int Rank = 0; Rank < Ranks; ++Rank) EXPECT_FALSE(fs::exists(Folder / ("T." + std::to_string(Rank) + ".tmp")));
}

// Each rank writes the pattern into its own blocks: a file of exactly the
// ranks' bytes, every block holding the pattern, has every byte written once.
TEST_F(TorvaneMpi, SharedFileIsCoveredExactlyOnce) {
  std::string Pattern(std::size_t(Block), '\0');
  for (std::size_t j = 0; j < Pattern.size(); ++j) Pattern[j] = char(j);
  for (const char* Layout : {"", " --interleaved"}) {
    const std::string Name = Folder / "Shared.tmp";
    const json Written = RunJson("write --shared-file" + std::string(Layout) +
                                 " --buffered --buffer 4096 --size 64 --unit KiB --keep --file '" + Name + "'");
    ExpectAggregateOfRanks(Written);
    const std::string Content = ReadAll(Name);
    ASSERT_EQ(std::int64_t(Content.size()), Written["bytes"].get<std::int64_t>()) << Layout;
    ASSERT_EQ(Content.size(), std::size_t(Ranks) * 64 * 1024) << Layout;
    for (std::size_t At = 0; At < Content.size(); At += std::size_t(Block))
      ASSERT_EQ(Content.compare(At, std::size_t(Block), Pattern), 0) << Layout << ": block at " << At;
    ExpectAggregateOfRanks(
        RunJson("read --shared-file" + std::string(Layout) + " --buffered --size 64 --unit KiB --file '" + Name + "'"));
    fs::remove(Name);
  }
}

TEST_F(TorvaneMpi, OneRankOnAFullDiskFailsTheRunInAll) {
  for (int Rank = 0; Rank < Ranks; ++Rank) fs::create_directory(Folder / ("d" + std::to_string(Rank)));
  const std::string Full = Folder / "d2";
  ASSERT_EQ(mount("tmpfs", Full.c_str(), "tmpfs", 0, "size=1m"), 0);
  const int Status = Run("write --buffered --size 4 --force --no-history --file '" + Folder.Path + "/d%r/T.tmp'");
  umount2(Full.c_str(), MNT_DETACH);
  EXPECT_EQ(Status, 1) << Out << Err;
  const std::vector<std::string> Printed = Lines(Out);
  ASSERT_GE(Printed.size(), 2u) << Out;
  EXPECT_EQ(Printed[1].rfind("Failed:", 0), 0u) << Out;
  EXPECT_NE(Printed[1].find("rank 2"), std::string::npos) << Out;
  for (int Rank = 0; Rank < Ranks; ++Rank)
    EXPECT_TRUE(fs::is_empty(Folder / ("d" + std::to_string(Rank)))) << "rank " << Rank << " left its file";
}

// Ctrl+C to mpirun reaches every rank: each stops, removes its file, and rank 0 says what moved.
TEST_F(TorvaneMpi, CtrlCAbortsEveryRankAndLeavesNoFile) {
  const std::string Command =
      "exec " + Mpirun("write --write-through --buffer 4096 --size 1 --unit GiB --no-history --file '" + Folder.Path +
                       "/T.%r.tmp' >" + Folder / "out" + " 2>" + Folder / "err");
  const pid_t Pid = fork();
  ASSERT_GE(Pid, 0);
  if (Pid == 0) {
    execl("/bin/sh", "sh", "-c", Command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Once every rank has made its file the transfer is under way.
  for (int Tries = 0; Tries < 3000 && !fs::exists(Folder / ("T." + std::to_string(Ranks - 1) + ".tmp")); ++Tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(Pid, SIGINT);
  Reap(Pid);
  Out = ReadAll(Folder / "out");
  const std::vector<std::string> Printed = Lines(Out);
  ASSERT_GE(Printed.size(), 2u) << Out << ReadAll(Folder / "err");
  EXPECT_EQ(Printed[1].rfind("Aborted:", 0), 0u) << Out;
  EXPECT_EQ(Printed[1].rfind("Aborted: 0 B", 0), std::string::npos) << Out;
  for (int Rank = 0; Rank < Ranks; ++Rank) EXPECT_FALSE(fs::exists(Folder / ("T." + std::to_string(Rank) + ".tmp")));
}

// What torvane-mpi printed goes into a history once, as a run of four ranks.
TEST_F(TorvaneMpi, ItsJsonIsImportedOnceWithItsRanks) {
  Run("write --buffered --size 64 --unit KiB --json --no-history --file '" + Folder.Path + "/T.%r.tmp'");
  const std::string Saved = Folder / "run.json";
  std::ofstream(Saved) << Out;
  const std::string Cli = std::getenv("TORVANE_CLI") ? std::getenv("TORVANE_CLI") : "torvane-cli";
  for (const char* Expected : {"1 run added, 0 already held", "0 runs added, 1 already held"}) {
    const std::string Import = "'" + Cli + "' history import '" + Saved + "' >" + Folder / "import";
    EXPECT_EQ(std::system(Import.c_str()), 0);
    EXPECT_NE(ReadAll(Folder / "import").find(Expected), std::string::npos) << ReadAll(Folder / "import");
  }
  ASSERT_EQ(std::system(("'" + Cli + "' history >" + Folder / "list").c_str()), 0);
  EXPECT_NE(ReadAll(Folder / "list").find("4 on 1 host"), std::string::npos) << ReadAll(Folder / "list");
}

TEST_F(TorvaneMpi, ANameWithoutTheRankIsRefused) {
  EXPECT_EQ(Run("write --size 1 --file '" + Folder.Path + "/T.tmp'"), 2);
  EXPECT_NE(Err.find("holds no %r"), std::string::npos) << Err;
  EXPECT_FALSE(fs::exists(Folder / "T.tmp"));
}

}  // namespace
