/*
 * Builds RIFF wave files byte by byte in memory and checks what TWave keeps after loading them:
 * format, sample count, data bytes, and the single message a damaged file shows. Add16, Add32 and
 * AddId write little-endian fields, and Chunk wraps a body with its id, size and pad byte. Fmt
 * makes a format chunk, and Riff wraps chunks and fills in the total size. Load runs each file
 * through LoadFromMemory while TScriptedAnswers gathers the messages shown. Further tests cover
 * the G.711 expansions, pan gains, stereo copies, and playback through a recording output
 * installed in place of the current one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "framework/sound/uWave.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// Writes the low byte first, as RIFF stores numbers, and drops bits above 16, so 0x1234 gives 34
// 12.
void Add16(TBytes& B, std::uint32_t V) {
  B.push_back(static_cast<std::uint8_t>(V));
  B.push_back(static_cast<std::uint8_t>(V >> 8));
}
// Writes two halves, low half first, so 8000 (0x1F40) gives 40 1F 00 00.
void Add32(TBytes& B, std::uint32_t V) {
  Add16(B, V);
  Add16(B, V >> 16);
}
// Copies exactly four characters with no terminator, so Id needs at least four.
void AddId(TBytes& B, const char* Id) {
  for (int I = 0; I < 4; ++I) B.push_back(static_cast<std::uint8_t>(Id[I]));
}

// A chunk with its pad byte; Size overrides the stored size.
TBytes Chunk(const char* Id, const TBytes& Body, std::int64_t Size = -1) {
  TBytes B;
  AddId(B, Id);
  // A negative Size stores the real length. A larger one fakes a size that runs past the end; the
  // damaged-file cases use 6 for 4 bytes, and 0xFFFFFFFF.
  Add32(B, static_cast<std::uint32_t>(Size >= 0 ? Size : std::int64_t(Body.size())));
  B.insert(B.end(), Body.begin(), Body.end());
  // The pad is not counted in the stored size, so the next chunk starts on an even offset: a
  // 3-byte body takes 4 + 4 + 3 + 1 = 12 bytes.
  if (Body.size() & 1) B.push_back(0);
  return B;
}

TBytes Fmt(std::uint16_t Tag, std::uint16_t Channels, std::uint32_t Rate, std::uint16_t Bits) {
  TBytes B;
  Add16(B, Tag);
  Add16(B, Channels);
  Add32(B, Rate);
  // Bits are rounded up to whole bytes, so 44100 Hz stereo 16-bit gives 44100 * 2 * 2 = 176400
  // bytes a second.
  Add32(B, Rate * Channels * ((Bits + 7u) / 8u));
  // Bytes per frame: 2 * 2 = 4 for 16-bit stereo, 1 * 1 = 1 for 8-bit mono.
  Add16(B, static_cast<std::uint16_t>(Channels * ((Bits + 7) / 8)));
  Add16(B, Bits);
  return Chunk("fmt ", B);
}

TBytes Riff(const std::vector<TBytes>& Chunks) {
  TBytes B;
  AddId(B, "RIFF");
  // Placeholder for the size, overwritten once all chunks are in.
  Add32(B, 0);
  AddId(B, "WAVE");
  for (const TBytes& C : Chunks) B.insert(B.end(), C.begin(), C.end());
  // The RIFF size counts everything after its own 8-byte header, "WAVE" included.
  const auto Size = static_cast<std::uint32_t>(B.size() - 8);
  std::memcpy(B.data() + 4, &Size, 4);
  return B;
}

TBytes Repeat(std::uint8_t Byte, std::size_t Count) { return TBytes(Count, Byte); }

// What a load did: the wave, and the messages shown meanwhile.
struct TLoaded {
  bool Result;
  TWave Wave;
  std::vector<std::string> Messages;
};

TLoaded Load(const TBytes& Bytes, bool InfoOnly = false) {
  // Answers lives through the whole load, so the messages shown by LoadFromMemory are still
  // gathered when Texts() reads them afterwards.
  TScriptedAnswers Answers(dbOK);
  TLoaded Loaded{false, TWave(), {}};
  // Set before loading, since the load reads it.
  Loaded.Wave.InfoOnly = InfoOnly;
  // "t.wav" is the name the messages quote, hence the "'t.wav'" at the end of the expected texts.
  Loaded.Result = Loaded.Wave.LoadFromMemory(Bytes.data(), Bytes.size(), "t.wav");
  Loaded.Messages = Answers.Texts();
  return Loaded;
}

// Every format that loads: how it is held afterwards.
struct TFormatCase {
  const char* Name;
  TBytes File;
  std::uint16_t Tag;
  std::uint16_t Channels;
  std::uint16_t Bits;
  std::uint32_t SampleCount;
  std::int64_t DataSize;
  // The complete data bytes expected after loading; all DataSize bytes are compared against it.
  TBytes FirstBytes;
};

TEST(WaveLoad, EveryFormatLoadsItsSamples) {
  const TBytes Pcm8 = {0x00, 0x80, 0xFF, 0x40};
  const TBytes Pcm16 = {0x01, 0x80, 0xFF, 0x7F};
  const TBytes Pcm24 = {0x01, 0x02, 0x83, 0x04, 0x05, 0x06};
  const TBytes Pcm32 = {1, 2, 3, 4, 5, 6, 7, 8};
  TBytes Extensible = Fmt(0xFFFE, 1, 8000, 16);
  {
    // Keeps the 16-byte body and drops the chunk's 8-byte id and size.
    TBytes Ext(Extensible.begin() + 8, Extensible.end());
    // The extension follows WAVEFORMATEXTENSIBLE: cbSize 22, 16 valid bits, a zero channel mask,
    // then a subformat GUID whose first two bytes name PCM, with the rest of the GUID left zero.
    Add16(Ext, 22);
    Add16(Ext, 16);
    Add32(Ext, 0);
    Add16(Ext, WAVE_FORMAT_PCM);
    // 16 base bytes + 2 for cbSize + 22 extension bytes = 40.
    Ext.resize(40, 0);
    Extensible = Chunk("fmt ", Ext);
  }
  // The expected values are those after loading. Extensible, A-law and µ-law all end up as tag 1,
  // and the log codes widen to 16 bits, so 2 code bytes become 4 data bytes. SampleCount is data
  // bytes over frame size: 6 bytes of 24-bit mono give 2, and 4 bytes of 16-bit stereo give 1,
  // unless a fact chunk states it (9 here). µ-law 0x80 expands to 32124 = 0x7D7C, stored as 7C 7D.
  const std::vector<TFormatCase> Cases = {
      {"8-bit mono", Riff({Fmt(1, 1, 8000, 8), Chunk("data", Pcm8)}), 1, 1, 8, 4, 4, Pcm8},
      {"16-bit stereo", Riff({Fmt(1, 2, 44100, 16), Chunk("data", Pcm16)}), 1, 2, 16, 1, 4, Pcm16},
      {"24-bit mono", Riff({Fmt(1, 1, 48000, 24), Chunk("data", Pcm24)}), 1, 1, 24, 2, 6, Pcm24},
      {"32-bit stereo", Riff({Fmt(1, 2, 48000, 32), Chunk("data", Pcm32)}), 1, 2, 32, 1, 8, Pcm32},
      {"float mono", Riff({Fmt(3, 1, 48000, 32), Chunk("data", Pcm32)}), 3, 1, 32, 2, 8, Pcm32},
      {"extensible", Riff({Extensible, Chunk("data", Pcm16)}), 1, 1, 16, 2, 4, Pcm16},
      // 0xD5 is A-law's smallest positive step (+8), 0x2A its most negative value.
      {"A-law", Riff({Fmt(6, 1, 8000, 8), Chunk("data", {0xD5, 0x2A})}), 1, 1, 16, 2, 4, {8, 0, 0x00, 0x82}},
      {"µ-law stereo", Riff({Fmt(7, 2, 8000, 8), Chunk("data", {0xFF, 0x80})}), 1, 2, 16, 1, 4, {0, 0, 0x7C, 0x7D}},
      {"data before fmt", Riff({Chunk("data", Pcm16), Fmt(1, 1, 8000, 16)}), 1, 1, 16, 2, 4, Pcm16},
      {"fact gives the count", Riff({Fmt(1, 1, 8000, 16), Chunk("fact", {9, 0, 0, 0}), Chunk("data", Pcm16)}), 1, 1, 16,
       9, 4, Pcm16},
      {"odd chunk padded", Riff({Fmt(1, 1, 8000, 8), Chunk("JUNK", {1, 2, 3}), Chunk("data", Pcm8)}), 1, 1, 8, 4, 4,
       Pcm8},
      {"LIST with INFO", Riff({Fmt(1, 1, 8000, 8), Chunk("LIST", {'I', 'N', 'F', 'O'}), Chunk("data", Pcm8)}), 1, 1, 8,
       4, 4, Pcm8},
  };
  for (const TFormatCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TLoaded L = Load(Case.File);
    EXPECT_TRUE(L.Result);
    // The streamed front() is evaluated only when the expectation fails, that is, only when
    // Messages is not empty.
    EXPECT_TRUE(L.Messages.empty()) << L.Messages.front();
    EXPECT_EQ(L.Wave.Format.wFormatTag, Case.Tag);
    EXPECT_EQ(L.Wave.Format.nChannels, Case.Channels);
    EXPECT_EQ(L.Wave.Format.wBitsPerSample, Case.Bits);
    EXPECT_EQ(L.Wave.SampleCount, Case.SampleCount);
    // Checked hard before the byte range is built from DataSize; a failure ends the whole test,
    // not only this case.
    ASSERT_EQ(L.Wave.DataSize, Case.DataSize);
    EXPECT_EQ(TBytes(L.Wave.Data(), L.Wave.Data() + L.Wave.DataSize), Case.FirstBytes);
  }
}

TEST(WaveLoad, InfoSubChunksInsideAListAreQuietAndTheDataLoadsOnce) {
  TBytes Info = {'I', 'N', 'F', 'O'};
  for (const char* Id : {"INAM", "ICRD", "ISFT", "ICMT"}) {
    const TBytes C = Chunk(Id, {'a', 'b', 'c'});
    Info.insert(Info.end(), C.begin(), C.end());
  }
  // The four INFO sub-chunks have odd 3-byte bodies, so each carries a pad byte. Of the two data
  // chunks, only the first, 3 bytes long, is kept.
  const TLoaded L = Load(Riff({Fmt(1, 1, 8000, 8), Chunk("LIST", Info), Chunk("data", {1, 2, 3}), Chunk("data", {4})}));
  EXPECT_TRUE(L.Messages.empty());
  EXPECT_EQ(L.Wave.DataSize, 3);
  EXPECT_EQ(L.Wave.Data()[0], 1);
}

// Damaged files: the message a user reads, and what is still loaded.
struct TBadCase {
  const char* Name;
  TBytes File;
  std::string Message;
  std::int64_t DataSize;
};

TEST(WaveLoad, DamagedFilesGiveAClearMessageAndNeverReadPastTheEnd) {
  // Only its size is used, for the "not RIFF" case made of as many 'x' bytes.
  const TBytes Header = Riff({Fmt(1, 1, 8000, 8)});
  TBytes Truncated = Riff({Fmt(1, 1, 8000, 8), Chunk("data", Repeat(7, 100))});
  // Cutting 60 bytes from the end leaves 40 of the last chunk's 100 data bytes, the DataSize
  // expected.
  Truncated.resize(Truncated.size() - 60);
  TBytes Following = Riff({Fmt(1, 1, 8000, 8), Chunk("data", {1, 2})});
  // One byte beyond what the RIFF size covers.
  Following.push_back(0);
  const std::vector<TBadCase> Cases = {
      {"shorter than a header", {'R', 'I', 'F', 'F', 0}, "File truncated.\n't.wav'", 0},
      {"not RIFF", TBytes(Header.size(), 'x'), "File is not wave.\n't.wav'", 0},
      {"RIFF but not WAVE", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "File is not wave.\n't.wav'", 0},
      {"truncated data", Truncated, "File truncated.\n't.wav'", 40},
      {"chunk size past the end", Riff({Fmt(1, 1, 8000, 8), Chunk("data", {1, 2, 3, 4}, 6)}),
       "File truncated.\n't.wav'", 4},
      {"4 GiB size field", Riff({Fmt(1, 1, 8000, 8), Chunk("data", {1, 2, 3, 4}, 0xFFFFFFFF)}),
       "File truncated.\n't.wav'", 4},
      {"bytes following", Following, "Wave bytes following repaired.\n't.wav'", 2},
      {"no channels", Riff({Fmt(1, 0, 8000, 8), Chunk("data", {1, 2})}),
       "Invalid wave format: 0 channels of 8 bits at 8000 Hz.\n't.wav'", 0},
      {"no sample size", Riff({Fmt(1, 1, 8000, 0), Chunk("data", {1, 2})}),
       "Invalid wave format: 1 channels of 0 bits at 8000 Hz.\n't.wav'", 0},
      {"no fmt", Riff({Chunk("data", {1, 2})}), "Wave format chunk is missing.\n't.wav'", 0},
      {"short fmt", Riff({Chunk("fmt ", {1, 0, 1, 0}), Chunk("data", {1, 2})}),
       "Wave format chunk is too short.\n't.wav'", 0},
      {"unknown tag", Riff({Fmt(80, 1, 8000, 8), Chunk("data", {1, 2})}),
       "Invalid wave format. Chunk format tag is '80'.", 2},
      {"unknown chunks warn once", Riff({Fmt(1, 1, 8000, 8), Chunk("abcd", {}), Chunk("efgh", {}), Chunk("data", {1})}),
       "Unknown chunk id 'abcd' in file 't.wav'!", 1},
  };
  for (const TBadCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TLoaded L = Load(Case.File);
    // Each damaged file shows exactly one message; the unknown-chunk case thereby proves that the
    // second unknown id stays quiet.
    ASSERT_EQ(L.Messages.size(), 1u);
    EXPECT_EQ(L.Messages[0], Case.Message);
    EXPECT_EQ(L.Wave.DataSize, Case.DataSize);
    if (Case.DataSize > 0) {
      // Whatever is kept, the image ends exactly where the data ends.
      EXPECT_EQ(L.Wave.Image.size(), std::size_t(L.Wave.DataOffset + Case.DataSize));
    }
  }
}

TEST(WaveLoad, OneSecondOfStereoWithoutFactLastsOneSecond) {
  // A stereo 16-bit frame is 4 bytes, so 176400 bytes hold 44100 frames, which is 1000 ms at 44100
  // Hz.
  const TLoaded L = Load(Riff({Fmt(1, 2, 44100, 16), Chunk("data", Repeat(0, 44100 * 4))}));
  EXPECT_EQ(L.Wave.SampleCount, 44100u);
  EXPECT_EQ(L.Wave.Length(), 1000);
}

TEST(WaveLoad, InfoOnlyReadsTheHeadersAlone) {
  // With no image, the length still comes from the headers: 4000 one-byte samples at 8000 Hz are
  // 500 ms.
  const TLoaded L = Load(Riff({Fmt(1, 1, 8000, 8), Chunk("data", Repeat(0, 4000))}), true);
  EXPECT_TRUE(L.Wave.Image.empty());
  EXPECT_EQ(L.Wave.Length(), 500);
}

TEST(WaveLoad, MuLawMonoPlaysAsSixteenBitPcmOfTwiceTheSize) {
  // Each µ-law byte becomes a 16-bit sample. 100 bytes give 200, with block align 2 and 8000 * 2 =
  // 16000 bytes a second, behind a header of CanonicalHeaderSize bytes.
  const TLoaded L = Load(Riff({Fmt(7, 1, 8000, 8), Chunk("data", Repeat(0x80, 100))}));
  EXPECT_EQ(L.Wave.Format.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(L.Wave.DataSize, 200);
  EXPECT_EQ(L.Wave.DataOffset, CanonicalHeaderSize);
  EXPECT_EQ(L.Wave.Format.nBlockAlign, 2);
  EXPECT_EQ(L.Wave.Format.nAvgBytesPerSec, 16000u);
  // The expanded image is a wave file again.
  const TLoaded Again = Load(L.Wave.Image);
  EXPECT_TRUE(Again.Messages.empty());
  EXPECT_EQ(Again.Wave.DataSize, 200);
}

TEST(WaveFile, LoadsFromDiskAndMeasuresItsLength) {
  TTempFolder Folder;
  // 8000 bytes of 16-bit mono are 4000 samples, which is 500 ms at 8000 Hz; a missing file
  // measures 0.
  const TBytes Bytes = Riff({Fmt(1, 1, 8000, 16), Chunk("data", Repeat(0, 8000))});
  std::ofstream(Folder / "a.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
  TWave Wave;
  EXPECT_TRUE(Wave.LoadFromFile(Folder / "a.wav"));
  EXPECT_EQ(Wave.DataSize, 8000);
  EXPECT_EQ(GetWaveLength(Folder / "a.wav"), 500);
  EXPECT_EQ(GetWaveLength(Folder / "missing.wav"), 0);
}

// The G.711 expansions written from the standard's segment form.
TEST(WaveLogCodes, ExpansionsFollowTheStandard) {
  for (int Code = 0; Code < 256; ++Code) {
    SCOPED_TRACE(Code);
    // XOR 0x55 undoes A-law's alternate-bit inversion; bits 4 to 6 are the segment and the low
    // four the step. 0xD5 gives A = 0x80, segment 0, step 0 and magnitude 1 << 3 = 8, positive
    // because bit 7 is set.
    const int A = Code ^ 0x55, AExp = (A >> 4) & 7, AMant = A & 15;
    // Segment 0 is linear; higher segments add the implied leading 33 and shift by the segment, so
    // 0xAA gives A = 0xFF and (30 + 33) << 9 = 32256.
    const int AMag = AExp == 0 ? (2 * AMant + 1) << 3 : (2 * AMant + 33) << (AExp + 2);
    EXPECT_EQ(ALawToLinear(static_cast<std::uint8_t>(Code)), A & 0x80 ? AMag : -AMag);
    // µ-law stores its code complemented, and here a set bit 7 means negative, the opposite of
    // A-law above.
    const int U = ~Code & 0xFF, UExp = (U >> 4) & 7, UMant = U & 15;
    // 0x80 gives U = 0x7F, segment 7, step 15: ((63 << 7) - 33) * 4 = 32124. 0x7F gives U = 0x80
    // and (33 - 33) * 4 = 0.
    const int UMag = (((2 * UMant + 33) << UExp) - 33) * 4;
    EXPECT_EQ(MuLawToLinear(static_cast<std::uint8_t>(Code)), U & 0x80 ? -UMag : UMag);
  }
  EXPECT_EQ(ALawToLinear(0xAA), 32256);
  EXPECT_EQ(ALawToLinear(0x55), -8);
  EXPECT_EQ(MuLawToLinear(0x80), 32124);
  EXPECT_EQ(MuLawToLinear(0x00), -32124);
  EXPECT_EQ(MuLawToLinear(0x7F), 0);
}

TEST(WavePan, GainsAtTheEdgesAndTheCentre) {
  // Gains are in units of 1/65536. X at 0 gives everything to the left, X at Width everything to
  // the right, and the middle half to each. Positions outside 0..Width clamp to an edge, and a
  // zero Width centres.
  struct {
    std::int32_t X, Width, Left, Right;
  } const Cases[] = {{0, 1919, 65536, 0},   {1919, 1919, 0, 65536}, {500, 1000, 32768, 32768},
                     {-20, 1000, 65536, 0}, {1020, 1000, 0, 65536}, {5, 0, 32768, 32768}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.X) + " of " + std::to_string(Case.Width));
    // Start at -1 so an output left unset fails.
    std::int32_t Left = -1, Right = -1;
    PanGains(Case.X, Case.Width, Left, Right);
    EXPECT_EQ(Left, Case.Left);
    EXPECT_EQ(Right, Case.Right);
  }
}

TEST(WavePan, StereoCopyTakesEachSideWithItsGainRoundedTowardZero) {
  TWave Mono8(1, 8000, 8);
  Mono8.SetSampleCount(3);
  // Unsigned 8-bit samples centre on 128: these are +3, -3 and +127.
  const TBytes Samples8 = {128 + 3, 128 - 3, 255};
  std::memcpy(Mono8.Data(), Samples8.data(), 3);
  // Left keeps full gain and right is halved. On the right, +3 becomes 1.5 and -3 becomes -1.5,
  // cut toward zero to 129 and 127, and +127 gives 63.5, cut to 191.
  const auto Stereo8 = ToStereo(Mono8, 65536, 32768);
  EXPECT_EQ(Stereo8->Format.nChannels, 2);
  EXPECT_EQ(TBytes(Stereo8->Data(), Stereo8->Data() + Stereo8->DataSize),
            (TBytes{128 + 3, 128 + 1, 128 - 3, 128 - 1, 255, 128 + 63}));

  TWave Stereo16(2, 8000, 16);
  Stereo16.SetSampleCount(1);
  const std::int16_t In[] = {-3, 1000};
  std::memcpy(Stereo16.Data(), In, sizeof In);
  // Half gain on the left and none on the right; each output side takes its own input channel.
  const auto Panned = ToStereo(Stereo16, 32768, 0);
  std::int16_t Out[2];
  std::memcpy(Out, Panned->Data(), sizeof Out);
  EXPECT_EQ(Out[0], -1) << "-1.5 rounds toward zero";
  EXPECT_EQ(Out[1], 0) << "the right side comes from channel 1, silenced";
}

TEST(WavePan, StereoCopyStopsAtTheDataAFactChunkOverstates) {
  // The fact chunk's bytes 0 0 1 0 state 65536 samples, while 9 bytes of 24-bit mono hold only 3
  // frames.
  const TLoaded L = Load(Riff({Fmt(1, 1, 8000, 24), Chunk("fact", {0, 0, 1, 0}), Chunk("data", Repeat(0x11, 9))}));
  EXPECT_EQ(L.Wave.SampleCount, 65536u);
  const auto Stereo = ToStereo(L.Wave, 65536, 65536);
  EXPECT_EQ(Stereo->SampleCount, 3u);
  // A 24-bit stereo frame is 6 bytes, so byte 3 is the first byte of frame 0's right side, copied
  // at full gain.
  EXPECT_EQ(Stereo->Data()[3], 0x11);
}

// What the installed output was asked to do.
class TRecordingOutput {
 public:
  TRecordingOutput() {
    // SetWaveOutput returns the output it replaces, kept here for the destructor. The three
    // callbacks record played samples, stops and theme ids.
    Previous = SetWaveOutput({[this](const TWaveFormat& Format, const std::uint8_t* Samples, std::size_t Size) {
                                Played.push_back({Format, TBytes(Samples, Samples + Size)});
                              },
                              [this] { ++Stops; }, [this](const std::string& Id) { Themes.push_back(Id); }});
  }
  // Puts the earlier output back so later playback does not reach this object after it is gone.
  ~TRecordingOutput() { SetWaveOutput(Previous); }
  std::vector<std::pair<TWaveFormat, TBytes>> Played;
  std::vector<std::string> Themes;
  int Stops = 0;

 private:
  TWaveOutput Previous;
};

TEST(WavePlay, SamplesGoToTheOutputAndEventsToTheSoundTheme) {
  TRecordingOutput Output;
  TWave Wave(1, 8000, 16);
  Wave.SetSampleCount(2);
  // The high byte of the first little-endian sample, so the output receives 0 7 0 0.
  Wave.Data()[1] = 7;
  Wave.Play();
  ASSERT_EQ(Output.Played.size(), 1u);
  EXPECT_EQ(Output.Played[0].second, (TBytes{0, 7, 0, 0}));
  EXPECT_EQ(Output.Played[0].first.nSamplesPerSec, 8000u);

  TWave Adpcm(1, 8000, 4);
  Adpcm.Format.wFormatTag = WAVE_FORMAT_IMA_ADPCM;
  Adpcm.SetSampleCount(8);
  Adpcm.Play();
  EXPECT_EQ(Output.Played.size(), 1u) << "compressed samples are not handed to the output";

  // An empty name reaches no output, so the count stays 1.
  PlaySoundFile("");
  EXPECT_EQ(Output.Played.size(), 1u);
  StopSound();
  EXPECT_EQ(Output.Stops, 1);

  // Each event name maps to a sound theme id, in the order checked below.
  for (const char* Event : {"SystemAsterisk", "SystemHand", "SystemExclamation", "SystemQuestion", ".Default"})
    PlayWindowsSound(Event);
  EXPECT_EQ(Output.Themes, (std::vector<std::string>{"dialog-information", "dialog-error", "dialog-warning",
                                                     "dialog-question", "bell"}));
}

}  // namespace
