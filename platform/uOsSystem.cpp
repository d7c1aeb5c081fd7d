#include "platform/uOsSystem.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace os {

namespace {

constexpr std::size_t MaxEntryBytes = 1 << 20;

std::string WithoutTrailingSlashes(std::string Folder) {
  while (Folder.size() > 1 && Folder.back() == '/') Folder.pop_back();
  return Folder;
}

// The user database's home folder of the effective user. getpwuid_r rather than
// getpwuid: the window's threads may look at the same time.
TOsResult<std::string> DatabaseHome() {
  const long Suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> Buffer(Suggested > 0 ? std::size_t(Suggested) : 1024);
  passwd Entry{};
  passwd* Found = nullptr;
  int Code;
  // A long entry (from a directory service) needs a larger buffer.
  while ((Code = getpwuid_r(geteuid(), &Entry, Buffer.data(), Buffer.size(), &Found)) == ERANGE &&
         Buffer.size() < MaxEntryBytes)
    Buffer.resize(Buffer.size() * 2);
  // Some C libraries say "no such user" with one of these codes instead of no entry.
  if (Code == ESRCH || Code == EBADF || Code == EPERM) Code = 0;
  if (Code != 0) return TOsError{Code, "getpwuid_r"};
  if (!Found || !Entry.pw_dir || Entry.pw_dir[0] != '/') return TOsError{ENOENT, "getpwuid_r"};
  return std::string(Entry.pw_dir);
}

}  // namespace

std::string HostName() {
  utsname Names;
  return uname(&Names) == 0 ? std::string(Names.nodename) : std::string();
}

std::string KernelRelease() {
  utsname Names;
  return uname(&Names) == 0 ? std::string(Names.release) : std::string();
}

std::string UtcTimestamp() {
  const std::time_t Now = std::time(nullptr);
  std::tm Parts;
  char Text[32];
  if (!gmtime_r(&Now, &Parts) || std::strftime(Text, sizeof Text, "%Y-%m-%dT%H:%M:%SZ", &Parts) == 0) return {};
  return Text;
}

TOsResult<std::string> UserHome() {
  // A relative HOME would put the settings wherever the program happens to start.
  if (const char* Home = std::getenv("HOME"); Home && Home[0] == '/') return WithoutTrailingSlashes(Home);
  TOsResult<std::string> Home = DatabaseHome();
  if (Home) Home.Value() = WithoutTrailingSlashes(Home.Value());
  return Home;
}

}  // namespace os
