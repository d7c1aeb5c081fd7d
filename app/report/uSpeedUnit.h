// The one unit every view of a speed uses beside the four result lines: MB/s
// (10^6 bytes per second, as desktop benchmarks show) or MiB/s (2^20), chosen once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class TSpeedUnit : std::uint8_t { MBps, MiBps };

inline constexpr TSpeedUnit DefaultSpeedUnit = TSpeedUnit::MBps;

// Bytes per second in Unit.
double SpeedInUnit(double BytesPerSecond, TSpeedUnit Unit);

// The unit's name as columns and axes show it: "MB/s" or "MiB/s".
std::string_view SpeedUnitName(TSpeedUnit Unit);

// Whole bytes per second in Unit to a tenth, rounded half up, in the locale's
// style as tables show figures: "1,234.6".
std::string SpeedFigure(std::int64_t BytesPerSecond, TSpeedUnit Unit);
// SpeedFigure and the unit's name: "1,234.6 MB/s".
std::string SpeedText(std::int64_t BytesPerSecond, TSpeedUnit Unit);

// The unit a user typed or a settings file holds: "MB/s", "MB", "MiB/s", "MiB"
// in any letter case; nothing for any other text.
std::optional<TSpeedUnit> ParseSpeedUnit(std::string_view Text);
