// torvane-cli history: the stored runs as a table lined up in columns, or as
// one JSON array.
#pragma once

#include <iosfwd>
#include <string>

#include "app/history/uHistory.h"

// The stored runs that pass the filter as a table (date, test, device, size,
// block, MB/s, IOPS, p99) or, with Json, one JSON array. The exit status: 0,
// or 1 when the history cannot be opened or written out.
int PrintHistory(std::ostream& Out, const THistoryFilter& Filter, bool Json,
                 const std::string& FileName = HistoryFileName());
