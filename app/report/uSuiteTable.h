// The suite's results as a grid of cases with their speed in one chosen unit,
// IOPS, p99 latency and notes, and that grid as text, Markdown and CSV.
#pragma once

#include <string>
#include <vector>

#include "app/engine/uRunPlan.h"
#include "app/report/uSpeedUnit.h"

// One case's cells as people read them, numbers in the locale's style.
struct TSuiteRow {
  std::string Case;  // "Sequential 1 MiB write, depth 8"
  // In the grid's unit to a tenth; for a case that did not finish its outcome
  // ("failed", "aborted") and "-" for IOPS and p99, never a figure of zero.
  std::string Speed;
  std::string Iops;
  std::string P99;  // "-" when no block was timed
  // Why the figure may not be trusted, each a sentence; a failed case's error first.
  std::vector<std::string> Notes;
};

// "Case", the unit's name ("MB/s" or "MiB/s"), "IOPS", "p99 latency", "Notes"; translated.
std::vector<std::string> SuiteHeadings(TSpeedUnit Unit);
TSuiteRow SuiteRow(const TBenchmarkResult& Result, TSpeedUnit Unit);
std::vector<TSuiteRow> SuiteRows(const std::vector<TBenchmarkResult>& Results, TSpeedUnit Unit);
// The notes of a grid, each listed once however many cases share it.
struct TSuiteNotes {
  // Per row the numbers of its notes, "[1]" or "[1, 3]"; empty for a row without.
  std::vector<std::string> Markers;
  // "[1] The file is only ...": each distinct note behind its number, in the order they first appear.
  std::vector<std::string> Lines;
};
TSuiteNotes SuiteNotes(const std::vector<TSuiteRow>& Rows);

// One row per result under the headings, the columns aligned and the notes
// counted: the table torvane-cli prints after a suite.
std::string SuiteTable(const std::vector<TBenchmarkResult>& Results, TSpeedUnit Unit = DefaultSpeedUnit);

// The lines that say what a suite ran on, above a shared grid: the program and
// its version with the date, the file with its size and modes, and Device.
std::vector<std::string> SuiteContext(const TBenchmarkPlan& Plan, const std::string& Device, const std::string& Date);

// For sharing, each after the Context lines: the aligned table with a marker
// ("[1]") for each case with notes and the notes written out below it;
std::string SuiteText(const std::vector<std::string>& Context, const std::vector<TBenchmarkResult>& Results,
                      TSpeedUnit Unit);
// a Markdown table whose notes column holds the notes themselves.
std::string SuiteMarkdown(const std::vector<std::string>& Context, const std::vector<TBenchmarkResult>& Results,
                          TSpeedUnit Unit);
// CSV for programs, without the context: per case its kind, outcome, speed in
// the unit and in bytes per second, IOPS, p99 in nanoseconds and the notes;
// text fields never run as formulas, lines ended by CR LF.
std::string SuiteCsv(const std::vector<TBenchmarkResult>& Results, TSpeedUnit Unit);
