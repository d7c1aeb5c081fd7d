// The system-information dialog: every field filled from the record, the
// table sizes offered for the clock measurement, and its refresh.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

#include "QtTestSupport.h"
#include "framework/controls/uDEdit.h"
#include "framework/controls/uSysInfo.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uSystemFacts.h"

namespace {

// The test sets ClockHz and Usage in the global record before Fill, so the expected texts are
// known. Every other field is compared with the same formatting applied to the record.
TEST(SysInfo, FieldsShowTheRecord) {
  TfSysInfo Dialog;
  SystemInfo().ClockHz = 2600000123;
  SystemInfo().Usage = 1234;
  Dialog.Fill();
  EXPECT_EQ(Dialog.EditOS->text().toStdString(), OSName(SystemInfo().OSVersion));
  EXPECT_EQ(Dialog.EditCPU->text().toStdString(), CpuText(SystemInfo(), nsLocale));
  EXPECT_EQ(Dialog.EditCPUUsage->text().toStdString(), FormatNumber(std::int64_t(1234), 2, nsLocale) + "%");
  EXPECT_EQ(Dialog.EditCPUFrequency->text().toStdString(), FormatNumber(std::int64_t(2600000123), nsLocale) + " Hz");
  EXPECT_EQ(Dialog.EditCounter->text().toStdString(), FormatNumber(SystemInfo().CounterHz, nsLocale) + " Hz");
  const os::TMemoryStatus& Memory = SystemInfo().Memory;
  EXPECT_EQ(Dialog.edMT->text().toStdString(), FormatByteSize(Memory.TotalPhys, nsLocale));
  EXPECT_EQ(Dialog.edMU->text().toStdString(), FormatByteSize(Memory.TotalPhys - Memory.AvailPhys, nsLocale));
  EXPECT_EQ(Dialog.edFF->text().toStdString(), FormatByteSize(Memory.AvailSwap, nsLocale));
  // Every TDEdit in the dialog shows data only.
  for (TDEdit* Field : Dialog.findChildren<TDEdit*>())
    EXPECT_TRUE(Field->isReadOnly()) << Field->objectName().toStdString();
}

// 4 bytes upwards; 64 KiB (16 384 entries) at first.
TEST(SysInfo, TableSizesForTheClockMeasurement) {
  TfSysInfo Dialog;
  // The sizes start at 4 bytes and double at each step, so index 14 is 4 × 2^14 = 65536 bytes.
  ASSERT_GT(Dialog.ComboBoxSize->count(), 14);
  EXPECT_LE(Dialog.ComboBoxSize->count(), 28);
  EXPECT_EQ(Dialog.ComboBoxSize->itemText(0).toStdString(), FormatByteSize(4, nsLocale));
  EXPECT_EQ(Dialog.ComboBoxSize->currentIndex(), 14);
  EXPECT_EQ(Dialog.ComboBoxSize->currentText().toStdString(), FormatByteSize(65536, nsLocale));
  // At 4 bytes per entry, 65536 bytes hold 16384 entries, and index 0 holds 1.
  EXPECT_EQ(Dialog.TableEntries(), 16384);
  Dialog.ComboBoxSize->setCurrentIndex(0);
  EXPECT_EQ(Dialog.TableEntries(), 1);
}

TEST(SysInfo, ShownModallyOnTopAndRefreshedOnlyWhileVisible) {
  // No form exists before the first show, and RefreshSystemInfo must cope with that.
  EXPECT_EQ(SysInfoForm(), nullptr);
  RefreshSystemInfo();
  bool OnTop = false;
  // The handler runs once the modal dialog is up, so the refresh inside it must update the usage
  // field while the dialog is visible.
  auto Closer = OnNextModal<TfSysInfo>([&OnTop](TfSysInfo& Dialog) {
    OnTop = bool(Dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    SystemInfo().Usage = 4321;
    RefreshSystemInfo();
    EXPECT_EQ(Dialog.EditCPUUsage->text().toStdString(), FormatNumber(std::int64_t(4321), 2, nsLocale) + "%");
    ClickButton(Dialog, "OK");
  });
  ShowSystemInfo(nullptr);
  EXPECT_TRUE(OnTop);
  ASSERT_NE(SysInfoForm(), nullptr);
  // After OK the form still exists but is hidden, so this refresh must leave the field unchanged.
  SystemInfo().Usage = 1;
  RefreshSystemInfo();
  EXPECT_NE(SysInfoForm()->EditCPUUsage->text().toStdString(), FormatNumber(std::int64_t(1), 2, nsLocale) + "%");
  // FreeSysInfo destroys the kept form, and SysInfoForm goes back to null.
  FreeSysInfo();
  EXPECT_EQ(SysInfoForm(), nullptr);
}

}  // namespace

int main(int argc, char** argv) { return RunGuiTests(argc, argv, true); }
