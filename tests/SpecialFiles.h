// What may stand in a file's place (a FIFO, a socket, a folder, a link to a
// device, to the null device or to a file), made by name for the table tests of everything
// that opens a file by name, and a guard that turns a hang into a failure.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "FileContent.h"

enum class TStandIn { Fifo, Socket, Folder, DeviceLink, NullLink, FileLink };

struct TStandInCase {
  const char* Name;
  TStandIn Kind;
  // What the refusal says after the file's name; empty where the name is taken.
  const char* Refusal;
};

inline const TStandInCase StandInCases[] = {
    {"FIFO", TStandIn::Fifo, " is a named pipe (FIFO), not a file."},
    {"socket", TStandIn::Socket, " is a socket, not a file."},
    {"folder", TStandIn::Folder, " is a folder, not a file."},
    {"link to /dev/zero", TStandIn::DeviceLink, " is a device, not a file."},
    {"link to /dev/null", TStandIn::NullLink, ""},
    {"link to a file", TStandIn::FileLink, ""},
};

// The file a FileLink at Path leads to.
inline std::string LinkedFile(const std::string& Path) { return Path + ".real"; }

// A memory device of the test's own where root may make one (so a fault that
// replaced it would not take the system's), else the system's: /dev/null
// (1:3) or /dev/zero (1:5).
inline std::string MemoryDevice(const std::string& Path, unsigned Minor) {
  const std::string Own = Path + ".dev";
  if (mknod(Own.c_str(), S_IFCHR | 0666, makedev(1, Minor)) == 0) {
    const int Handle = open(Own.c_str(), O_WRONLY);
    if (Handle >= 0) {
      close(Handle);
      return Own;
    }
    unlink(Own.c_str());
  }
  return Minor == 3 ? "/dev/null" : "/dev/zero";
}

// Makes Kind at Path; a FileLink's file holds Content. False when it could not be made.
inline bool MakeStandIn(const std::string& Path, TStandIn Kind, const std::string& Content = {}) {
  switch (Kind) {
    case TStandIn::Fifo:
      return mkfifo(Path.c_str(), 0600) == 0;
    case TStandIn::Socket: {
      sockaddr_un Address{};
      Address.sun_family = AF_UNIX;
      if (Path.size() >= sizeof Address.sun_path) return false;
      std::memcpy(Address.sun_path, Path.c_str(), Path.size());
      const int Socket = socket(AF_UNIX, SOCK_STREAM, 0);
      const bool Bound = Socket >= 0 && bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
      if (Socket >= 0) close(Socket);
      return Bound;
    }
    case TStandIn::Folder:
      return std::filesystem::create_directory(Path);
    case TStandIn::DeviceLink:
      return symlink(MemoryDevice(Path, 5).c_str(), Path.c_str()) == 0;
    case TStandIn::NullLink:
      return symlink(MemoryDevice(Path, 3).c_str(), Path.c_str()) == 0;
    case TStandIn::FileLink:
      WriteFileBytes(LinkedFile(Path), Content);
      return symlink(LinkedFile(Path).c_str(), Path.c_str()) == 0;
  }
  return false;
}

// Whatever the case was, Path still is it: nothing replaced it with a file.
inline void ExpectStandInKept(const std::string& Path, TStandIn Kind) {
  const std::filesystem::file_status Status = std::filesystem::symlink_status(Path);
  switch (Kind) {
    case TStandIn::Fifo:
      EXPECT_TRUE(std::filesystem::is_fifo(Status)) << Path;
      break;
    case TStandIn::Socket:
      EXPECT_TRUE(std::filesystem::is_socket(Status)) << Path;
      break;
    case TStandIn::Folder:
      EXPECT_TRUE(std::filesystem::is_directory(Status)) << Path;
      break;
    case TStandIn::DeviceLink:
    case TStandIn::NullLink:
      EXPECT_TRUE(std::filesystem::is_symlink(Status)) << Path;
      EXPECT_TRUE(std::filesystem::is_character_file(Path)) << Path;
      break;
    case TStandIn::FileLink:
      EXPECT_TRUE(std::filesystem::is_symlink(Status)) << Path;
      EXPECT_TRUE(std::filesystem::is_regular_file(Path)) << Path;
      break;
  }
}

// A test that hangs past Seconds is killed by SIGALRM, so a regression fails instead of waiting for good.
class THangGuard {
 public:
  explicit THangGuard(unsigned Seconds = 20) { alarm(Seconds); }
  ~THangGuard() { alarm(0); }
  THangGuard(const THangGuard&) = delete;
  THangGuard& operator=(const THangGuard&) = delete;
};
