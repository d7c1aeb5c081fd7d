// Backslash escapes: the control characters that would break a line written as
// \a \b \t \n \v \f \r \e, and the backslash as \\, so that a settings value or
// a log entry stays on its one line; and reading them back.
#pragma once

#include <string>

std::string EscapeString(const std::string& Text);
// Also reads \E, octal \ooo, \xhh, and \uhhhh (its low byte); any other escaped
// character stands for itself, and a backslash at the end stays.
std::string UnescapeString(const std::string& Text);
