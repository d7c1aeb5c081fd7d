// A hook for measuring scripts: the window runs one test by itself, prints the
// panel's lines to standard output and closes. Set TORVANE_AUTORUN to
//   Read|Write|Memory;FILE;SIZE;UNIT;BUFFER[;Buffer][;Random][;WriteThrough]
// (UNIT one of bytes, KiB, MiB, GiB, TiB; the words after BUFFER press those toggles).
//
// It also times what the window does between the blocks: every event the
// message loop handles while the test runs (chiefly the repaints of the gauge,
// the live figures and the plot at each progress update). Events that follow
// each other within a few milliseconds belong to one update. Only the updates
// inside the measured span count: from the start of the (last) pass to its
// last progress update, not the drawing before the span or of the results
// after it. It prints
//   Updates: COUNT, median MICROSECONDS, p99 MICROSECONDS, max MICROSECONDS, total MILLISECONDS
// after the panel's lines.
#pragma once

#include <QApplication>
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
  // The "Updates:" line of the events between First and Last, nanoseconds on
  // the performance counter.
  std::string Summary(std::int64_t First, std::int64_t Last) const;

 private:
  bool Timing = false;
  int Depth = 0;
  int TimedDepth = 0;
  struct TSpan {
    std::int64_t Start;  // nanoseconds on the performance counter
    std::int64_t Length;
  };
  std::vector<TSpan> Events;
};

// Schedules the run for when the message loop starts; false when the variable is
// unset or malformed (then the window behaves as usual).
bool ScheduleAutoRun(TfMain& Form);
