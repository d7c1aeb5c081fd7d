#include "app/history/uStoredRun.h"

std::string DeviceLabel(const os::TDeviceFacts& Device) {
  if (!Device.Device.empty()) return Device.Device;
  if (!Device.MountPoint.empty()) return Device.MountPoint;
  return Device.Model;
}
