#include "app/cli/uCliSizes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string_view>

#include "app/engine/uBenchmark.h"
#include "framework/numbers/uDParser.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/numbers/uParserMsg.h"

namespace {

// Index i + 1 is the power of 1024 of the letter at i.
constexpr std::string_view UnitLetters = "kmgt";

constexpr long double Infinite = std::numeric_limits<long double>::infinity();

std::string Upper(std::string Text) {
  std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return Text;
}

std::string Trimmed(const std::string& Text) {
  const std::size_t First = Text.find_first_not_of(" \t");
  return First == std::string::npos ? std::string() : Text.substr(First, Text.find_last_not_of(" \t") - First + 1);
}

// Reads Text as a typed value without bounds, as the run reads its sizes; Messages get its problems.
long double Unbounded(const std::string& Text, TParserMessages& Messages) {
  return ParseFloat(Text, true, &Messages, -Infinite, 0, Infinite);
}

bool Parses(const std::string& Text) {
  TParserMessages Messages;
  Unbounded(Text, Messages);
  return Messages.Count() == 0;
}

long double UnitFactor(int UnitIndex) { return std::pow(1024.0L, std::max(UnitIndex, 0)); }

// Why a run refuses Number times Factor bytes when the smallest it takes is
// Minimum; the parser's own words are kept where they say more than that
// something follows the number.
std::string Problem(const std::string& Number, long double Factor, long double Minimum) {
  TParserMessages Messages;
  const long double Value = Unbounded(Number, Messages);
  if (Messages.Count() > 0) {
    const std::string& Said = Messages[0].Text;
    return Said == ParserMessageText(43) ? "is not a size" : "is not a size (" + Said + ")";
  }
  return Value * Factor < Minimum ? "is too small" : "is too large";
}

std::string Refusal(const std::string& Option, const std::string& Text, const std::string& Problem,
                    const std::string& Expected) {
  return Option + ": \"" + Text + "\" " + Problem + ": expected " + Expected;
}

// Whether a run reads the settings' sizes.
bool RunTakes(const TBenchmarkSettings& Settings) {
  try {
    PlanBenchmark(Settings);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

std::string FileSizeError(TBenchmarkSettings& Settings, bool UnitTyped, const std::string& Option) {
  const std::string Typed = Settings.FileSizeText;
  const std::string UnitName(SizeUnitNames[std::size_t(Settings.UnitIndex)]);
  const TCliSize Size = ReadUnitSuffix(Typed);
  if (Size.UnitIndex >= 0) {
    if (UnitTyped) return Option + ": \"" + Typed + "\" has a unit of its own: leave out --unit";
    Settings.FileSizeText = Size.Number;
    Settings.UnitIndex = Size.UnitIndex;
  }
  // A block of one byte lets nothing but the file size fail.
  TBenchmarkSettings Probe = Settings;
  Probe.BufferSizeText = "1";
  if (RunTakes(Probe)) return {};
  return Refusal(
      Option, Typed, Problem(Size.Number, UnitFactor(Settings.UnitIndex), 0),
      "a number of " + UnitName + " (set by --unit) or with a unit such as 512k, 1.5G or 2TiB, from 0 to under 8 EiB");
}

std::string BufferSizeError(TBenchmarkSettings& Settings, const std::string& Option) {
  const std::string Typed = Settings.BufferSizeText;
  const TCliSize Size = ReadUnitSuffix(Typed);
  // The run reads a block size in bytes: the unit becomes a factor of the formula.
  if (Size.UnitIndex >= 0)
    Settings.BufferSizeText = "(" + Size.Number + ")*" + std::to_string(std::int64_t(UnitFactor(Size.UnitIndex)));
  TBenchmarkSettings Probe = Settings;
  Probe.FileSizeText = "0";
  if (RunTakes(Probe)) return {};
  return Refusal(Option, Typed, Problem(Size.Number, UnitFactor(Size.UnitIndex), 1),
                 "a number of bytes or with a unit such as 4k or 1M, from 1 byte to 1 GiB");
}

}  // namespace

TCliSize ReadUnitSuffix(const std::string& Text) {
  const TCliSize AsTyped{Text, -1};
  if (Parses(Text)) return AsTyped;
  std::string Number = Text;
  if (Number.size() > 2 && Upper(Number.substr(Number.size() - 2)) == "IB") Number.resize(Number.size() - 2);
  if (Number.empty()) return AsTyped;
  const std::size_t Letter = UnitLetters.find(char(std::tolower(static_cast<unsigned char>(Number.back()))));
  if (Letter == std::string_view::npos) return AsTyped;
  Number.pop_back();
  const std::string Word = Upper(Trimmed(Number));
  if (Word.empty() || Word == "MIN" || Word == "MAX" || !Parses(Number)) return AsTyped;
  return {Number, int(Letter) + 1};
}

std::string ReadCliSizes(TBenchmarkSettings& Settings, bool UnitTyped, const TSizeOptionNames& Names) {
  std::string Error = FileSizeError(Settings, UnitTyped, Names.Size);
  return Error.empty() ? BufferSizeError(Settings, Names.Buffer) : Error;
}
