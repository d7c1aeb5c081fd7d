#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/uOsSystem.h"

namespace {

// The home folder the user database gives this user, as a second opinion.
std::string DatabaseHome() {
  const passwd* Entry = getpwuid(geteuid());
  return Entry ? Entry->pw_dir : "";
}

// HOME for one row of the table, the old value back afterwards.
class TScopedHome {
 public:
  explicit TScopedHome(const std::optional<std::string>& Value) {
    if (const char* Old = std::getenv("HOME")) Saved = Old;
    if (Value)
      setenv("HOME", Value->c_str(), 1);
    else
      unsetenv("HOME");
  }
  ~TScopedHome() {
    if (Saved)
      setenv("HOME", Saved->c_str(), 1);
    else
      unsetenv("HOME");
  }

 private:
  std::optional<std::string> Saved;
};

TEST(UserHome, FromHomeElseFromTheUserDatabase) {
  const std::string Database = DatabaseHome();
  ASSERT_FALSE(Database.empty()) << "this user has no entry in the user database";
  const struct {
    const char* Name;
    std::optional<std::string> Home;
    std::string Expected;
  } Cases[] = {{"Set", "/home/tester", "/home/tester"},
               {"TrailingSlashes", "/home/tester//", "/home/tester"},
               {"Root", "/", "/"},
               {"Unset", std::nullopt, Database},
               {"Empty", "", Database},
               // The settings would follow the folder the program started from.
               {"Relative", "tester", Database}};
  for (const auto& Case : Cases) {
    TScopedHome Home(Case.Home);
    const os::TOsResult<std::string> Found = os::UserHome();
    ASSERT_TRUE(Found) << Case.Name;
    EXPECT_EQ(Found.Value(), Case.Expected) << Case.Name;
  }
}

// A user id that the user database does not know, as a service or a container may run.
TEST(UserHome, NoEntryAndNoHomeIsAFailure) {
  if (geteuid() != 0) GTEST_SKIP() << "taking another user id needs root";
  constexpr uid_t Unknown = 54321;
  if (getpwuid(Unknown)) GTEST_SKIP() << "user " << Unknown << " exists here";
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    unsetenv("HOME");
    if (setresgid(Unknown, Unknown, Unknown) != 0 || setresuid(Unknown, Unknown, Unknown) != 0) _exit(2);
    const os::TOsResult<std::string> Found = os::UserHome();
    _exit(!Found && Found.Error() == ENOENT && std::string(Found.Call()) == "getpwuid_r" ? 0 : 1);
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
}

}  // namespace
