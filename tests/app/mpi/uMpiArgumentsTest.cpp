// torvane-mpi's own options, the rank's file name and where each rank's blocks lie.
#include <gtest/gtest.h>

#include <set>

#include "app/engine/uRandomBlocks.h"
#include "app/mpi/uMpiArguments.h"

namespace {

// Each name is expanded for rank 12 on host "node7". %r becomes the rank, %h the host and %% a
// single percent. Any other percent, including one at the end, is copied as typed. In "/s/%%r" the
// escape is consumed first, so the r after it is plain text and the result holds a literal %r.
TEST(RankFileName, PlaceholdersBecomeRankAndHost) {
  const struct {
    const char* Name;
    const char* Expected;
  } Rows[] = {
      {"/s/Test.%r.tmp", "/s/Test.12.tmp"},
      {"/s/%h/Test.%r", "/s/node7/Test.12"},
      {"/s/100%%.%r", "/s/100%.12"},  // %% keeps one %
      {"/s/%%r", "/s/%r"},            // not a placeholder once escaped
      {"/s/a%x%", "/s/a%x%"},         // unknown and trailing % stay as typed
  };
  for (const auto& Row : Rows) EXPECT_EQ(RankFileName(Row.Name, 12, "node7"), Row.Expected) << Row.Name;
}

// SplitArguments removes --shared-file, --interleaved and --stonewall with its value from the
// list. It notes --file in FileGiven but leaves it in Rest, so the later parser still sees it;
// every other argument also stays in Rest in its original order. The stonewall is given in seconds
// and stored in milliseconds, so 2.5 becomes 2500.
TEST(SplitArguments, TakesItsOwnOptionsAndLeavesTheRest) {
  TMpiOptions Mpi;
  std::string Error;
  ASSERT_TRUE(SplitArguments(
      {"torvane-mpi", "write", "--shared-file", "--file=/s/T", "--stonewall", "2.5", "--interleaved", "--size", "4"},
      Mpi, Error));
  EXPECT_TRUE(Mpi.SharedFile);
  EXPECT_TRUE(Mpi.Interleaved);
  EXPECT_TRUE(Mpi.FileGiven);
  EXPECT_EQ(Mpi.StonewallMs, 2500);
  EXPECT_EQ(Mpi.Rest, (std::vector<std::string>{"torvane-mpi", "write", "--file=/s/T", "--size", "4"}));
}

// An empty, zero, negative or non-numeric value each makes SplitArguments return false, with an
// error that names the option.
TEST(SplitArguments, RefusesABadStonewall) {
  for (const char* Value : {"", "0", "-1", "soon"}) {
    TMpiOptions Mpi;
    std::string Error;
    EXPECT_FALSE(SplitArguments({"torvane-mpi", "read", "--stonewall", Value}, Mpi, Error)) << Value;
    EXPECT_NE(Error.find("--stonewall"), std::string::npos) << Value;
  }
}

// Each row sets up a write plan and the MPI flags, then checks the refusal. Without a shared file,
// the name needs an unescaped %r so ranks don't share a file. A shared file may hold neither %r
// nor %h. Interleaving needs a shared file, verify is refused on a shared file, and a stonewall is
// refused when there is more than one pass.
TEST(MpiContradiction, RefusesWhatCannotRunInEveryRank) {
  const struct {
    const char* Name;
    std::string File;
    bool Shared, Interleaved, Verify;
    int Passes;
    std::int64_t Stonewall;
    const char* Fragment;  // of the refusal; empty when it runs
  } Rows[] = {
      {"file per rank", "/s/T.%r", false, false, false, 1, 0, ""},
      {"one name for all ranks", "/s/T.tmp", false, false, false, 1, 0, "holds no %r"},
      {"escaped placeholder is no rank", "/s/T.%%r", false, false, false, 1, 0, "holds no %r"},
      {"shared file", "/s/T.tmp", true, true, false, 1, 0, ""},
      {"shared file named per rank", "/s/T.%r", true, false, false, 1, 0, "may not hold"},
      {"shared file named per host", "/s/%h.tmp", true, false, false, 1, 0, "may not hold"},
      {"interleaved without a shared file", "/s/T.%r", false, true, false, 1, 0, "--interleaved"},
      {"verify of a shared file", "/s/T", true, false, true, 1, 0, "--verify"},
      {"stonewall over passes", "/s/T.%r", false, false, false, 3, 1000, "--stonewall"},
      {"stonewall of one pass", "/s/T.%r", false, false, false, 1, 1000, ""},
  };
  for (const auto& Row : Rows) {
    TCliOptions Options;
    Options.Settings.Test = TBenchmarkTest::Write;
    Options.Settings.FileName = Row.File;
    Options.Settings.Measure.Verify = Row.Verify;
    Options.Settings.Measure.Passes = Row.Passes;
    TMpiOptions Mpi;
    Mpi.FileGiven = true;
    Mpi.SharedFile = Row.Shared;
    Mpi.Interleaved = Row.Interleaved;
    Mpi.StonewallMs = Row.Stonewall;
    const std::string Refusal = MpiContradiction(Options, Mpi);
    // Fragment is a C string, so an empty one is recognised by its first character being the
    // terminator.
    if (*Row.Fragment == '\0')
      EXPECT_EQ(Refusal, "") << Row.Name;
    else
      EXPECT_NE(Refusal.find(Row.Fragment), std::string::npos) << Row.Name << ": " << Refusal;
  }
}

// A default TMpiOptions has FileGiven false, so the first call is refused for the missing --file
// even though the name holds %r. Once the file is marked given, the memory test is still refused
// with some message.
TEST(MpiContradiction, RefusesTheMemoryTestAndAMissingFile) {
  TCliOptions Options;
  Options.Settings.FileName = "/s/T.%r";
  TMpiOptions Mpi;
  EXPECT_NE(MpiContradiction(Options, Mpi).find("--file is required"), std::string::npos);
  Mpi.FileGiven = true;
  Options.Settings.Test = TBenchmarkTest::Memory;
  EXPECT_NE(MpiContradiction(Options, Mpi), "");
}

// Every rank's blocks, as the engine places them, cover the shared file whole
// blocks at a time, each block once.
TEST(RankShare, RanksCoverTheSharedFileExactlyOnce) {
  // All ranks in a row get the same plan of Blocks blocks of 4096 bytes; only the Share returned
  // by RankShare differs between ranks.
  const struct {
    const char* Name;
    bool Interleaved;
    int Ranks;
    std::int64_t Blocks;
    bool Random;
  } Rows[] = {
      {"segments", false, 4, 5, false},        {"interleaved", true, 4, 5, false},
      {"one rank", true, 1, 3, false},         {"odd count interleaved", true, 3, 7, false},
      {"segments, random", false, 3, 6, true},
  };
  constexpr std::int64_t Buffer = 4096;
  for (const auto& Row : Rows) {
    TMpiOptions Mpi;
    Mpi.SharedFile = true;
    Mpi.Interleaved = Row.Interleaved;
    // Taken gathers positions across every rank of the row, while Own holds only the current
    // rank's positions.
    std::set<std::int64_t> Taken;
    for (int Rank = 0; Rank < Row.Ranks; ++Rank) {
      TBenchmarkPlan Plan;
      Plan.BufferSize = Buffer;
      Plan.BlockCount = Row.Blocks;
      Plan.FileSize = Buffer * Row.Blocks;
      Plan.Share = RankShare(Mpi, Rank, Row.Ranks, Row.Blocks, Buffer);
      EXPECT_TRUE(Plan.Share.Shared);
      std::set<std::int64_t> Own;
      for (std::int64_t i = 0; i < Row.Blocks; ++i) {
        // SharedPosition maps a position in the rank's own plan to one in the shared file. Each
        // result must start a block and must not already be taken by any earlier block of any
        // rank.
        const std::int64_t At = SharedPosition(Plan, i * Buffer);
        EXPECT_EQ(At % Buffer, 0) << Row.Name;
        Own.insert(At);
        EXPECT_TRUE(Taken.insert(At).second) << Row.Name << ": rank " << Rank << " block " << i;
      }
      // A random block lands on one of the rank's own.
      if (Row.Random) {
        // RandomBlockPosition's result is rounded down to a block start before it is mapped, and
        // the mapped position must be one of this rank's own.
        EXPECT_TRUE(Own.count(SharedPosition(Plan, RandomBlockPosition(Plan) / Buffer * Buffer))) << Row.Name;
      }
    }
    // With no duplicates, this count and the highest position together prove the file is filled
    // from 0 without gaps. For example, 4 ranks of 5 blocks give 20 distinct block starts, the
    // last at 19 * 4096.
    ASSERT_EQ(std::int64_t(Taken.size()), Row.Ranks * Row.Blocks) << Row.Name;
    EXPECT_EQ(*Taken.rbegin(), (Row.Ranks * Row.Blocks - 1) * Buffer) << Row.Name;
  }
}

// Default options have no shared file, so even rank 3 of 4 gets offset 0 and stride 1, and its
// blocks map to its own file unchanged.
TEST(RankShare, AFileOfItsOwnIsNotShared) {
  const TFileShare Share = RankShare(TMpiOptions{}, 3, 4, 10, 4096);
  EXPECT_FALSE(Share.Shared);
  EXPECT_EQ(Share.Offset, 0);
  EXPECT_EQ(Share.Stride, 1);
}

}  // namespace
