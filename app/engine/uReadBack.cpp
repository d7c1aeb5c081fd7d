/*
 * Reads a written test file back and compares it with the pass's single block. ReadBackWrite opens
 * the file and allocates one block of scratch. It then picks one of three walks: sequential
 * blocks, a bitmap of the whole blocks a random pass touched, or TLastWriters spans for
 * byte-positioned writes. Each walk feeds spans to one TComparer, which fills the shared TReadBack
 * and stops at the first difference, failed read or abort. The random walks replay positions by
 * temporarily resetting RandSeed.
 */
#include "app/engine/uReadBack.h"

#include <cstring>
#include <vector>

#include "app/engine/uProcess.h"
#include "app/engine/uRandomBlocks.h"
#include "framework/files/uFile.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uClock.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"
#include "platform/uOsMemory.h"

void TLastWriters::Split(std::int64_t At) {
  // The span that could hold At is the last one beginning at or before At; when none does, nothing
  // is cut.
  auto Holder = FSpans.upper_bound(At);
  if (Holder == FSpans.begin()) return;
  --Holder;
  TSpan& Span = Holder->second;
  // Only a cut strictly inside a span changes anything. For example, [0,100) split at 40 becomes
  // [0,40) and [40,100), both with the old owner.
  if (Holder->first < At && At < Span.End) {
    FSpans.emplace_hint(std::next(Holder), At, TSpan{Span.End, Span.Owner});
    Span.End = At;
  }
}

void TLastWriters::Write(std::int64_t Position, std::int64_t Length) {
  const std::int64_t End = Position + Length;
  // After both cuts, spans line up with Position and End, so the erase removes exactly the covered
  // spans. For example, [0,100) followed by Write(40,100) leaves [0,40) owned by 0 and [40,140)
  // owned by 40.
  Split(Position);
  Split(End);
  FSpans.erase(FSpans.lower_bound(Position), FSpans.lower_bound(End));
  FSpans.emplace(Position, TSpan{End, Position});
}

namespace {

// Reads spans of the file and compares them with the written block.
class TComparer {
 public:
  TComparer(TProcess& AProcess, TFile& AFile, const std::uint8_t* AData, std::uint8_t* AScratch, TReadBack& AOut)
      : Process(AProcess), File(AFile), Data(AData), Scratch(AScratch), Out(AOut) {}

  // The file's bytes Begin .. End against the block written at Owner; false
  // when the comparison ends here (a difference, a failed read or an abort).
  bool Compare(std::int64_t Begin, std::int64_t End, std::int64_t Owner) {
    // Every span is cut from a write of one block, so it fits the one-block scratch.
    const auto Length = std::uint32_t(End - Begin);
    File.Seek(Begin);
    if (!File.BlockRead(Scratch, Length) || File.GetPos() - Begin != Length) {
      Out.ErrorText = File.GetLastStatus() ? Translate("the file ends early") : ErrorCodeToStr(File.GetLastStatus());
      return false;
    }
    // The byte at Begin came from the block written at Owner, Begin - Owner bytes into it; for
    // Owner 40 and Begin 100 that is Data[60].
    const std::uint8_t* Expected = Data + (Begin - Owner);
    if (std::memcmp(Scratch, Expected, Length) != 0) {
      std::uint32_t k = 0;
      while (Scratch[k] == Expected[k]) ++k;
      // memcmp has already found a difference, so k stops before Length.
      Out.Mismatch = Begin + k;
      Out.Complete = true;
      return false;
    }
    Out.Bytes += Length;
    // Interrupted is consulted only when UpdateDue says so. The bytes just compared are already
    // counted.
    if (Process.UpdateDue() && Process.Interrupted()) {
      Out.Aborted = true;
      return false;
    }
    return true;
  }

 private:
  TProcess& Process;
  TFile& File;
  const std::uint8_t* Data;
  std::uint8_t* Scratch;
  TReadBack& Out;
};

// Each position the pass drew, in order, with the framework's source set to Seed.
template <typename TVisit>
void ReplayPositions(const TBenchmarkPlan& Plan, std::uint32_t Seed, TVisit Visit) {
  // The caller's RandSeed is restored, so the replay leaves the framework's sequence as it found
  // it.
  const std::uint32_t Saved = RandSeed;
  RandSeed = Seed;
  for (std::int64_t i = 0; i < Plan.BlockCount; ++i) Visit(RandomBlockPosition(Plan));
  RandSeed = Saved;
}

bool CompareSequential(const TBenchmarkPlan& Plan, TComparer& Comparer) {
  for (std::int64_t At = 0; At < Plan.FileSize; At += Plan.BufferSize)
    if (!Comparer.Compare(At, At + Plan.BufferSize, At)) return false;
  return true;
}

// Whole-block positions: a written block holds the block, whoever wrote it last.
bool CompareAlignedRandom(const TBenchmarkPlan& Plan, std::uint32_t Seed, TComparer& Comparer) {
  std::vector<bool> Written(std::size_t(Plan.BlockCount));
  // The pass's first block extended the file at its last block. The early return for zero blocks
  // keeps the vector non-empty here.
  Written.back() = true;
  ReplayPositions(Plan, Seed, [&](std::int64_t Position) { Written[std::size_t(Position / Plan.BufferSize)] = true; });
  for (std::int64_t Block = 0; Block < Plan.BlockCount; ++Block) {
    const std::int64_t At = Block * Plan.BufferSize;
    // Blocks that no draw hit are skipped, since the pass never wrote them.
    if (Written[std::size_t(Block)] && !Comparer.Compare(At, At + Plan.BufferSize, At)) return false;
  }
  return true;
}

bool CompareByteRandom(const TBenchmarkPlan& Plan, std::uint32_t Seed, TComparer& Comparer) {
  TLastWriters Writers;
  // The extending write goes in first, as in the pass, so later overlapping writes take over its
  // bytes.
  Writers.Write(Plan.FileSize - Plan.BufferSize, Plan.BufferSize);
  ReplayPositions(Plan, Seed, [&](std::int64_t Position) { Writers.Write(Position, Plan.BufferSize); });
  bool Going = true;
  Writers.ForEach([&](std::int64_t Begin, std::int64_t End, std::int64_t Owner) {
    // Going both stops ForEach and becomes the result. Gaps that no write covered are never
    // compared.
    return Going = Comparer.Compare(Begin, End, Owner);
  });
  return Going;
}

}  // namespace

TReadBack ReadBackWrite(TProcess& Process, const TBenchmarkPlan& Plan, const std::uint8_t* Data, std::uint32_t Seed) {
  TReadBack Out;
  // With no blocks nothing was written, so there is nothing to compare.
  if (Plan.BlockCount == 0) {
    Out.Complete = true;
    return Out;
  }
  // Aligned for an unbuffered read like the transfer buffer.
  os::TTransferBuffer Scratch{std::size_t(Plan.BufferSize)};
  if (!Scratch.Data()) {
    Out.ErrorText = ErrorCodeToStr(Scratch.Status());
    return Out;
  }
  TFile File;
  File.Protection = false;
  File.Charset = csAnsi;
  File.ExpandName = false;
  // The pass's flags without write-through, so a pass that bypassed the cache is read back the
  // same way.
  if (!File.Open(Plan.FileName, fmReadOnly, Plan.OpenFlags & ~FILE_FLAG_WRITE_THROUGH)) {
    Out.ErrorText = ErrorCodeToStr(File.GetLastStatus());
    return Out;
  }
  TComparer Comparer(Process, File, Data, static_cast<std::uint8_t*>(Scratch.Data()), Out);
  bool Whole = false;
  if (!Plan.Random)
    Whole = CompareSequential(Plan, Comparer);
  else if (WholeBlockPositions(Plan))
    Whole = CompareAlignedRandom(Plan, Seed, Comparer);
  else
    Whole = CompareByteRandom(Plan, Seed, Comparer);
  // Complete is false after a failed read or an abort, and true after a full walk or a difference.
  Out.Complete = Out.Complete || Whole;
  File.Close(false, false);
  return Out;
}
