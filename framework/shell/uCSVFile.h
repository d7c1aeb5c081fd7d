// Reads separated-value text files such as the language dictionaries: fields
// split at a TAB, comma or semicolon outside double quotes, '#' comment lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

using TCSVRow = std::vector<std::string>;

// The fields of one line. Quotes are dropped, "" inside quotes stands for one.
// Closed is false when the line ends inside a quoted stretch.
TCSVRow SplitCSVLine(const std::string& Line, bool& Closed);

// Every data line of FileName as a row of exactly Columns fields (missing ones
// empty, further ones dropped); empty lines and lines starting with '#' are
// skipped. A broken line (a quote left open, a control character) is skipped
// too, and when Report, named in one warning for the file; the other lines
// are read. A file that cannot be read or holds a NUL byte (binary data, not
// text) is reported and gives no rows and false.
bool ReadCSVFile(const std::string& FileName, std::size_t Columns, std::vector<TCSVRow>& Rows, bool Report = true);
