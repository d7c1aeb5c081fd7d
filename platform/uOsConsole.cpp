#include "platform/uOsConsole.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

namespace os {

namespace {

volatile std::sig_atomic_t FirstSignal = 0;

// Read by the signal handler, so plain storage written only while it is unarmed.
struct TLeftover {
  volatile std::sig_atomic_t Armed = 0;
  char Path[PATH_MAX] = {};
  dev_t Device = 0;
  ino_t Inode = 0;
};
TLeftover Leftover;

// Only async-signal-safe calls here: stat, unlink, _exit.
void OnStopSignal(int Signal) {
  if (FirstSignal == 0) {
    FirstSignal = Signal;
    return;
  }
  struct stat Status;
  if (Leftover.Armed && stat(Leftover.Path, &Status) == 0 && Status.st_dev == Leftover.Device &&
      Status.st_ino == Leftover.Inode)
    unlink(Leftover.Path);
  _exit(128 + Signal);
}

}  // namespace

bool IsTerminal(int Stream) { return isatty(Stream) == 1; }

bool EchoesInterrupt(int Stream) {
  termios Modes = {};
  if (tcgetattr(Stream, &Modes) != 0) return false;
  constexpr tcflag_t Needed = ISIG | ECHO | ECHOCTL;
  return (Modes.c_lflag & Needed) == Needed;
}

static_assert(InterruptSignal == SIGINT);

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

void InstallStopSignals() {
  struct sigaction Action = {};
  Action.sa_handler = OnStopSignal;
  sigemptyset(&Action.sa_mask);
  // Transfers in progress finish their call; the run looks at the flag between blocks.
  Action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &Action, nullptr);
  sigaction(SIGTERM, &Action, nullptr);
}

int StopSignal() { return FirstSignal; }

void SetLeftoverFile(const std::string& Path, std::uint64_t Device, std::uint64_t Inode) {
  Leftover.Armed = 0;
  if (Path.empty() || Path.size() >= sizeof Leftover.Path) return;
  std::memcpy(Leftover.Path, Path.c_str(), Path.size() + 1);
  Leftover.Device = dev_t(Device);
  Leftover.Inode = ino_t(Inode);
  Leftover.Armed = 1;
}

}  // namespace os
