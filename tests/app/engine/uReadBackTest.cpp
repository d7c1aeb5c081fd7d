/*
 * Checks TLastWriters against a slow model of each byte's last writer. Painted gives every byte
 * the position of the last write that covered it, and FromSpans rebuilds the same per-byte vector
 * from the spans that ForEach reports. The two must be equal for a set of fixed tables and for 500
 * seeded random writes. A second test shows that ForEach stops once the visitor returns false.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "app/engine/uReadBack.h"

namespace {

// Each byte's last writer found the slow way: one owner per byte, painted in order.
std::vector<std::int64_t> Painted(const std::vector<std::int64_t>& Positions, std::int64_t Length, std::int64_t Size) {
  // -1 marks a byte that no write covered. Later positions overwrite earlier ones: for {10, 5,
  // 15}, bytes 5–14 end with 5 and bytes 15–24 with 15.
  std::vector<std::int64_t> Owner(std::size_t(Size), -1);
  for (const std::int64_t Position : Positions)
    for (std::int64_t x = Position; x < Position + Length; ++x) Owner[std::size_t(x)] = Position;
  return Owner;
}

std::vector<std::int64_t> FromSpans(const TLastWriters& Writers, std::int64_t Size) {
  std::vector<std::int64_t> Owner(std::size_t(Size), -1);
  std::int64_t LastEnd = 0;
  Writers.ForEach([&](std::int64_t Begin, std::int64_t End, std::int64_t Who) {
    EXPECT_GE(Begin, LastEnd) << "spans in order, without overlap";
    EXPECT_LT(Begin, End);
    LastEnd = End;
    for (std::int64_t x = Begin; x < End; ++x) Owner[std::size_t(x)] = Who;
    return true;
  });
  return Owner;
}

TEST(LastWriters, AgreeWithPaintingEveryByte) {
  const std::vector<std::vector<std::int64_t>> Tables = {
      {0}, {10, 10}, {10, 5, 15}, {10, 12, 8}, {0, 30, 10}, {20, 10, 0, 15}, {5, 5, 0, 10, 3}, {0, 10, 20, 30},
  };
  for (const auto& Positions : Tables) {
    TLastWriters Writers;
    for (const std::int64_t Position : Positions) Writers.Write(Position, 10);
    EXPECT_EQ(FromSpans(Writers, 40), Painted(Positions, 10, 40)) << testing::PrintToString(Positions);
  }
  std::mt19937 Generator(7);
  std::vector<std::int64_t> Positions;
  TLastWriters Writers;
  for (int k = 0; k < 500; ++k) {
    // Taking the value modulo 991 keeps Position + 10 at most 1000, so every write fits the
    // 1001-byte vectors.
    Positions.push_back(std::int64_t(Generator() % 991));
    Writers.Write(Positions.back(), 10);
  }
  EXPECT_EQ(FromSpans(Writers, 1001), Painted(Positions, 10, 1001));
}

TEST(LastWriters, ForEachStopsWhenTheVisitSaysSo) {
  TLastWriters Writers;
  Writers.Write(0, 4);
  Writers.Write(10, 4);
  int Visits = 0;
  // The first visit sets Visits to 1, which is not below 1, so it returns false and the span at 10
  // must not be visited.
  Writers.ForEach([&](std::int64_t, std::int64_t, std::int64_t) { return ++Visits < 1; });
  EXPECT_EQ(Visits, 1);
}

}  // namespace
