#include "platform/uOsError.h"

#include <cstring>

namespace os {

std::string ErrorText(int ErrorCode) {
  char Buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  const char* Text = strerror_r(ErrorCode, Buffer, sizeof Buffer);
  std::string Result = Text ? Text : "";
  if (Result.rfind("Unknown error", 0) == 0) return "";
  return Result;
}

}  // namespace os
