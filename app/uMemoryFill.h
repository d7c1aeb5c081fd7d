// The memory test's fill: the fastest correct way to set every byte of a
// buffer, ordinary stores while it fits the cache, streaming stores beyond.
#pragma once

#include <cstddef>
#include <cstdint>

void FillMemory(void* Buffer, std::size_t Size, std::uint8_t Value);
