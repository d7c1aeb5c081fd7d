// One fuzzing input through the wave reader: the bytes are the file; the
// reader must keep every sample it hands out inside what it read.
#pragma once

#include <cstddef>
#include <cstdint>

void WaveFuzzInput(const std::uint8_t* Data, std::size_t Size);
