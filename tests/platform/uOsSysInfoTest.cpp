// The machine's facts read from copies of /proc and /etc files of other
// machines, and the processor's own answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/uOsSysInfo.h"

namespace {

// The copies lie in tests/fixtures/sysinfo beside this folder.
std::string Fixture(const std::string& Name) {
  const std::string Here = __FILE__;
  return os::ReadSystemText(Here.substr(0, Here.rfind('/')) + "/../fixtures/sysinfo/" + Name);
}

// A virtual machine that names no frequency, package or core count.
TEST(OsSysInfo, CpuInfoOfAVirtualMachine) {
  const std::string Text = Fixture("cpuinfo-vm.txt");
  ASSERT_FALSE(Text.empty());
  const os::TCpuInfo Info = os::ParseCpuInfo(Text);
  EXPECT_EQ(Info.Vendor, "GenuineIntel");
  EXPECT_EQ(Info.ModelName, "QEMU Virtual CPU version 2.5+");
  EXPECT_EQ(Info.Family, 6);
  EXPECT_EQ(Info.Model, 6);
  EXPECT_EQ(Info.Stepping, 3);
  EXPECT_EQ(Info.Processors, 2);
  EXPECT_EQ(Info.Cores, 0);
  EXPECT_EQ(Info.KHz, 0);
}

// Two packages of 16 cores with two threads each: cores count once per
// package, and only the first processor's frequency is taken.
TEST(OsSysInfo, CpuInfoOfAManyCoreHost) {
  const os::TCpuInfo Info = os::ParseCpuInfo(Fixture("cpuinfo-host.txt"));
  EXPECT_EQ(Info.Vendor, "AuthenticAMD");
  EXPECT_EQ(Info.ModelName, "AMD EPYC 7313 16-Core Processor");
  EXPECT_EQ(Info.Family, 25);
  EXPECT_EQ(Info.Model, 1);
  EXPECT_EQ(Info.Processors, 64);
  EXPECT_EQ(Info.Cores, 32);
  EXPECT_EQ(Info.KHz, 1500000);
}

TEST(OsSysInfo, CpuInfoWithoutEntries) {
  const os::TCpuInfo Info = os::ParseCpuInfo("garbage\n\n: no key\nmodel : x\n");
  EXPECT_EQ(Info.Processors, 0);
  EXPECT_EQ(Info.Model, -1);
  EXPECT_TRUE(Info.ModelName.empty());
}

struct TSignatureCase {
  std::uint32_t Signature;
  int Family, Model, Stepping;
};

// The extended fields count only under base family 6 and 15.
TEST(OsSysInfo, SignaturesDecode) {
  const TSignatureCase Cases[] = {
      {0x000906EA, 6, 158, 10},  // family 6 with an extended model
      {0x00000F29, 15, 2, 9},    // family 15, no extensions
      {0x00A20F10, 25, 33, 0},   // extended family and model under 15
      {0x00000543, 5, 4, 3},     // family 5: the extended model is ignored
      {0x000F0543, 5, 4, 3},
  };
  for (const TSignatureCase& Case : Cases) {
    const os::TCpuSignature Decoded = os::DecodeSignature(Case.Signature);
    EXPECT_EQ(Decoded.Family, Case.Family) << std::hex << Case.Signature;
    EXPECT_EQ(Decoded.Model, Case.Model) << std::hex << Case.Signature;
    EXPECT_EQ(Decoded.Stepping, Case.Stepping) << std::hex << Case.Signature;
  }
}

// This machine's processor agrees with what the kernel lists for it.
TEST(OsSysInfo, CpuIdAgreesWithTheKernel) {
  const os::TCpuId Id = os::ReadCpuId();
  ASSERT_TRUE(Id.Available);
  const os::TCpuInfo Info = os::ParseCpuInfo(os::ReadSystemText("/proc/cpuinfo"));
  EXPECT_EQ(Id.Vendor, Info.Vendor);
  const os::TCpuSignature Decoded = os::DecodeSignature(Id.Signature);
  EXPECT_EQ(Decoded.Family, Info.Family);
  EXPECT_EQ(Decoded.Model, Info.Model);
  EXPECT_GE(Id.LogicalProcessors, 1);
}

TEST(OsSysInfo, UsageFromTwoStatSamples) {
  const os::TCpuTimes Earlier = os::ParseProcStat(
      "cpu  1000 100 500 8000 400 0 0 0 0 0\n"
      "cpu0 500 50 250 4000 200 0 0 0 0 0\n"
      "intr 12345\n");
  // 1000 ticks later, 300 of them idle or waiting; guest columns are not added again.
  const os::TCpuTimes Later = os::ParseProcStat("cpu  1500 200 600 8250 450 0 0 0 77 77\n");
  ASSERT_TRUE(Earlier.Valid && Later.Valid);
  EXPECT_EQ(Earlier.Total, 10000u);
  EXPECT_EQ(Earlier.Idle, 8400u);
  EXPECT_EQ(os::UsageBetween(Earlier, Later), 7000);
  EXPECT_EQ(os::UsageBetween(Earlier, Earlier), -1);
  EXPECT_EQ(os::UsageBetween(Later, Earlier), -1);
  EXPECT_FALSE(os::ParseProcStat("cpu0 1 2 3 4\n").Valid);
  EXPECT_FALSE(os::ParseProcStat("cpu 1 2\n").Valid);
}

// A sample with more idle than elapsed time (counters read at different moments) stays within 0 .. 10000.
TEST(OsSysInfo, UsageStaysInRange) {
  os::TCpuTimes A{true, 100, 1000}, B{true, 400, 1100};
  EXPECT_EQ(os::UsageBetween(A, B), 0);
  B = {true, 100, 1100};
  EXPECT_EQ(os::UsageBetween(A, B), 10000);
}

TEST(OsSysInfo, MemInfoWithAndWithoutAvailable) {
  os::TMemoryStatus Status;
  ASSERT_TRUE(
      os::ParseMemInfo("MemTotal:       24683536 kB\nMemFree:        21396528 kB\nMemAvailable:   23893184 kB\n"
                       "Buffers:           37076 kB\nCached:          2620968 kB\nSwapTotal:       2097148 kB\n"
                       "SwapFree:        2000000 kB\n",
                       Status));
  EXPECT_EQ(Status.TotalPhys, 24683536LL * 1024);
  EXPECT_EQ(Status.AvailPhys, 23893184LL * 1024);
  EXPECT_EQ(Status.TotalSwap, 2097148LL * 1024);
  EXPECT_EQ(Status.AvailSwap, 2000000LL * 1024);
  // An old kernel: available is free plus buffers plus cache; no swap.
  ASSERT_TRUE(os::ParseMemInfo("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 10 kB\nCached: 200 kB\n", Status));
  EXPECT_EQ(Status.AvailPhys, 310 * 1024);
  EXPECT_EQ(Status.TotalSwap, 0);
  EXPECT_FALSE(os::ParseMemInfo("", Status));
}

TEST(OsSysInfo, MemoryOfThisMachine) {
  const os::TMemoryStatus Status = os::MemoryStatus();
  EXPECT_GT(Status.TotalPhys, 0);
  EXPECT_GT(Status.AvailPhys, 0);
  EXPECT_LE(Status.AvailPhys, Status.TotalPhys);
  EXPECT_LE(Status.AvailSwap, Status.TotalSwap);
}

TEST(OsSysInfo, OsReleaseValuesUnquoted) {
  const os::TOsRelease Release = os::ParseOsRelease(
      "# comment=ignored\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME='Debian \\\"GNU\\\"'\n"
      "VERSION_ID=\"12\"\nID=debian\n\nbroken line\n");
  EXPECT_EQ(Release.PrettyName, "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(Release.Name, "Debian \"GNU\"");
  EXPECT_EQ(Release.VersionId, "12");
  EXPECT_EQ(Release.Id, "debian");
}

// The allocator counts a large block that stays allocated.
TEST(OsSysInfo, HeapCountsAnAllocation) {
  const os::THeapStatus Before = os::HeapStatus();
  void* volatile Block = std::malloc(64 << 20);
  const os::THeapStatus During = os::HeapStatus();
  std::free(Block);
  if (During.MappedBytes == 0 && During.InUseBytes == 0) GTEST_SKIP() << "the allocator keeps no counters here";
  EXPECT_GE(During.MappedBytes + During.InUseBytes, Before.MappedBytes + Before.InUseBytes + (64 << 20));
}

}  // namespace
