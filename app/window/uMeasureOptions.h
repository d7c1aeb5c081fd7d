// The measurement options of the window's runs: an option table over
// TMeasureSettings and the unit of the window's speeds for the options
// dialog, kept in the settings file's "Measurement" section.
#pragma once

#include <array>
#include <span>

#include "app/engine/uBenchmark.h"
#include "app/report/uSpeedUnit.h"
#include "framework/controls/uOptions.h"

class TDIniFile;

enum TMeasureOption : int {
  moRandomBypassesCache,
  moQueueDepth,
  moJobs,
  moPasses,
  moWarmUpPass,
  moData,
  moVerifyWrites,
  moColdReads,
  moRecordLatency,
  moSpeedUnit
};
inline constexpr int MeasureOptionCount = moSpeedUnit + 1;

using TMeasureParams = std::array<TParam, MeasureOptionCount>;

// The table; its defaults are those of TMeasureSettings and DefaultSpeedUnit.
const std::array<TOption, MeasureOptionCount>& MeasureOptions();
TMeasureParams MeasureParams(const TMeasureSettings& Settings, TSpeedUnit Unit = DefaultSpeedUnit);
// Numbers outside their option's range are clamped into it.
TMeasureSettings MeasureSettingsOf(std::span<const TParam> Params);
// The unit of the speeds beyond the four result lines: charts, tables, copies, live figures.
TSpeedUnit SpeedUnitOf(std::span<const TParam> Params);

// Reading starts from the defaults, so a missing or bad key keeps its default.
void RWMeasureSettings(TDIniFile& Ini, TMeasureSettings& Settings, TSpeedUnit& Unit, bool Save);

// The options dialog on Settings and Unit. What was applied or confirmed with
// OK becomes Settings and Unit and, when MainIni exists, is stored at once.
// True when closed with OK.
bool ShowMeasureOptions(TMeasureSettings& Settings, TSpeedUnit& Unit);
