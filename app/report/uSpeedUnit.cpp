#include "uSpeedUnit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

double SpeedInUnit(double BytesPerSecond, TSpeedUnit Unit) {
  return BytesPerSecond / (Unit == TSpeedUnit::MiBps ? 1048576.0 : 1e6);
}

std::string_view SpeedUnitName(TSpeedUnit Unit) { return Unit == TSpeedUnit::MiBps ? "MiB/s" : "MB/s"; }

std::string FormatSpeed(double BytesPerSecond, TSpeedUnit Unit) {
  char Number[64];
  std::snprintf(Number, sizeof Number, "%.1f ", SpeedInUnit(BytesPerSecond, Unit));
  return Number + std::string(SpeedUnitName(Unit));
}

std::optional<TSpeedUnit> ParseSpeedUnit(std::string_view Text) {
  std::string Lower(Text);
  std::transform(Lower.begin(), Lower.end(), Lower.begin(),
                 [](unsigned char Letter) { return static_cast<char>(std::tolower(Letter)); });
  if (Lower.ends_with("/s")) Lower.resize(Lower.size() - 2);
  if (Lower == "mb") return TSpeedUnit::MBps;
  if (Lower == "mib") return TSpeedUnit::MiBps;
  return std::nullopt;
}
