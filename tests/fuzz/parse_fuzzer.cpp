// libFuzzer entry of the value readers.
#include "ParseFuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  ParseFuzzInput(Data, Size);
  return 0;
}
