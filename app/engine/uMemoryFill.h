// The memory test's fill: every byte of a buffer set to one value, by the
// fastest correct method for the buffer's size.
#pragma once

#include <cstddef>
#include <cstdint>

// From this size on FillMemory writes past the caches with streaming stores;
// below it, ordinary stores leave the buffer cached for the next fill.
std::size_t StreamingFillThreshold();

// Sets Size bytes at Buffer (any alignment) to Value. The stores are complete
// and ordered when it returns; the compiler never drops them.
void FillMemory(void* Buffer, std::size_t Size, std::uint8_t Value);

// The memory test's loop: fills the Size bytes at Buffer once for each block
// number First .. End - 1 in turn, every byte with the number mod 256. Each
// fill is complete and kept, as with FillMemory; the method is chosen once.
void FillMemoryBlocks(void* Buffer, std::size_t Size, std::int64_t First, std::int64_t End);
