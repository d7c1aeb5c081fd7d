/*
 * Builds the JSON objects for a plan and for a result with ordered_json, so keys come out in the
 * order they are inserted. Both objects start from the same plan object: version, timestamp, host,
 * kernel, settings and device. A result then appends its outcome, figures, latency, series,
 * passes, verification and warnings. Unknown values become null rather than empty strings or
 * negative numbers. For the memory test the device is null and no file system is queried.
 * Otherwise the device facts are read now from the file, or are supplied by the caller for a
 * stored run.
 */
#include "app/uResultJson.h"

#include "framework/files/uFiles.h"
#include "framework/files/uProjectInfo.h"
#include "platform/uOsFile.h"
#include "platform/uOsSystem.h"

namespace {

using json = nlohmann::ordered_json;

// An empty text becomes null.
json TextOrNull(const std::string& Value) { return Value.empty() ? json() : json(Value); }
// A negative count becomes null: -1 gives null, while 0 stays 0.
json CountOrNull(std::int64_t Value) { return Value < 0 ? json() : json(Value); }

os::TDeviceFacts FactsOfFile(const std::string& FileName) {
  // A file that does not exist yet, as before a write creates it, is described by the device of
  // its folder.
  return os::DeviceFacts(os::FileExists(FileName) ? FileName : FolderOf(FileName));
}

json DeviceJson(const os::TDeviceFacts& Device) {
  // Rotational has three states: below zero gives null, 1 gives true and any other value gives
  // false.
  return {{"mount_point", TextOrNull(Device.MountPoint)},
          {"file_system", TextOrNull(Device.FileSystemType)},
          {"device", TextOrNull(Device.Device)},
          {"model", TextOrNull(Device.Model)},
          {"logical_block_size", CountOrNull(Device.LogicalBlockSize)},
          {"physical_block_size", CountOrNull(Device.PhysicalBlockSize)},
          {"rotational", Device.Rotational < 0 ? json() : json(Device.Rotational == 1)}};
}

// "done", "aborted" or "failed".
std::string_view OutcomeName(TRunOutcome Outcome) {
  switch (Outcome) {
    case TRunOutcome::Aborted:
      return "aborted";
    case TRunOutcome::Failed:
      return "failed";
    // Done, and any other value, maps to "done".
    default:
      return "done";
  }
}

json SettingsJson(const TBenchmarkPlan& Plan) {
  const TMeasureSettings& Measure = Plan.Measure;
  // The file is null for the memory test. The data entry is the name at the enum's index in
  // DataKindNames.
  return {{"test", TestName(Plan.Test)},
          {"file", Plan.Test == TBenchmarkTest::Memory ? json() : json(Plan.FileName)},
          {"size", Plan.FileSize},
          {"buffer", Plan.BufferSize},
          {"blocks", Plan.BlockCount},
          {"random", Plan.Random},
          {"through_cache", Plan.ThroughCache},
          {"write_through", Plan.WriteThrough},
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

json PlanJsonWith(const TBenchmarkPlan& Plan, const json& Device) {
  // The timestamp is the moment of this call, so for a stored run it is the time of export, not
  // the time of the run.
  return {{"version", GetProjectInfo(piFileVersion)},
          {"timestamp", os::UtcTimestamp()},
          {"host", os::HostName()},
          {"kernel", os::KernelRelease()},
          {"settings", SettingsJson(Plan)},
          {"device", Device}};
}

json LatencyJson(const TLatencyHistogram& Latency) {
  // With no samples, latency is null rather than a set of zero statistics.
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

json PassesJson(const std::vector<std::int64_t>& Speeds) {
  const TPassStatistics Statistics = PassStatistics(Speeds);
  return {{"speeds", Speeds}, {"best", Statistics.Best}, {"median", Statistics.Median}, {"mean", Statistics.Mean}};
}

json ResultJsonWith(const TBenchmarkResult& Result, const json& Device) {
  // The plan's keys come first, then the result's keys in the order they are assigned.
  json Object = PlanJsonWith(Result.Plan, Device);
  Object["outcome"] = OutcomeName(Result.Outcome);
  Object["error"] = TextOrNull(Result.ErrorText);
  Object["blocks"] = Result.Blocks;
  Object["bytes"] = Result.Bytes;
  Object["elapsed_ns"] = Result.ElapsedNanoseconds;
  Object["bytes_per_second"] = Result.Speed;
  Object["iops"] = Result.Iops;
  Object["latency"] = LatencyJson(Result.Latency);
  json Series = json::array();
  for (const TBenchmarkResult::TSeriesPoint& Point : Result.Series)
    Series.push_back(json::array({Point.Nanoseconds, Point.Bytes}));
  Object["series"] = Series;
  Object["passes"] = PassesJson(Result.PassSpeeds);
  Object["verify"] = {{"checked", Result.Verified},
                      {"bytes", Result.VerifiedBytes},
                      {"mismatch_offset", CountOrNull(Result.VerifyMismatch)}};
  Object["queue_depth"] = Result.QueueDepth;
  Object["jobs"] = Result.Jobs;
  Object["warnings"] = Result.Notes;
  return Object;
}

}  // namespace

json PlanJson(const TBenchmarkPlan& Plan) {
  const bool Memory = Plan.Test == TBenchmarkTest::Memory;
  return PlanJsonWith(Plan, Memory ? json() : DeviceJson(FactsOfFile(Plan.FileName)));
}

json ResultJson(const TBenchmarkResult& Result) {
  const bool Memory = Result.Plan.Test == TBenchmarkTest::Memory;
  return ResultJsonWith(Result, Memory ? json() : DeviceJson(FactsOfFile(Result.Plan.FileName)));
}

// Uses the given facts instead of querying a file system that may no longer hold the file.
json ResultJson(const TBenchmarkResult& Result, const os::TDeviceFacts& Device) {
  const bool Memory = Result.Plan.Test == TBenchmarkTest::Memory;
  return ResultJsonWith(Result, Memory ? json() : DeviceJson(Device));
}
