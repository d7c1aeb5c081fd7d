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

enum class TExportFormat : std::uint8_t { Text, Markdown, Csv, Json };
inline constexpr std::array<std::string_view, 4> ExportFormatNames = {"text", "markdown", "csv", "json"};
// The file name extension of each format, without the dot.
inline constexpr std::array<std::string_view, 4> ExportExtensions = {"txt", "md", "csv", "json"};

// The columns of a run list, in this order.
enum class TRunColumn : std::uint8_t { Date, Test, File, Device, Size, Block, Speed, Iops, P99, Outcome };
inline constexpr int RunColumnCount = 10;
// Their headings ("Date", "MB/s", "p99 (µs)", ...), translated.
std::string RunColumnTitle(TRunColumn Column);
// One cell as people read it, numbers in the locale's style: the local date and
// time to the minute, MB/s to a tenth, p99 in microseconds ("-" when no latency
// was recorded).
std::string RunCell(const THistoryRun& Run, TRunColumn Column);

// Local time "2026-12-16 21:05" of a stored run's time.
std::string RunDate(std::int64_t Time);
// UTC "2026-12-16T20:05:09.123Z", for the machine-readable formats.
std::string RunTimestamp(std::int64_t Time);

// Each run's panel lines (header, result, details, passes, notes), an empty line between runs.
std::string ExportText(const std::vector<THistoryRun>& Runs);
// A table of the run-list columns; "|" in a cell escaped, line breaks turned to spaces.
std::string ExportMarkdown(const std::vector<THistoryRun>& Runs);
// A header, then one row per run with every stored figure in plain numbers
// (bytes, nanoseconds) and the texts as CsvTextField gives them; fields quoted
// where RFC 4180 needs it, lines ended by CR LF.
std::string ExportCsv(const std::vector<THistoryRun>& Runs);
// A JSON array: per run its key ("id") and the UTC time it was stored ("time"),
// then the object torvane-cli --json prints of a run, with the device facts
// stored; its version, timestamp, host and kernel are those of the export.
// Written as JsonOutput writes it.
std::string ExportJson(const std::vector<THistoryRun>& Runs);
std::string Export(const std::vector<THistoryRun>& Runs, TExportFormat Format);
