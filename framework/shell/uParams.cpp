#include "framework/shell/uParams.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "framework/files/uFiles.h"
#include "framework/messages/uLog.h"
#include "framework/messages/uMsg.h"

namespace {

struct TParam {
  std::string Name;
  std::string Description;
  TParamHandler Handler;
};

// In registration order; made on first use, so a unit may register while the program starts.
std::vector<TParam>& Params() {
  static std::vector<TParam> List;
  return List;
}

int FileParamIndex = -1;
int NumberParamIndex = -1;

// Letter case is compared in ASCII, whatever the user's locale.
std::string AsciiUpper(std::string Text) {
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
  return Text;
}

// Without one leading and one trailing double quote.
std::string Unquoted(std::string Text) {
  if (!Text.empty() && Text.front() == '"') Text.erase(0, 1);
  if (!Text.empty() && Text.back() == '"') Text.pop_back();
  return Text;
}

// A blank outside double quotes ends a token; the quotes stay in it.
std::vector<std::string> Tokens(const std::string& Text) {
  std::vector<std::string> Result(1);
  bool InQuotes = false;
  for (char c : Text) {
    if (c == '"') InQuotes = !InQuotes;
    if (c == ' ' && !InQuotes)
      Result.emplace_back();
    else
      Result.back() += c;
  }
  return Result;
}

// A copy runs, so a handler may register parameters of its own.
void CallHandler(int Index, const std::string& Value) {
  const TParamHandler Handler = Params()[std::size_t(Index)].Handler;
  try {
    Handler(Value);
  } catch (const std::exception& E) {
    ReportException(E);
  } catch (...) {
    ReportException(std::runtime_error("Unknown exception in the command line parameter handler"));
  }
}

// The first parameter whose name Text begins with, in any letter case; -1 when none does.
int MatchingParam(const std::string& Text) {
  const std::string Upper = AsciiUpper(Text);
  const std::vector<TParam>& List = Params();
  for (std::size_t i = 0; i < List.size(); ++i)
    if (Upper.starts_with(AsciiUpper(List[i].Name))) return int(i);
  return -1;
}

// A token that names no parameter: an existing file or folder for "--file", a
// number for "--number", else a warning.
void ParseUnnamed(const std::string& Token, bool Named) {
  if (!Named && FileParamIndex >= 0) {
    const std::string Path = ExpandDir(Token);
    if (FileExistsEx(Path) || DirectoryExistsEx(Path))
      CallHandler(FileParamIndex, Token);
    else
      Warning("Command line file %1 not found.", {Path});
  } else if (!Named && NumberParamIndex >= 0 && Token[0] >= '0' && Token[0] <= '9') {
    CallHandler(NumberParamIndex, Token);
  } else {
    Warning("Illegal %1 command line parameter.", {Token});
  }
}

}  // namespace

void RegisterParam(const std::string& Name, const std::string& Description, TParamHandler Handler) {
  std::string Compact = Name;
  std::erase(Compact, ' ');
  std::vector<TParam>& List = Params();
  if (Name == "--file") FileParamIndex = int(List.size());
  if (Name == "--number") NumberParamIndex = int(List.size());
  List.push_back({std::move(Compact), Description, std::move(Handler)});
}

void ClearParams() {
  Params().clear();
  FileParamIndex = -1;
  NumberParamIndex = -1;
}

void ReadCommandLine(const std::string& Text) {
  LogAdd("Reading command line: " + Text, mlInformation);
  const std::vector<std::string> List = Tokens(Text);
  for (std::size_t i = 1; i < List.size(); ++i)
    if (List[i].size() >= 2) ParseParam(List[i]);
}

void ParseParam(const std::string& Token) {
  std::string Text = Unquoted(Token);
  if (Text.empty()) return;
  const bool Named = Text[0] == '-' || Text[0] == '/';
  const bool Absolute = Text[0] == '/';
  if (Named) Text.erase(0, 1);
  if (Text.empty()) return;
  const int Index = MatchingParam(Text);
  // An absolute path begins with "/" as well: unless it names a parameter, it may name a file.
  if (Index < 0 && Absolute && FileParamIndex >= 0) return ParseUnnamed("/" + Text, false);
  if (Index < 0) return ParseUnnamed(Text, Named);
  std::string Value = Text.substr(Params()[std::size_t(Index)].Name.size());
  if (Value.starts_with('=')) Value.erase(0, 1);
  CallHandler(Index, Unquoted(Value));
}

std::string JoinCommandLine(const std::vector<std::string>& Arguments) {
  std::string Text;
  for (const std::string& Argument : Arguments) {
    if (!Text.empty()) Text += ' ';
    const bool Quote = Argument.empty() || Argument.find(' ') != std::string::npos;
    Text += Quote ? '"' + Argument + '"' : Argument;
  }
  return Text;
}

std::vector<std::pair<std::string, std::string>> ParamDescriptions() {
  std::vector<std::pair<std::string, std::string>> List;
  for (const TParam& Param : Params()) List.emplace_back(Param.Name, Param.Description);
  return List;
}

std::string ParametersText() {
  std::string Text = "Parameter\tDescription\n" + std::string(78, '-') + "\n";
  for (const TParam& Param : Params()) Text += Param.Name + "\t\t" + Param.Description + "\n";
  return Text + ".";
}

void ShowParameters() { Information(ParametersText()); }

void RegisterLogParam() {
  RegisterParam("Log", "Logging level: Log[" + MessageLevelNames() + "]", [](const std::string& Value) {
    if (MainLog) MainLog->LoggingLevel = StrToMessageLevel(Value);
  });
}

void RegisterStandardParams(TParamHandler Minimize, TParamHandler Exit) {
  RegisterParam("Help", "Displays this help dialog", [](const std::string&) { ShowParameters(); });
  RegisterParam("Minimized", "Minimizes application", std::move(Minimize));
  RegisterParam("Exit", "Exits program", std::move(Exit));
}
