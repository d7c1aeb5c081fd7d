/*
 * Converts between TMeasureSettings plus a speed unit and an array of option values indexed by
 * TMeasureOption, around an option table that gives each option its widget kind, range, combo
 * items and default. The settings file and the dialog both take the same path: MeasureParams fills
 * the values from the current settings, the framework reads, writes or edits them, and
 * MeasureSettingsOf and SpeedUnitOf turn them back. On the way back every number is clamped into
 * its option's range. The table's defaults are computed from a default TMeasureSettings, so the
 * two cannot disagree.
 */
#include "app/window/uMeasureOptions.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "framework/controls/ufOptions.h"
#include "framework/files/uDIniFile.h"

namespace {

constexpr const char* kSection = "Measurement";

// One name per option, in the order of TMeasureOption, so that index i names option i.
constexpr std::array<std::string_view, MeasureOptionCount> OptionNames{
    "moRandomBypassesCache", "moQueueDepth", "moJobs",          "moPasses",   "moWarmUpPass", "moData",
    "moVerifyWrites",        "moColdReads",  "moRecordLatency", "moSpeedUnit"};

// A spin box from 1 to Maximum; the fields left empty keep their defaults.
TOption Spin(int Maximum) { return {{}, vsSpin, 0, 1, Maximum, {}}; }

// A combo's items, separated by tabs; the settings file keeps the chosen one's text.
template <typename TNames>
std::string ComboItems(const TNames& Names) {
  std::string Items;
  // No tab before the first item: {"A", "B"} gives "A\tB".
  for (std::string_view Name : Names) Items += (Items.empty() ? "" : "\t") + std::string(Name);
  return Items;
}

// A unit's position here is the value stored for moSpeedUnit: 0 for MBps, 1 for MiBps.
constexpr std::array<TSpeedUnit, 2> SpeedUnits = {TSpeedUnit::MBps, TSpeedUnit::MiBps};

std::array<std::string_view, SpeedUnits.size()> SpeedUnitNames() {
  return {SpeedUnitName(SpeedUnits[0]), SpeedUnitName(SpeedUnits[1])};
}

// Options not set here, such as the checks, keep a value-initialized entry apart from their
// default and name.
std::array<TOption, MeasureOptionCount> MakeOptions() {
  std::array<TOption, MeasureOptionCount> Options{};
  Options[moQueueDepth] = Spin(MaxQueueDepth);
  Options[moJobs] = Spin(MaxJobs);
  Options[moPasses] = Spin(MaxPasses);
  Options[moData] = {{}, vsCombo, 0, 0, std::int32_t(DataKindNames.size()) - 1, ComboItems(DataKindNames)};
  Options[moSpeedUnit] = {{},
                          vsCombo,
                          0,
                          0,
                          std::int32_t(SpeedUnits.size()) - 1,
                          ComboItems(SpeedUnitNames()),
                          "The unit of the speeds in the charts, the suite's grid, the history, the copies and the "
                          "live figures; the four result lines keep theirs."};
  // Every default is read back from a default TMeasureSettings and DefaultSpeedUnit, rather than
  // written twice.
  const TMeasureParams Defaults = MeasureParams(TMeasureSettings{});
  for (int i = 0; i < MeasureOptionCount; ++i) Options[size_t(i)].DefaultValue = Defaults[size_t(i)].Value;
  SetOptionNames(OptionNames, Options);
  return Options;
}

std::int32_t Number(std::span<const TParam> Params, TMeasureOption Option) {
  const TOption& Descriptor = MeasureOptions()[size_t(Option)];
  // A stored queue depth of 0, for example, comes back as 1, the spin's minimum; the speed unit's
  // index is kept inside SpeedUnits in the same way.
  return std::clamp(Params[size_t(Option)].Value, Descriptor.Minimum, Descriptor.Maximum);
}

// The dialog stores -1 for a check that is on; anything but 0 is on.
bool On(std::span<const TParam> Params, TMeasureOption Option) { return Params[size_t(Option)].Value != 0; }

}  // namespace

const std::array<TOption, MeasureOptionCount>& MeasureOptions() {
  // Built once, on the first call, and shared by every caller after that.
  static const std::array<TOption, MeasureOptionCount> Options = MakeOptions();
  return Options;
}

TMeasureParams MeasureParams(const TMeasureSettings& Settings, TSpeedUnit Unit) {
  TMeasureParams Params{};
  Params[moRandomBypassesCache].Value = Settings.DirectRandom;
  Params[moQueueDepth].Value = Settings.QueueDepth;
  Params[moJobs].Value = Settings.Jobs;
  Params[moPasses].Value = Settings.Passes;
  Params[moWarmUpPass].Value = Settings.Warmup;
  Params[moData].Value = std::int32_t(Settings.Data);
  Params[moVerifyWrites].Value = Settings.Verify;
  Params[moColdReads].Value = Settings.Cold;
  Params[moRecordLatency].Value = Settings.RecordLatency;
  // A unit missing from SpeedUnits gives index 2, which Number clamps to 1, the last unit, on the
  // way back.
  Params[moSpeedUnit].Value = std::int32_t(std::find(SpeedUnits.begin(), SpeedUnits.end(), Unit) - SpeedUnits.begin());
  return Params;
}

TMeasureSettings MeasureSettingsOf(std::span<const TParam> Params) {
  TMeasureSettings Settings;
  Settings.DirectRandom = On(Params, moRandomBypassesCache);
  Settings.QueueDepth = Number(Params, moQueueDepth);
  Settings.Jobs = Number(Params, moJobs);
  Settings.Passes = Number(Params, moPasses);
  Settings.Warmup = On(Params, moWarmUpPass);
  Settings.Data = TDataKind(Number(Params, moData));
  Settings.Verify = On(Params, moVerifyWrites);
  Settings.Cold = On(Params, moColdReads);
  Settings.RecordLatency = On(Params, moRecordLatency);
  return Settings;
}

TSpeedUnit SpeedUnitOf(std::span<const TParam> Params) { return SpeedUnits[std::size_t(Number(Params, moSpeedUnit))]; }

void RWMeasureSettings(TDIniFile& Ini, TMeasureSettings& Settings, TSpeedUnit& Unit, bool Save) {
  TMeasureParams Params = MeasureParams(Settings, Unit);
  // Reading starts from the values passed in, so any key the file lacks keeps that value.
  ReadWriteOptions(MeasureOptions(), Params, Save, kSection, Ini);
  // When saving, Settings and Unit stay exactly as passed.
  if (Save) return;
  Settings = MeasureSettingsOf(Params);
  Unit = SpeedUnitOf(Params);
}

bool ShowMeasureOptions(TMeasureSettings& Settings, TSpeedUnit& Unit) {
  TMeasureParams Params = MeasureParams(Settings, Unit);
  // The dialog's callback is given an empty lambda that ignores its argument.
  const bool Confirmed = ShowOptionsDialog("Measurement", MeasureOptions(), Params, [](int) {});
  // The values are taken back whether or not OK was pressed, so changes applied before a cancel
  // still count.
  Settings = MeasureSettingsOf(Params);
  Unit = SpeedUnitOf(Params);
  // Stored even when the dialog was cancelled, because applied values may have changed.
  if (MainIni) RWMeasureSettings(*MainIni, Settings, Unit, true);
  return Confirmed;
}
