// A hook for measuring scripts: the window runs one test by itself, prints the
// panel's lines to standard output and closes. Set TORVANE_AUTORUN to
//   Read|Write|Memory;FILE;SIZE;UNIT;BUFFER[;Buffer][;Random][;WriteThrough]
// (UNIT one of bytes, KiB, MiB, GiB, TiB; the words after BUFFER press those toggles).
//
// It also times what the window does between the blocks: every event the
// message loop handles while the test runs (chiefly the repaints of the gauge,
// the live figures and the plot at each progress update). Events that follow
// each other within a few milliseconds belong to one update; it prints
//   Updates: COUNT, median MICROSECONDS, p99 MICROSECONDS, max MICROSECONDS, total MILLISECONDS
// after the panel's lines.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <cstdint>
#include <string>
#include <vector>

class TfMain;

// The window's application, timing the events handled while a timing is on.
class TTimedApplication final : public QApplication {
 public:
  TTimedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* Receiver, QEvent* Event) override;
  // Times the events handled one level below the current one from now on.
  void StartTiming();
  void StopTiming() { Timing = false; }
  // The "Updates:" line of the durations so far.
  std::string Summary() const;

 private:
  bool Timing = false;
  int Depth = 0;
  int TimedDepth = 0;
  struct TSpan {
    std::int64_t Start;  // nanoseconds on the timing's clock
    std::int64_t Length;
  };
  std::vector<TSpan> Events;
  QElapsedTimer Since;
};

// Schedules the run for when the message loop starts; false when the variable is
// unset or malformed (then the window behaves as usual).
bool ScheduleAutoRun(TfMain& Form);
