// What torvane-cli writes besides its results: the exit statuses, one-line
// messages on stderr, and the check that standard output took everything.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "framework/messages/uMsg.h"

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// One message on one line of stderr, after the program's name: a name in it
// may hold any byte, so every byte that is not plain text is escaped.
void Say(const std::string& Message);

// Says Message and how to get help; ExitUsage.
int UsageError(const std::string& Message);

// Code, or ExitFailure when standard output could not be written (a closed
// pipe, a full disk): bad output is a failure too.
int Printed(int Code);

// One JSON object on its own line, valid UTF-8 whatever a file name holds.
void PrintJson(const nlohmann::ordered_json& Object);

// The message routines' presenter: each message on one line of stderr with
// its level; a question gets the negative answer (Ignore for a retry question).
class TCliPresenter {
 public:
  TDlgButton operator()(const TMessageRequest& Request) const;
};
