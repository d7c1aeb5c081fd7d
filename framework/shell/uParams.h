// Named command-line parameters with their descriptions and handlers: the
// registry, the reading of a command line token by token, and the help table.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Called with the parameter's value: the rest of the token after the name.
using TParamHandler = std::function<void(const std::string& Value)>;

// Spaces are removed from Name. A later parameter of the same name is listed
// but never matched. The names "--file" and "--number" also take tokens that
// match no name: an existing file or folder, or a token beginning with a digit.
void RegisterParam(const std::string& Name, const std::string& Description, TParamHandler Handler);
// Forgets every parameter (the framework's shut-down).
void ClearParams();

// Logs Text, splits it into tokens at blanks outside double quotes and parses
// every token but the first (the program) that has at least two characters.
void ReadCommandLine(const std::string& Text);
// One token, with or without a leading "-" or "/" and enclosing quotes, in any
// letter case; the first name it begins with takes the rest, after an optional
// "=", as its value. An unknown one is warned about; a handler's exception is logged.
void ParseParam(const std::string& Token);

// The program's arguments (the program first) as one command line: an argument
// that is empty or holds a blank is enclosed in double quotes.
std::string JoinCommandLine(const std::vector<std::string>& Arguments);

// Every parameter's name and description, in registration order.
std::vector<std::pair<std::string, std::string>> ParamDescriptions();
// "Parameter", "Description", a rule, then every name and description, ending with ".".
std::string ParametersText();
// The table as an information message.
void ShowParameters();

// "Log": its value sets MainLog's threshold ("-Log=Debug"; StrToMessageLevel).
void RegisterLogParam();
// "Help", which shows the table, then "Minimized" and "Exit", which act on the
// user interface's windows through the handlers it gives.
void RegisterStandardParams(TParamHandler Minimize, TParamHandler Exit);
