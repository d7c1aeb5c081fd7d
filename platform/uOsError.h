// The texts of the system's error codes (errno values). A failed call gives
// its code in its result (uOsResult.h), never for a later read of errno.
#pragma once

#include <string>

namespace os {

// The system's message for an errno value, without a trailing line break;
// empty when the system knows no text for it.
std::string ErrorText(int ErrorCode);

}  // namespace os
