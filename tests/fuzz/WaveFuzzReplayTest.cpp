// Replays the wave reader's fuzzing seeds and every input that once crashed
// it; a failure here shows as a crash or a sanitizer report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "WaveFuzzTarget.h"

namespace {

TEST(WaveFuzzCorpus, EveryInputIsReadSafely) {
  std::vector<std::filesystem::path> Files;
  for (const auto& Entry : std::filesystem::directory_iterator(TORVANE_WAVE_CORPUS))
    if (Entry.is_regular_file()) Files.push_back(Entry.path());
  std::sort(Files.begin(), Files.end());
  ASSERT_FALSE(Files.empty()) << TORVANE_WAVE_CORPUS;
  for (const auto& File : Files) {
    SCOPED_TRACE(File.filename().string());
    std::ifstream Stream(File, std::ios::binary);
    const std::vector<char> Data{std::istreambuf_iterator<char>(Stream), {}};
    WaveFuzzInput(reinterpret_cast<const std::uint8_t*>(Data.data()), Data.size());
  }
}

}  // namespace
