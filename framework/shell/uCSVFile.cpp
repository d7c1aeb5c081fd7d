#include "framework/shell/uCSVFile.h"

#include <algorithm>

#include "framework/files/uFile.h"
#include "framework/messages/uMsg.h"

namespace {

bool IsSeparator(char c) { return c == '\t' || c == ',' || c == ';'; }

// Text files hold no control characters but TAB; CR and LF never reach here.
bool IsTextLine(const std::string& Line) {
  return std::none_of(Line.begin(), Line.end(), [](char c) { return (unsigned char)c < 0x20 && c != '\t'; });
}

void Fail(const char* Text, const std::string& FileName, int LineNumber, std::vector<TCSVRow>& Rows) {
  Rows.clear();
  ErrorMessage(Text, {FileName, std::to_string(LineNumber)});
}

}  // namespace

TCSVRow SplitCSVLine(const std::string& Line, bool& Closed) {
  TCSVRow Fields(1);
  bool Quoted = false;
  for (std::size_t i = 0; i < Line.size(); ++i) {
    const char c = Line[i];
    if (Quoted && c == '"' && i + 1 < Line.size() && Line[i + 1] == '"') {
      Fields.back() += '"';
      ++i;
    } else if (c == '"') {
      Quoted = !Quoted;
    } else if (!Quoted && IsSeparator(c)) {
      Fields.emplace_back();
    } else {
      Fields.back() += c;
    }
  }
  Closed = !Quoted;
  return Fields;
}

bool ReadCSVFile(const std::string& FileName, std::size_t Columns, std::vector<TCSVRow>& Rows) {
  Rows.clear();
  TFile File;
  File.DefaultCharset = csUtf8;
  if (!File.Open(FileName, fmReadOnly, 0)) return false;
  std::string Line;
  int LineNumber = 0;
  bool Good = true;
  while (Good && File.Readln(Line)) {
    ++LineNumber;
    if (!IsTextLine(Line)) {
      Fail("%1 is not a text file: line %2 holds binary data. It was not read.", FileName, LineNumber, Rows);
      Good = false;
    } else if (!Line.empty() && Line.front() != '#') {
      bool Closed = true;
      TCSVRow Row = SplitCSVLine(Line, Closed);
      Good = Closed;
      if (!Closed)
        Fail("%1, line %2: a double quote is not closed. The file was not read.", FileName, LineNumber, Rows);
      Row.resize(Columns);
      if (Closed) Rows.push_back(std::move(Row));
    }
  }
  File.Close(false);
  return Good;
}
