// torvane-cli's sizes with their unit suffixes: what a run then uses, and the
// line that refuses a text a run cannot take.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/uCliArguments.h"
#include "app/cli/uCliSizes.h"
#include "framework/numbers/uOutputFormat.h"

namespace {

// These binary multiples build the expected sizes; a k, M, G or T suffix in these tests scales by
// them, not by powers of a thousand.
constexpr std::int64_t KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024, TiB = GiB * 1024;

// This tail ends every --size refusal, after the option name and the quoted text; the allowed
// range is 0 up to but not including 8 EiB.
const std::string SizeExpected =
    ": expected a number of MiB (set by --unit) or with a unit such as 512k, 1.5G or 2TiB, from 0 to under 8 EiB";
// This tail ends every --buffer refusal; a block must be between 1 byte and 1 GiB.
const std::string BlockExpected = ": expected a number of bytes or with a unit such as 4k or 1M, from 1 byte to 1 GiB";

class CliSizes : public testing::Test {
 protected:
  // NumberLocale is shared state, and resetting it before and after each test keeps the comma
  // separators set in one test from reaching the others.
  CliSizes() { NumberLocale = TNumberLocale{}; }
  ~CliSizes() override { NumberLocale = TNumberLocale{}; }

  // The sizes read as torvane-cli reads them; the plan a run makes of them.
  static TBenchmarkPlan Read(const std::string& Size, const std::string& Block, std::string& Error,
                             bool UnitTyped = false, const TSizeOptionNames& Names = {}) {
    // Fresh settings are made for each call, with the test kind fixed as Memory.
    TBenchmarkSettings Settings;
    Settings.Test = TBenchmarkTest::Memory;
    Settings.FileSizeText = Size;
    Settings.BufferSizeText = Block;
    // ReadCliSizes returns an empty string when both texts are accepted, and the refusal message
    // otherwise.
    Error = ReadCliSizes(Settings, UnitTyped, Names);
    // Only accepted sizes are planned; after a refusal a default plan comes back, and callers look
    // at Error alone.
    return Error.empty() ? PlanBenchmark(Settings) : TBenchmarkPlan{};
  }
};

TEST_F(CliSizes, AUnitAfterANumberOrFormulaScalesIt) {
  // A unit applies to the whole formula before it: 2*512k is 1024 k, one MiB, and 1+1G is 2 GiB.
  // Both 0x10k and $10k are hex 16 times 1024, and a bare size such as 2^10 still counts MiB,
  // giving 1 GiB.
  const struct {
    const char* Name;
    const char* Size;
    const char* Block;
    std::int64_t FileSize;
    std::int64_t BufferSize;
  } Cases[] = {
      {"WithoutAUnitTheSizeIsInMiB", "32", "32768", 32 * MiB, 32768},
      {"Giga", "1G", "1", GiB, 1},
      {"FractionWithIB", "1.5GiB", "1", GiB + GiB / 2, 1},
      {"AnyLetterCase", "2tIb", "4K", 2 * TiB, 4 * KiB},
      {"KiloBlock", "1", "4k", MiB, 4 * KiB},
      {"BlankBeforeTheUnit", "3 m", "1 M", 3 * MiB, MiB},
      {"TheUnitScalesTheWholeFormula", "2*512k", "2*512k", MiB, MiB},
      {"SumThenUnit", "1+1G", "1", 2 * GiB, 1},
      {"HexNumberThenUnit", "0x10k", "$10k", 16 * KiB, 16 * KiB},
      {"FormulaWithoutAUnitAsBefore", "2^10", "32*1024", GiB, 32 * KiB},
      {"BoundWordsWithoutAUnit", "min", "max", 0, GiB},
  };
  for (const auto& Case : Cases) {
    std::string Error;
    const TBenchmarkPlan Plan = Read(Case.Size, Case.Block, Error);
    EXPECT_EQ(Error, "") << Case.Name;
    EXPECT_EQ(Plan.FileSize, Case.FileSize) << Case.Name;
    EXPECT_EQ(Plan.BufferSize, Case.BufferSize) << Case.Name;
  }
}

TEST_F(CliSizes, RefusalsNameTheOptionTheTextAndWhatIsExpected) {
  // A refusal quotes the text as typed. 4KB fails because KB is no unit, and 0.3 as a block rounds
  // to 0 and is too small; parser details such as an undeclared identifier appear in parentheses.
  const struct {
    const char* Name;
    const char* Size;
    const char* Block;
    std::string Error;
  } Cases[] = {
      {"Negative", "-5", "1", "--size: \"-5\" is too small" + SizeExpected},
      {"BeyondTheLargestFile", "9e9T", "1", "--size: \"9e9T\" is too large" + SizeExpected},
      {"UnitOfAThousandIsNoUnit", "4KB", "1", "--size: \"4KB\" is not a size" + SizeExpected},
      {"UnitWithoutANumber", "G", "1", "--size: \"G\" is not a size (Undeclared identifier 'G')" + SizeExpected},
      {"ParserSaysWhatItFound", "lots", "1",
       "--size: \"lots\" is not a size (Undeclared identifier 'lots')" + SizeExpected},
      {"BoundWordTakesNoUnit", "max G", "1", "--size: \"max G\" is not a size" + SizeExpected},
      {"ZeroBlock", "1", "0", "--buffer: \"0\" is too small" + BlockExpected},
      {"BlockRoundsToZero", "1", "0.3", "--buffer: \"0.3\" is too small" + BlockExpected},
      {"BlockAboveAGibibyte", "1", "2G", "--buffer: \"2G\" is too large" + BlockExpected},
      {"BlockWithTrailingWord", "1", "1.5 GB", "--buffer: \"1.5 GB\" is not a size" + BlockExpected},
  };
  for (const auto& Case : Cases) {
    std::string Error;
    Read(Case.Size, Case.Block, Error);
    EXPECT_EQ(Error, Case.Error) << Case.Name;
  }
}

TEST_F(CliSizes, TheUnitOfASizeAndUnitDoNotMix) {
  std::string Error;
  // With UnitTyped, a bare 1.5 still means MiB, giving 1572864 bytes, while 1G typed next to it is
  // refused.
  EXPECT_EQ(Read("1.5", "1", Error, true).FileSize, 3 * MiB / 2) << "--unit alone keeps its meaning";
  Read("1G", "1", Error, true);
  EXPECT_EQ(Error, "--size: \"1G\" has a unit of its own: leave out --unit");
}

// The number before the unit is read with the locale's separators, as every typed value.
TEST_F(CliSizes, TheNumberIsReadInTheLocalesStyle) {
  // With a comma as the decimal separator and a dot for thousands, 1,5G reads as 1.5 GiB and 0,5k
  // as 512 bytes.
  NumberLocale.DecimalSeparator = ",";
  NumberLocale.ThousandSeparator = ".";
  std::string Error;
  const TBenchmarkPlan Plan = Read("1,5G", "0,5k", Error);
  EXPECT_EQ(Error, "");
  EXPECT_EQ(Plan.FileSize, GiB + GiB / 2);
  EXPECT_EQ(Plan.BufferSize, 512);
}

// The command line: --bs is --buffer under another name, and the suite's --unit counts too.
TEST_F(CliSizes, TheCommandLineReadsUnitsAndTheBlockSizesOtherName) {
  // These cases run the full command-line parse; --buffer=64K shows that the value may follow an
  // equals sign, and --bs refusals name --bs, not --buffer.
  const struct {
    std::vector<std::string> Arguments;
    std::string Error;
    std::int64_t BufferSize;
  } Cases[] = {
      {{"memory", "--bs", "4k", "--size", "1M"}, "", 4 * KiB},
      {{"memory", "--buffer=64K"}, "", 64 * KiB},
      {{"memory", "--bs", "0"}, "--bs: \"0\" is too small" + BlockExpected, 0},
      {{"memory", "--buffer", "4k", "--bs", "4k"}, "--bs is another name for --buffer: give one of them", 0},
      {{"suite", "--size", "1G", "--unit", "GiB"}, "--size: \"1G\" has a unit of its own: leave out --unit", 0},
      {{"--bs", "4k", "suite"}, "--bs is no option of suite", 0},
  };
  for (const auto& Case : Cases) {
    std::vector<const char*> Argv = {"torvane-cli"};
    for (const std::string& Argument : Case.Arguments) Argv.push_back(Argument.c_str());
    TCliOptions Options;
    std::ostringstream Out;
    std::string Error;
    const TCliParse Parsed = ParseArguments(int(Argv.size()), Argv.data(), Options, Out, Error);
    // Every case has at least two words, so indexing Arguments[1] for the label stays in range.
    EXPECT_EQ(Error, Case.Error) << Case.Arguments[0] << " " << Case.Arguments[1];
    if (Case.Error.empty()) {
      EXPECT_EQ(Parsed, TCliParse::Run) << Case.Arguments[1];
      // The block size is checked through the plan only for accepted lines; refused ones are
      // judged by their message alone.
      EXPECT_EQ(PlanBenchmark(Options.Settings).BufferSize, Case.BufferSize) << Case.Arguments[1];
    }
  }
}

}  // namespace
