// torvane-cli end to end: the program is run as a user would run it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "framework/files/uEscapes.h"
#include "framework/files/uProjectInfo.h"

namespace {

// "2026-12-16T15:03:33Z": the layout checked character by character (std::regex
// trips the sanitizer build's warnings).
bool IsUtcTimestamp(const std::string& Text) {
  // Each 'd' in Layout accepts any one digit and every other character must match exactly, so a
  // text with a space where the T stands, or one with fractional seconds, returns false.
  const std::string Layout = "dddd-dd-ddTdd:dd:ddZ";
  // The length check comes first so that Text[i] in the loop never reads past the end of a shorter
  // text; a 19 or 21 character text is refused here.
  if (Text.size() != Layout.size()) return false;
  for (std::size_t i = 0; i < Layout.size(); ++i)
    if (Layout[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(Text[i])) : Text[i] != Layout[i]) return false;
  return true;
}

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// Far more than any run here needs on a busy machine; a program still running
// then is killed, so a fault ends the test instead of hanging it.
constexpr auto Timeout = std::chrono::seconds(30);

// TORVANE_CLI names the program to run when it is set; otherwise the bare name is left to the
// shell, which looks it up in PATH because the command runs through /bin/sh.
std::string Cli() {
  const char* Path = std::getenv("TORVANE_CLI");
  return Path ? Path : "torvane-cli";
}

// The text goes between single quotes for /bin/sh, so a backslash, a space, a '*' or a line break
// inside it reaches the program as written; the text itself must hold no single quote.
std::string Quoted(const std::string& Text) { return "'" + Text + "'"; }

// A file that cannot be opened gives an empty string, because the stream's buffer reports end of
// file at once; several tests rely on this to read an error file that may not exist.
std::string ReadAll(const std::string& Name) {
  std::ifstream Stream(Name);
  return std::string(std::istreambuf_iterator<char>(Stream), {});
}

// A missing file gives 0 instead of throwing, so callers can poll a file that the program has not
// made yet; an empty file also gives 0.
std::uintmax_t SizeOf(const std::string& Name) {
  std::error_code Missing;
  const std::uintmax_t Size = fs::file_size(Name, Missing);
  return Missing ? 0 : Size;
}

// Whether the test reads what the program prints.
enum class TOutput : std::uint8_t { Read, Unread };

// torvane-cli started the way a user's shell starts it: the shell reads the
// arguments (quotes, redirections), the locale is C, stdout comes back through
// a pipe and stderr goes to ErrorFile. Folder, when given, is the current
// folder; Unread output is a pipe whose reader is gone.
class TCli {
 public:
  // The constructor only starts the program: it forks, points the child's stdout at a pipe and
  // runs the command through sh; reading and waiting happen later in ReadUntil and Finish. On a
  // pipe failure Pid and Output stay -1 and Finish returns -1.
  explicit TCli(const std::string& Arguments, const std::string& ErrorFile = "/dev/null",
                const std::string& Folder = "", TOutput Reader = TOutput::Read) {
    int Ends[2];
    // O_CLOEXEC closes both ends in the child when it runs exec; dup2 gives the new stdout
    // descriptor no such flag, so only stdout stays open in the program.
    if (pipe2(Ends, O_CLOEXEC) != 0) return;
    // The read end is closed before fork, so neither process holds a reader, and the program's
    // first write to stdout fails with a broken pipe.
    if (Reader == TOutput::Unread) close(Ends[0]);
    // "exec" replaces the shell with the program, so Pid is the program itself and Signal, Stop
    // and the kill in the destructor reach it rather than sh. Arguments are not quoted, so the
    // shell splits them and applies any redirection they hold.
    const std::string Command = "exec " + Quoted(Cli()) + " " + Arguments + " 2>" + Quoted(ErrorFile);
    // From here the child runs only setup calls and exec, then leaves through _exit; the parent
    // goes on to close its copy of the write end.
    Pid = fork();
    if (Pid == 0) {
      // The pipe's write end becomes the child's stdout; a ">..." in Arguments replaces it again
      // inside the shell.
      dup2(Ends[1], STDOUT_FILENO);
      // The C locale keeps number formats and messages fixed, so "1.5 GiB" shows a decimal point
      // whatever locale the test runs under.
      setenv("LC_ALL", "C", 1);
      // The signal mask survives fork and exec, so it is cleared here; a signal blocked in the
      // test process would otherwise never reach the program.
      sigset_t Nothing;
      sigemptyset(&Nothing);
      sigprocmask(SIG_SETMASK, &Nothing, nullptr);
      // An ignored SIGPIPE survives exec, so it is reset to the default; the program then meets a
      // closed pipe as it would when started from a shell.
      signal(SIGPIPE, SIG_DFL);
      // A folder that cannot be entered ends the child with 127, the code a shell gives for a
      // command it cannot run, so Finish returns 127 instead of running the program in the wrong
      // folder.
      if (!Folder.empty() && chdir(Folder.c_str()) != 0) _exit(127);
      execl("/bin/sh", "sh", "-c", Command.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit skips the atexit handlers and stdio buffers that the
      // child copied from the test process.
      _exit(127);
    }
    // Without this close the parent would hold a writer itself, and read would never see the end
    // of stdout.
    close(Ends[1]);
    // Output -1 makes ReadSome return false at once, so Finish goes straight to waiting.
    Output = Reader == TOutput::Unread ? -1 : Ends[0];
  }
  // A test that stops at a failed ASSERT still leaves no running program and no zombie: the child
  // is killed and reaped. After Finish, Pid is -1, so a reaped pid, which the system may give to
  // another process, is never signalled.
  ~TCli() {
    if (Pid > 0) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
    if (Output >= 0) close(Output);
  }
  TCli(const TCli&) = delete;
  TCli& operator=(const TCli&) = delete;

  // Reads stdout until Ready holds; false when stdout ended or time ran out first.
  bool ReadUntil(const std::function<bool()>& Ready) {
    // Ready is checked before each read, so output that is already in Out can satisfy it without
    // waiting.
    while (!Ready())
      if (!ReadSome()) return false;
    return true;
  }

  // Reads stdout to its end and waits for the program to end: its exit status,
  // or -1 when a signal killed it or it ran out of time.
  int Finish() {
    // Stdout is read to its end first, so a program blocked on a full pipe can go on and exit; the
    // loop also stops once the deadline passes.
    while (ReadSome()) {
    }
    // No program was started, or Finish or Stop already reaped it.
    if (Pid <= 0) return -1;
    int Status = 0;
    pid_t Ended;
    // WNOHANG keeps the deadline in force: past it, SIGKILL is sent on each 10 ms round until the
    // program is reaped, and its status then shows a signal.
    while ((Ended = waitpid(Pid, &Status, WNOHANG)) == 0) {
      if (Clock::now() > Deadline) kill(Pid, SIGKILL);
      usleep(10000);
    }
    // waitpid returns -1 when the child cannot be waited for, which also gives -1 below.
    const bool Reaped = Ended == Pid;
    // From here on, Signal, Stop and the destructor leave this pid alone.
    Pid = -1;
    // For example, a program that handles SIGINT and exits with 130 gives 130, while one killed by
    // SIGKILL gives -1.
    return Reaped && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }

  // Only ever to the child: kill(-1, ...) would reach every process.
  void Signal(int Number) const {
    // Pid 0 would signal the test's whole process group and -1 every process, so only a positive
    // pid is used.
    if (Pid > 0) kill(Pid, Number);
  }

  // Holds the program still: signals sent now all arrive when it goes on (SIGCONT).
  bool Stop() {
    int Status = 0;
    // WUNTRACED makes waitpid return once the stop is reported, so every signal sent after Stop
    // finds the program already held.
    if (Pid <= 0 || kill(Pid, SIGSTOP) != 0 || waitpid(Pid, &Status, WUNTRACED) != Pid) return false;
    // A status that is not a stop means the program ended and was reaped by this waitpid, so its
    // pid is dropped and Stop returns false.
    if (!WIFSTOPPED(Status)) Pid = -1;
    return Pid > 0;
  }

  // Everything the program has printed on stdout so far; each ReadSome appends to it.
  std::string Out;

 private:
  // Waits a moment for output and keeps it; false at the end of stdout or of the time.
  bool ReadSome() {
    // Both the end of stdout and the shared deadline end the reading.
    if (Output < 0 || Clock::now() > Deadline) return false;
    pollfd Poll{Output, POLLIN, 0};
    // A 10 ms wait with no data, and also a failed poll, count as "not ended yet", so the caller
    // keeps looping until data, end of file or the deadline.
    if (poll(&Poll, 1, 10) <= 0) return true;
    char Chunk[4096];
    // read returns 0 only once every writer of the pipe has closed it, that is, when the program
    // has ended or closed stdout.
    const ssize_t Count = read(Output, Chunk, sizeof Chunk);
    if (Count <= 0) return false;
    Out.append(Chunk, std::size_t(Count));
    return true;
  }

  // Pid 0 is never stored in the parent: fork returns it only to the child.
  pid_t Pid = -1;
  int Output = -1;
  // The deadline is set once at construction, so ReadUntil and Finish together share one Timeout
  // instead of each having its own.
  Clock::time_point Deadline = Clock::now() + Timeout;
};

// The lines without the "Note: ..." ones, which say why a figure may not be
// trusted (a run too short to time, a file in memory) and depend on the machine.
struct TCliRun {
  // -1 means a signal ended the program or it ran out of time, as Finish reports.
  int ExitCode = -1;
  std::string Out;
  // The "::" is needed because this member is also named Lines and would hide the free function
  // that splits the text.
  std::vector<std::string> Lines() const { return WithoutNotes(::Lines(Out)); }
};

// Runs the program to its end with stdout collected; its stderr goes to ErrorFile.
TCliRun RunCli(const std::string& Arguments, const std::string& ErrorFile = "/dev/null") {
  TCli Program(Arguments, ErrorFile);
  const int ExitCode = Program.Finish();
  return {ExitCode, Program.Out};
}

// What a script reading the output gets: a discarded value unless the whole
// output is one valid JSON text.
json ParseJson(const std::string& Text) { return json::parse(Text, nullptr, false); }

// ordered_json keeps keys in the order the program wrote them, so comparing Keys with PlanKeys or
// RunKeys checks the order as well as the names.
std::vector<std::string> Keys(const json& Object) {
  std::vector<std::string> Result;
  for (const auto& Item : Object.items()) Result.push_back(Item.key());
  return Result;
}

// The keys of a dry run's object: the settings and the device, but no measured figures.
const std::vector<std::string> PlanKeys = {"version", "timestamp", "host", "kernel", "settings", "device"};
// A finished, failed or aborted run prints these keys in this order; JSON tests compare the whole
// list.
const std::vector<std::string> RunKeys = {"version",
                                          "timestamp",
                                          "host",
                                          "kernel",
                                          "settings",
                                          "device",
                                          "outcome",
                                          "error",
                                          "blocks",
                                          "bytes",
                                          "elapsed_ns",
                                          "bytes_per_second",
                                          "bytes_per_second_stddev",
                                          "iops",
                                          "latency",
                                          "latency_percentiles_ns",
                                          "series",
                                          "passes",
                                          "verify",
                                          "queue_depth",
                                          "jobs",
                                          "warnings"};
// The measure settings as a plain run has them.
const json PlainMeasure = {{"direct_random", false}, {"queue_depth", 1},  {"jobs", 1},       {"passes", 1},
                           {"warmup", false},        {"data", "pattern"}, {"verify", false}, {"cold", false},
                           {"record_latency", true}};

// update adds PlainMeasure's keys and overwrites any that are already in Settings, so callers pass
// only the settings that are not measure settings.
json WithPlainMeasure(json Settings) {
  Settings.update(PlainMeasure);
  return Settings;
}

// The program's settings, log and private folder go to the test's folder, not the user's.
class CliTest : public testing::Test {
 protected:
  // Each XDG variable points into Folder, and the child inherits them through fork, so the
  // program's settings, log and history never touch the user's. The runtime folder gets owner-only
  // permissions, as the XDG base directory rules require.
  CliTest() {
    fs::create_directory(Folder / "run");
    fs::permissions(Folder / "run", fs::perms::owner_all);
    for (const auto& [Name, Value] :
         {std::pair{"XDG_CONFIG_HOME", Folder / "config"}, std::pair{"XDG_RUNTIME_DIR", Folder / "run"},
          std::pair{"XDG_CACHE_HOME", Folder / "cache"}})
      setenv(Name, Value.c_str(), 1);
  }
  // The variables are removed, not restored to values they may have had before the test.
  ~CliTest() override {
    for (const char* Name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) unsetenv(Name);
  }

  // True once the header line is out and the write has put data in the test file.
  bool WriteUnderWay(const TCli& Program, bool Json) const {
    // In text mode the header line ends with '\n'; in JSON mode nothing is printed until the end,
    // so only the file's growth shows that the write has begun.
    return (Json || Program.Out.find('\n') != std::string::npos) && SizeOf(File) > 0;
  }

  // Folder is declared first, so it exists before File and Errors are built from its path.
  TTempFolder Folder;
  std::string File = Folder / "Test.tmp";
  std::string Errors = Folder / "stderr.txt";
};

TEST_F(CliTest, WriteWithKeepThenReadBack) {
  // 4 MiB in 65536-byte buffers is 4194304 / 65536 = 64 blocks; --keep leaves the file for the
  // read below.
  TCliRun Write = RunCli("write --file '" + File + "' --size 4 --unit MiB --buffer 65536 --keep");
  ASSERT_EQ(Write.ExitCode, 0);
  // Four lines remain once the notes are gone; only the header and the result line are checked
  // word for word.
  ASSERT_EQ(Write.Lines().size(), 4u);
  EXPECT_EQ(Write.Lines()[0], "Writing: 4194304 B (4 MiB)  - 64 blocks");
  EXPECT_EQ(Write.Lines()[1], "Success: 4194304 B (4 MiB)");
  EXPECT_EQ(fs::file_size(File), 4194304u);

  // The read needs the kept file to be at least as long as its size, which the write above made
  // exactly.
  TCliRun Read = RunCli("read --file '" + File + "' --size 4 --unit MiB --buffer 65536");
  EXPECT_EQ(Read.ExitCode, 0);
  EXPECT_EQ(Read.Lines()[1], "Success: 4194304 B (4 MiB)");
  EXPECT_TRUE(fs::exists(File)) << "a read deletes nothing";
}

// Without --keep the written file is deleted when the program ends, and the program writes its log
// under the config folder that the fixture set.
TEST_F(CliTest, WriteDeletesItsFileAtExit) {
  EXPECT_EQ(RunCli("write --file '" + File + "' --size 64 --unit KiB --buffered").ExitCode, 0);
  EXPECT_FALSE(fs::exists(File));
  EXPECT_NE(ReadAll(Folder / "config/Merrowit/Torvane/Log/Torvane.log").find("Started Version 1.2.47.23"),
            std::string::npos);
}

// HOME is changed in the test process, so the child inherits it; it is put back right after the
// run, before any EXPECT can end the test.
TEST_F(CliTest, MemoryMovesNoFile) {
  // Without --file a file test takes Test.tmp in the home folder: here File.
  const char* Home = std::getenv("HOME");
  const std::string SavedHome = Home ? Home : "";
  setenv("HOME", Folder.Path.c_str(), 1);
  // 8 MiB in 1048576-byte buffers is 8 blocks.
  TCliRun Memory = RunCli("memory --size 8 --buffer 1048576");
  setenv("HOME", SavedHome.c_str(), 1);
  EXPECT_EQ(Memory.ExitCode, 0);
  ASSERT_EQ(Memory.Lines().size(), 4u);
  EXPECT_EQ(Memory.Lines()[0], "Memory: 8388608 B (8 MiB)  - 8 blocks");
  // The memory test created nothing in the home folder.
  EXPECT_FALSE(fs::exists(File));
}

// The default unit is MiB and the default buffer is 32768 bytes: 64 MiB is 67108864 B, and
// 67108864 / 32768 = 2048 blocks. In the same way 1.5 GiB / 32768 = 49152, 1.5 GiB / 4096 =
// 393216, and 2 TiB / 1 MiB = 2097152; a single block is written as "1 block".
TEST_F(CliTest, OptionsAsUsersTypeThem) {
  const struct {
    std::string Arguments;
    std::string Line;
  } Cases[] = {
      {"memory --size=64 --dry-run", "Memory: 67108864 B (64 MiB)  - 2048 blocks"},
      {"memory --size 1.5 --unit GiB --dry-run", "Memory: 1610612736 B (1.5 GiB)  - 49152 blocks"},
      {"memory --size 3 --unit kib --buffer=1024 --dry-run", "Memory: 3072 B (3 KiB)  - 3 blocks"},
      {"memory --unit=BYTES --size 4096 --buffer 4096 --dry-run", "Memory: 4096 B (4 KiB)  - 1 block"},
      {"memory --size 1.5G --bs 4k --dry-run", "Memory: 1610612736 B (1.5 GiB)  - 393216 blocks"},
      {"memory --size=2TiB --buffer=1m --dry-run", "Memory: 2199023255552 B (2 TiB)  - 2097152 blocks"},
      {"--version", "torvane-cli " + GetProjectInfo(piFileVersion)},
  };
  for (const auto& Case : Cases) {
    TCliRun Run = RunCli(Case.Arguments, Errors);
    // On a failure the program's stderr is shown with the arguments that caused it.
    EXPECT_EQ(Run.ExitCode, 0) << Case.Arguments << ": " << ReadAll(Errors);
    EXPECT_EQ(Run.Lines(), std::vector<std::string>{Case.Line}) << Case.Arguments;
  }
}

// Bad arguments and files that may not be test files end before anything is
// printed or touched, with a message that says why.
TEST_F(CliTest, BadArgumentsAndRefusedFilesExitWithTwo) {
  // A FIFO is one kind of file that is not a regular file, and it must be refused for both read
  // and write.
  const std::string Fifo = Folder / "fifo";
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  const std::string UsersFile = Folder / "notes.txt";
  // A file with content that no write made, so a write over it must be refused without --force.
  std::ofstream(UsersFile) << "keep me";
  // The leading space lets InFile follow a word or stand alone.
  const std::string InFile = " --file " + Quoted(File);
  const struct {
    std::string Arguments;
    std::string Message;
  } Cases[] = {
      {"write --size lots" + InFile, "Undeclared identifier 'lots'"},
      {"write --size 1kb" + InFile, "--size: \"1kb\" is not a size: expected a number of MiB"},
      {"write --buffer 0" + InFile, "--buffer: \"0\" is too small: expected a number of bytes"},
      {"write --unit PiB" + InFile, "unknown unit 'PiB'"},
      {"write" + InFile + " --size", "--size"},
      {"copy" + InFile, "copy"},
      {InFile, "test is required"},
      {"read --bogus" + InFile, "--bogus"},
      {"read --file /dev/zero", "not a regular file"},
      {"write --file /dev/null", "not a regular file"},
      {"read --file " + Quoted(Fifo), "not a regular file"},
      {"write --file " + Quoted(Fifo), "not a regular file"},
      {"read --file " + Quoted(Folder.Path), "not a regular file"},
      {"read --file /proc/version", "kernel file system"},
      {"write --size 64 --unit KiB --file " + Quoted(UsersFile), "--force"},
  };
  // Each case must end with 2, print nothing on stdout, and name its reason on stderr.
  for (const auto& Case : Cases) {
    TCliRun Run = RunCli(Case.Arguments, Errors);
    EXPECT_EQ(Run.ExitCode, 2) << Case.Arguments;
    EXPECT_TRUE(Run.Out.empty()) << Case.Arguments;
    EXPECT_NE(ReadAll(Errors).find(Case.Message), std::string::npos) << Case.Arguments << ": " << ReadAll(Errors);
  }
  // No case, including a refused write, may have created the test file.
  EXPECT_FALSE(fs::exists(File));
  EXPECT_EQ(ReadAll(UsersFile), "keep me");
}

// Output that cannot be written is a failure, and the test file still goes.
TEST_F(CliTest, UnwritableOutputExitsWithOne) {
  // Each case must fail because stdout cannot be written, and a file test must still delete its
  // file.
  const std::string InFile = " --file " + Quoted(File);
  const std::string Cases[] = {
      "memory --size 2",          "memory --size 2 --json",          "write --size 64 --unit KiB" + InFile,
      "write --dry-run" + InFile, "write --dry-run --json" + InFile, "--version"};
  for (const std::string& Arguments : Cases) {
    // The shell applies ">/dev/full" after setting up the pipe, so every write to stdout fails
    // with "no space"; the pipe loses its last writer when the shell runs exec, and Finish sees
    // the end of stdout at once.
    EXPECT_EQ(RunCli(Arguments + " >/dev/full").ExitCode, 1) << Arguments;
    EXPECT_FALSE(fs::exists(File)) << Arguments;
  }
  // A reader that went away: the program ends by itself instead of dying of SIGPIPE.
  TCli Unread("write --size 8" + InFile, "/dev/null", "", TOutput::Unread);
  // Exit code 1 means the program handled the broken pipe itself; death by SIGPIPE would make
  // Finish return -1.
  EXPECT_EQ(Unread.Finish(), 1) << "stdout is a pipe without a reader";
  EXPECT_FALSE(fs::exists(File));
}

TEST_F(CliTest, UnreadableFileExitsWithOne) {
  // The file is missing, so the read fails after its header, which is why this is 1 and not 2.
  TCliRun Missing = RunCli("read --file '" + File + "'", Errors);
  EXPECT_EQ(Missing.ExitCode, 1);
  ASSERT_EQ(Missing.Lines().size(), 2u) << "the header and one line that says what to do";
  // The second line tells the user how to make a test file the read can use.
  EXPECT_NE(Missing.Lines()[1].find("torvane-cli write --keep --file "), std::string::npos) << Missing.Lines()[1];
  EXPECT_NE(ReadAll(Errors).find("No such file or directory"), std::string::npos);
}

TEST_F(CliTest, WriteRefusesAUsersFileUnlessForced) {
  // Content that no write made marks the file as the user's.
  std::ofstream(File) << "keep me";
  TCliRun Refused = RunCli("write --file '" + File + "' --size 64 --unit KiB", Errors);
  EXPECT_EQ(Refused.ExitCode, 2);
  // The refused write left the user's content as it was.
  EXPECT_EQ(ReadAll(File), "keep me");
  EXPECT_NE(ReadAll(Errors).find("--force"), std::string::npos);

  // --force consents to overwriting it; --keep leaves the 64 KiB file (65536 bytes) for the next
  // check.
  EXPECT_EQ(RunCli("write --file '" + File + "' --size 64 --unit KiB --force --keep").ExitCode, 0);
  EXPECT_EQ(fs::file_size(File), 65536u);
  // The kept file is now one that a write made, so a write without --force may overwrite it.
  EXPECT_EQ(RunCli("write --file '" + File + "' --size 64 --unit KiB").ExitCode, 0)
      << "a file that a write made is no user's file";
}

// A file that a write left, then filled by the user: theirs again.
TEST_F(CliTest, AWrittenFileTheUserChangedNeedsForceAgain) {
  const std::string Thesis = Folder / "thesis.txt";
  std::ofstream(Thesis) << "my thesis";
  // Each command turns the kept file into the user's in its own way: the first copies the thesis
  // over it, the second appends to it.
  for (const char* Command : {"cp {U} {T}", "echo more >> {T}"}) {
    ASSERT_EQ(RunCli("write --file " + Quoted(File) + " --size 64 --unit KiB --keep").ExitCode, 0);
    std::string Line = Command;
    // Every command names the test file once.
    Line.replace(Line.find("{T}"), 3, Quoted(File));
    // Only the copy names the user's file as well.
    if (const std::size_t At = Line.find("{U}"); At != std::string::npos) Line.replace(At, 3, Quoted(Thesis));
    ASSERT_EQ(std::system(Line.c_str()), 0) << Line;
    // The content is recorded so the check below can prove that the refused write changed nothing.
    const std::string Changed = ReadAll(File);
    TCliRun Refused = RunCli("write --file " + Quoted(File) + " --size 64 --unit KiB", Errors);
    EXPECT_EQ(Refused.ExitCode, 2) << Command;
    EXPECT_EQ(ReadAll(File), Changed) << Command;
    EXPECT_NE(ReadAll(Errors).find("--force"), std::string::npos) << Command;
    // Without this, the next round's write, which has no --force, would meet the changed file and
    // fail its ASSERT.
    fs::remove(File);
  }
}

// /tmp is shared: another user may put a link there that leads into this
// user's home. --force consents to emptying the named file, never to following it.
TEST_F(CliTest, ALinkPlantedInASharedFolderIsRefusedEvenWithForce) {
  // Only root can give a link to another owner with lchown.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  const std::string Shared = Folder / "shared", Thesis = Folder / "thesis.txt", Link = Shared + "/Test.tmp";
  std::ofstream(Thesis) << "my thesis";
  fs::create_directory(Shared);
  // World-writable with the sticky bit: a shared folder laid out like /tmp.
  fs::permissions(Shared, fs::perms::all | fs::perms::sticky_bit);
  fs::create_symlink(Thesis, Link);
  // lchown changes the owner of the link itself, not of the file it points to, so the link belongs
  // to a user other than the one running the program.
  ASSERT_EQ(lchown(Link.c_str(), 64991, 64991), 0);
  // Both the read and the write must refuse the link, even with --force.
  for (const char* Kind : {"write", "read"}) {
    TCliRun Refused = RunCli(std::string(Kind) + " --force --size 64 --unit KiB --file " + Quoted(Link), Errors);
    EXPECT_EQ(Refused.ExitCode, 2) << Kind;
    EXPECT_NE(ReadAll(Errors).find("symbolic link"), std::string::npos) << ReadAll(Errors);
  }
  // The target kept its content, and the link itself was neither removed nor replaced.
  EXPECT_EQ(ReadAll(Thesis), "my thesis");
  EXPECT_TRUE(fs::is_symlink(Link));
}

// A 1 MiB tmpfs on a folder for the object's lifetime.
struct TSmallDisk {
  // Mounting needs privileges; a failed mount only leaves Mounted false, and the tests that use it
  // skip.
  explicit TSmallDisk(const std::string& ADir) : Dir(ADir) {
    fs::create_directory(Dir);
    Mounted = mount("tmpfs", Dir.c_str(), "tmpfs", 0, "size=1m") == 0;
  }
  ~TSmallDisk() {
    // MNT_DETACH unmounts even when something still has the folder open.
    if (Mounted) umount2(Dir.c_str(), MNT_DETACH);
  }
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;
  std::string Dir;
  bool Mounted = false;
};

TEST_F(CliTest, WriteBeyondTheFreeSpaceNeedsForce) {
  // 2 MiB cannot fit on the 1 MiB disk, so the free-space check refuses it.
  TSmallDisk Disk(Folder / "small");
  if (!Disk.Mounted) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  const std::string Arguments = "write --buffered --size 2 --unit MiB --file " + Quoted(Disk.Dir + "/Test.tmp");
  TCliRun Refused = RunCli(Arguments, Errors);
  EXPECT_EQ(Refused.ExitCode, 2);
  EXPECT_TRUE(Refused.Out.empty());
  EXPECT_NE(ReadAll(Errors).find("--force"), std::string::npos) << ReadAll(Errors);
  // The refused run did not even create its file.
  EXPECT_TRUE(fs::is_empty(Disk.Dir));
  // Without --force a dry run is refused as the run would be; with it the dry run passes and still
  // writes nothing.
  EXPECT_EQ(RunCli(Arguments + " --dry-run").ExitCode, 2) << "a dry run ends as the run would";
  EXPECT_EQ(RunCli(Arguments + " --dry-run --force").ExitCode, 0);
  EXPECT_TRUE(fs::is_empty(Disk.Dir));

  // With --force the write starts, fills the disk and fails part way, which gives 1 and a
  // "Failed:" line.
  TCliRun Forced = RunCli(Arguments + " --force", Errors);
  EXPECT_EQ(Forced.ExitCode, 1) << "the disk is full before the end";
  ASSERT_EQ(Forced.Lines().size(), 4u);
  EXPECT_EQ(Forced.Lines()[1].rfind("Failed: ", 0), 0u) << Forced.Lines()[1];
  EXPECT_NE(ReadAll(Errors).find("No space left on device"), std::string::npos) << ReadAll(Errors);
  // The failed write deletes the partial file as well.
  EXPECT_TRUE(fs::is_empty(Disk.Dir)) << "the failed write's file is deleted";
}

// The third argument makes Here the program's current folder.
TEST_F(CliTest, RelativeFileIsTakenFromTheCurrentFolder) {
  const std::string Here = Folder / "here";
  fs::create_directory(Here);
  TCli Program("write --json --keep --size 64 --unit KiB --file rel.tmp", "/dev/null", Here);
  EXPECT_EQ(Program.Finish(), 0);
  EXPECT_EQ(SizeOf(Here + "/rel.tmp"), 65536u);
  const json Object = ParseJson(Program.Out);
  ASSERT_TRUE(Object.is_object()) << Program.Out;
  // The settings show the relative name joined to the current folder.
  EXPECT_EQ(Object.at("settings").at("file"), Here + "/rel.tmp");
}

// Each name must appear somewhere in the help text; the order is not checked.
TEST_F(CliTest, HelpNamesEveryOption) {
  TCliRun Help = RunCli("--help");
  EXPECT_EQ(Help.ExitCode, 0);
  for (const char* Option :
       {"--file",   "--size",       "--unit",  "--buffer",  "--random",      "--buffered", "--write-through",
        "--keep",   "--force",      "--json",  "--dry-run", "--queue-depth", "--jobs",     "--direct",
        "--passes", "--warmup",     "--data",  "--verify",  "--cold",        "--details",  "--no-latency",
        "suite",    "--no-history", "history", "--bs"})
    EXPECT_NE(Help.Out.find(Option), std::string::npos) << Option;
}

TEST_F(CliTest, DryRunReadsFormulasAndTouchesNothing) {
  // Quoting stops the shell from expanding '*' and '^'. 2^10 KiB is 1048576 B, and 1048576 / 32768
  // = 32 blocks.
  TCliRun Header = RunCli("write --file '" + File + "' --size '2^10' --unit KiB --buffer '32*1024' --dry-run");
  EXPECT_EQ(Header.ExitCode, 0);
  EXPECT_EQ(Header.Lines(), std::vector<std::string>{"Writing: 1048576 B (1 MiB)  - 32 blocks"});
  EXPECT_FALSE(fs::exists(File));

  // With "max" and "MAX" the buffer becomes 1073741824 (1 GiB) and the size the largest whole
  // number of buffers below 2^63: 8589934591 × 1073741824 = 9223372035781033984. --force keeps the
  // free-space check from refusing it.
  TCliRun Json = RunCli("write --force --file '" + File + "' --size max --unit bytes --buffer MAX --dry-run --json");
  EXPECT_EQ(Json.ExitCode, 0);
  const json Object = ParseJson(Json.Out);
  ASSERT_TRUE(Object.is_object()) << Json.Out;
  // A dry run prints only the plan keys, with nothing measured.
  EXPECT_EQ(Keys(Object), PlanKeys) << "nothing measured";
  EXPECT_EQ(Object.at("settings"), WithPlainMeasure({{"test", "write"},
                                                     {"file", File},
                                                     {"size", 9223372035781033984},
                                                     {"buffer", 1073741824},
                                                     {"blocks", 8589934591},
                                                     {"random", false},
                                                     {"through_cache", false},
                                                     {"write_through", false}}));

  // A formula with an unknown name fails the same way whether the run is a dry run or not.
  EXPECT_EQ(RunCli("memory --size 'abc' --dry-run", Errors).ExitCode, 2);
  EXPECT_NE(ReadAll(Errors).find("Undeclared identifier 'abc'"), std::string::npos) << ReadAll(Errors);
}

// A dry run checks the test file as the run does and ends with the run's
// status, touching no file.
TEST_F(CliTest, DryRunEndsAsTheRunWould) {
  // The user's file, a 3-byte file and a 65536-byte file are rebuilt before every case.
  const std::string UsersFile = Folder / "notes.txt", Short = Folder / "short.tmp", Whole = Folder / "whole.tmp";
  // 64 KiB is 65536 bytes, so Whole is exactly long enough and Short is too short.
  const std::string Size = " --size 64 --unit KiB";
  const struct {
    const char* Name;
    std::string Arguments;
    int ExitCode;
    std::string Message;
  } Cases[] = {
      {"ReadOfAMissingFile", "read --file " + Quoted(File), 1,
       File + " does not exist: a read needs a test file, such as one that a write left with --keep"},
      {"ReadBeyondItsEnd", "read --file " + Quoted(Short) + Size, 1,
       Short + " holds 3 bytes, less than the 64 KiB that the read needs"},
      {"ReadOfAWholeFile", "read --file " + Quoted(Whole) + Size, 0, ""},
      {"ReadOfADevice", "read --file /dev/zero", 2, "is not a regular file"},
      {"WriteOverAUsersFile", "write --file " + Quoted(UsersFile) + Size, 2, "use --force to overwrite it"},
      {"ForcedWriteOverAUsersFile", "write --force --file " + Quoted(UsersFile) + Size, 0, ""},
      {"MemoryHasNoFile", "memory --size 1", 0, ""},
  };
  for (const auto& Case : Cases) {
    // The files are rebuilt each round because the real run below, with --force, overwrites
    // UsersFile.
    std::ofstream(UsersFile) << "keep me";
    std::ofstream(Short) << "abc";
    std::ofstream(Whole) << std::string(65536, 'x');
    TCliRun Dry = RunCli(Case.Arguments + " --dry-run", Errors);
    EXPECT_EQ(Dry.ExitCode, Case.ExitCode) << Case.Name << ": " << ReadAll(Errors);
    // Every case except a refused one prints its header, even when the run would fail.
    EXPECT_EQ(Dry.Out.empty(), Case.ExitCode == 2) << Case.Name << ": the header unless the run is refused";
    // An empty Message is found in any text, so those cases check no message.
    EXPECT_NE(ReadAll(Errors).find(Case.Message), std::string::npos) << Case.Name << ": " << ReadAll(Errors);
    EXPECT_EQ(ReadAll(UsersFile), "keep me") << Case.Name;
    // Checked before the real run, which may create the file in the cases that write.
    EXPECT_FALSE(fs::exists(File)) << Case.Name;
    // The real run must end with the dry run's code; --no-history keeps these runs out of the
    // history.
    EXPECT_EQ(RunCli(Case.Arguments + " --no-history").ExitCode, Case.ExitCode) << Case.Name << ": the run itself";
  }
}

TEST_F(CliTest, JsonHoldsTheRunItsSettingsAndTheDevice) {
  // 128 KiB in 4096-byte buffers is 131072 / 4096 = 32 blocks.
  TCliRun Run = RunCli("write --json --file '" + File + "' --size 128 --unit KiB --buffer 4096 --write-through");
  EXPECT_EQ(Run.ExitCode, 0);
  const json Object = ParseJson(Run.Out);
  ASSERT_TRUE(Object.is_object()) << Run.Out;
  EXPECT_EQ(Keys(Object), RunKeys);
  EXPECT_EQ(Object.at("version"), GetProjectInfo(piFileVersion));
  // The timestamp must be in UTC with whole seconds.
  EXPECT_TRUE(IsUtcTimestamp(Object.at("timestamp").get<std::string>())) << Object.at("timestamp");
  EXPECT_TRUE(Object.at("host").is_string() && Object.at("kernel").is_string());
  EXPECT_EQ(Object.at("settings"), WithPlainMeasure({{"test", "write"},
                                                     {"file", File},
                                                     {"size", 131072},
                                                     {"buffer", 4096},
                                                     {"blocks", 32},
                                                     {"random", false},
                                                     {"through_cache", false},
                                                     {"write_through", true}}));
  // The device keys are checked in order; only mount_point's type is checked, since the others
  // depend on the machine.
  EXPECT_EQ(Keys(Object.at("device")),
            (std::vector<std::string>{"mount_point", "file_system", "device", "model", "logical_block_size",
                                      "physical_block_size", "rotational"}));
  EXPECT_TRUE(Object.at("device").at("mount_point").is_string());
  EXPECT_EQ(Object.at("outcome"), "done");
  EXPECT_TRUE(Object.at("error").is_null());
  EXPECT_EQ(Object.at("blocks"), 32);
  EXPECT_EQ(Object.at("bytes"), 131072);
  EXPECT_TRUE(Object.at("elapsed_ns").is_number_integer());
  EXPECT_TRUE(Object.at("bytes_per_second").is_number_integer());
  // The run did not use --keep, so the file is gone.
  EXPECT_FALSE(fs::exists(File));
}

TEST_F(CliTest, JsonOfMemoryAndOfAFailedRun) {
  TCliRun Memory = RunCli("memory --json --size 1");
  EXPECT_EQ(Memory.ExitCode, 0);
  const json Done = ParseJson(Memory.Out);
  ASSERT_TRUE(Done.is_object()) << Memory.Out;
  EXPECT_EQ(Keys(Done), RunKeys);
  EXPECT_EQ(Done.at("settings").at("test"), "memory");
  // The memory test has no file and so no device; both are JSON null.
  EXPECT_TRUE(Done.at("settings").at("file").is_null());
  EXPECT_TRUE(Done.at("device").is_null());
  // The default unit makes "--size 1" 1 MiB, or 1048576 bytes.
  EXPECT_EQ(Done.at("bytes"), 1048576);

  // The read fails after it starts, so it still prints a whole JSON object, with outcome "failed"
  // and the error text.
  TCliRun Missing = RunCli("read --json --file '" + File + "'");
  EXPECT_EQ(Missing.ExitCode, 1);
  const json Failed = ParseJson(Missing.Out);
  ASSERT_TRUE(Failed.is_object()) << Missing.Out;
  EXPECT_EQ(Failed.at("outcome"), "failed");
  EXPECT_NE(Failed.at("error").get<std::string>().find("No such file or directory"), std::string::npos);
  EXPECT_EQ(Failed.at("bytes"), 0);
}

// Whatever its bytes, a name gives a valid UTF-8 string of its own, whose
// escapes (a doubled backslash, \xHH) give the name back; names that a
// replacement character would merge stay apart.
TEST_F(CliTest, JsonIsValidUtf8WhateverTheFileName) {
  // Two names with the same bytes in a different order, a name spelling escape text with real
  // backslashes, and a name with a line break.
  const std::string Names[] = {Folder / "bad\xff\xfe.tmp", Folder / "bad\xfe\xff.tmp", Folder / "bad\\xFF\\xFE.tmp",
                               Folder / "two\nlines.tmp"};
  std::vector<std::string> Strings;
  for (const std::string& Name : Names) {
    // The dry run reports the name without creating the file; the kept run creates it and reports
    // it again.
    for (const std::string Mode : {"--dry-run", "--keep"}) {
      TCliRun Run = RunCli("write --json --size 64 --unit KiB " + Mode + " --file " + Quoted(Name));
      EXPECT_EQ(Run.ExitCode, 0) << Mode << " " << Name;
      const json Object = ParseJson(Run.Out);
      ASSERT_TRUE(Object.is_object()) << Mode << ": " << Run.Out;
      const std::string Given = Object.at("settings").at("file");
      // UnescapeString must give back the exact bytes of the name, whatever they are.
      EXPECT_EQ(UnescapeString(Given), Name) << Mode << ": " << Given;
      if (Mode == "--keep") Strings.push_back(Given);
    }
    // The file on disk carries the name exactly as given, not its escaped form.
    EXPECT_EQ(SizeOf(Name), 65536u) << "the file has the name as given";
  }
  // The first name's bytes come out as escapes with single backslashes, while the third name's
  // real backslashes come out doubled, so the two strings differ.
  EXPECT_EQ(Strings[0], Folder / "bad\\xFF\\xFE.tmp");
  std::sort(Strings.begin(), Strings.end());
  // After sorting, unique finds no adjacent duplicates, so all four strings are distinct.
  EXPECT_EQ(std::unique(Strings.begin(), Strings.end()), Strings.end()) << "two names gave one string";
}

// A message naming a file with a line break or a terminal's control sequence
// in its name is still one line, the name escaped.
TEST_F(CliTest, MessagesKeepOneLineWhateverTheName) {
  // The name holds a line break and an escape sequence; the file is made so the write in the first
  // case is refused.
  const std::string Name = Folder / "two\nlines\x1b[2J.tmp";
  std::ofstream(Name) << "keep me";
  const struct {
    const char* Name;
    std::string Arguments;
    std::string Shown;
  } Cases[] = {{"Refused", "write --size 64 --unit KiB --file " + Quoted(Name), EscapeBytes(Name)},
               {"Failed", "read --file " + Quoted(Name + ".missing"), EscapeBytes(Name + ".missing")},
               {"BadSize", "read --size " + Quoted("1\n+") + " --file " + Quoted(Name),
                "--size: \"" + EscapeBytes("1\n+") + "\" is not a size"}};
  for (const auto& Case : Cases) {
    // The exit code is not checked here; only stderr is.
    RunCli(Case.Arguments, Errors);
    const std::string Text = ReadAll(Errors);
    EXPECT_NE(Text.find(Case.Shown), std::string::npos) << Case.Name << ": " << Text;
    // Each message is split at its line breaks, so a raw line break in a name would create a line
    // without the prefix below.
    const std::vector<std::string> Said = Lines(Text);
    ASSERT_FALSE(Said.empty()) << Case.Name;
    for (const std::string& Line : Said) {
      // The hint after a bad argument is the only line that may lack the prefix.
      if (Line == "Try 'torvane-cli --help'.") continue;
      EXPECT_EQ(Line.rfind("torvane-cli: ", 0), 0u) << Case.Name << ": " << Text;
      // The ESC byte must never reach stderr raw.
      EXPECT_EQ(Line.find('\x1b'), std::string::npos) << Case.Name;
    }
  }
  // The refused write left the user's file as it was.
  EXPECT_EQ(ReadAll(Name), "keep me");
}

// The measure options as the run's settings show them; each row names the settings that differ from a plain run.
TEST_F(CliTest, MeasureOptionsReachTheSettings) {
  const struct {
    std::string Arguments;
    json Changed;
  } Cases[] = {
      {"read --queue-depth 256 --jobs 64 --passes 100", {{"queue_depth", 256}, {"jobs", 64}, {"passes", 100}}},
      {"read --queue-depth=1 --jobs=1 --passes=1", json::object()},
      {"read --random --direct --buffer 4096", {{"random", true}, {"direct_random", true}}},
      {"write --direct", json::object()},
      {"write --data RANDOM --verify --warmup", {{"data", "random"}, {"verify", true}, {"warmup", true}}},
      {"write --data Zeros", {{"data", "zeros"}}},
      {"read --cold --no-latency", {{"cold", true}, {"record_latency", false}}},
      {"read --details", json::object()},
  };
  // A read needs a file as long as its size; a write makes its own.
  const std::string Existing = Folder / "existing.tmp";
  // The file is made empty, then extended to 32 << 20 = 33554432 bytes, 32 MiB, without writing
  // its content.
  std::ofstream(Existing).close();
  fs::resize_file(Existing, 32 << 20);
  for (const auto& Case : Cases) {
    // A case that starts with "read" uses the existing file; the writes use File, which a dry run
    // never creates.
    const std::string Target = Case.Arguments.rfind("read", 0) == 0 ? Existing : File;
    TCliRun Run = RunCli(Case.Arguments + " --dry-run --json --file " + Quoted(Target), Errors);
    ASSERT_EQ(Run.ExitCode, 0) << Case.Arguments << ": " << ReadAll(Errors);
    const json Settings = ParseJson(Run.Out).at("settings");
    // Only the measure settings are compared: the plain values, overwritten by the case's changes.
    // Any other setting the program prints is not checked here.
    json Expected = PlainMeasure;
    Expected.update(Case.Changed);
    for (const auto& Item : Expected.items())
      EXPECT_EQ(Settings.at(Item.key()), Item.value()) << Case.Arguments << ": " << Item.key();
  }
  EXPECT_FALSE(fs::exists(File));
}

// Together with the accepted cases above, the edges give the ranges: queue depth 1 to 256, jobs 1
// to 64, passes 1 to 100.
TEST_F(CliTest, BadMeasureOptionsExitWithTwo) {
  const std::string InFile = " --file " + Quoted(File);
  const struct {
    std::string Arguments;
    std::string Message;
  } Cases[] = {
      {"write --queue-depth 0", "--queue-depth"},
      {"write --queue-depth 257", "--queue-depth"},
      {"write --queue-depth deep", "--queue-depth"},
      {"write --jobs 0", "--jobs"},
      {"write --jobs 65", "--jobs"},
      {"write --passes 0", "--passes"},
      {"write --passes 101", "--passes"},
      {"write --data noise", "unknown data 'noise'"},
      {"read --verify", "--verify applies to the write test"},
      {"memory --verify", "--verify applies to the write test"},
      {"write --cold", "--cold applies to the read test"},
      {"memory --cold", "--cold applies to the read test"},
      {"read --random --direct --buffered", "choose one"},
      {"write --direct --buffered", "choose one"},
      {"suite --random", "--random"},
      {"--passes 2 suite", "--passes is no option of suite"},
      {"read suite", "suite runs its own tests"},
      {"suite --system", "--system"},
  };
  for (const auto& Case : Cases) {
    // InFile follows even the suite cases and the bad option, so the only error is the one each
    // case names.
    TCliRun Run = RunCli(Case.Arguments + InFile, Errors);
    EXPECT_EQ(Run.ExitCode, 2) << Case.Arguments;
    EXPECT_TRUE(Run.Out.empty()) << Case.Arguments;
    EXPECT_NE(ReadAll(Errors).find(Case.Message), std::string::npos) << Case.Arguments << ": " << ReadAll(Errors);
  }
  // No refused case created the test file.
  EXPECT_FALSE(fs::exists(File));
}

// The memory test moves no file: what only the read and write tests heed is refused, not ignored.
TEST_F(CliTest, MemoryRefusesFileTestOptions) {
  const std::vector<std::string> Options = {
      "--file " + Quoted(File), "--keep",   "--force",         "--random", "--buffered",
      "--write-through",        "--direct", "--queue-depth 1", "--jobs 2", "--data zeros"};
  for (const std::string& Option : Options) {
    TCliRun Run = RunCli("memory --size 1 " + Option, Errors);
    EXPECT_EQ(Run.ExitCode, 2) << Option;
    EXPECT_TRUE(Run.Out.empty()) << Option;
    // The option's name is the text before its first space, for example "--queue-depth 1" gives
    // "--queue-depth"; an option with no space is taken whole.
    const std::string Name = Option.substr(0, Option.find(' '));
    EXPECT_NE(ReadAll(Errors).find(Name + " applies to the read and write tests"), std::string::npos)
        << Option << ": " << ReadAll(Errors);
  }
  EXPECT_FALSE(fs::exists(File));
}

// rfind starting at 0 can match only at the start, so this does not scan the whole text.
bool StartsWith(const std::string& Text, const std::string& Start) { return Text.rfind(Start, 0) == 0; }

// The details go right under the four lines, before the passes, and every line comes once.
TEST_F(CliTest, DetailsComeUnderTheFourLines) {
  // 256 KiB in 4096-byte buffers is 64 blocks for each of the 2 passes.
  const std::string Arguments = "write --size 256 --unit KiB --buffer 4096 --passes 2 --file " + Quoted(File);
  TCliRun Plain = RunCli(Arguments, Errors);
  ASSERT_EQ(Plain.ExitCode, 0) << ReadAll(Errors);
  TCliRun Detailed = RunCli(Arguments + " --details", Errors);
  ASSERT_EQ(Detailed.ExitCode, 0) << ReadAll(Errors);
  const std::vector<std::string> Lines = Detailed.Lines();
  ASSERT_GT(Lines.size(), 6u) << Detailed.Out;
  // The details are the fifth and sixth lines, right after the four lines every run prints.
  EXPECT_TRUE(StartsWith(Lines[4], "IOPS: ")) << Detailed.Out;
  EXPECT_TRUE(StartsWith(Lines[5], "Latency: ")) << Detailed.Out;
  for (const std::string& Line : Plain.Lines())
    EXPECT_FALSE(StartsWith(Line, "IOPS") || StartsWith(Line, "Latency")) << "details only when asked: " << Line;
  // --details adds exactly two lines, so nothing else is printed twice or left out.
  EXPECT_EQ(Lines.size(), Plain.Lines().size() + 2) << Detailed.Out;
  EXPECT_EQ(
      std::count_if(Lines.begin(), Lines.end(), [](const std::string& Line) { return StartsWith(Line, "Pass 1:"); }), 1)
      << Detailed.Out;
  // The passes close the output: "Pass 1:" is third from last and "Best:" is last.
  EXPECT_TRUE(StartsWith(Lines[Lines.size() - 3], "Pass 1: ")) << Detailed.Out;
  EXPECT_TRUE(StartsWith(Lines.back(), "Best: ")) << Detailed.Out;

  // Even with --details, the memory test prints no IOPS or latency.
  TCliRun Memory = RunCli("memory --size 1 --details", Errors);
  EXPECT_EQ(Memory.ExitCode, 0);
  for (const std::string& Line : Memory.Lines())
    EXPECT_FALSE(StartsWith(Line, "IOPS") || StartsWith(Line, "Latency")) << "the memory test times no block: " << Line;
}

// The figures beyond the four lines, as a script reads them.
TEST_F(CliTest, JsonHoldsLatencySeriesPassesAndVerification) {
  // 128 KiB in 4096-byte buffers is 32 blocks a pass, and with 2 passes 64.
  TCliRun Run = RunCli("write --json --verify --passes 2 --size 128 --unit KiB --buffer 4096 --file " + Quoted(File));
  ASSERT_EQ(Run.ExitCode, 0);
  const json Object = ParseJson(Run.Out);
  ASSERT_TRUE(Object.is_object()) << Run.Out;
  EXPECT_EQ(Keys(Object), RunKeys);
  EXPECT_EQ(Object.at("blocks"), 64) << "two passes of 32 blocks";
  EXPECT_TRUE(Object.at("iops").is_number_integer());
  const json& Latency = Object.at("latency");
  EXPECT_EQ(Keys(Latency), (std::vector<std::string>{"count", "mean_ns", "p50_ns", "p90_ns", "p99_ns", "p99_9_ns",
                                                     "max_ns", "min_ns", "buckets"}));
  // One latency sample is taken for each block of both passes.
  EXPECT_EQ(Latency.at("count"), 64);
  // The figures must rise from min_ns through the percentiles to max_ns; each key is compared with
  // the one before.
  std::int64_t Previous = Latency.at("min_ns");
  for (const char* Key : {"p50_ns", "p90_ns", "p99_ns", "p99_9_ns", "max_ns"}) {
    EXPECT_LE(Previous, Latency.at(Key).get<std::int64_t>()) << Key;
    Previous = Latency.at(Key);
  }
  std::int64_t Counted = 0;
  // Each bucket is [low, high, count] with low below high, and the counts add up to all 64
  // samples.
  for (const json& Bucket : Latency.at("buckets")) {
    ASSERT_EQ(Bucket.size(), 3u);
    EXPECT_LT(Bucket[0].get<std::int64_t>(), Bucket[1].get<std::int64_t>());
    Counted += Bucket[2].get<std::int64_t>();
  }
  EXPECT_EQ(Counted, 64);
  const json& Percentiles = Object.at("latency_percentiles_ns");
  // The percentile table holds the same figures as the named p50 and p99.9 fields.
  EXPECT_EQ(Percentiles.at("50"), Latency.at("p50_ns"));
  EXPECT_EQ(Percentiles.at("99.9"), Latency.at("p99_9_ns"));
  const json& Series = Object.at("series");
  ASSERT_FALSE(Series.empty());
  // The second field of the last series point is 131072, the size of one pass, so the series
  // counts bytes within each pass.
  EXPECT_EQ(Series.back().at(1), 131072) << "the last point ends the last pass";
  EXPECT_EQ(Object.at("passes").at("speeds").size(), 2u);
  const json& Passes = Object.at("passes");
  EXPECT_GE(Passes.at("best").get<std::int64_t>(), Passes.at("median").get<std::int64_t>());
  // The whole size was checked, and a null mismatch_offset means no byte differed.
  EXPECT_EQ(Object.at("verify"), json({{"checked", true}, {"bytes", 131072}, {"mismatch_offset", nullptr}}));
  EXPECT_EQ(Object.at("queue_depth"), 1);
  EXPECT_EQ(Object.at("jobs"), 1);
  EXPECT_TRUE(Object.at("warnings").is_array());

  // The memory test times no blocks, so its latency fields are null, but it still gives a speed
  // for each of its 3 passes.
  TCliRun Untimed = RunCli("memory --json --size 1 --passes 3", Errors);
  ASSERT_EQ(Untimed.ExitCode, 0) << ReadAll(Errors);
  const json Memory = ParseJson(Untimed.Out);
  EXPECT_TRUE(Memory.at("latency").is_null());
  EXPECT_TRUE(Memory.at("latency_percentiles_ns").is_null());
  EXPECT_EQ(Memory.at("passes").at("speeds").size(), 3u);
  EXPECT_EQ(Memory.at("verify").at("checked"), false);
  // With --no-latency a read records no samples, and both latency fields are null.
  TCliRun NoLatency = RunCli("read --json --no-latency --size 64 --unit KiB --file " + Quoted(File), Errors);
  EXPECT_TRUE(ParseJson(NoLatency.Out).at("latency").is_null()) << NoLatency.Out;
  EXPECT_TRUE(ParseJson(NoLatency.Out).at("latency_percentiles_ns").is_null()) << NoLatency.Out;
}

// The suite on a tiny file: every case runs, writes first, and the file goes at the end.
TEST_F(CliTest, SuiteRunsEveryCase) {
  // The suite's size applies to every case, and its file is deleted at the end without --keep.
  const std::string Arguments = "suite --size 1 --unit MiB --file " + Quoted(File);
  TCliRun Table = RunCli(Arguments, Errors);
  ASSERT_EQ(Table.ExitCode, 0) << ReadAll(Errors);
  const std::vector<std::string> Lines = Table.Lines();
  // The table is one heading line plus one line for each of the 8 cases.
  ASSERT_EQ(Lines.size(), 9u) << Table.Out;
  EXPECT_TRUE(StartsWith(Lines[0], "Case ")) << Lines[0];
  const char* Names[] = {"Sequential 1 MiB write, depth 8", "Sequential 1 MiB write, depth 1",
                         "Random 4 KiB write, depth 32",    "Random 4 KiB write, depth 1",
                         "Sequential 1 MiB read, depth 8",  "Sequential 1 MiB read, depth 1",
                         "Random 4 KiB read, depth 32",     "Random 4 KiB read, depth 1"};
  // The cases run in this order: the writes first, so the reads find a file.
  for (std::size_t k = 0; k < std::size(Names); ++k) EXPECT_TRUE(StartsWith(Lines[k + 1], Names[k])) << Lines[k + 1];
  EXPECT_FALSE(fs::exists(File));

  TCliRun Json = RunCli("suite --json --keep --size 1 --unit MiB --file " + Quoted(File), Errors);
  ASSERT_EQ(Json.ExitCode, 0) << ReadAll(Errors);
  const json Object = ParseJson(Json.Out);
  ASSERT_TRUE(Object.is_object()) << Json.Out;
  ASSERT_EQ(Object.at("cases").size(), 8u);
  for (const json& Case : Object.at("cases")) {
    EXPECT_EQ(Case.at("outcome"), "done");
    // No suite case goes through the cache, and a random case also sets direct_random.
    EXPECT_FALSE(Case.at("settings").at("through_cache"));
    EXPECT_EQ(Case.at("settings").at("direct_random"), Case.at("settings").at("random"));
  }
  // The third case is the 4 KiB random write at depth 32.
  EXPECT_EQ(Object.at("cases")[2].at("settings").at("queue_depth"), 32);
  EXPECT_EQ(Object.at("cases")[2].at("settings").at("buffer"), 4096);
  // With --keep the 1 MiB file stays after the suite.
  EXPECT_EQ(SizeOf(File), 1048576u);
}

TEST_F(CliTest, SuiteRefusesAUsersFile) {
  std::ofstream(File) << "keep me";
  // The suite checks the file as a plain write does and is refused before printing anything.
  TCliRun Refused = RunCli("suite --size 1 --unit MiB --file " + Quoted(File), Errors);
  EXPECT_EQ(Refused.ExitCode, 2);
  EXPECT_TRUE(Refused.Out.empty());
  EXPECT_NE(ReadAll(Errors).find("--force"), std::string::npos) << ReadAll(Errors);
  EXPECT_EQ(ReadAll(File), "keep me");
}

// On a full disk the writes fail: each shows in the table and the next case runs.
TEST_F(CliTest, SuiteGoesOnAfterAFailedCase) {
  TSmallDisk Disk(Folder / "small");
  if (!Disk.Mounted) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  // --force lets the 2 MiB suite start on the 1 MiB disk, so its first write fails for lack of
  // space.
  TCliRun Table = RunCli("suite --force --size 2 --unit MiB --file " + Quoted(Disk.Dir + "/Test.tmp"), Errors);
  EXPECT_EQ(Table.ExitCode, 1) << "a case failed";
  const std::vector<std::string> Lines = Table.Lines();
  // The table still has all 9 lines: the later cases ran after the failure.
  ASSERT_EQ(Lines.size(), 9u) << Table.Out << ReadAll(Errors);
  EXPECT_NE(Lines[1].find("failed"), std::string::npos) << Lines[1];
  EXPECT_NE(ReadAll(Errors).find("No space left on device"), std::string::npos) << ReadAll(Errors);
  // The file is deleted even after the failed case.
  EXPECT_TRUE(fs::is_empty(Disk.Dir));
}

// Every run that ran is stored unless --no-history; history lists them back, filtered.
TEST_F(CliTest, RunsGoIntoTheHistory) {
  // Four runs, of which only the first two are stored: --no-history and a dry run leave no entry.
  ASSERT_EQ(RunCli("write --size 64 --unit KiB --file " + Quoted(File)).ExitCode, 0);
  ASSERT_EQ(RunCli("memory --size 1").ExitCode, 0);
  ASSERT_EQ(RunCli("memory --size 1 --no-history").ExitCode, 0);
  ASSERT_EQ(RunCli("memory --size 1 --dry-run").ExitCode, 0);
  TCliRun All = RunCli("history --json", Errors);
  ASSERT_EQ(All.ExitCode, 0) << ReadAll(Errors);
  const json Runs = ParseJson(All.Out);
  ASSERT_TRUE(Runs.is_array()) << All.Out;
  ASSERT_EQ(Runs.size(), 2u) << All.Out;
  // The history lists runs oldest first.
  EXPECT_EQ(Runs[0].at("settings").at("test"), "write");
  EXPECT_EQ(Runs[1].at("settings").at("test"), "memory");
  // The test filter ignores case, as "MEMORY" matches the memory run.
  EXPECT_EQ(ParseJson(RunCli("history --json --test MEMORY").Out).size(), 1u);
  EXPECT_EQ(ParseJson(RunCli("history --json --device /no/such/device").Out).size(), 0u);
  TCliRun Table = RunCli("history --test write", Errors);
  EXPECT_EQ(Table.ExitCode, 0) << ReadAll(Errors);
  // The text table is the heading plus the one write.
  EXPECT_EQ(Table.Lines().size(), 2u) << "the heading and the write: " << Table.Out;
  // The filters of how a run ran and ended, and the unit of the table's speeds.
  EXPECT_EQ(ParseJson(RunCli("history --json --sequential --direct --outcome DONE").Out).size(), 1u);
  // No stored run was random, and both ran with one pass.
  EXPECT_EQ(ParseJson(RunCli("history --json --random").Out).size(), 0u);
  EXPECT_EQ(ParseJson(RunCli("history --json --passes 1").Out).size(), 2u);
  // --units chooses the unit that the table's speed column shows.
  const TCliRun InMebibytes = RunCli("history --units MiB", Errors);
  ASSERT_FALSE(InMebibytes.Lines().empty()) << ReadAll(Errors);
  EXPECT_NE(InMebibytes.Lines()[0].find("MiB/s"), std::string::npos) << InMebibytes.Out;

  // An unknown test, two filters that exclude each other, an unknown outcome, an unknown unit, a
  // test given with history, and an option history does not take: each ends with 2 and prints
  // nothing.
  for (const std::string Arguments : {"history --test copy", "history --random --sequential", "history --outcome lost",
                                      "history --units GB", "read history", "history --size 4"}) {
    TCliRun Bad = RunCli(Arguments, Errors);
    EXPECT_EQ(Bad.ExitCode, 2) << Arguments;
    EXPECT_TRUE(Bad.Out.empty()) << Arguments;
  }
}

TEST_F(CliTest, ProgressLineOnlyOnATerminal) {
  // A new pseudo-terminal; grantpt and unlockpt must succeed before its other side can be opened.
  const int Master = open("/dev/ptmx", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) GTEST_SKIP() << "no terminal can be opened";
  const std::string Terminal = ptsname(Master);
  // Held open, so what the program drew stays readable after it ended.
  const int Held = open(Terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The terminal path is passed as the error file, so the program's stderr is a terminal while
  // stdout is still the pipe.
  TCli OnTerminal("memory --size 64", Terminal);
  EXPECT_EQ(OnTerminal.Finish(), 0);
  std::string Drawn;
  char Chunk[4096];
  pollfd Poll{Master, POLLIN, 0};
  // Reads until the bar reaches 100%, or until the terminal is silent for 5 seconds.
  while (Drawn.find("] 100%") == std::string::npos && poll(&Poll, 1, 5000) > 0) {
    const ssize_t Count = read(Master, Chunk, sizeof Chunk);
    if (Count <= 0) break;
    Drawn.append(Chunk, std::size_t(Count));
  }
  close(Held);
  close(Master);
  EXPECT_NE(Drawn.find("] 100%"), std::string::npos) << Drawn;
  // The progress line appears only on stderr; stdout holds no carriage return.
  EXPECT_EQ(OnTerminal.Out.find('\r'), std::string::npos) << "stdout holds only the lines";

  // With stderr going to a file, no progress line is drawn at all.
  TCli ToFile("memory --size 64", Errors);
  EXPECT_EQ(ToFile.Finish(), 0);
  EXPECT_EQ(ReadAll(Errors), "");
}

// A stop signal once the run is under way (the header line is out): the run
// ends early, its lines or object still come, and the test file goes unless
// --keep. The runs would last far longer than the test's time limit.
TEST_F(CliTest, StopSignalsAbortTheRun) {
  // The exit code is 128 plus the signal's number: SIGINT (2) gives 130, SIGTERM (15) gives 143.
  const struct {
    std::string Arguments;
    int Signal;
    int ExitCode;
  } Cases[] = {
      {"memory --size 1024 --unit TiB", SIGINT, 130},
      {"memory --size 1024 --unit TiB", SIGTERM, 143},
      // --force: the write never gets near its size, so the free space does not matter.
      {"write --force --size 64 --unit GiB", SIGINT, 130},
      {"write --force --size 64 --unit GiB --keep", SIGTERM, 143},
      {"write --force --size 64 --unit GiB --json", SIGINT, 130},
      // Queued: the jobs' threads stop submitting and their requests in flight complete.
      {"write --force --size 64 --unit GiB --queue-depth 16 --jobs 2", SIGINT, 130},
  };
  for (const auto& Case : Cases) {
    // Each failure names the case's arguments and the signal it got.
    SCOPED_TRACE(Case.Arguments + " and signal " + std::to_string(Case.Signal));
    // A file left by the earlier --keep case is removed, so the check below sees only this case's
    // file.
    fs::remove(File);
    const bool Write = Case.Arguments.starts_with("write");
    const bool Json = Case.Arguments.find("--json") != std::string::npos;
    TCli Program(Case.Arguments + (Write ? " --file " + Quoted(File) : ""));
    // The signal is sent only once the run is under way, so it stops the measurement and not the
    // startup.
    ASSERT_TRUE(Program.ReadUntil([&] {
      return Write ? WriteUnderWay(Program, Json) : Program.Out.find('\n') != std::string::npos;
    })) << "the header line comes when the run starts";
    Program.Signal(Case.Signal);
    // The program handles the signal and exits with the shell's code for it; Finish would give -1
    // if the signal killed it.
    EXPECT_EQ(Program.Finish(), Case.ExitCode);
    if (Json) {
      const json Object = ParseJson(Program.Out);
      ASSERT_TRUE(Object.is_object()) << Program.Out;
      EXPECT_EQ(Object.at("outcome"), "aborted");
    } else {
      const std::vector<std::string> Printed = WithoutNotes(Lines(Program.Out));
      ASSERT_EQ(Printed.size(), 4u) << Program.Out;
      EXPECT_EQ(Printed[1].rfind("Aborted: ", 0), 0u) << Printed[1];
    }
    // The file remains only after a write with --keep.
    EXPECT_EQ(fs::exists(File), Write && Case.Arguments.ends_with("--keep"));
  }
}

TEST_F(CliTest, SecondStopSignalEndsAtOnceAndStillDeletesTheFile) {
  // The queued run still has requests in flight when the second signal ends it.
  for (const std::string Options : {"", " --queue-depth 16 --jobs 2"}) {
    SCOPED_TRACE(Options);
    // The 64 GiB write lasts far longer than the time limit, so only the signals end it.
    TCli Program("write --force --size 64 --unit GiB --file " + Quoted(File) + Options);
    ASSERT_TRUE(Program.ReadUntil([&] { return WriteUnderWay(Program, false); }));
    // Held still, the program gets both signals before it runs on: whichever it
    // handles first asks for the stop, the other ends the program there.
    ASSERT_TRUE(Program.Stop());
    Program.Signal(SIGINT);
    Program.Signal(SIGTERM);
    // SIGCONT lets the held program go on, and the two pending signals arrive one after the other.
    Program.Signal(SIGCONT);
    const int ExitCode = Program.Finish();
    // Which code comes back depends on which of the two signals ends the program.
    EXPECT_TRUE(ExitCode == 130 || ExitCode == 143) << ExitCode;
    EXPECT_EQ(Program.Out.find("Aborted:"), std::string::npos) << "no lines after the second signal";
    // The file is deleted even when the second signal ends the program at once.
    EXPECT_FALSE(fs::exists(File));
  }
}

// What a shell command prints, or an empty text when it fails.
std::string ShellOutput(const std::string& Command) {
  std::string Output;
  if (FILE* Pipe = popen(Command.c_str(), "r")) {
    char Chunk[256];
    while (std::fgets(Chunk, sizeof Chunk, Pipe)) Output += Chunk;
    // A command that fails, such as "command -v" for a tool that is not installed, gives an empty
    // text even if it printed something.
    if (pclose(Pipe) != 0) Output.clear();
  }
  return Output;
}

// Ctrl+C while another program holds the run history locked: the wait for it
// ends at once, the run is not stored and its lines say "Aborted:".
TEST_F(CliTest, CtrlCWhileTheHistoryIsLockedEndsTheWait) {
  if (ShellOutput("command -v sqlite3").empty()) GTEST_SKIP() << "sqlite3 is not installed";
  // The first run creates the history database that the lock below holds.
  ASSERT_EQ(RunCli("memory --size 1").ExitCode, 0);
  const std::string History = Folder / "config/Merrowit/Torvane/history.sqlite";
  ASSERT_TRUE(fs::exists(History));
  // Another program in the middle of a write, until its input ends.
  const std::string Held = Folder / "held";
  // sqlite3 reads its commands from the pipe and keeps running until that input ends.
  FILE* Holder = popen(("sqlite3 " + Quoted(History) + " >/dev/null").c_str(), "w");
  ASSERT_NE(Holder, nullptr);
  // sqlite3 runs its lines in order, so the marker file appears only after BEGIN EXCLUSIVE has
  // taken the lock.
  std::fputs(("BEGIN EXCLUSIVE;\n.shell touch " + Quoted(Held) + "\n").c_str(), Holder);
  // Without the flush the lines could stay in this process's buffer until pclose.
  std::fflush(Holder);
  const auto Deadline = Clock::now() + Timeout;
  while (!fs::exists(Held) && Clock::now() < Deadline) usleep(10000);
  ASSERT_TRUE(fs::exists(Held)) << "the lock was never taken";

  // This run finds the history locked when it tries to store its result.
  TCli Program("memory --size 1", Errors);
  // The header line shows the run has started; the signal then arrives while it waits for the lock
  // or before.
  ASSERT_TRUE(Program.ReadUntil([&] { return Program.Out.find('\n') != std::string::npos; }));
  Program.Signal(SIGINT);
  EXPECT_EQ(Program.Finish(), 130);
  // Closing sqlite3's input ends it, which releases the lock.
  pclose(Holder);
  const std::vector<std::string> Printed = WithoutNotes(Lines(Program.Out));
  ASSERT_EQ(Printed.size(), 4u) << Program.Out;
  EXPECT_EQ(Printed[1].rfind("Aborted: ", 0), 0u) << Printed[1];
  // stderr says the run was not stored and that the wait was interrupted.
  EXPECT_NE(ReadAll(Errors).find("not stored in the run history"), std::string::npos) << ReadAll(Errors);
  EXPECT_NE(ReadAll(Errors).find("interrupted"), std::string::npos) << ReadAll(Errors);
  const json Runs = ParseJson(RunCli("history --json").Out);
  ASSERT_TRUE(Runs.is_array());
  // The first run is still the only stored one.
  EXPECT_EQ(Runs.size(), 1u) << "only the first run is stored";
}

// A user id without an entry in the user database and no HOME: the program
// says so and stops, making nothing in the folder it started from.
TEST_F(CliTest, NoHomeFolderStopsWithAMessage) {
  if (geteuid() != 0) GTEST_SKIP() << "taking another user id needs root";
  if (ShellOutput("command -v setpriv").empty()) GTEST_SKIP() << "setpriv is not installed";
  // The id must have no entry in the user database for the test to mean anything.
  if (!ShellOutput("getent passwd 54321").empty()) GTEST_SKIP() << "user 54321 exists here";
  // The other user needs to be able to enter Folder and Start and to create files there, which the
  // check below relies on.
  fs::permissions(Folder.Path, fs::perms::all);
  const std::string Start = Folder / "start";
  fs::create_directory(Start);
  fs::permissions(Start, fs::perms::all);
  // env removes HOME and the XDG variables, and setpriv runs the program under the other user and
  // group, with no supplementary groups.
  const std::string Command = "cd " + Quoted(Start) +
                              " && env -u HOME -u XDG_CONFIG_HOME -u XDG_RUNTIME_DIR -u XDG_CACHE_HOME setpriv "
                              "--reuid=54321 --regid=54321 --clear-groups " +
                              Quoted(Cli()) + " memory --size 1 2>" + Quoted(Errors);
  // system returns the shell's wait status, which the macros below decode.
  const int Status = std::system(Command.c_str());
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 1);
  const std::vector<std::string> Said = Lines(ReadAll(Errors));
  // A single line on stderr, naming the user id.
  ASSERT_EQ(Said.size(), 1u) << ReadAll(Errors);
  EXPECT_NE(Said[0].find("The home folder is unknown"), std::string::npos) << Said[0];
  EXPECT_NE(Said[0].find("54321"), std::string::npos) << Said[0];
  // The program created nothing in the folder it started from.
  EXPECT_TRUE(fs::is_empty(Start));
}

}  // namespace
