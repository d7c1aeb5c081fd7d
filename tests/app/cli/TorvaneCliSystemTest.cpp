// torvane-cli --system: the machine's facts as lines and as one JSON object.
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

using json = nlohmann::ordered_json;

// ExitCode stays -1 when popen fails or the program ends by a signal.
struct TCliRun {
  int ExitCode = -1;
  std::string Out;
};

// Runs torvane-cli in the C locale; stderr joins stdout.
TCliRun RunCli(const std::string& Arguments) {
  const char* Path = std::getenv("TORVANE_CLI");
  // 2>&1 puts error text in Out, where SystemOrATestNotBoth looks for it.
  const std::string Command = "LC_ALL=C '" + std::string(Path ? Path : "torvane-cli") + "' " + Arguments + " 2>&1";
  TCliRun Run;
  FILE* Pipe = popen(Command.c_str(), "r");
  if (!Pipe) return Run;
  std::array<char, 4096> Buffer;
  for (std::size_t Count; (Count = std::fread(Buffer.data(), 1, Buffer.size(), Pipe)) > 0;)
    Run.Out.append(Buffer.data(), Count);
  const int Status = pclose(Pipe);
  Run.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  return Run;
}

TEST(CliSystem, LinesNameEveryFact) {
  const TCliRun Run = RunCli("--system");
  ASSERT_EQ(Run.ExitCode, 0) << Run.Out;
  for (const char* Label : {"OS Id: ", "CPU Id: ", "CPU Usage: ", "CPU Frequency: ", "M-Board Counter: ",
                            "Physical Memory: ", "Commit Charge: ", "Storage: "})
    EXPECT_NE(Run.Out.find(Label), std::string::npos) << Label << " in\n" << Run.Out;
  // The value stands after two spaces because values are padded into one column.
  EXPECT_NE(Run.Out.find("M-Board Counter:  1000000000 Hz"), std::string::npos) << Run.Out;
}

TEST(CliSystem, JsonObjectOfTheFacts) {
  const TCliRun Run = RunCli("--system --json");
  ASSERT_EQ(Run.ExitCode, 0) << Run.Out;
  // With exceptions off, bad JSON yields a discarded value that is no object, so the assertion
  // below fails instead of the test throwing.
  const json Object = json::parse(Run.Out, nullptr, false);
  ASSERT_TRUE(Object.is_object()) << Run.Out;
  for (const char* Key : {"version", "timestamp", "host", "os", "cpu", "counter_hz", "memory", "swap", "storage"})
    EXPECT_TRUE(Object.contains(Key)) << Key;
  EXPECT_EQ(Object.at("counter_hz"), 1000000000);
  const json& Cpu = Object.at("cpu");
  EXPECT_GE(Cpu.at("processors").get<int>(), 1);
  EXPECT_GE(Cpu.at("usage_percent").get<double>(), 0.0);
  EXPECT_LE(Cpu.at("usage_percent").get<double>(), 100.0);
  EXPECT_GE(Object.at("memory").at("total").get<std::int64_t>(),
            Object.at("memory").at("available").get<std::int64_t>());
  // The home folder's test file comes first, as the window proposes it.
  const json& Storage = Object.at("storage");
  ASSERT_TRUE(Storage.is_array() && !Storage.empty());
  const std::string First = Storage.front().at("test_file");
  // "/Test.tmp" is nine characters, so this compares the path's tail.
  EXPECT_EQ(First.substr(First.size() - 9), "/Test.tmp");
  EXPECT_TRUE(Storage.front().at("mount_point").is_string());
}

// Where the value after a "Label:" begins, in characters.
std::size_t ValueColumn(const std::string& Line) {
  // Without a colon, npos + 1 wraps to 0 and the search starts at the line's start.
  const std::size_t Value = Line.find_first_not_of(' ', Line.find(':') + 1);
  const std::string Before = Line.substr(0, Value);
  // Only bytes that are not UTF-8 continuation bytes (10xxxxxx) are counted, so a two-byte "ü"
  // counts as one character.
  return std::size_t(std::count_if(Before.begin(), Before.end(), [](char Byte) { return (Byte & 0xC0) != 0x80; }));
}

TEST(CliSystem, ValuesLineUpWhateverTheLanguage) {
  for (const char* Language : {"English", "German"}) {
    const TCliRun Run = RunCli(std::string("--system --language ") + Language);
    ASSERT_EQ(Run.ExitCode, 0) << Run.Out;
    std::istringstream Lines(Run.Out);
    std::string First;
    std::getline(Lines, First);
    // Every later line must put its value in the same column as the first line does.
    for (std::string Line; std::getline(Lines, Line);)
      EXPECT_EQ(ValueColumn(Line), ValueColumn(First)) << Language << ":\n" << Run.Out;
  }
}

// "kernel" is the kernel's release wherever it stands.
TEST(CliSystem, KernelIsTheReleaseInEveryObject) {
  // Both the system facts and a dry-run plan carry "kernel" at the top level.
  const json System = json::parse(RunCli("--system --json").Out, nullptr, false);
  const json Plan = json::parse(RunCli("memory --dry-run --json").Out, nullptr, false);
  ASSERT_TRUE(System.is_object() && Plan.is_object());
  utsname Names;
  ASSERT_EQ(uname(&Names), 0);
  EXPECT_EQ(System.at("kernel"), Names.release);
  EXPECT_EQ(Plan.at("kernel"), Names.release);
  // The kernel release appears only at the top level, not again inside "os".
  EXPECT_FALSE(System.at("os").contains("kernel")) << System.at("os");
}

// --system takes the place of the test; with one, or with neither, the arguments are wrong.
TEST(CliSystem, SystemOrATestNotBoth) {
  // A test name together with --system is an argument error: exit code 2 and a message saying so.
  const TCliRun Both = RunCli("read --system");
  EXPECT_EQ(Both.ExitCode, 2);
  EXPECT_NE(Both.Out.find("--system runs no test"), std::string::npos) << Both.Out;
  // With neither a test nor --system, the program also exits with 2, asking for a test.
  const TCliRun Neither = RunCli("--json");
  EXPECT_EQ(Neither.ExitCode, 2);
  EXPECT_NE(Neither.Out.find("test is required"), std::string::npos) << Neither.Out;
}

}  // namespace
