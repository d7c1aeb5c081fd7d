// The terminal facts torvane-cli draws by: whether Ctrl+C leaves "^C" on the screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/uOsConsole.h"

namespace {

// A pseudo-terminal whose local modes the test sets; its far end stays open.
class TPseudoTerminal {
 public:
  TPseudoTerminal() {
    // O_NOCTTY keeps the new terminal from becoming the test's controlling terminal.
    Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // On any failure Slave stays -1, which the test checks in order to skip.
    if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) return;
    Slave = open(ptsname(Master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~TPseudoTerminal() {
    if (Slave >= 0) close(Slave);
    if (Master >= 0) close(Master);
  }
  TPseudoTerminal(const TPseudoTerminal&) = delete;
  TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;

  bool SetLocalModes(tcflag_t Modes) {
    termios Settings = {};
    if (tcgetattr(Slave, &Settings) != 0) return false;
    // Replaces every local mode at once, so each case sets exactly the flags it lists.
    Settings.c_lflag = Modes;
    return tcsetattr(Slave, TCSANOW, &Settings) == 0;
  }

  int Master = -1;
  int Slave = -1;
};

TEST(EchoesInterrupt, OnlyATerminalThatShowsControlCharacters) {
  TPseudoTerminal Terminal;
  if (Terminal.Slave < 0) GTEST_SKIP() << "no terminal can be opened";
  // Echoing needs Ctrl+C to raise a signal, echo on, and control characters shown; dropping any
  // one of ISIG, ECHO or ECHOCTL turns it off.
  const struct {
    const char* Name;
    tcflag_t Modes;
    bool Echoes;
  } Cases[] = {
      {"Shell", ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE, true},
      {"ControlCharactersNotShown", ISIG | ICANON | ECHO, false},
      {"NoEcho", ISIG | ICANON | ECHOCTL, false},
      {"CtrlCIsNoSignal", ICANON | ECHO | ECHOCTL, false},
  };
  for (const auto& Case : Cases) {
    ASSERT_TRUE(Terminal.SetLocalModes(Case.Modes)) << Case.Name;
    EXPECT_EQ(os::EchoesInterrupt(Terminal.Slave), Case.Echoes) << Case.Name;
  }
  int Pipe[2];
  ASSERT_EQ(pipe(Pipe), 0);
  // A pipe is no terminal, so nothing is echoed.
  EXPECT_FALSE(os::EchoesInterrupt(Pipe[1])) << "a pipe";
  close(Pipe[0]);
  close(Pipe[1]);
}

}  // namespace
