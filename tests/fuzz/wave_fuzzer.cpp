// libFuzzer entry of the wave reader.
#include "WaveFuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  WaveFuzzInput(Data, Size);
  return 0;
}
