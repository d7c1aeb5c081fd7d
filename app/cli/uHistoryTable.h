// torvane-cli history: the stored runs as a table lined up in columns, or as
// one JSON array; and history import, which adds runs written elsewhere.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/history/uHistory.h"
#include "app/report/uSpeedUnit.h"

// The stored runs that pass the filter as a table (date, test, device, size,
// block, how it ran, the speed in Unit, IOPS, p99, outcome) or, with Json, one
// JSON array. The exit status: 0, or 1 when the history cannot be opened or
// written out.
int PrintHistory(std::ostream& Out, const THistoryFilter& Filter, bool Json, TSpeedUnit Unit,
                 const std::string& FileName = HistoryFileName());

// The runs in each of Files (JSON as torvane-cli and torvane-mpi print it, or
// the history's JSON export) added unless the history holds them already; a
// line per file on Out says how many were added and skipped. The exit status:
// 0, or 1 when the history cannot be opened or a file cannot be read or holds
// no result (the other files are imported all the same).
int ImportHistory(std::ostream& Out, const std::vector<std::string>& Files,
                  const std::string& FileName = HistoryFileName());
