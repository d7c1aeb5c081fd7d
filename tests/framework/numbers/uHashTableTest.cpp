// The hash table of names: case-insensitive keys, one entry per slot.
#include <gtest/gtest.h>

#include <string>

#include "framework/numbers/uHashTable.h"

namespace {

TEST(HashTable, KeyIsTimes31OverTheUpperCaseName) {
  EXPECT_EQ(HashKey(""), 0u);
  EXPECT_EQ(HashKey("A"), 65u);
  EXPECT_EQ(HashKey("ab"), 65u * 31 + 66);
  EXPECT_EQ(HashKey("plus"), HashKey("PLUS"));
  // Wraps in 32 bits.
  EXPECT_EQ(HashKey("GreaterOrEqual"), [] {
    std::uint32_t Key = 0;
    for (char c : std::string("GREATEROREQUAL")) Key = Key * 31 + std::uint8_t(c);
    return Key;
  }());
}

TEST(HashTable, LaterEntryReplacesAndOtherNamesOfTheSlotAreNotFound) {
  THashTable<std::string> Table(10);
  Table.Add("ab", "first");
  Table.Add("AB", "second");
  ASSERT_NE(Table.Find("Ab"), nullptr);
  EXPECT_EQ(*Table.Find("Ab"), "second");
  // "ab" has key 2081, slot 1; "B" has key 66, slot 6; "a" + 10 keys later shares slot 1.
  EXPECT_EQ(Table.Find("B"), nullptr);
  std::string SameSlot;
  for (char c = '!'; c <= '~'; ++c)
    if (HashKey(std::string(1, c)) % 10 == HashKey("ab") % 10) SameSlot = std::string(1, c);
  ASSERT_FALSE(SameSlot.empty());
  EXPECT_EQ(Table.Find(SameSlot), nullptr) << "same slot, other key";
  Table.Add(SameSlot, "third");
  EXPECT_EQ(Table.Find("ab"), nullptr) << "the slot now holds the other name";
}

}  // namespace
