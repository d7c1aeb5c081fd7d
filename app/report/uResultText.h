// A run's result as people read it: the panel's lines (what was tested, the
// outcome, time and speed, the details, each pass and the notes), the same
// lines that torvane-cli prints and the history's text export holds; and the
// names of the suite's cases. Numbers are in the locale's style.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/engine/uBenchmark.h"
#include "app/engine/uSuite.h"

// "Writing: 32 MiB ..." and so on: what the plan moves.
std::string HeaderLine(const TBenchmarkPlan& Plan);
// The outcome ("Success:", "Aborted:" or "Failed:" with the bytes moved), Time and Speed.
std::array<std::string, 3> ResultLines(const TBenchmarkResult& Result);

// A duration with about three significant digits in ns, µs or ms: "81.2 µs".
std::string DurationText(std::int64_t Nanoseconds);

// IOPS and the latency figures (mean, p50, p90, p99, p99.9, max); empty when
// no block was timed, and for the memory test.
std::vector<std::string> DetailLines(const TBenchmarkResult& Result);
// Each pass and the best, median and mean speed; empty for a single pass.
std::vector<std::string> PassLines(const TBenchmarkResult& Result);
// The verification and "Note: ..." lines.
std::vector<std::string> NoteLines(const TBenchmarkResult& Result);

enum class TDetails : std::uint8_t { Without, With };
// Who reads the advice for a run that moved nothing: the window's panel names
// its buttons, torvane-cli its options.
enum class TReader : std::uint8_t { Window, CommandLine };

// Whether the run failed before a byte moved, so that its figures would all be 0.
bool MovedNothing(const TBenchmarkResult& Result);
// The one line that stands for the outcome, time and speed of such a run: what
// went wrong and, for a read of a missing file, what to do.
std::string NothingMovedLine(const TBenchmarkResult& Result, TReader Reader);

// What follows the header: the three result lines, the details when asked
// for, the passes and the notes; for a run that moved nothing, its one line
// and the notes.
std::vector<std::string> LinesAfterHeader(const TBenchmarkResult& Result, TDetails Details,
                                          TReader Reader = TReader::Window);
// The whole panel: the header, then LinesAfterHeader.
std::vector<std::string> PanelLines(const TBenchmarkResult& Result, TDetails Details, TReader Reader = TReader::Window);

// The case's name: "Sequential 1 MiB write, depth 8".
std::string SuiteCaseName(const TSuiteCase& Case);
