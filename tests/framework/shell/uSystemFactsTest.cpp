// The machine's facts as the dialogs and torvane-cli show them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "framework/numbers/NumbersTestSupport.h"
#include "framework/shell/uSystemFacts.h"

namespace {

// Packs the base family into bits 8 to 11 and the base model into bits 4 to 7, with stepping 2, as
// a processor signature. For example, SignatureOf(6, 13) is 0x6D2, and the extended family and
// model bits stay zero.
std::uint32_t SignatureOf(int Family, int Model) { return std::uint32_t(Family << 8 | Model << 4 | 2); }

// One row of the name check: the vendor text, the base family and model, and the name expected for
// them.
struct TNameCase {
  const char* Vendor;
  int Family, Model;
  const char* Name;
};

TEST(SystemFacts, ProcessorNamesFromVendorFamilyAndModel) {
  const TNameCase Cases[] = {
      {"GenuineIntel", 6, 13, "Intel Pentium 4"},
      {"GenuineIntel", 6, 15, "Intel Dual Core"},
      {"GenuineIntel", 6, 7, "Intel Pentium III"},
      {"GenuineIntel", 15, 6, "Intel Pentium(R) D CPU"},
      {"GenuineIntel", 15, 2, "Intel Pentium 4"},
      {"GenuineIntel", 4, 8, "Intel i486DX4"},
      {"GenuineIntel", 3, 0, "Intel "},
      {"GenuineIntel", 7, 0, "Intel Unknown"},
      {"AuthenticAMD", 5, 8, "AMD K6-II"},
      {"AuthenticAMD", 6, 4, "AMD Thunderbird"},
      {"AuthenticAMD", 6, 9, "AMD Duron"},
      {"AuthenticAMD", 15, 1, "AMD Unknown"},
      {"CyrixInstead", 5, 2, "Cyrix "},
      {"UMC UMC UMC ", 4, 1, "UMC "},
      {"            ", 6, 1, "Unknown"},
  };
  // Each failure names its vendor and family/model, so a single wrong row can be found.
  for (const TNameCase& Case : Cases)
    EXPECT_EQ(ProcessorName(Case.Vendor, SignatureOf(Case.Family, Case.Model)), Case.Name)
        << Case.Vendor << " " << Case.Family << "/" << Case.Model;
  // Only the base fields count: extended family and model bits change nothing.
  EXPECT_EQ(ProcessorName("GenuineIntel", SignatureOf(6, 13) | 0x0FF00000), "Intel Pentium 4");
}

TEST(SystemFacts, OSNameFromTheDistributionAndTheKernel) {
  os::TSystemVersion Version;
  // A default version with every field empty gives the fallback text.
  EXPECT_EQ(OSName(Version), "Unknown System");
  Version.SysName = "Linux";
  Version.Release = "6.1.0-18-amd64";
  Version.Machine = "x86_64";
  // Without a distribution, the kernel's name, release and machine are joined by single spaces.
  EXPECT_EQ(OSName(Version), "Linux 6.1.0-18-amd64 x86_64");
  Version.Distribution.Name = "Debian GNU/Linux";
  Version.Distribution.VersionId = "12";
  // With a distribution, its name and version id come first and the kernel text goes in
  // parentheses.
  EXPECT_EQ(OSName(Version), "Debian GNU/Linux 12 (Linux 6.1.0-18-amd64 x86_64)");
  Version.Distribution.PrettyName = "Debian GNU/Linux 12 (bookworm)";
  // Once a pretty name is set, it replaces the name and version id in front of the kernel text.
  EXPECT_EQ(OSName(Version), "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64 x86_64)");
}

TEST(SystemFacts, CpuTextNamesCoresAndThreads) {
  TSysInfo Info;
  Info.Vendor = "GenuineIntel";
  // In 0x000906EA the base model is 0xE, the extended model 0x9 and the stepping 0xA, so the text
  // shows Model (0x9 << 4) | 0xE = 158 and Stepping 10.
  Info.Signature = 0x000906EA;
  Info.Processors = 8;
  Info.Cores = 4;
  // Without a brand text the name comes from the table.
  EXPECT_EQ(CpuText(Info, nsPlain), "Intel Pentium 4;Family: 6;Model: 158;Stepping: 10;Cores: 4;Threads: 8");
  Info.Brand = "Some CPU @ 3.70GHz";
  Info.Cores = 0;
  // A brand text replaces the table's name. With Cores at 0, the processor count is shown as the
  // cores and the Threads item is left out.
  EXPECT_EQ(CpuText(Info, nsPlain), "Some CPU @ 3.70GHz;Family: 6;Model: 158;Stepping: 10;Cores: 8");
  TTestLocale Locale;
  // Under nsLocale the items are joined with NumberLocale's list separator. Only the first 27
  // characters are compared, which hold no numbers, so the locale's number format plays no part.
  NumberLocale.ListSeparator = ",";
  EXPECT_EQ(CpuText(Info, nsLocale).substr(0, 27), "Some CPU @ 3.70GHz,Family: ");
}

TEST(SystemFacts, UsageAndFrequencyTexts) {
  // The argument is in hundredths of a percent: 1234 gives 12.34%, and two decimals are shown even
  // for 0 and for 100.
  EXPECT_EQ(UsageText(0, nsPlain), "0.00%");
  EXPECT_EQ(UsageText(1234, nsPlain), "12.34%");
  EXPECT_EQ(UsageText(10000, nsPlain), "100.00%");
  // nsGrouped puts a comma between each group of three digits.
  EXPECT_EQ(HzText(2600000000, nsGrouped), "2,600,000,000 Hz");
}

// Within the minimum interval the previous value comes back; any value stays within 0 .. 10000.
TEST(SystemFacts, ProcessorUsageStaysInRange) {
  // With a minimum interval of 0, each call may measure anew, so only the range can be checked.
  const std::int32_t First = ProcessorUsage(0);
  EXPECT_GE(First, 0);
  EXPECT_LE(First, 10000);
  const std::int32_t Second = ProcessorUsage(0);
  EXPECT_GE(Second, 0);
  EXPECT_LE(Second, 10000);
  // An interval of 2^60 cannot have passed since the previous call, so the second call's value
  // comes back unchanged.
  EXPECT_EQ(ProcessorUsage(std::int64_t(1) << 60), Second);
}

TEST(SystemFacts, ClockMeasuredAndRecordFilled) {
  std::int64_t ClockHz = -1, CompareHz = -1;
  ASSERT_TRUE(MeasureClock(16384, ClockHz, CompareHz));
  EXPECT_GT(ClockHz, 0);
  EXPECT_GT(CompareHz, 0);
  // A count of 0 makes the measurement fail and sets ClockHz to 0, rather than leaving the earlier
  // value in it.
  EXPECT_FALSE(MeasureClock(0, ClockHz, CompareHz));
  EXPECT_EQ(ClockHz, 0);

  // Fills the shared record that SystemInfo returns; every check below reads that record.
  UpdateSystemInfo(1024);
  const TSysInfo& Info = SystemInfo();
  EXPECT_GT(Info.ClockHz, 0);
  EXPECT_GT(Info.CounterHz, 0);
  EXPECT_GT(Info.Memory.TotalPhys, 0);
  EXPECT_FALSE(Info.OSVersion.SysName.empty());
  // The processor vendor text is always 12 characters.
  EXPECT_EQ(Info.Vendor.size(), 12u);
  const std::vector<TFactLine> Lines = SystemFactLines(Info, nsPlain);
  ASSERT_EQ(Lines.size(), 9u);
  EXPECT_EQ(Lines.front().Label, "OS Id");
  EXPECT_EQ(Lines.front().Value, OSName(Info.OSVersion));
  EXPECT_NE(Lines[7].Value.find(" used, "), std::string::npos);
}

TEST(SystemFacts, StorageOfProposedFiles) {
  // With no storage source set, no storage is known.
  EXPECT_TRUE(KnownStorage().empty());
  TTempFolder Folder;
  SetStorageSource([&Folder] { return std::vector<std::string>{Folder / "Test.tmp", "/proc/none/Test.tmp"}; });
  const std::vector<TStorageFacts> Storage = KnownStorage();
  // The source is cleared before any ASSERT can end the test early, so the lambda, which refers to
  // Folder, is never left set for later tests.
  SetStorageSource(nullptr);
  ASSERT_EQ(Storage.size(), 2u);
  // A file not yet made is looked up by its folder.
  EXPECT_EQ(Storage[0].TestFile, Folder / "Test.tmp");
  EXPECT_FALSE(Storage[0].MountPoint.empty());
  EXPECT_FALSE(Storage[0].FileSystemType.empty());
  EXPECT_GT(Storage[0].Size, 0);
  // Free may be 0 on a full disk, so only a negative value fails.
  EXPECT_GE(Storage[0].Free, 0);
  // A folder that does not exist: nothing known, and no failure.
  EXPECT_EQ(Storage[1].Size, -1);
}

TEST(SystemFacts, StorageTextLeavesOutWhatIsUnknown) {
  TStorageFacts Facts;
  // With every field empty, only the fallback text remains.
  EXPECT_EQ(StorageText(Facts, nsPlain), "unknown file system");
  Facts.FileSystemType = "ext4";
  Facts.Device = "/dev/sda1";
  Facts.Model = "Disk Model";
  Facts.Size = 2048;
  Facts.Free = 1024;
  // Sizes are shown in KiB, so 2048 bytes is 2 KiB and 1024 bytes is 1 KiB. The model goes in
  // parentheses after the device.
  EXPECT_EQ(StorageText(Facts, nsPlain), "ext4 on /dev/sda1 (Disk Model), 1 KiB free of 2 KiB");
}

}  // namespace
