// Command-line parameters: tokens as users type them, the log's threshold, the
// fallbacks for files and numbers, and the help table.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "framework/messages/uLogger.h"
#include "framework/shell/uParams.h"

namespace {

// Keeps every line it is given, whatever its threshold.
class TRecordingLog : public TLogger {
 public:
  // Records level and line without looking at LoggingLevel, so a test sees lines the threshold
  // would drop.
  void Add(const std::string& Line, TMessageLevel Level) override { Lines.emplace_back(Level, Line); }
  // The timed overload drops its number and records like the plain one.
  void Add(double, const std::string& Line, TMessageLevel Level) override { Add(Line, Level); }
  std::vector<std::pair<TMessageLevel, std::string>> Lines;
};

// A fresh registry with "Log" in it, this log as MainLog and every message answered.
class Params : public testing::Test {
 protected:
  // The registry is emptied first, so parameters registered by other tests cannot match here.
  Params() {
    ClearParams();
    MainLog = &Log;
    RegisterLogParam();
  }
  // MainLog is reset because it points at the member Log, which dies with the fixture.
  ~Params() override {
    MainLog = nullptr;
    ClearParams();
  }
  // Registers Name with a handler that notes each value it gets after Label.
  void Record(const std::string& Name, const std::string& Label = {}) {
    // Tag is Label when one is given, else Name. Record("Max Size", "MaxSize") therefore notes
    // "MaxSize:5" for "-maxsize=5".
    RegisterParam(Name, "", [this, Tag = Label.empty() ? Name : Label](const std::string& Value) {
      Values.push_back(Tag + ":" + Value);
    });
  }

  TRecordingLog Log;
  // Takes every message request and answers dbOK, so warnings can be read from Answers.Texts().
  TScriptedAnswers Answers{dbOK};
  std::vector<std::string> Values;
};

// Cases traced: "Logdebug" needs no separator, and the last -Log wins. "-Log=loud" keeps
// information level without a warning. In "/Logs=Debug", "Log" takes "s=Debug", which is no level,
// so nothing changes. A one-letter "x" is ignored, while "xy" warns. A lone "-", "/" or empty
// token does nothing, and a quoted program path with a blank is one token.
TEST_F(Params, LogSetsTheThresholdFromTheCommandLine) {
  const struct {
    std::string CommandLine;
    TMessageLevel Level;
    std::vector<std::string> Warnings;
  } Cases[] = {
      {"torvane -Log=Debug", mlDebug, {}},
      {"torvane /log=debug", mlDebug, {}},
      {"torvane Logdebug", mlDebug, {}},
      {"torvane LOG=DEBUG", mlDebug, {}},
      {"torvane \"-Log=Warning\"", mlWarning, {}},
      {"torvane -log=\"Error\"", mlError, {}},
      {"\"/opt/my app/torvane\" -Log=0", mlNone, {}},
      {"torvane   -Log=Error    x  ", mlError, {}},
      {"torvane -Log=Debug -Log=Warning", mlWarning, {}},
      {"torvane -Log=loud", mlInformation, {}},
      {"torvane x", mlInformation, {}},
      {"torvane xy", mlInformation, {"Illegal 'xy' command line parameter."}},
      {"torvane -xy /Logs=Debug", mlInformation, {"Illegal 'xy' command line parameter."}},
      {"torvane -Log=Debug - / \"\" \"-\"", mlDebug, {}},
  };
  for (const auto& Case : Cases) {
    // Both are reset per case, because ReadCommandLine changes the level and adds requests.
    Log.LoggingLevel = mlInformation;
    Answers.Requests.clear();
    ReadCommandLine(Case.CommandLine);
    EXPECT_EQ(Log.LoggingLevel, Case.Level) << Case.CommandLine;
    EXPECT_EQ(Answers.Texts(), Case.Warnings) << Case.CommandLine;
    // Every warning request is at warning level.
    for (const TMessageRequest& Request : Answers.Requests) EXPECT_EQ(Request.Level, mlWarning);
  }
}

// The echo of the command line is logged before the warning it causes.
TEST_F(Params, TheCommandLineIsLoggedAndWarningsToo) {
  ReadCommandLine("torvane xy");
  ASSERT_EQ(Log.Lines.size(), 2u);
  EXPECT_EQ(Log.Lines[0], std::make_pair(mlInformation, std::string("Reading command line: torvane xy")));
  EXPECT_EQ(Log.Lines[1], std::make_pair(mlWarning, std::string("Illegal 'xy' command line parameter.")));
}

// Matching ignores case and the blank in "Max Size". The earlier "Max Size" beats "Max", and the
// duplicate "Max Size" never gets a value. "-maxsiz" is not all of "Max Size", so "Max" takes
// "siz". One '=' is removed, so "==5" leaves "=5". "-Nam" matches no name and records nothing.
TEST_F(Params, TheFirstNameATokenBeginsWithTakesTheRestAsItsValue) {
  Record("Max Size", "MaxSize");
  Record("Max");
  Record("Max Size", "second MaxSize");
  Record("Name");
  const struct {
    std::string Token;
    std::vector<std::string> Values;
  } Cases[] = {
      {"-maxsize=5", {"MaxSize:5"}},  {"MAXSIZE5", {"MaxSize:5"}}, {"/MaxSize==5", {"MaxSize:=5"}},
      {"-maxsiz", {"Max:siz"}},       {"-Max", {"Max:"}},          {"-Name=\"a b\"", {"Name:a b"}},
      {"\"Name=\"a\"\"", {"Name:a"}}, {"-Names", {"Name:s"}},      {"-Nam", {}},
  };
  for (const auto& Case : Cases) {
    Values.clear();
    ParseParam(Case.Token);
    EXPECT_EQ(Values, Case.Values) << Case.Token;
  }
}

// JoinCommandLine quotes the path with a blank and the empty argument, so "a  b" keeps both
// blanks. The bare token "Name" matches without a prefix and gets an empty value.
TEST_F(Params, AQuotedArgumentKeepsItsBlanks) {
  Record("Name");
  ReadCommandLine(JoinCommandLine({"/opt/my app/torvane", "-Name=a  b", "", "Name"}));
  EXPECT_EQ(Values, (std::vector<std::string>{"Name:a  b", "Name:"}));
  EXPECT_TRUE(Answers.Requests.empty());
  EXPECT_EQ(JoinCommandLine({"/opt/my app/torvane", "-Log=Debug", ""}), "\"/opt/my app/torvane\" -Log=Debug \"\"");
}

// The exception's text is logged at fatal-error level, with no message request, and the later
// -Log=Debug still takes effect.
TEST_F(Params, AFailingHandlerIsLoggedAndParsingGoesOn) {
  RegisterParam("Fail", "", [](const std::string& Value) { throw std::runtime_error("cannot " + Value); });
  ReadCommandLine("torvane -Fail=now -Log=Debug");
  EXPECT_EQ(Log.LoggingLevel, mlDebug);
  EXPECT_TRUE(Answers.Requests.empty()) << "a handler's failure is logged only";
  ASSERT_EQ(Log.Lines.size(), 2u);
  EXPECT_EQ(Log.Lines[1], std::make_pair(mlFatalError, std::string("cannot now")));
}

// A token without a prefix that names an existing file or folder goes to --file. A missing path
// warns "not found". With a "-" prefix the token is read as a parameter name, and the warning
// quotes it without the dash.
TEST_F(Params, UnnamedTokensGoToTheFileOrNumberParameter) {
  TTempFolder Folder;
  const std::string Existing = Folder / "data.txt";
  std::ofstream(Existing) << "x";
  Record("--number");
  Record("--file");
  const struct {
    std::string Token;
    std::vector<std::string> Values;
    std::vector<std::string> Warnings;
  } Cases[] = {
      {Existing, {"--file:" + Existing}, {}},
      {"\"" + Folder.Path + "\"", {"--file:" + Folder.Path}, {}},
      {Folder / "missing.txt", {}, {"Command line file '" + Folder / "missing.txt" + "' not found."}},
      {"-" + Existing, {}, {"Illegal '" + Existing + "' command line parameter."}},
      {"-data.txt", {}, {"Illegal 'data.txt' command line parameter."}},
  };
  for (const auto& Case : Cases) {
    Values.clear();
    Answers.Requests.clear();
    ParseParam(Case.Token);
    EXPECT_EQ(Values, Case.Values) << Case.Token;
    EXPECT_EQ(Answers.Texts(), Case.Warnings) << Case.Token;
  }
}

// Without --file, a token beginning with a digit goes to --number, "7days" included. "-12" is read
// as a name and warns without its dash, and "a12" warns.
TEST_F(Params, NumbersGoToTheNumberParameterWithoutAFileParameter) {
  Record("--number");
  for (const std::string Token : {"12", "7days", "-12", "a12"}) ParseParam(Token);
  EXPECT_EQ(Values, (std::vector<std::string>{"--number:12", "--number:7days"}));
  EXPECT_EQ(Answers.Texts(), (std::vector<std::string>{"Illegal '12' command line parameter.",
                                                       "Illegal 'a12' command line parameter."}));
}

// "Log" leads the table because the fixture registered it first. The others follow in registration
// order and the text ends with ".".
TEST_F(Params, HelpShowsTheTableOfAllParameters) {
  int Minimized = 0, Exits = 0;
  RegisterStandardParams([&](const std::string&) { ++Minimized; }, [&](const std::string&) { ++Exits; });
  const std::string Table =
      "Parameter\tDescription\n"
      "------------------------------------------------------------------------------\n"
      "Log\t\tLogging level: Log[Confirmation|Debug|Information|Warning|Error|Fatal Error|None]\n"
      "Help\t\tDisplays this help dialog\n"
      "Minimized\t\tMinimizes application\n"
      "Exit\t\tExits program\n"
      ".";
  EXPECT_EQ(ParametersText(), Table);
  // Help does not stop parsing: the upper-case MINIMIZED and /exit still reach their handlers once
  // each, and the table is shown once as information and logged.
  ReadCommandLine("torvane -help -MINIMIZED /exit");
  ASSERT_EQ(Answers.Requests.size(), 1u);
  EXPECT_EQ(Answers.Requests[0].Level, mlInformation);
  EXPECT_EQ(Answers.Texts(), std::vector<std::string>{Table});
  EXPECT_EQ(Log.Lines.back(), std::make_pair(mlInformation, Table));
  EXPECT_EQ(Minimized, 1);
  EXPECT_EQ(Exits, 1);
}

}  // namespace
