/*
 * Writes torvane-cli's diagnostics to stderr, each on one line after the program's name with every
 * name's bytes escaped, and checks that standard output took the results. The presenter sends
 * message requests the same way and answers them itself, so no message waits for the user.
 */
#include "app/cli/uCliOutput.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

#include "app/report/uResultJson.h"
#include "framework/files/uEscapes.h"
#include "framework/messages/uMessageLevel.h"

void Say(const std::string& Message) { std::cerr << "torvane-cli: " << EscapeBytes(Message) << '\n'; }

int UsageError(const std::string& Message) {
  Say(Message);
  std::cerr << "Try 'torvane-cli --help'.\n";
  return ExitUsage;
}

int Printed(int Code) {
  std::cout.flush();
  // Both the iostream buffer and the C stdio buffer are flushed; if either fails, Code becomes
  // ExitFailure (1).
  return std::cout.good() && std::fflush(stdout) == 0 ? Code : ExitFailure;
}

void PrintJson(const nlohmann::ordered_json& Object) { std::cout << JsonOutput(Object) << std::endl; }

TDlgButton TCliPresenter::operator()(const TMessageRequest& Request) const {
  // The message's own line breaks part its sentences; those in names are shown as escapes.
  std::string Text = Request.Text;
  std::replace(Text.begin(), Text.end(), '\n', ' ');
  std::vector<std::string> Args;
  for (const std::string& Arg : Request.Args) Args.push_back(EscapeBytes(Arg));
  std::cerr << "torvane-cli: " << MessageLevelStr(Request.Level) << ": " << ReplaceParam(EscapeBytes(Text), Args)
            << '\n';
  // Nothing is read from the user: a retry question gets Ignore and any other request Cancel.
  return Request.RetryQuestion ? dbIgnore : dbCancel;
}
