/*
 * Computes the 32-bit key THashTable uses both to choose a slot and to confirm the entry found
 * there.
 */
#include "framework/numbers/uHashTable.h"

std::uint32_t HashKey(std::string_view Name) {
  std::uint32_t Key = 0;
  for (char c : Name) {
    const auto Code = static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
    Key = Key * 31 + Code;
  }
  return Key;
}
