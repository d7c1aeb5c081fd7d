// The aggregate of the ranks' runs, its lines, the table of ranks and the JSON.
#include <gtest/gtest.h>

#include "EnglishNumbers.h"
#include "app/mpi/uMpiReport.h"
#include "app/report/uResultJson.h"

namespace {

// Builds one rank's run of a write plan of eight 1 MiB blocks, with a file named after the rank.
// Start and End are nanoseconds, since the elapsed time is their difference. Blocks counts whole
// MiB of Bytes. Speed is bytes per second over that span, or 0 when End does not exceed Start.
TRankRun RankRun(int Rank, const std::string& Host, std::int64_t Bytes, std::int64_t Start, std::int64_t End,
                 TRunOutcome Outcome = TRunOutcome::Done, const std::string& Error = "") {
  TRankRun Run;
  Run.Rank = Rank;
  Run.Host = Host;
  Run.Start = Start;
  Run.End = End;
  TBenchmarkResult& Result = Run.Result;
  Result.Plan.Test = TBenchmarkTest::Write;
  Result.Plan.BufferSize = 1 << 20;
  Result.Plan.BlockCount = 8;
  Result.Plan.FileSize = 8 << 20;
  Result.Plan.FileName = "/s/T." + std::to_string(Rank);
  Result.Bytes = Bytes;
  Result.Blocks = Bytes >> 20;
  Result.Outcome = Outcome;
  Result.ErrorText = Error;
  Result.ElapsedNanoseconds = End - Start;
  Result.Milliseconds = (End - Start) / 1000000;
  Result.Speed = End > Start ? Bytes * 1000000000 / (End - Start) : 0;
  return Run;
}

// The aggregate counts all ranks' bytes over the span from the earliest start
// to the latest end, not the sum or mean of the ranks' speeds.
TEST(AggregateResult, BytesOfAllRanksOverTheWholeSpan) {
  // Rank 0 starts first at 1 s and rank 1 ends last at 3 s, so the span is 2 s. The ranks move 8 +
  // 8 + 4 = 20 MiB, giving 10 MiB/s. The plan sums the three plans to 24 MiB in 24 blocks and
  // takes the name pattern given to AggregateResult. RankHosts lists host "a" once although two
  // ranks ran there.
  const std::vector<TRankRun> Runs = {RankRun(0, "a", 8 << 20, 1000000000, 2000000000),
                                      RankRun(1, "b", 8 << 20, 1500000000, 3000000000),
                                      RankRun(2, "a", 4 << 20, 1200000000, 2200000000)};
  const TBenchmarkResult Aggregate = AggregateResult(Runs, "/s/T.%r");
  EXPECT_EQ(Aggregate.Bytes, 20 << 20);
  EXPECT_EQ(Aggregate.Blocks, 20);
  EXPECT_EQ(Aggregate.ElapsedNanoseconds, 2000000000);
  EXPECT_EQ(Aggregate.Speed, (20 << 20) / 2);
  EXPECT_EQ(Aggregate.Plan.FileSize, 24 << 20);
  EXPECT_EQ(Aggregate.Plan.BlockCount, 24);
  EXPECT_EQ(Aggregate.Plan.FileName, "/s/T.%r");
  EXPECT_EQ(Aggregate.Outcome, TRunOutcome::Done);
  EXPECT_EQ(RankHosts(Runs), (std::vector<std::string>{"a", "b"}));
}

// Failed outranks Aborted, which outranks Done, whichever rank reports it. When the result is
// Failed, ErrorText puts the failed rank's number and host before its own error text.
TEST(AggregateResult, TheWorstOutcomeWinsAndAFailureNamesItsRank) {
  const struct {
    const char* Name;
    TRunOutcome First, Second;
    TRunOutcome Expected;
  } Rows[] = {
      {"all done", TRunOutcome::Done, TRunOutcome::Done, TRunOutcome::Done},
      {"one aborted", TRunOutcome::Done, TRunOutcome::Aborted, TRunOutcome::Aborted},
      {"failed beats aborted", TRunOutcome::Failed, TRunOutcome::Aborted, TRunOutcome::Failed},
      {"aborted then failed", TRunOutcome::Aborted, TRunOutcome::Failed, TRunOutcome::Failed},
  };
  for (const auto& Row : Rows) {
    const std::vector<TRankRun> Runs = {RankRun(0, "a", 1 << 20, 1, 100, Row.First, "disk gone"),
                                        RankRun(1, "b", 1 << 20, 1, 100, Row.Second, "no space")};
    const TBenchmarkResult Aggregate = AggregateResult(Runs, "/s/T.%r");
    EXPECT_EQ(Aggregate.Outcome, Row.Expected) << Row.Name;
    if (Row.Expected == TRunOutcome::Failed) {
      // Both ranks carry error text, so this also checks that only the failed rank's text is
      // taken, never the aborted rank's.
      const std::string Expected = Row.First == TRunOutcome::Failed ? "rank 0 (a): disk gone" : "rank 1 (b): no space";
      EXPECT_EQ(Aggregate.ErrorText, Expected) << Row.Name;
    }
  }
}

// A rank that never started (stopped at the gate) adds nothing to the span.
TEST(AggregateResult, ARankThatNeverStartedLeavesTheSpanAlone) {
  // Rank 1's Start and End are 0. If they were counted, the span would run from 0 to 10000 instead
  // of 5000.
  const std::vector<TRankRun> Runs = {RankRun(0, "a", 2 << 20, 5000, 10000),
                                      RankRun(1, "a", 0, 0, 0, TRunOutcome::Failed, "refused")};
  EXPECT_EQ(AggregateResult(Runs, "x").ElapsedNanoseconds, 5000);
}

// "Cached." appears in ranks 0 and 2, so it is listed once with both ranks. "Short." comes only
// from rank 2 and takes the singular "rank". Rank 1 has no notes and is named nowhere.
TEST(AggregateResult, EachNoteOnceWithItsRanks) {
  std::vector<TRankRun> Runs = {RankRun(0, "a", 1, 1, 2), RankRun(1, "a", 1, 1, 2), RankRun(2, "b", 1, 1, 2)};
  Runs[0].Result.Notes = {"Cached."};
  Runs[2].Result.Notes = {"Cached.", "Short."};
  EXPECT_EQ(AggregateResult(Runs, "x").Notes, (std::vector<std::string>{"Cached. (ranks 0, 2)", "Short. (rank 2)"}));
}

TEST(AggregateLines, FirstLineNamesRanksAndHostsAndAFailureItsRank) {
  EnglishNumbers English;
  const std::vector<TRankRun> Runs = {RankRun(0, "node1", 8 << 20, 0, 1000000000),
                                      RankRun(1, "node2", 1 << 20, 0, 1000000000, TRunOutcome::Failed, "no space")};
  // Rank 1 fails after 1 MiB, so the aggregate is Failed with 9 MiB, or 9,437,184 bytes, over the
  // 1 s span. The first line counts ranks and names their hosts; the second gives the outcome, the
  // bytes and the failing rank.
  const std::vector<std::string> Lines = AggregateLines(AggregateResult(Runs, "/s/T.%r"), Runs);
  ASSERT_EQ(Lines.size(), 4u);
  EXPECT_NE(Lines[0].find("2 ranks on 2 hosts (node1, node2)"), std::string::npos) << Lines[0];
  EXPECT_EQ(Lines[1].rfind("Failed: 9,437,184 B", 0), 0u) << Lines[1];
  EXPECT_NE(Lines[1].find("rank 1 (node2): no space"), std::string::npos) << Lines[1];
  EXPECT_EQ(Lines[2], "Time: 1.000 s");
}

// Rank 0 runs at 8 MiB/s and rank 1 at 2 MiB/s for one second each. After a header and one row per
// rank, the spread names the fastest rank and the mean, (8 + 2) / 2 = 5 MiB/s.
TEST(RankTable, ARowPerRankThenTheSpread) {
  EnglishNumbers English;
  const std::vector<TRankRun> Runs = {RankRun(0, "a", 8 << 20, 0, 1000000000), RankRun(1, "b", 2 << 20, 0, 1000000000)};
  const std::string Table = RankTable(Runs);
  EXPECT_NE(Table.find("Rank  Host"), std::string::npos) << Table;
  EXPECT_NE(Table.find("rank 1 (b) 2 MiB/s"), std::string::npos) << Table;
  EXPECT_NE(Table.find("fastest: rank 0 (a) 8 MiB/s"), std::string::npos) << Table;
  EXPECT_NE(Table.find("mean: 5 MiB/s"), std::string::npos) << Table;
}

// What rank 0 receives reads back as the rank sent it, and the aggregate's
// object carries each rank's object.
TEST(RankJson, ReadsBackAndNestsInTheAggregate) {
  // The host holds a byte that is not valid UTF-8 on its own, and Start is not zero. The round
  // trip must therefore keep raw bytes and the exact nanosecond times.
  const TRankRun Sent = RankRun(3, "n\xff", 8 << 20, 17, 1000000017, TRunOutcome::Aborted);
  const nlohmann::ordered_json Written = nlohmann::ordered_json::parse(JsonOutput(RankJson(Sent), -1));
  TRankRun Read;
  std::string Error;
  ASSERT_TRUE(ReadRankJson(Written, Read, Error)) << Error;
  EXPECT_EQ(Read.Rank, 3);
  EXPECT_EQ(Read.Host, "n\xff");
  EXPECT_EQ(Read.Start, 17);
  EXPECT_EQ(Read.End, 1000000017);
  EXPECT_EQ(Read.Result.Bytes, Sent.Result.Bytes);
  EXPECT_EQ(Read.Result.Outcome, TRunOutcome::Aborted);
  EXPECT_EQ(Read.Result.Plan.FileName, "/s/T.3");
  const std::vector<TRankRun> Runs = {Sent};
  // AggregateJson places each rank's object under "ranks", beside the aggregate's own fields such
  // as "bytes".
  const nlohmann::ordered_json Object = AggregateJson(AggregateResult(Runs, "/s/T.%r"), Runs);
  ASSERT_EQ(Object["ranks"].size(), 1u);
  EXPECT_EQ(Object["ranks"][0]["rank"], 3);
  EXPECT_EQ(Object["bytes"], 8 << 20);
  // An empty object holds none of a rank's fields, so reading it fails and fills Error.
  EXPECT_FALSE(ReadRankJson(nlohmann::ordered_json::object(), Read, Error));
  EXPECT_NE(Error, "");
}

}  // namespace
