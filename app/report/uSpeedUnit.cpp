/*
 * Converts speeds in bytes per second into MB/s or MiB/s figures, and maps typed unit names back
 * to a unit. UnitBytes supplies each unit's divisor. SpeedFigure rounds to tenths for tables,
 * SpeedText adds the unit's name, and ParseSpeedUnit reads a unit from text.
 */
#include "uSpeedUnit.h"

#include <algorithm>
#include <cctype>

#include "framework/numbers/uOutputFormat.h"

namespace {

// Only MiBps divides by 2^20; every other unit divides by 10^6.
std::int64_t UnitBytes(TSpeedUnit Unit) { return Unit == TSpeedUnit::MiBps ? 1048576 : 1000000; }

}  // namespace

double SpeedInUnit(double BytesPerSecond, TSpeedUnit Unit) { return BytesPerSecond / double(UnitBytes(Unit)); }

std::string_view SpeedUnitName(TSpeedUnit Unit) { return Unit == TSpeedUnit::MiBps ? "MiB/s" : "MB/s"; }

std::string SpeedFigure(std::int64_t BytesPerSecond, TSpeedUnit Unit) {
  // 128 bits: a speed near the 64-bit limit times ten still fits.
  const std::int64_t Divisor = UnitBytes(Unit);
  // Adding half the divisor before dividing rounds half up. For example, 1,234,567 B/s in MB/s
  // gives (12,345,670 + 500,000) / 1,000,000 = 12 tenths, shown as 1.2.
  const auto Tenths = std::int64_t((__int128(BytesPerSecond) * 10 + Divisor / 2) / Divisor);
  return FormatNumber(Tenths, 1, nsLocale);
}

std::string SpeedText(std::int64_t BytesPerSecond, TSpeedUnit Unit) {
  return SpeedFigure(BytesPerSecond, Unit) + " " + std::string(SpeedUnitName(Unit));
}

std::optional<TSpeedUnit> ParseSpeedUnit(std::string_view Text) {
  std::string Lower(Text);
  std::transform(Lower.begin(), Lower.end(), Lower.begin(),
                 [](unsigned char Letter) { return static_cast<char>(std::tolower(Letter)); });
  // One trailing "/s" is dropped so that "MB/s" and "MB" match alike. The text is lowercased
  // first, so "MiB/S" matches too.
  if (Lower.ends_with("/s")) Lower.resize(Lower.size() - 2);
  if (Lower == "mb") return TSpeedUnit::MBps;
  if (Lower == "mib") return TSpeedUnit::MiBps;
  return std::nullopt;
}
