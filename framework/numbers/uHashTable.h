// A fixed number of slots addressed by a case-insensitive key of a name: one
// entry per slot, a later entry replacing an earlier one in the same slot.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// h = h * 31 + character over the name in upper case, in unsigned 32-bit arithmetic.
std::uint32_t HashKey(std::string_view Name);

template <typename TValue>
class THashTable {
 public:
  explicit THashTable(std::uint32_t SlotCount) : Slots(SlotCount) {}

  // Replaces whatever the name's slot held.
  void Add(std::string_view Name, TValue Value) {
    const std::uint32_t Key = HashKey(Name);
    Slots[Key % Slots.size()] = TSlot{Key, std::move(Value)};
  }

  // The entry of the name's slot when it was stored under the same key.
  const TValue* Find(std::string_view Name) const {
    const std::uint32_t Key = HashKey(Name);
    const std::optional<TSlot>& Slot = Slots[Key % Slots.size()];
    return Slot && Slot->Key == Key ? &Slot->Value : nullptr;
  }

  // Every stored entry, in slot order.
  template <typename TVisit>
  void ForEach(TVisit Visit) const {
    for (const std::optional<TSlot>& Slot : Slots)
      if (Slot) Visit(Slot->Value);
  }

 private:
  struct TSlot {
    std::uint32_t Key;
    TValue Value;
  };
  std::vector<std::optional<TSlot>> Slots;
};
