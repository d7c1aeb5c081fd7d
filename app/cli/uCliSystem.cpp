/*
 * Gathers the machine's facts for --system and prints them either as one JSON object or as aligned
 * text lines. PrintSystem first points the storage list at the test-file proposals and takes a
 * first system sample. It then waits 200 ms before SystemJson or PrintSystemLines updates the
 * sample and formats it, so the usage covers an interval. In the JSON, a value that is not known
 * prints as null rather than as an empty string, zero or a negative number.
 */
#include "app/cli/uCliSystem.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/cli/uCliOutput.h"
#include "app/engine/uTestFiles.h"
#include "app/report/uResultJson.h"
#include "app/report/uTextTable.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"
#include "framework/shell/uSystemFacts.h"
#include "platform/uOsClock.h"
#include "platform/uOsSystem.h"

namespace {

using json = nlohmann::ordered_json;

json StorageJson() {
  json Storage = json::array();
  // Empty text and negative byte counts print as null; a size or free space of exactly 0 stays 0.
  auto Text = [](const std::string& Value) { return Value.empty() ? json() : json(Value); };
  auto Bytes = [](std::int64_t Value) { return Value < 0 ? json() : json(Value); };
  for (const TStorageFacts& Facts : KnownStorage())
    Storage.push_back({{"test_file", Facts.TestFile},
                       {"mount_point", Text(Facts.MountPoint)},
                       {"file_system", Text(Facts.FileSystemType)},
                       {"device", Text(Facts.Device)},
                       {"model", Text(Facts.Model)},
                       {"size", Bytes(Facts.Size)},
                       {"free", Bytes(Facts.Free)}});
  return Storage;
}

json SystemJson() {
  // This second sample closes the interval that PrintSystem opened with its first sample and its
  // pause.
  UpdateSystemInfo();
  const TSysInfo& Info = SystemInfo();
  const os::TSystemVersion& Version = Info.OSVersion;
  const os::TCpuSignature Decoded = os::DecodeSignature(Info.Signature);
  // Frequencies of zero or below print as null, as does a core count of zero or below.
  auto Hz = [](std::int64_t Value) { return Value > 0 ? json(Value) : json(); };
  // StampJson's keys come first; update then appends the machine's keys in ordered_json's
  // insertion order and replaces any key that has the same name.
  json Object = StampJson();
  Object.update(json{{"os",
                      {{"name", OSName(Version)},
                       {"system", Version.SysName},
                       {"build", Version.Version},
                       {"machine", Version.Machine},
                       {"distribution", Version.Distribution.PrettyName}}},
                     {"cpu",
                      {{"name", ProcessorText(Info)},
                       {"vendor", Info.Vendor},
                       {"signature", Info.Signature},
                       {"family", Decoded.Family},
                       {"model", Decoded.Model},
                       {"stepping", Decoded.Stepping},
                       {"processors", Info.Processors},
                       {"cores", Info.Cores > 0 ? json(Info.Cores) : json()},
                       {"stated_hz", Hz(Info.NominalHz)},
                       {"measured_hz", Hz(Info.ClockHz)},
                       {"compare_hz", Hz(Info.CompareHz)},
                       {"usage_percent", Info.Usage / 100.0}}},
                     {"counter_hz", Info.CounterHz},
                     {"memory", {{"total", Info.Memory.TotalPhys}, {"available", Info.Memory.AvailPhys}}},
                     {"swap", {{"total", Info.Memory.TotalSwap}, {"available", Info.Memory.AvailSwap}}},
                     {"storage", StorageJson()}});
  return Object;
}

// One "Label: value" line per fact, the values aligned.
void PrintSystemLines() {
  UpdateSystemInfo();
  // Storage lines follow the system lines, one per known storage entry, as mount point, test file
  // in parentheses, then its storage text.
  std::vector<TFactLine> Lines = SystemFactLines(SystemInfo(), nsLocale);
  for (const TStorageFacts& Facts : KnownStorage())
    Lines.push_back(
        {Translate("Storage"), Facts.MountPoint + " (" + Facts.TestFile + "): " + StorageText(Facts, nsLocale)});
  std::vector<TTextRow> Rows;
  // Each label gets its colon here, so the left column's width includes it and the values start
  // aligned after one space.
  for (const TFactLine& Line : Lines) Rows.push_back({Line.Label + ":", Line.Value});
  std::cout << TextTable(Rows, {TAlign::Left, TAlign::Left}, " ");
}

}  // namespace

int PrintSystem(bool Json) {
  // This must come before KnownStorage is read by either printer, since it sets where that list's
  // entries come from.
  SetStorageSource(TestFileProposals);
  // The usage is measured between the first sample and the next.
  SystemInfo();
  os::SleepMs(200);
  if (Json)
    PrintJson(SystemJson());
  else
    PrintSystemLines();
  // ExitOk unless standard output failed to take everything, then ExitFailure.
  return Printed(ExitOk);
}
