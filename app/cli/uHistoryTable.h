// torvane-cli history: the stored runs as a table lined up in columns, or as
// one JSON array.
#pragma once

#include <iosfwd>
#include <string>

#include "app/history/uHistory.h"
#include "app/report/uSpeedUnit.h"

// The stored runs that pass the filter as a table (date, test, device, size,
// block, how it ran, the speed in Unit, IOPS, p99, outcome) or, with Json, one
// JSON array. The exit status: 0, or 1 when the history cannot be opened or
// written out.
int PrintHistory(std::ostream& Out, const THistoryFilter& Filter, bool Json, TSpeedUnit Unit,
                 const std::string& FileName = HistoryFileName());
