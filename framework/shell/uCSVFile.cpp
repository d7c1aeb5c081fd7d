#include "framework/shell/uCSVFile.h"

#include <algorithm>

#include "framework/files/uFile.h"
#include "framework/messages/uMsg.h"

namespace {

bool IsSeparator(char c) { return c == '\t' || c == ',' || c == ';'; }

// A control character other than TAB breaks a line of text; CR and LF never reach here.
bool IsControl(char c) { return (unsigned char)c < 0x20 && c != '\t'; }

// A broken line that was skipped, and why.
struct TSkipped {
  int LineNumber = 0;
  const char* Text = nullptr;  // the message naming the file (%1) and the line (%2)
};

// One warning for a file however many of its lines were skipped: the first
// such line with its reason, and how many there were.
void ReportSkipped(const std::string& FileName, const std::vector<TSkipped>& Skipped) {
  if (Skipped.empty()) return;
  std::string Text = Skipped.front().Text;
  std::vector<std::string> Args{FileName, std::to_string(Skipped.front().LineNumber)};
  if (Skipped.size() > 1) {
    Text += "\nLines skipped in all: %3.";
    Args.push_back(std::to_string(Skipped.size()));
  }
  Warning(Text, Args);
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

bool ReadCSVFile(const std::string& FileName, std::size_t Columns, std::vector<TCSVRow>& Rows, bool Report) {
  Rows.clear();
  TFile File;
  File.DefaultCharset = csUtf8;
  if (!File.Open(FileName, fmReadOnly, 0)) return false;
  std::string Line;
  int LineNumber = 0;
  std::vector<TSkipped> Skipped;
  bool Text = true;
  while (Text && File.Readln(Line)) {
    ++LineNumber;
    bool Closed = true;
    if (Line.find('\0') != std::string::npos) {
      Text = false;
    } else if (std::any_of(Line.begin(), Line.end(), IsControl)) {
      Skipped.push_back({LineNumber, "%1, line %2 holds a control character. The line was skipped."});
    } else if (!Line.empty() && Line.front() != '#') {
      TCSVRow Row = SplitCSVLine(Line, Closed);
      Row.resize(Columns);
      if (Closed)
        Rows.push_back(std::move(Row));
      else
        Skipped.push_back({LineNumber, "%1, line %2: a double quote is not closed. The line was skipped."});
    }
  }
  File.Close(false);
  if (!Text) {
    Rows.clear();
    ErrorMessage("%1 is not a text file: line %2 holds binary data. It was not read.",
                 {FileName, std::to_string(LineNumber)});
    return false;
  }
  if (Report) ReportSkipped(FileName, Skipped);
  return true;
}
