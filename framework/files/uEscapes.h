// Backslash escapes: the control characters that would break a line written as
// \a \b \t \n \v \f \r \e, and the backslash as \\, so that a settings value or
// a log entry stays on its one line; the same for text shown or written for
// programs, where other bytes need escapes too; and reading them back.
#pragma once

#include <string>

std::string EscapeString(const std::string& Text);
// Also reads \E, octal \ooo, \xhh, and \uhhhh (its low byte); any other escaped
// character stands for itself, and a backslash at the end stays.
std::string UnescapeString(const std::string& Text);

// Text that may hold a file name, made safe to show and to put into JSON: the
// backslash becomes \\ and every control character (C0, DEL and C1) and every
// byte that is no part of valid UTF-8 becomes \xHH. The result is valid UTF-8
// on one line; different texts never give the same result, and UnescapeString
// gives the bytes back.
std::string EscapeBytes(const std::string& Text);
