// Stored runs written out for people and programs: the panel's lines, a
// Markdown table, CSV and JSON, for one run or a selection; and the table
// cells that the history listing and the History window share.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/history/uStoredRun.h"
#include "app/report/uCsvField.h"
#include "app/report/uSpeedUnit.h"

enum class TExportFormat : std::uint8_t { Text, Markdown, Csv, Json };
inline constexpr std::array<std::string_view, 4> ExportFormatNames = {"text", "markdown", "csv", "json"};
// The file name extension of each format, without the dot.
inline constexpr std::array<std::string_view, 4> ExportExtensions = {"txt", "md", "csv", "json"};

// The columns of a run list, in this order: what was tested, how (the access,
// the cache, write-through, queue depth, jobs and passes that make it a
// different test), what it measured and how it ended.
enum class TRunColumn : std::uint8_t {
  Date,
  Test,
  File,
  Device,
  Size,
  Block,
  Access,
  Cache,
  WriteThrough,
  QueueDepth,
  Jobs,
  Passes,
  Speed,
  Iops,
  P99,
  Outcome,
  Ranks
};
inline constexpr int RunColumnCount = 17;
// Their headings ("Date", "MB/s", "p99 (µs)", ...), translated; the speed's is
// the name of Unit.
std::string RunColumnTitle(TRunColumn Column, TSpeedUnit Unit = DefaultSpeedUnit);
// One cell as people read it, numbers in the locale's style: the local date and
// time to the minute, the speed in Unit to a tenth, p99 in microseconds ("-"
// when no latency was recorded). The size of a run that did not finish is the
// bytes it moved; a failed run shows its outcome in place of the speed and "-"
// for IOPS and p99, never a figure of 0. How a file test ran reads "-" for the
// memory test, and write-through "-" for a read. Ranks reads "1" for a run of
// one process, else "4 on 2 hosts".
std::string RunCell(const THistoryRun& Run, TRunColumn Column, TSpeedUnit Unit = DefaultSpeedUnit);
// The columns that hold figures, aligned on the right in a table.
bool IsFigureColumn(TRunColumn Column);

// Local time "2026-12-16 21:05" of a stored run's time.
std::string RunDate(std::int64_t Time);
// UTC "2026-12-16T20:05:09.123Z", for the machine-readable formats.
std::string RunTimestamp(std::int64_t Time);

// Each run's panel lines (header, result, details, passes, notes), an empty line between runs.
std::string ExportText(const std::vector<THistoryRun>& Runs);
// A table of the run-list columns, speeds in Unit; "|" in a cell escaped, line
// breaks turned to spaces.
std::string ExportMarkdown(const std::vector<THistoryRun>& Runs, TSpeedUnit Unit = DefaultSpeedUnit);
// A header, then one row per run with every stored figure in plain numbers
// (bytes, nanoseconds) and the texts as CsvTextField gives them; fields quoted
// where RFC 4180 needs it, lines ended by CR LF.
std::string ExportCsv(const std::vector<THistoryRun>& Runs);
// A JSON array: per run its key ("id") and the UTC time it was stored ("time"),
// then the object torvane-cli --json prints of a run, with the device facts
// stored; its version, timestamp, host and kernel are those of the export,
// "run_host" the machine that ran it (when known), "rank_count" and
// "host_count" the processes of a run of many.
// Written as JsonOutput writes it.
std::string ExportJson(const std::vector<THistoryRun>& Runs);
// The speeds of the formats for people (Markdown) in Unit; text keeps the
// panel's lines, CSV and JSON bytes per second.
std::string Export(const std::vector<THistoryRun>& Runs, TExportFormat Format, TSpeedUnit Unit = DefaultSpeedUnit);
