/*
 * Reads RIFF wave data from a file or from memory, keeps it as one byte image, pans it to stereo
 * and sends it to a replaceable output. TWaveReader walks the chunks once through a TByteSource,
 * noting the format, the fact count and the first data chunk. It then either copies everything up
 * to the end of the data into TWave::Image or expands A-law and µ-law bytes into a 16-bit PCM
 * image behind a canonical header. Playing goes through the TWaveOutput kept in a function static
 * and set by SetWaveOutput; without one nothing sounds. Desktop event names are mapped to sound
 * theme names for PlayWindowsSound.
 */
#include "framework/sound/uWave.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

#include "framework/files/uFile.h"
#include "framework/files/uFiles.h"
#include "framework/messages/uLogger.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uClock.h"

namespace {

// Where the chunks come from: a file read piece by piece, or bytes in memory.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  virtual std::int64_t Size() const = 0;
  // Count bytes at Position, which the caller keeps inside Size.
  virtual bool Read(std::int64_t Position, void* Buffer, std::size_t Count) = 0;
};

class TMemorySource : public TByteSource {
 public:
  TMemorySource(const std::uint8_t* Bytes, std::size_t Size) : FBytes(Bytes), FSize(Size) {}
  std::int64_t Size() const override { return static_cast<std::int64_t>(FSize); }
  bool Read(std::int64_t Position, void* Buffer, std::size_t Count) override {
    // A zero Count skips memcpy, so the pointer of an empty source is never passed to it.
    if (Count) std::memcpy(Buffer, FBytes + Position, Count);
    return true;
  }

 private:
  const std::uint8_t* FBytes;
  std::size_t FSize;
};

class TFileSource : public TByteSource {
 public:
  explicit TFileSource(TFile& File) : FFile(File) {}
  std::int64_t Size() const override { return FFile.GetFileSize(); }
  bool Read(std::int64_t Position, void* Buffer, std::size_t Count) override {
    // Reads are made in pieces of at most 1 MiB, each after its own Seek: 2.5 MiB is read as 1, 1
    // and 0.5 MiB.
    constexpr std::size_t Piece = 1 << 20;
    auto* Bytes = static_cast<std::uint8_t*>(Buffer);
    for (std::size_t Done = 0; Done < Count; Done += Piece) {
      const auto Now = static_cast<std::uint32_t>(std::min(Piece, Count - Done));
      // The first failing Seek or read fails the whole request; bytes already copied stay in
      // Buffer.
      if (!FFile.Seek(Position + static_cast<std::int64_t>(Done)) || !FFile.BlockRead(Bytes + Done, Now)) return false;
    }
    return true;
  }

 private:
  TFile& FFile;
};

// Little-endian, as RIFF stores numbers: the bytes 34 12 give 0x1234.
std::uint16_t Get16(const std::uint8_t* P) { return static_cast<std::uint16_t>(P[0] | P[1] << 8); }
std::uint32_t Get32(const std::uint8_t* P) { return Get16(P) | static_cast<std::uint32_t>(Get16(P + 2)) << 16; }
void Put16(std::uint8_t* P, std::uint32_t V) {
  P[0] = static_cast<std::uint8_t>(V);
  P[1] = static_cast<std::uint8_t>(V >> 8);
}
void Put32(std::uint8_t* P, std::uint32_t V) {
  Put16(P, V);
  Put16(P + 2, V >> 16);
}

bool IsId(const std::uint8_t* P, const char* Id) { return std::memcmp(P, Id, 4) == 0; }

// Chunks that carry names, dates, cue points and padding rather than sound: read past without a word.
bool IsQuietChunk(const std::uint8_t* Id, bool InList) {
  static const char* const Quiet[] = {"ICRD", "IENG", "ISBJ", "ICOP", "DISP", "ISFT", "ICMT", "JUNK",
                                      "junk", "PAD ", "pad ", "bext", "id3 ", "ID3 ", "cue ", "smpl",
                                      "inst", "acid", "PEAK", "plst", "labl", "note", "ltxt"};
  // Every INFO entry ("INAM", "IART", ...) begins with an I.
  if (InList && Id[0] == 'I') return true;
  return std::any_of(std::begin(Quiet), std::end(Quiet), [Id](const char* Name) { return IsId(Id, Name); });
}

bool KnownFormatTag(std::uint16_t Tag) {
  return Tag == WAVE_FORMAT_PCM || Tag == WAVE_FORMAT_ADPCM || Tag == WAVE_FORMAT_IEEE_FLOAT ||
         Tag == WAVE_FORMAT_ALAW || Tag == WAVE_FORMAT_MULAW || Tag == WAVE_FORMAT_IMA_ADPCM;
}

bool IsLogCoded(std::uint16_t Tag) { return Tag == WAVE_FORMAT_ALAW || Tag == WAVE_FORMAT_MULAW; }

// Bytes of one channel's sample; 0 without a sample size.
std::uint32_t SampleBytes(const TWaveFormat& Format) { return (Format.wBitsPerSample + 7u) / 8u; }

// One pass over a RIFF file: what the chunks said, before any sample is read.
class TWaveReader {
 public:
  // FName keeps a reference to Name, which must outlive the reader; in LoadFromFile the ExpandDir
  // result and the reader both last until the end of the same statement.
  TWaveReader(TByteSource& Source, const std::string& Name) : FSource(Source), FName(Name) {}

  bool Load(TWave& Wave);

 private:
  bool ReadHeader();
  void Walk(std::int64_t Start, std::int64_t End, bool InList);
  void ReadChunk(const std::uint8_t* Id, std::int64_t Start, std::int64_t Size, bool InList);
  void ReadFormat(std::int64_t Start, std::int64_t Size);
  bool FormatUsable();
  bool LoadSamples(TWave& Wave);
  bool ExpandSamples(TWave& Wave);
  void Truncated();

  TByteSource& FSource;
  const std::string& FName;
  TWaveFormat FFormat;
  // FFormatSeen is set by any fmt chunk, FHasFormat only by one long enough to parse, so a short
  // chunk is reported once, as too short, and not again as missing.
  bool FHasFormat = false;
  bool FFormatSeen = false;
  // 0 when no fact chunk was read; Load then derives the frame count from the data size.
  std::uint32_t FFactCount = 0;
  // -1 until the first data chunk is found; later data chunks are ignored.
  std::int64_t FDataStart = -1;
  std::int64_t FDataSize = 0;
  // Each flag lets one message of its kind through per reader, that is, per load.
  bool FTruncationReported = false;
  bool FUnknownReported = false;
};

void TWaveReader::Truncated() {
  if (FTruncationReported) return;
  FTruncationReported = true;
  IOErrorMessage(FName, "File truncated.");
}

bool TWaveReader::ReadHeader() {
  std::uint8_t Head[12];
  // Fewer than 12 bytes cannot hold the RIFF header and the WAVE type.
  if (FSource.Size() < 12) {
    Truncated();
    return false;
  }
  if (!FSource.Read(0, Head, sizeof Head)) return false;
  if (!IsId(Head, "RIFF") || !IsId(Head + 8, "WAVE")) {
    IOErrorMessage(FName, "File is not wave.");
    return false;
  }
  // A file shorter than its header says is reported where its chunks run out.
  if (std::int64_t(Get32(Head + 4)) + 8 < FSource.Size()) IOErrorMessage(FName, "Wave bytes following repaired.");
  return true;
}

// A LIST inside a LIST is skipped whole, which bounds the depth whatever the file holds.
void TWaveReader::Walk(std::int64_t Start, std::int64_t End, bool InList) {
  std::int64_t Position = Start;
  // A remainder shorter than a chunk header of 8 bytes ends the walk silently.
  while (End - Position >= 8) {
    std::uint8_t Header[8];
    if (!FSource.Read(Position, Header, sizeof Header)) return;
    const std::int64_t Size = Get32(Header + 4);
    const std::int64_t ChunkStart = Position + 8;
    // A chunk that reaches past End is reported once and clipped: at Position 80 with End 100, a
    // chunk of size 30 starts at 88 and is read as 12 bytes, then Position becomes 118 and the
    // loop ends.
    if (Size > End - ChunkStart) Truncated();
    ReadChunk(Header, ChunkStart, std::min(Size, End - ChunkStart), InList);
    // An odd size is followed by one pad byte: a 9-byte chunk at 20 puts the next one at 38.
    Position = ChunkStart + Size + (Size & 1);
  }
}

void TWaveReader::ReadChunk(const std::uint8_t* Id, std::int64_t Start, std::int64_t Size, bool InList) {
  if (IsId(Id, "fmt ")) {
    ReadFormat(Start, Size);
  } else if (IsId(Id, "fact")) {
    std::uint8_t Count[4];
    // A fact chunk under 4 bytes, or one that cannot be read, leaves the count as it was.
    if (Size >= 4 && FSource.Read(Start, Count, 4)) FFactCount = Get32(Count);
  } else if (IsId(Id, "data")) {
    if (FDataStart < 0) {
      FDataStart = Start;
      FDataSize = Size;
    }
  } else if (IsId(Id, "LIST")) {
    if (!InList && Size >= 4) Walk(Start + 4, Start + Size, true);
  } else if (!IsQuietChunk(Id, InList) && !FUnknownReported) {
    // One warning per file: a file of many odd chunks should not bring a dialog for each.
    FUnknownReported = true;
    Warning("Unknown chunk id %1 in file %2!", {std::string(reinterpret_cast<const char*>(Id), 4), FName});
  }
}

void TWaveReader::ReadFormat(std::int64_t Start, std::int64_t Size) {
  std::uint8_t Bytes[26];
  FFormatSeen = true;
  if (Size < 16) {
    IOErrorMessage(FName, "Wave format chunk is too short.");
    return;
  }
  // 16 bytes hold the basic format, and 26 reach the first two bytes of the extensible format's
  // subformat at offset 24; a chunk of 18 bytes reads 16, one of 40 reads 26.
  const std::size_t Count = Size >= 26 ? 26 : 16;
  if (!FSource.Read(Start, Bytes, Count)) return;
  FFormat = {Get16(Bytes), Get16(Bytes + 2), Get32(Bytes + 4), Get32(Bytes + 8), Get16(Bytes + 12), Get16(Bytes + 14)};
  // An extensible format is treated as the format its subformat names.
  if (FFormat.wFormatTag == WAVE_FORMAT_EXTENSIBLE && Count == 26) FFormat.wFormatTag = Get16(Bytes + 24);
  FHasFormat = true;
  // An unknown tag is reported, but the format still counts as read.
  if (!KnownFormatTag(FFormat.wFormatTag))
    ErrorMessage("Invalid wave format. Chunk format tag is %1.", {std::to_string(FFormat.wFormatTag)});
}

bool TWaveReader::FormatUsable() {
  if (!FHasFormat) {
    if (!FFormatSeen) IOErrorMessage(FName, "Wave format chunk is missing.");
    return false;
  }
  // Load divides by channels times bits, and the rate sizes playback, so a zero in any of the
  // three stops the load.
  if (FFormat.nChannels == 0 || FFormat.wBitsPerSample == 0 || FFormat.nSamplesPerSec == 0) {
    IOErrorMessage(FName, "Invalid wave format: " + std::to_string(FFormat.nChannels) + " channels of " +
                              std::to_string(FFormat.wBitsPerSample) + " bits at " +
                              std::to_string(FFormat.nSamplesPerSec) + " Hz.");
    return false;
  }
  // A tag outside the list was reported with the format; its samples are
  // still loaded as they stand, for whatever player knows the format.
  return true;
}

bool TWaveReader::Load(TWave& Wave) {
  if (!ReadHeader()) return false;
  // The walk covers the whole source, not the length the header declares: a header declaring 100
  // bytes in a 120-byte file is reported as repaired, and all 120 bytes are walked.
  Walk(12, FSource.Size(), false);
  if (FDataStart < 0) {
    // A file of headers alone is whole, just silent.
    if (!FFormatSeen) IOErrorMessage(FName, "Wave format chunk is missing.");
    return false;
  }
  if (!FormatUsable()) return false;
  Wave.Format = FFormat;
  Wave.DataSize = FDataSize;
  // DataOffset is 32-bit, so a data start past INT32_MAX is clamped.
  Wave.DataOffset = static_cast<std::int32_t>(std::min<std::int64_t>(FDataStart, INT32_MAX));
  // The fact count wins when present; otherwise the data bits are divided by the frame bits: 4000
  // bytes of 16-bit stereo give 4000 * 8 / 32 = 1000 frames.
  const std::int64_t Frames =
      FFactCount ? FFactCount : FDataSize * 8 / (std::int64_t(FFormat.wBitsPerSample) * FFormat.nChannels);
  Wave.SampleCount = static_cast<std::uint32_t>(std::min<std::int64_t>(Frames, UINT32_MAX));
  // InfoOnly stops here with the length known and no samples read, which is what GetWaveLength
  // relies on.
  if (Wave.InfoOnly) return true;
  return IsLogCoded(FFormat.wFormatTag) ? ExpandSamples(Wave) : LoadSamples(Wave);
}

bool TWaveReader::LoadSamples(TWave& Wave) {
  // The image is the file from its first byte to the end of the data, so DataOffset, the data
  // chunk's own position, points at the samples inside it; chunks after the data are not kept.
  Wave.Image.resize(static_cast<std::size_t>(FDataStart + FDataSize));
  // A data chunk of size 0 reads without error but counts as nothing loaded.
  if (FSource.Read(0, Wave.Image.data(), Wave.Image.size())) return FDataSize > 0;
  Wave.Image.clear();
  Wave.DataSize = 0;
  return false;
}

// Each coded byte becomes a 16-bit sample behind a canonical header.
bool TWaveReader::ExpandSamples(TWave& Wave) {
  std::vector<std::uint8_t> Coded(static_cast<std::size_t>(FDataSize));
  // Reset before reading, so a failed read leaves no data.
  Wave.DataSize = 0;
  if (!FSource.Read(FDataStart, Coded.data(), Coded.size())) return false;
  const auto Expand = FFormat.wFormatTag == WAVE_FORMAT_ALAW ? ALawToLinear : MuLawToLinear;
  const std::uint16_t Channels = FFormat.nChannels;
  // The format becomes 16-bit PCM with the source's channels and rate.
  Wave.Format = TWave(Channels, FFormat.nSamplesPerSec, 16).Format;
  // SampleCount is zeroed before SetSampleCount, whose early return needs an equal count.
  Wave.SampleCount = 0;
  // Only whole frames are kept: 1001 stereo bytes give 500 frames, and the last byte is dropped.
  Wave.SetSampleCount(static_cast<std::uint32_t>(Coded.size() / Channels));
  // One coded byte becomes one 16-bit sample, written behind the header that SetSampleCount laid
  // down.
  for (std::size_t I = 0; I < std::size_t(Wave.DataSize) / 2; ++I)
    Put16(Wave.Data() + 2 * I, static_cast<std::uint16_t>(Expand(Coded[I])));
  return Wave.DataSize > 0;
}

// A source sample as a signed number: 8-bit samples are offset by 128.
std::int64_t GetSample(const std::uint8_t* P, std::uint32_t Bytes) {
  switch (Bytes) {
    case 1:
      // 8-bit samples are unsigned: 0 reads as -128, and 128 reads as 0.
      return std::int64_t(P[0]) - 128;
    case 2:
      return static_cast<std::int16_t>(Get16(P));
    case 3:
      // The three bytes go into the top of a 32-bit word, and the shift brings them down with
      // their sign: the bytes 00 00 80 give -8388608.
      return static_cast<std::int32_t>(std::uint32_t(Get16(P)) << 8 | std::uint32_t(P[2]) << 24) >> 8;
    default:
      return static_cast<std::int32_t>(Get32(P));
  }
}

void PutSample(std::uint8_t* P, std::uint32_t Bytes, std::int64_t Value) {
  const auto Bits = static_cast<std::uint32_t>(Value);
  switch (Bytes) {
    case 1:
      // The 128 offset is restored; the other sizes keep only the low bytes of Value.
      P[0] = static_cast<std::uint8_t>(Value + 128);
      break;
    case 2:
      Put16(P, Bits);
      break;
    case 3:
      Put16(P, Bits);
      P[2] = static_cast<std::uint8_t>(Bits >> 16);
      break;
    default:
      Put32(P, Bits);
  }
}

// Gain in 16.16 fixed point; the quotient rounds toward zero.
void PanSample(const std::uint8_t* From, std::uint8_t* To, const TWaveFormat& Format, std::int32_t Gain) {
  const std::uint32_t Bytes = SampleBytes(Format);
  if (Format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
    float Value;
    std::memcpy(&Value, From, sizeof Value);
    Value = Value * static_cast<float>(Gain) / 65536.0f;
    std::memcpy(To, &Value, sizeof Value);
    return;
  }
  // A Gain of 65536 keeps the sample and 32768 halves it: an int16 sample of -1001 at 32768
  // becomes -500.
  PutSample(To, Bytes, std::int64_t(Gain) * GetSample(From, Bytes) / 65536);
}

bool Pannable(const TWave& Wave) {
  const std::uint16_t Bits = Wave.Format.wBitsPerSample;
  if (Wave.Empty() || Wave.Format.nChannels == 0) return false;
  // Float is pannable only at 32 bits; ADPCM and other tags are not, and ToStereo copies them
  // unchanged.
  if (Wave.Format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) return Bits == 32;
  return Wave.Format.wFormatTag == WAVE_FORMAT_PCM && (Bits == 8 || Bits == 16 || Bits == 24 || Bits == 32);
}

TWaveOutput& Output() {
  // A function static is built at its first use, so SetWaveOutput works even when called during
  // another unit's static initialisation.
  static TWaveOutput Current;
  return Current;
}

bool Playable(const TWaveFormat& Format) {
  // Only PCM and float with 1 to 4 bytes per sample reach the output; A-law and µ-law loaded by
  // the reader arrive already expanded to PCM.
  return (Format.wFormatTag == WAVE_FORMAT_PCM || Format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) &&
         Format.nChannels > 0 && Format.nSamplesPerSec > 0 && SampleBytes(Format) > 0 && SampleBytes(Format) <= 4;
}

std::array<std::int16_t, 256> ExpansionTable(std::int16_t (*Expand)(std::uint8_t)) {
  std::array<std::int16_t, 256> Table{};
  // Each of the 256 codes is expanded once; the two ToLinear tables are filled on their first
  // call.
  for (std::size_t Code = 0; Code < Table.size(); ++Code) Table[Code] = Expand(static_cast<std::uint8_t>(Code));
  return Table;
}

// The ITU-T G.711 expansions: sign, 3-bit segment and 4-bit step of each code.
std::int16_t ALawExpand(std::uint8_t Code) {
  const int A = Code ^ 0x55;
  const int Segment = (A & 0x70) >> 4;
  int Magnitude = (A & 0x0F) << 4;
  Magnitude += Segment == 0 ? 8 : 0x108;
  if (Segment > 1) Magnitude <<= Segment - 1;
  return static_cast<std::int16_t>(A & 0x80 ? Magnitude : -Magnitude);
}

std::int16_t MuLawExpand(std::uint8_t Code) {
  const int U = ~Code & 0xFF;
  const int Magnitude = ((((U & 0x0F) << 3) + 0x84) << ((U & 0x70) >> 4)) - 0x84;
  return static_cast<std::int16_t>(U & 0x80 ? -Magnitude : Magnitude);
}

// The event names of the program's sound scheme, and the sound theme's name of each.
constexpr std::pair<const char*, const char*> kThemeEvents[] = {{"SystemAsterisk", "dialog-information"},
                                                                {"Close", "window-close"},
                                                                {"SystemHand", "dialog-error"},
                                                                {".Default", "bell"},
                                                                {"SystemExclamation", "dialog-warning"},
                                                                {"SystemExit", "desktop-logout"},
                                                                {"Maximize", "window-maximized"},
                                                                {"MenuCommand", "menu-click"},
                                                                {"MenuPopup", "menu-popup"},
                                                                {"Minimize", "window-minimized"},
                                                                {"Open", "window-new"},
                                                                {"AppGPFault", "dialog-error"},
                                                                {"SystemQuestion", "dialog-question"},
                                                                {"RestoreDown", "window-unmaximized"},
                                                                {"RestoreUp", "window-unminimized"},
                                                                {"SystemStart", "desktop-login"}};

}  // namespace

TWave::TWave(std::uint16_t Channels, std::uint32_t SampleRate, std::uint16_t Bits) {
  Format.wFormatTag = WAVE_FORMAT_PCM;
  Format.nChannels = Channels;
  Format.nSamplesPerSec = SampleRate;
  // 16-bit stereo at 44100 Hz gives a block of 4 bytes and 176400 bytes per second.
  Format.nAvgBytesPerSec = static_cast<std::uint32_t>(BitsToBytes(std::int64_t(Channels) * Bits * SampleRate));
  Format.nBlockAlign = static_cast<std::uint16_t>(BitsToBytes(std::int64_t(Channels) * Bits));
  Format.wBitsPerSample = Bits;
}

void TWave::Clear() {
  // InfoOnly survives the reset, so the setting of GetWaveLength holds through LoadFromFile, which
  // clears first.
  const bool Info = InfoOnly;
  *this = TWave();
  InfoOnly = Info;
}

bool TWave::LoadFromFile(const std::string& FileName) {
  Clear();
  TFile File;
  // A file that cannot be opened returns false without any message from the reader.
  if (!File.Open(FileName, fmReadOnly, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_NO_PREFIX)) return false;
  TFileSource Source(File);
  // Messages name the file by its expanded path.
  const bool Loaded = TWaveReader(Source, ExpandDir(FileName)).Load(*this);
  File.Close();
  return Loaded;
}

bool TWave::LoadFromMemory(const std::uint8_t* Bytes, std::size_t Size, const std::string& Name) {
  Clear();
  TMemorySource Source(Bytes, Size);
  return TWaveReader(Source, Name).Load(*this);
}

void TWave::WriteCanonicalHeader() {
  std::uint8_t* P = Image.data();
  // Only the low 32 bits of DataSize fit the header.
  const auto Size = static_cast<std::uint32_t>(DataSize);
  std::memcpy(P, "RIFF", 4);
  // The RIFF size counts everything after its own field, 36 header bytes plus the data: 1036 for
  // 1000 data bytes.
  Put32(P + 4, Size + 36);
  std::memcpy(P + 8, "WAVEfmt ", 8);
  Put32(P + 16, 16);
  Put16(P + 20, Format.wFormatTag);
  Put16(P + 22, Format.nChannels);
  Put32(P + 24, Format.nSamplesPerSec);
  Put32(P + 28, Format.nAvgBytesPerSec);
  Put16(P + 32, Format.nBlockAlign);
  Put16(P + 34, Format.wBitsPerSample);
  std::memcpy(P + 36, "data", 4);
  Put32(P + 40, Size);
}

void TWave::SetSampleCount(std::uint32_t N) {
  // The same count on a built image keeps the samples; any other call replaces the image with
  // silence of the new length.
  if (N == SampleCount && !Image.empty()) return;
  SampleCount = N;
  // 16-bit stereo with N of 1000 gives a DataSize of 4000.
  DataSize = BitsToBytes(std::int64_t(Format.wBitsPerSample) * Format.nChannels * N);
  Image.assign(static_cast<std::size_t>(DataSize + CanonicalHeaderSize), 0);
  DataOffset = CanonicalHeaderSize;
  WriteCanonicalHeader();
}

std::int32_t TWave::Length() const {
  if (Format.nSamplesPerSec == 0) return 0;
  // 22050 samples at 44100 Hz give 500 ms; the result is capped at INT32_MAX.
  const std::int64_t Ms = RoundDivS64(std::int64_t(SampleCount) * 1000, Format.nSamplesPerSec);
  return static_cast<std::int32_t>(std::min<std::int64_t>(Ms, INT32_MAX));
}

std::uint32_t TWave::FramesPresent() const {
  const std::int64_t FrameBytes = std::int64_t(SampleBytes(Format)) * Format.nChannels;
  if (FrameBytes == 0 || Image.empty()) return 0;
  // A count larger than the data holds is cut down: a fact count of 1000 with 3000 data bytes at 4
  // bytes per frame gives 750.
  return static_cast<std::uint32_t>(std::min<std::int64_t>(SampleCount, DataSize / FrameBytes));
}

void TWave::Play() const {
  if (Empty()) return;
  if (!Playable(Format)) {
    LogAdd("Wave format " + std::to_string(Format.wFormatTag) + " of " + std::to_string(Format.wBitsPerSample) +
               " bits is not played.",
           mlDebug);
    return;
  }
  // Without an installed output the call is silent.
  if (Output().Play) Output().Play(Format, Data(), static_cast<std::size_t>(DataSize));
}

std::int32_t GetWaveLength(const std::string& FileName) {
  if (!FileExistsEx(FileName)) return 0;
  TWave Wave;
  // Only the headers are read; every failure in the reader comes before the counts are set, so it
  // gives the reset wave's length, 0.
  Wave.InfoOnly = true;
  Wave.LoadFromFile(FileName);
  return Wave.Length();
}

std::unique_ptr<TWave> ToStereo(const TWave& Source, std::int32_t GainL, std::int32_t GainR) {
  // A wave that cannot be panned is returned as a plain copy.
  if (!Pannable(Source)) return std::make_unique<TWave>(Source);
  // Louder than the source would wrap around.
  GainL = std::clamp(GainL, 0, 65536);
  GainR = std::clamp(GainR, 0, 65536);
  auto Result = std::make_unique<TWave>(2, Source.Format.nSamplesPerSec, Source.Format.wBitsPerSample);
  // The source's tag is kept, so float stays float.
  Result->Format.wFormatTag = Source.Format.wFormatTag;
  // The frame count comes from FramesPresent, so a count above the data never makes the loop read
  // past it.
  Result->SetSampleCount(Source.FramesPresent());
  const std::uint32_t Bytes = SampleBytes(Source.Format);
  const std::uint32_t FrameBytes = Bytes * Source.Format.nChannels;
  // Mono feeds both channels from the same sample; with more than two channels, only the first two
  // are used.
  const std::uint32_t RightOffset = Source.Format.nChannels > 1 ? Bytes : 0;
  const std::uint8_t* From = Source.Data();
  std::uint8_t* To = Result->Data();
  for (std::uint32_t I = 0; I < Result->SampleCount; ++I, From += FrameBytes, To += 2 * Bytes) {
    PanSample(From, To, Source.Format, GainL);
    PanSample(From + RightOffset, To + Bytes, Source.Format, GainR);
  }
  return Result;
}

void PanGains(std::int32_t X, std::int32_t Width, std::int32_t& GainL, std::int32_t& GainR) {
  // Without a width, both sides get half gain.
  if (Width <= 0) {
    GainL = GainR = 32768;
    return;
  }
  const auto Gain = [Width](std::int64_t Part) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(Part * 65536 / Width, 0, 65536));
  };
  GainL = Gain(std::int64_t(Width) - X);
  // A Width of 1000 and X 250 give GainL 49152 and GainR 16384; X 1200 gives GainL 0 and GainR
  // 65536 after clamping.
  GainR = Gain(X);
}

std::int16_t ALawToLinear(std::uint8_t Code) {
  static const std::array<std::int16_t, 256> Table = ExpansionTable(ALawExpand);
  return Table[Code];
}

std::int16_t MuLawToLinear(std::uint8_t Code) {
  static const std::array<std::int16_t, 256> Table = ExpansionTable(MuLawExpand);
  return Table[Code];
}

void StopSound() {
  if (Output().Stop) Output().Stop();
}

void PlaySoundFile(const std::string& FileName) {
  LogAdd("Play sound " + FileName + ".", mlDebug);
  // Logged before the check, so an empty name leaves a log line and plays nothing.
  if (FileName.empty()) return;
  TWave Wave;
  if (Wave.LoadFromFile(FileName)) Wave.Play();
}

std::string SoundThemeEvent(const std::string& Event) {
  for (const auto& [Name, Theme] : kThemeEvents)
    if (Event == Name) return Theme;
  // Names outside the table pass through unchanged and are handed to the theme as they stand.
  return Event;
}

void PlayWindowsSound(const std::string& Event) {
  LogAdd("Play windows sound " + Event + ".", mlDebug);
  if (Output().PlayThemeSound) Output().PlayThemeSound(SoundThemeEvent(Event));
}

// Returns the previous output, so a caller can put it back.
TWaveOutput SetWaveOutput(TWaveOutput NewOutput) { return std::exchange(Output(), std::move(NewOutput)); }
