// The single-instance guard, with the desktop program run as a user runs it:
// a second start hands its command line over and ends with exit code 1, also
// when both start at once, and a copy killed outright blocks no later start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int Patience = 20000;

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    // The desktop program is built beside the Qt tests.
    Torvane = QCoreApplication::applicationDirPath() + "/torvane";
    if (!fs::exists(Torvane.toStdString())) GTEST_SKIP() << "the desktop program is not built";
    // A later run of a user who switched the splash and the update check off.
    fs::create_directories(Home / "config/Merrowit/Torvane");
    // The runtime folder as the login makes it: this user's alone.
    fs::create_directory(Home / "run");
    fs::permissions(Home / "run", fs::perms::owner_all);
    std::ofstream(Home / "config/Merrowit/Torvane/Torvane.ini")
        << "[Global Options]\nShowSplashScreenWhenApplicationStarts=0\nAutomaticallyCheckForUpdate=0\n";
  }

  std::unique_ptr<QProcess> Start(const QStringList& Arguments) {
    auto Process = std::make_unique<QProcess>();
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [Name, Value] :
         {std::pair{"HOME", Home.Path}, std::pair{"TMPDIR", Home.Path}, std::pair{"XDG_CONFIG_HOME", Home / "config"},
          std::pair{"XDG_DATA_HOME", Home / "data"}, std::pair{"XDG_RUNTIME_DIR", Home / "run"},
          std::pair{"XDG_CACHE_HOME", Home / "cache"}})
      Environment.insert(Name, QString::fromStdString(Value));
    Environment.insert("QT_QPA_PLATFORM", "offscreen");
    Environment.insert("LC_ALL", "C.UTF-8");
    Process->setProcessEnvironment(Environment);
    Process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Process->start(Torvane, Arguments);
    EXPECT_TRUE(Process->waitForStarted(Patience));
    return Process;
  }

  // The socket through which the running copy takes command lines is there.
  bool Listening() {
    for (const auto& Entry : fs::recursive_directory_iterator(Home.Path, fs::directory_options::skip_permission_denied))
      if (Entry.is_socket() && Entry.path().filename().string().rfind("Instance-", 0) == 0) return true;
    return false;
  }

  static void AwaitListening(const std::function<bool()>& Done) {
    QElapsedTimer Clock;
    Clock.start();
    while (!Done() && Clock.elapsed() < Patience) QThread::msleep(20);
  }

  static int ExitCode(QProcess& Process) {
    if (Process.state() != QProcess::NotRunning) {
      EXPECT_TRUE(Process.waitForFinished(Patience));
    }
    return Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
  }

  std::size_t Starts() {
    const std::string Text = Log();
    std::size_t Count = 0;
    for (std::size_t At = Text.find("\tStarted "); At != std::string::npos; At = Text.find("\tStarted ", At + 1))
      ++Count;
    return Count;
  }

  std::string Log() {
    std::ifstream File(Home / "config/Merrowit/Torvane/Log/Torvane.log");
    return {std::istreambuf_iterator<char>(File), {}};
  }

  TTempFolder Home;
  QString Torvane;
};

TEST_F(SingleInstance, ASecondStartHandsOverItsCommandLineAndEnds) {
  auto First = Start({});
  AwaitListening([&] { return Listening(); });
  ASSERT_TRUE(Listening());
  auto Second = Start({"-Log=Debug"});
  EXPECT_EQ(ExitCode(*Second), 1);
  auto Third = Start({"-Exit"});
  EXPECT_EQ(ExitCode(*Third), 1);
  EXPECT_EQ(ExitCode(*First), 0) << "the running copy took -Exit from the third start";
  const std::string Text = Log();
  const std::size_t HandedOver = Text.find("-Log=Debug");
  ASSERT_NE(HandedOver, std::string::npos) << Text;
  EXPECT_NE(Text.find("\tD\t", HandedOver), std::string::npos) << "the running copy logs at the debug level now";
}

TEST_F(SingleInstance, TwoStartsAtOnceLeaveOneCopy) {
  auto A = Start({});
  auto B = Start({});
  // The process states follow the system only while they are waited for.
  AwaitListening([&] { return A->waitForFinished(20) || B->waitForFinished(20); });
  QProcess& Ended = A->state() == QProcess::NotRunning ? *A : *B;
  QProcess& Running = &Ended == A.get() ? *B : *A;
  EXPECT_EQ(ExitCode(Ended), 1);
  EXPECT_EQ(Running.state(), QProcess::Running);
  auto Closer = Start({"-Exit"});
  EXPECT_EQ(ExitCode(*Closer), 1);
  EXPECT_EQ(ExitCode(Running), 0);
}

TEST_F(SingleInstance, ACopyKilledOutrightBlocksNoLaterStart) {
  auto Killed = Start({});
  AwaitListening([&] { return Listening(); });
  ASSERT_TRUE(Listening());
  ::kill(pid_t(Killed->processId()), SIGKILL);
  Killed->waitForFinished(Patience);
  ASSERT_TRUE(Listening()) << "the socket file stays behind";
  auto Next = Start({});
  // A copy logs its start once it listens.
  AwaitListening([&] { return Starts() == 2; });
  auto Closer = Start({"-Exit"});
  EXPECT_EQ(ExitCode(*Closer), 1);
  EXPECT_EQ(ExitCode(*Next), 0) << "the next start runs and takes later command lines";
}

// What another user may have done to the folders the guard could use.
struct TSquat {
  const char* Name;
  void (*Make)(const TTempFolder& Home);
};

class SquattedFolders : public SingleInstance, public ::testing::WithParamInterface<TSquat> {};

// Another user took the name the shared temporary folder once held, or the
// runtime folder is not the user's alone: the guard still keeps one copy, and
// no start leaves a folder behind.
TEST_P(SquattedFolders, StillOneCopyAndNothingLeftBehind) {
  GetParam().Make(Home);
  const auto Entries = [this] {
    std::vector<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(Home.Path)) Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
  };
  auto First = Start({});
  AwaitListening([&] { return Listening(); });
  ASSERT_TRUE(Listening());
  const std::vector<std::string> Before = Entries();
  for (int Later = 0; Later < 2; ++Later) {
    auto Again = Start({});
    EXPECT_EQ(ExitCode(*Again), 1) << "a second copy ran";
  }
  auto Closer = Start({"-Exit"});
  EXPECT_EQ(ExitCode(*Closer), 1);
  EXPECT_EQ(ExitCode(*First), 0);
  EXPECT_EQ(Entries(), Before) << "a start left a folder in the shared temporary folder";
}

INSTANTIATE_TEST_SUITE_P(Folders, SquattedFolders,
                         ::testing::Values(TSquat{"OldNameTakenInTheSharedTemporaryFolder",
                                                  [](const TTempFolder& Home) {
                                                    const std::string Taken =
                                                        Home / ("_Torvane-" + std::to_string(geteuid()));
                                                    fs::create_directory(Taken);
                                                    fs::permissions(Taken, fs::perms::all);
                                                    if (geteuid() == 0)
                                                      static_cast<void>(chown(Taken.c_str(), 65534, 65534));
                                                  }},
                                           TSquat{"RuntimeFolderOpenToOthers",
                                                  [](const TTempFolder& Home) {
                                                    fs::permissions(Home / "run",
                                                                    fs::perms::owner_all | fs::perms::group_read |
                                                                        fs::perms::group_exec | fs::perms::others_read |
                                                                        fs::perms::others_exec);
                                                  }}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace

int main(int argc, char** argv) {
  PrepareGuiTestRun(false);
  QCoreApplication Application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
