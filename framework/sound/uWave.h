// Wave files in memory: RIFF/WAVE reading with A-law and µ-law expanded to
// 16-bit PCM, stereo copies panned by per-channel gains, and playback of the
// program's own sounds and of the desktop's event sounds through an output that
// the user interface installs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;
constexpr std::uint16_t WAVE_FORMAT_ADPCM = 2;
constexpr std::uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr std::uint16_t WAVE_FORMAT_ALAW = 6;
constexpr std::uint16_t WAVE_FORMAT_MULAW = 7;
constexpr std::uint16_t WAVE_FORMAT_IMA_ADPCM = 17;
// Its real tag is the first two bytes of the sub-format behind the 16 bytes.
constexpr std::uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// The 16 bytes of the "fmt " chunk, little-endian in the file.
struct TWaveFormat {
  std::uint16_t wFormatTag = 0;
  std::uint16_t nChannels = 0;
  std::uint32_t nSamplesPerSec = 0;
  std::uint32_t nAvgBytesPerSec = 0;
  std::uint16_t nBlockAlign = 0;
  std::uint16_t wBitsPerSample = 0;
};

// The size of the header that TWave writes in front of samples it makes.
constexpr std::int32_t CanonicalHeaderSize = 44;

class TWave {
 public:
  TWave() = default;
  // PCM of that shape, without samples.
  TWave(std::uint16_t Channels, std::uint32_t SampleRate, std::uint16_t Bits);

  TWaveFormat Format;
  // Frames: samples per channel.
  std::uint32_t SampleCount = 0;
  std::int32_t DataOffset = 0;
  std::int64_t DataSize = 0;
  // A RIFF image: the headers, then DataSize bytes of samples at DataOffset.
  std::vector<std::uint8_t> Image;
  // Loading reads the headers only.
  bool InfoOnly = false;

  // Null without samples in memory.
  std::uint8_t* Data() { return Image.empty() ? nullptr : Image.data() + DataOffset; }
  const std::uint8_t* Data() const { return Image.empty() ? nullptr : Image.data() + DataOffset; }
  bool Empty() const { return DataSize == 0 || Image.empty(); }

  // Problems with the file are reported and loading goes on with what can be
  // read; nothing is read past the end. False when the file could not be
  // opened or holds no samples the player can use.
  bool LoadFromFile(const std::string& FileName);
  // The same over bytes in memory; Name stands for the file in messages.
  bool LoadFromMemory(const std::uint8_t* Bytes, std::size_t Size, const std::string& Name);
  // Canonical header and room for N frames, when N differs.
  void SetSampleCount(std::uint32_t N);
  // Milliseconds; 0 without a sample rate.
  std::int32_t Length() const;
  // Frames whose bytes the data really holds (a "fact" chunk may claim more).
  std::uint32_t FramesPresent() const;

  // Plays the samples asynchronously, replacing any sound playing; the output
  // keeps its own copy.
  void Play() const;

 private:
  // Everything but InfoOnly back to an empty wave.
  void Clear();
  void WriteCanonicalHeader();
};

// Milliseconds of a wave file; 0 for a missing file.
std::int32_t GetWaveLength(const std::string& FileName);
// Two channels of Source's rate and sample size: left from channel 0 with
// GainL, right from channel 1 (channel 0 of a mono source) with GainR, gains in
// 16.16 fixed point. Sources that are not 8, 16, 24 or 32-bit PCM or 32-bit
// float are copied unpanned.
std::unique_ptr<TWave> ToStereo(const TWave& Source, std::int32_t GainL, std::int32_t GainR);
// Gains for a control at X of a screen Width wide (0 .. Width), each 0 .. 65536.
void PanGains(std::int32_t X, std::int32_t Width, std::int32_t& GainL, std::int32_t& GainR);

// The standard expansions of one coded byte to a 16-bit sample.
std::int16_t ALawToLinear(std::uint8_t Code);
std::int16_t MuLawToLinear(std::uint8_t Code);

// Stops the sound playing.
void StopSound();
// Loads the file (a name relative to the program folder allowed) and plays it; an empty name plays nothing.
void PlaySoundFile(const std::string& FileName);
// The desktop sound theme's sound for an event ("SystemAsterisk", ".Default", ...; see uWave.cpp).
void PlayWindowsSound(const std::string& Event);
// The sound theme's name of an event; the event itself for names it does not know.
std::string SoundThemeEvent(const std::string& Event);

// Where sounds go. Without an output (the command line, tests) nothing plays.
struct TWaveOutput {
  // Samples of Format, Size bytes.
  std::function<void(const TWaveFormat& Format, const std::uint8_t* Samples, std::size_t Size)> Play;
  std::function<void()> Stop;
  // A sound theme's event name ("dialog-information").
  std::function<void(const std::string& ThemeEvent)> PlayThemeSound;
};
// Installs the output and returns the previous one.
TWaveOutput SetWaveOutput(TWaveOutput Output);
