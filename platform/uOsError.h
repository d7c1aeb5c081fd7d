// Error codes of the system (errno values) and their texts.
#pragma once

#include <string>

namespace os {

// The code of the last failed system call of this thread.
int LastError();
// The system's message for an errno value, without a trailing line break;
// empty when the system knows no text for it.
std::string ErrorText(int ErrorCode);

}  // namespace os
