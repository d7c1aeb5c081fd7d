// What a terminal program needs of the system: whether a stream is a terminal,
// and the stop signals (Ctrl+C, SIGTERM) that end a run early.
#pragma once

#include <cstdint>
#include <string>

namespace os {

// Stream 0 stdin, 1 stdout, 2 stderr.
bool IsTerminal(int Stream);
// The stream is a terminal that shows Ctrl+C where the cursor stands ("^C"):
// it makes Ctrl+C a signal and echoes control characters visibly. False for
// anything that is not a terminal.
bool EchoesInterrupt(int Stream);
// A reader that goes away makes writes fail (EPIPE) instead of ending the program,
// so the program can still clean up and say it failed.
void IgnoreBrokenPipe();

// SIGINT and SIGTERM record themselves; the first one asks the program to stop
// and is its to handle. A second one ends the program at once with 128 + the
// signal's number, after deleting the leftover file when its name still leads
// to the same file.
void InstallStopSignals();
// The stop signal that Ctrl+C sends.
constexpr int InterruptSignal = 2;
// The first stop signal received (2 SIGINT, 15 SIGTERM); 0 before any.
int StopSignal();
// The file that a second stop signal deletes; an empty Path forgets it.
void SetLeftoverFile(const std::string& Path, std::uint64_t Device, std::uint64_t Inode);

}  // namespace os
