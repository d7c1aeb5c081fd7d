// One fuzzing input through the value readers: the first byte chooses the
// separators and options, the rest is the text typed.
#pragma once

#include <cstddef>
#include <cstdint>

void ParseFuzzInput(const std::uint8_t* Data, std::size_t Size);
