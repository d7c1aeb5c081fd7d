/*
 * Turns benchmark plans and results into ordered JSON objects and reads them back again.
 * ResultJson builds on PlanJsonWith, which starts with StampJson's keys, so every object begins
 * the same way and then holds settings, device and figures in a fixed key order. Reading runs the
 * other way: ReadResultJson checks the keys every result has, unescapes a copy, resets Result and
 * Device, and fills them through ReadPlan, ReadFigures, ReadExtras and ReadDevice. Each of these
 * falls back to a default through JsonValue when a key is missing or holds another kind of value.
 * JsonOutput escapes every string value before dumping, and ReadResultJson undoes that, so the two
 * belong together.
 */
#include "app/report/uResultJson.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <type_traits>

#include "framework/files/uEscapes.h"
#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "framework/numbers/uClock.h"
#include "platform/uOsFile.h"
#include "platform/uOsSystem.h"

namespace {

using json = nlohmann::ordered_json;

// An empty text is written as null; on reading, JsonValue<std::string> fails to get a string from
// null and so returns its default of "".
json TextOrNull(const std::string& Value) { return Value.empty() ? json() : json(Value); }
// A negative count, the unknown value such as -1, is written as null, and the readers' default of
// -1 turns null back into it.
json CountOrNull(std::int64_t Value) { return Value < 0 ? json() : json(Value); }

// A file that does not exist yet, as before a write, is described by the device of FolderOf its
// name.
os::TDeviceFacts FactsOfFile(const std::string& FileName) {
  return os::DeviceFacts(os::FileExists(FileName) ? FileName : FolderOf(FileName));
}

// Rotational is -1 when unknown and is then written as null; otherwise it is true only for 1.
// ReadDevice maps null back to -1.
json DeviceJson(const os::TDeviceFacts& Device) {
  return {{"mount_point", TextOrNull(Device.MountPoint)},
          {"file_system", TextOrNull(Device.FileSystemType)},
          {"device", TextOrNull(Device.Device)},
          {"model", TextOrNull(Device.Model)},
          {"logical_block_size", CountOrNull(Device.LogicalBlockSize)},
          {"physical_block_size", CountOrNull(Device.PhysicalBlockSize)},
          {"rotational", Device.Rotational < 0 ? json() : json(Device.Rotational == 1)}};
}

json SettingsJson(const TBenchmarkPlan& Plan) {
  json Settings = {{"test", TestName(Plan.Test)},
                   {"file", Plan.Test == TBenchmarkTest::Memory ? json() : json(Plan.FileName)},
                   {"size", Plan.FileSize},
                   {"buffer", Plan.BufferSize},
                   {"blocks", Plan.BlockCount}};
  // The object is ordered, so update appends the measure keys after the five plan keys; none of
  // the measure key names clashes with those five.
  Settings.update(MeasureSettingsJson(Plan));
  // The flags follow from the switches; scripts read the switches.
  Settings.erase("open_flags");
  return Settings;
}

// Returns Default when Object is no object, lacks Key, or holds something get<T> refuses, such as
// a string where a bool is asked for. For whole types a fraction is refused too, so 2.5 under an
// int key gives Default rather than 2.
template <typename T>
T JsonValue(const json& Object, const char* Key, T Default) {
  if (!Object.is_object()) return Default;
  auto Found = Object.find(Key);
  if (Found == Object.end()) return Default;
  // A fraction or a huge number such as 1e300 has no value of a whole type.
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
    if (!Found->is_number_integer()) return Default;
  // get throws a json::exception when the value's kind does not fit T; that case also ends in
  // Default.
  try {
    return Found->get<T>();
  } catch (const json::exception&) {
    return Default;
  }
}

// A list of [low, high, count] triples; false when it is no such list.
bool ReadBuckets(const json& List, std::vector<TLatencyHistogram::TBucket>& Buckets) {
  // Entries are appended as they are checked, so a false return can leave some of them in Buckets;
  // ReadLatency then returns false without using the vector.
  if (!List.is_array()) return false;
  for (const json& Entry : List) {
    if (!Entry.is_array() || Entry.size() != 3) return false;
    for (const json& Part : Entry)
      if (!Part.is_number_integer()) return false;
    Buckets.push_back({Entry[0].get<std::int64_t>(), Entry[1].get<std::int64_t>(), Entry[2].get<std::int64_t>()});
  }
  return true;
}

void ReadDevice(const json& Object, os::TDeviceFacts& Device) {
  Device.MountPoint = JsonValue<std::string>(Object, "mount_point", "");
  Device.FileSystemType = JsonValue<std::string>(Object, "file_system", "");
  Device.Device = JsonValue<std::string>(Object, "device", "");
  Device.Model = JsonValue<std::string>(Object, "model", "");
  Device.LogicalBlockSize = JsonValue<std::int64_t>(Object, "logical_block_size", -1);
  Device.PhysicalBlockSize = JsonValue<std::int64_t>(Object, "physical_block_size", -1);
  // value() on a non-object would throw, hence the is_object test. A missing or non-boolean
  // rotational reads as -1, the unknown that DeviceJson writes as null.
  const json Rotational = Object.is_object() ? Object.value("rotational", json()) : json();
  Device.Rotational = Rotational.is_boolean() ? int(Rotational.get<bool>()) : -1;
}

// The keys every result object has; the first one missing or of the wrong kind, empty when none.
std::string MissingKey(const json& Object) {
  // Checks only that these keys are present and that settings is an object. ReadResultJson passes
  // this non-object text on as it stands.
  if (!Object.is_object()) return "no JSON object";
  const json Settings = Object.value("settings", json());
  for (const char* Key : {"test", "size", "buffer", "blocks"})
    if (!Settings.is_object() || !Settings.contains(Key)) return std::string("settings.") + Key;
  for (const char* Key : {"outcome", "bytes", "elapsed_ns", "bytes_per_second"})
    if (!Object.contains(Key)) return Key;
  return {};
}

// The position of Name in Names, or -1 when it is absent; the callers clamp -1 to 0.
template <typename TNames>
int NameIndex(const TNames& Names, const std::string& Name) {
  const auto Found = std::find(std::begin(Names), std::end(Names), Name);
  return Found == std::end(Names) ? -1 : int(Found - std::begin(Names));
}

void ReadPlan(const json& Settings, TBenchmarkPlan& Plan) {
  // The index found is cast to TBenchmarkTest, so this array must follow the enum's order; a
  // missing or unknown name gives index 0.
  const std::array<std::string_view, 3> Tests = {TestName(TBenchmarkTest::Read), TestName(TBenchmarkTest::Write),
                                                 TestName(TBenchmarkTest::Memory)};
  Plan.Test = TBenchmarkTest(std::max(0, NameIndex(Tests, JsonValue<std::string>(Settings, "test", ""))));
  Plan.FileName = JsonValue<std::string>(Settings, "file", "");
  Plan.FileSize = JsonValue<std::int64_t>(Settings, "size", 0);
  Plan.BufferSize = JsonValue<std::int64_t>(Settings, "buffer", 0);
  Plan.BlockCount = JsonValue<std::int64_t>(Settings, "blocks", 0);
  ReadMeasureSettings(Settings, Plan);
}

void ReadFigures(const json& Object, TBenchmarkResult& Result) {
  // An unknown or missing outcome name becomes TRunOutcome(0), whose name is OutcomeNames[0],
  // "done".
  Result.Outcome = TRunOutcome(std::max(0, NameIndex(OutcomeNames, JsonValue<std::string>(Object, "outcome", ""))));
  Result.ErrorText = JsonValue<std::string>(Object, "error", "");
  Result.Blocks = JsonValue<std::int64_t>(Object, "blocks", 0);
  Result.Bytes = JsonValue<std::int64_t>(Object, "bytes", 0);
  Result.ElapsedNanoseconds = JsonValue<std::int64_t>(Object, "elapsed_ns", 0);
  Result.ElapsedTicks = NanosecondsToTicks(Result.ElapsedNanoseconds);
  // Rounds to the nearest millisecond: 1,499,999 ns gives 1 ms and 1,500,000 ns gives 2 ms.
  Result.Milliseconds = (Result.ElapsedNanoseconds + 500000) / 1000000;
  Result.Speed = JsonValue<std::int64_t>(Object, "bytes_per_second", 0);
  Result.Iops = JsonValue<std::int64_t>(Object, "iops", 0);
  // The default of 1 makes T int here; a missing queue depth or job count reads as 1.
  Result.QueueDepth = JsonValue(Object, "queue_depth", 1);
  Result.Jobs = JsonValue(Object, "jobs", 1);
}

void ReadExtras(const json& Object, TBenchmarkResult& Result) {
  ReadLatency(Object.value("latency", json()), Result.Latency);
  ReadSeries(Object.value("series", json()), Result.Series);
  // Object["passes"] on a const object needs the key to be present, which the is_object test on
  // value() makes sure of first.
  const json Speeds = Object.value("passes", json()).is_object() ? Object["passes"].value("speeds", json()) : json();
  if (Speeds.is_array())
    for (const json& Speed : Speeds)
      if (Speed.is_number_integer()) Result.PassSpeeds.push_back(Speed.get<std::int64_t>());
  const json Verify = Object.value("verify", json());
  // A missing or non-object verify reads as unchecked, with 0 bytes and mismatch -1, the same -1
  // that CountOrNull writes as null.
  Result.Verified = JsonValue(Verify, "checked", false);
  Result.VerifiedBytes = JsonValue<std::int64_t>(Verify, "bytes", 0);
  Result.VerifyMismatch = JsonValue<std::int64_t>(Verify, "mismatch_offset", -1);
  const json Warnings = Object.value("warnings", json());
  if (Warnings.is_array())
    for (const json& Warning : Warnings)
      if (Warning.is_string()) Result.Notes.push_back(Warning.get<std::string>());
}

json PlanJsonWith(const TBenchmarkPlan& Plan, const json& Device) {
  json Object = StampJson();
  Object["settings"] = SettingsJson(Plan);
  Object["device"] = Device;
  return Object;
}

json PassesJson(const std::vector<std::int64_t>& Speeds) {
  const TPassStatistics Statistics = PassStatistics(Speeds);
  return {{"speeds", Speeds}, {"best", Statistics.Best}, {"median", Statistics.Median}, {"mean", Statistics.Mean}};
}

// The percentiles that storage benchmarks report by default.
constexpr std::array<double, 17> LatencyPercentiles = {1,  5,  10, 20, 30,   40,   50,    60,   70,
                                                       80, 90, 95, 99, 99.5, 99.9, 99.95, 99.99};

// Keyed by the percentile as written in the shortest form that reads back
// ("99.9"), whatever the locale.
json LatencyPercentilesJson(const TLatencyHistogram& Latency) {
  if (Latency.Count() == 0) return json();
  json Object = json::object();
  for (const double Percent : LatencyPercentiles) {
    // Key is zero-filled and to_chars may use at most size - 1 chars, so a terminating zero always
    // remains and Key.data() is a C string; Percent / 100 turns 99.9 into the fraction 0.999.
    std::array<char, 32> Key{};
    std::to_chars(Key.data(), Key.data() + Key.size() - 1, Percent);
    Object[Key.data()] = Latency.Percentile(Percent / 100);
  }
  return Object;
}

// Each interval's length counts, so the short interval that closes a pass
// cannot swing the figure, and the mean it spreads around is the pass's own speed.
json ThroughputStddevJson(const std::vector<TBenchmarkResult::TSeriesPoint>& Series) {
  // A time-weighted standard deviation. For example, 2 s at 100 B/s and then 0.5 s at 600 B/s move
  // 500 B in 2.5 s, so the mean is 200. The spread is 2·100² + 0.5·400² = 100000, and 100000 / 2.5
  // = 40000, whose root gives 200.
  struct TInterval {
    double Seconds;
    double Rate;
  };
  std::vector<TInterval> Intervals;
  // Previous starts as a default-constructed point, so the first interval runs from that point to
  // the first recorded one.
  TBenchmarkResult::TSeriesPoint Previous;
  double Bytes = 0, Seconds = 0;
  for (const TBenchmarkResult::TSeriesPoint& Point : Series) {
    const double Length = double(Point.Nanoseconds - Previous.Nanoseconds) / 1e9;
    // A point at the time of the one before adds its bytes to the next interval.
    if (Length <= 0) continue;
    const auto Moved = double(Point.Bytes - Previous.Bytes);
    Intervals.push_back({Length, Moved / Length});
    Bytes += Moved;
    Seconds += Length;
    Previous = Point;
  }
  // Null for fewer than two intervals, since one interval has no spread to measure.
  if (Intervals.size() < 2) return json();
  // The mean is the kept intervals' total bytes over their total time, not the plain average of
  // their rates.
  const double Mean = Bytes / Seconds;
  double Spread = 0;
  for (const TInterval& Interval : Intervals)
    Spread += Interval.Seconds * (Interval.Rate - Mean) * (Interval.Rate - Mean);
  return std::llround(std::sqrt(Spread / Seconds));
}

json ResultJsonWith(const TBenchmarkResult& Result, const json& Device) {
  json Object = PlanJsonWith(Result.Plan, Device);
  // OutcomeNames is indexed by the enum's value, so its order has to match TRunOutcome.
  Object["outcome"] = OutcomeNames[std::size_t(Result.Outcome)];
  Object["error"] = TextOrNull(Result.ErrorText);
  Object["blocks"] = Result.Blocks;
  Object["bytes"] = Result.Bytes;
  Object["elapsed_ns"] = Result.ElapsedNanoseconds;
  Object["bytes_per_second"] = Result.Speed;
  Object["bytes_per_second_stddev"] = ThroughputStddevJson(Result.Series);
  Object["iops"] = Result.Iops;
  Object["latency"] = LatencyJson(Result.Latency);
  Object["latency_percentiles_ns"] = LatencyPercentilesJson(Result.Latency);
  Object["series"] = SeriesJson(Result.Series);
  Object["passes"] = PassesJson(Result.PassSpeeds);
  Object["verify"] = {{"checked", Result.Verified},
                      {"bytes", Result.VerifiedBytes},
                      {"mismatch_offset", CountOrNull(Result.VerifyMismatch)}};
  Object["queue_depth"] = Result.QueueDepth;
  Object["jobs"] = Result.Jobs;
  Object["warnings"] = Result.Notes;
  return Object;
}

// Only values are escaped: iterating an object visits its values, so the keys stay as written.
// Arrays and objects are walked to any depth.
void EscapeStrings(json& Value) {
  if (Value.is_string())
    Value = EscapeBytes(Value.get_ref<const std::string&>());
  else if (Value.is_structured())
    for (json& Item : Value) EscapeStrings(Item);
}

// The inverse walk of EscapeStrings, over the same values only.
void UnescapeStrings(json& Value) {
  if (Value.is_string())
    Value = UnescapeString(Value.get_ref<const std::string&>());
  else if (Value.is_structured())
    for (json& Item : Value) UnescapeStrings(Item);
}

}  // namespace

json StampJson() {
  return {{"version", GetProjectInfo(piFileVersion)},
          {"timestamp", os::UtcTimestamp()},
          {"host", os::HostName()},
          {"kernel", os::KernelRelease()}};
}

std::string JsonOutput(const json& Value, int Indent) {
  // Works on a copy, so the caller's object keeps its raw strings.
  json Escaped = Value;
  EscapeStrings(Escaped);
  return Escaped.dump(Indent);
}

json PlanJson(const TBenchmarkPlan& Plan) {
  const bool Memory = Plan.Test == TBenchmarkTest::Memory;
  // The device facts are looked up now from the file system, unlike the ResultJson overload that
  // takes stored facts.
  return PlanJsonWith(Plan, Memory ? json() : DeviceJson(FactsOfFile(Plan.FileName)));
}

json ResultJson(const TBenchmarkResult& Result) {
  const bool Memory = Result.Plan.Test == TBenchmarkTest::Memory;
  return ResultJsonWith(Result, Memory ? json() : DeviceJson(FactsOfFile(Result.Plan.FileName)));
}

bool ReadResultJson(const json& Written, TBenchmarkResult& Result, os::TDeviceFacts& Device, std::string& Error) {
  Error = MissingKey(Written);
  if (!Error.empty()) {
    // A non-object keeps MissingKey's own text; otherwise the key becomes a sentence such as "no
    // result: the key settings.size is missing".
    if (Written.is_object()) Error = "no result: the key " + Error + " is missing";
    return false;
  }
  // Unescaping works on a copy, so the caller's JSON stays as stored.
  json Object = Written;
  UnescapeStrings(Object);
  // Resetting first means that any field not read keeps its default. It also means that ReadSeries
  // and PassSpeeds, which append, start from empty.
  Result = TBenchmarkResult{};
  Device = os::TDeviceFacts{};
  // MissingKey has already made sure that settings exists and is an object.
  ReadPlan(Object["settings"], Result.Plan);
  ReadFigures(Object, Result);
  ReadExtras(Object, Result);
  ReadDevice(Object.value("device", json()), Device);
  return true;
}

json ResultJson(const TBenchmarkResult& Result, const os::TDeviceFacts& Device) {
  const bool Memory = Result.Plan.Test == TBenchmarkTest::Memory;
  return ResultJsonWith(Result, Memory ? json() : DeviceJson(Device));
}

json MeasureSettingsJson(const TBenchmarkPlan& Plan) {
  const TMeasureSettings& Measure = Plan.Measure;
  return {{"random", Plan.Random},
          {"through_cache", Plan.ThroughCache},
          {"write_through", Plan.WriteThrough},
          {"open_flags", Plan.OpenFlags},
          {"direct_random", Measure.DirectRandom},
          {"queue_depth", Measure.QueueDepth},
          {"jobs", Measure.Jobs},
          {"passes", Measure.Passes},
          {"warmup", Measure.Warmup},
          {"data", DataKindNames[std::size_t(Measure.Data)]},
          {"verify", Measure.Verify},
          {"cold", Measure.Cold},
          {"record_latency", Measure.RecordLatency}};
}

void ReadMeasureSettings(const json& Object, TBenchmarkPlan& Plan) {
  TMeasureSettings& Measure = Plan.Measure;
  // Plain holds TMeasureSettings' defaults. Each fallback also fixes JsonValue's T to the type of
  // that field.
  const TMeasureSettings Plain;
  Plan.Random = JsonValue(Object, "random", false);
  Plan.ThroughCache = JsonValue(Object, "through_cache", false);
  Plan.WriteThrough = JsonValue(Object, "write_through", false);
  Plan.OpenFlags = JsonValue<std::uint32_t>(Object, "open_flags", 0);
  Measure.DirectRandom = JsonValue(Object, "direct_random", Plain.DirectRandom);
  Measure.QueueDepth = JsonValue(Object, "queue_depth", Plain.QueueDepth);
  Measure.Jobs = JsonValue(Object, "jobs", Plain.Jobs);
  Measure.Passes = JsonValue(Object, "passes", Plain.Passes);
  Measure.Warmup = JsonValue(Object, "warmup", Plain.Warmup);
  // Data is stored by name. An unknown name keeps Plain's kind; a found index is cast to
  // TDataKind, so DataKindNames must follow that enum's order.
  const auto Data = std::find(DataKindNames.begin(), DataKindNames.end(), JsonValue<std::string>(Object, "data", ""));
  Measure.Data = Data == DataKindNames.end() ? Plain.Data : TDataKind(Data - DataKindNames.begin());
  Measure.Verify = JsonValue(Object, "verify", Plain.Verify);
  Measure.Cold = JsonValue(Object, "cold", Plain.Cold);
  Measure.RecordLatency = JsonValue(Object, "record_latency", Plain.RecordLatency);
}

json LatencyJson(const TLatencyHistogram& Latency) {
  // An empty histogram is written as null, which ReadLatency reads back as an empty histogram and
  // false.
  if (Latency.Count() == 0) return json();
  json Buckets = json::array();
  for (const TLatencyHistogram::TBucket& Bucket : Latency.Buckets())
    Buckets.push_back(json::array({Bucket.Low, Bucket.High, Bucket.Count}));
  return {{"count", Latency.Count()},
          {"mean_ns", Latency.Mean()},
          {"p50_ns", Latency.Percentile(0.5)},
          {"p90_ns", Latency.Percentile(0.9)},
          {"p99_ns", Latency.Percentile(0.99)},
          {"p99_9_ns", Latency.Percentile(0.999)},
          {"max_ns", Latency.Max()},
          {"min_ns", Latency.Min()},
          {"buckets", Buckets}};
}

json StoredLatencyJson(const TLatencyHistogram& Latency) {
  json Object = LatencyJson(Latency);
  // The mean is a rounded figure; the sum gives it back exactly.
  if (Object.is_object()) Object["sum_ns"] = Latency.Sum();
  return Object;
}

bool ReadLatency(const json& Object, TLatencyHistogram& Latency) {
  // Clearing first makes every false return leave the histogram empty.
  Latency.Clear();
  std::vector<TLatencyHistogram::TBucket> Buckets;
  if (!Object.is_object() || !ReadBuckets(Object.value("buckets", json()), Buckets)) return false;
  // Older objects are recognised by a "sum" key and use sum, min and max without the _ns suffix.
  // Missing figures reach Restore as -1.
  const bool Older = Object.contains("sum");
  return Latency.Restore(Buckets, JsonValue<std::int64_t>(Object, "count", -1),
                         JsonValue<std::int64_t>(Object, Older ? "sum" : "sum_ns", -1),
                         JsonValue<std::int64_t>(Object, Older ? "min" : "min_ns", -1),
                         JsonValue<std::int64_t>(Object, Older ? "max" : "max_ns", -1));
}

json SeriesJson(const std::vector<TBenchmarkResult::TSeriesPoint>& Series) {
  json Points = json::array();
  for (const TBenchmarkResult::TSeriesPoint& Point : Series)
    Points.push_back(json::array({Point.Nanoseconds, Point.Bytes}));
  return Points;
}

void ReadSeries(const json& Points, std::vector<TBenchmarkResult::TSeriesPoint>& Series) {
  // Appends to Series without clearing it; anything other than an array adds nothing.
  if (!Points.is_array()) return;
  for (const json& Point : Points)
    if (Point.is_array() && Point.size() == 2 && Point[0].is_number_integer() && Point[1].is_number_integer())
      Series.push_back({Point[0].get<std::int64_t>(), Point[1].get<std::int64_t>()});
}
