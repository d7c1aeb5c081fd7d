/*
 * Loads the fuzz bytes twice, in full and headers only. It aborts if kept samples lie outside the
 * image, if a stereo copy overruns its own image, or if the headers-only load keeps any image.
 */
#include "WaveFuzzTarget.h"

#include <cstdlib>

#include "framework/sound/uWave.h"

namespace {

void Check(bool Holds) {
  if (!Holds) std::abort();
}

// The samples lie inside the image, and a stereo copy holds exactly its frames.
void CheckWave(const TWave& Wave) {
  if (Wave.Empty()) return;
  // Summed in 64 bits so that an offset plus a size near the top cannot wrap.
  Check(Wave.DataOffset >= 0 && std::uint64_t(Wave.DataOffset) + std::uint64_t(Wave.DataSize) <= Wave.Image.size());
  const auto Stereo = ToStereo(Wave, 40000, 25536);
  Check(Stereo->Empty() || Stereo->DataOffset + Stereo->DataSize <= std::int64_t(Stereo->Image.size()));
  Wave.Length();
}

}  // namespace

void WaveFuzzInput(const std::uint8_t* Data, std::size_t Size) {
  TWave Wave;
  Wave.LoadFromMemory(Data, Size, "fuzz.wav");
  CheckWave(Wave);
  TWave Info;
  Info.InfoOnly = true;
  Info.LoadFromMemory(Data, Size, "fuzz.wav");
  Check(Info.Image.empty());
  Info.Length();
}
