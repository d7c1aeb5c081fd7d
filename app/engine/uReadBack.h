// A written test file read back outside the measured span and compared with
// what the write put there.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "app/engine/uRunPlan.h"

class TProcess;

// Which write left each byte when writes of one length land at byte positions
// that may overlap: spans of the file, each with the position of the last
// write that covered it.
class TLastWriters {
 public:
  void Write(std::int64_t Position, std::int64_t Length);
  // Calls Visit(Begin, End, Owner) for each span in file order until it returns false.
  template <typename TVisit>
  void ForEach(TVisit Visit) const {
    for (const auto& [Begin, Span] : FSpans)
      if (!Visit(Begin, Span.End, Span.Owner)) return;
  }

 private:
  struct TSpan {
    std::int64_t End = 0;
    std::int64_t Owner = 0;
  };
  // Cuts the span that holds At inside, so that a span begins there.
  void Split(std::int64_t At);
  std::map<std::int64_t, TSpan> FSpans;
};

struct TReadBack {
  bool Complete = false;       // every written byte was compared, or a difference found
  std::int64_t Mismatch = -1;  // offset of the first byte that differs
  std::int64_t Bytes = 0;      // bytes compared
  bool Aborted = false;        // the user stopped the comparison
  std::string ErrorText;       // why the file could not be read back
};

// Reads Plan.FileName back after a write pass that finished and compares each
// byte the pass left with Data, the one block it wrote. A random pass's
// positions are replayed from Seed, the RandSeed with which it drew them; its
// first block extended the file at FileSize - BufferSize. The framework's
// RandSeed is restored afterwards.
TReadBack ReadBackWrite(TProcess& Process, const TBenchmarkPlan& Plan, const std::uint8_t* Data, std::uint32_t Seed);
