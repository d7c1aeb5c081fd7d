/*
 * Derives how the history labels and filters a run: the first non-empty device fact, and
 * cache-bypass and write-through flags read from the plan.
 */
#include "app/history/uStoredRun.h"

std::string DeviceLabel(const os::TDeviceFacts& Device) {
  if (!Device.Device.empty()) return Device.Device;
  if (!Device.MountPoint.empty()) return Device.MountPoint;
  return Device.Model;
}

bool BypassedCache(const TBenchmarkPlan& Plan) {
  if (Plan.Test == TBenchmarkTest::Memory) return false;
  return Plan.Random ? Plan.Measure.DirectRandom : !Plan.ThroughCache;
}

bool WroteThrough(const TBenchmarkPlan& Plan) { return Plan.Test == TBenchmarkTest::Write && Plan.WriteThrough; }
