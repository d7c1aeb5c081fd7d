/*
 * Builds the system-information dialog at fixed pixel positions. It holds six captioned read-only
 * fields, a combo box of table sizes beside the fifth field, and a two-by-three grid of memory and
 * swap figures. Fill copies the values from SystemInfo() into the fields. ShowSystemInfo makes the
 * single dialog held in GSysInfo on first use, fills it, centres it and runs it modally;
 * RefreshSystemInfo refills it while it is visible. TableEntries turns the combo box's index into
 * an entry count.
 */
#include "framework/controls/uSysInfo.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>

#include "framework/controls/uDButton.h"
#include "framework/controls/uDEdit.h"
#include "framework/shell/uDictionary.h"
#include "framework/shell/uSystemFacts.h"
#include "framework/shell/uTranslateForm.h"

namespace {

// Not a smart pointer: the dialog must go before the application object, and its owner may free it first.
QPointer<TfSysInfo> GSysInfo;

// The client area is 128 + 480 + 8 = 616 pixels wide.
constexpr int FieldX = 128;
constexpr int FieldWidth = 480;
constexpr int RowHeight = 28;
constexpr int ClientWidth = FieldX + FieldWidth + 8;

QString QStr(const std::string& Text) { return QString::fromStdString(Text); }

void NewLabel(QWidget* Parent, const char* Caption, int X, int Y) {
  auto* Label = new QLabel(QStr(Caption), Parent);
  // The label runs from X to 4 pixels before the fields. It is moved down 3 pixels to line up with
  // the text of a 22-pixel field.
  Label->setGeometry(X, Y + 3, FieldX - X - 4, 16);
}

}  // namespace

TfSysInfo::TfSysInfo(QWidget* Parent) : TDForm<QDialog>("fSysInfo", Parent) {
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowTitle("System Information");
  const char* Captions[] = {"OS Id", "CPU Id", "CPU Usage", "CPU Frequency", "AMD Duron Cmp", "M-Board Counter"};
  for (int Row = 0; Row < 6; ++Row) NewLabel(this, Captions[Row], 8, 8 + RowHeight * Row);
  EditOS = NewField("EditOS", FieldX, 8, FieldWidth);
  EditCPU = NewField("EditCPU", FieldX, 8 + RowHeight, FieldWidth);
  EditCPUUsage = NewField("EditCPUUsage", FieldX, 8 + RowHeight * 2, 120);
  EditCPUFrequency = NewField("EditCPUFrequency", FieldX, 8 + RowHeight * 3, 180);
  EditDuron = NewField("EditDuron", FieldX, 8 + RowHeight * 4, 180);
  ComboBoxSize = new QComboBox(this);
  ComboBoxSize->setObjectName("ComboBoxSize");
  // Shares EditDuron's row, starting past that 180-pixel field: x = 316, width 292.
  ComboBoxSize->setGeometry(FieldX + 188, 8 + RowHeight * 4, FieldWidth - 188, 22);
  EditCounter = NewField("EditCounter", FieldX, 8 + RowHeight * 5, 180);

  const int MemoryTop = 8 + RowHeight * 6 + 8;
  // Three memory columns, each 160 pixels wide, with 152-pixel fields.
  const int Column = FieldWidth / 3;
  const char* Heads[] = {"Used", "Free", "Total"};
  for (int i = 0; i < 3; ++i) {
    auto* Head = new QLabel(QStr(Heads[i]), this);
    Head->setAlignment(Qt::AlignCenter);
    Head->setGeometry(FieldX + Column * i, MemoryTop, Column - 8, 16);
  }
  NewLabel(this, "Physical Memory", 8, MemoryTop + 20);
  NewLabel(this, "Commit Charge", 8, MemoryTop + 20 + RowHeight);
  TDEdit** Memory[] = {&edMU, &edMF, &edMT, &edFU, &edFF, &edFT};
  const char* Names[] = {"edMU", "edMF", "edMT", "edFU", "edFF", "edFT"};
  for (int i = 0; i < 6; ++i)
    *Memory[i] = NewField(Names[i], FieldX + Column * (i % 3), MemoryTop + 20 + RowHeight * (i / 3), Column - 8);

  // Table sizes 2^k bytes while below half the available memory, at most 2^29.
  const std::int64_t HalfAvailable = SystemInfo().Memory.AvailPhys / 2;
  // Adds sizes from 2^2 bytes upwards and stops at the first size that is not below half the
  // available memory, or after 2^29. With half the available memory exactly 2^29, the last item is
  // 2^28.
  for (int k = 2; k <= 29 && (std::int64_t(1) << k) < HalfAvailable; ++k)
    ComboBoxSize->addItem(QStr(FormatByteSize(std::int64_t(1) << k, nsLocale)));
  // Selects item 14 (2^16 bytes), or the last item when fewer exist. With an empty list this gives
  // -1, which selects nothing.
  ComboBoxSize->setCurrentIndex(std::min(14, ComboBoxSize->count() - 1));

  auto* ButtonOK = new TDButton(this);
  ButtonOK->setObjectName("ButtonOK");
  ButtonOK->setText("&OK");
  ButtonOK->setDefault(true);
  ButtonOK->SetCancel(true);
  const int ClientHeight = MemoryTop + 20 + RowHeight * 2 + 40;
  ButtonOK->setGeometry(ClientWidth - 84, ClientHeight - 32, 76, 24);
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  setFixedSize(ClientWidth, ClientHeight);
  TranslateForm(this);
}

TDEdit* TfSysInfo::NewField(const char* Name, int X, int Y, int Width) {
  auto* Edit = new TDEdit(this);
  Edit->setObjectName(Name);
  Edit->setReadOnly(true);
  Edit->setGeometry(X, Y, Width, 22);
  return Edit;
}

// Item i shows 2^(i+2) bytes and gives 2^i entries, so index 14 means 16384 entries for 64 KiB.
// With nothing selected the shift is 0, giving 1 entry.
std::int32_t TfSysInfo::TableEntries() const { return std::int32_t(1) << std::max(0, ComboBoxSize->currentIndex()); }

void TfSysInfo::Fill() {
  const TSysInfo& Info = SystemInfo();
  EditOS->setText(QStr(OSName(Info.OSVersion)));
  EditCPU->setText(QStr(CpuText(Info, nsLocale)));
  EditCPUUsage->setText(QStr(UsageText(Info.Usage, nsLocale)));
  EditCPUFrequency->setText(QStr(HzText(Info.ClockHz, nsLocale)));
  EditDuron->setText(QStr(HzText(Info.CompareHz, nsLocale)));
  EditCounter->setText(QStr(HzText(Info.CounterHz, nsLocale)));
  const os::TMemoryStatus& Memory = Info.Memory;
  // Used is total minus available, for both physical memory and swap.
  const std::int64_t Values[] = {Memory.TotalPhys - Memory.AvailPhys, Memory.AvailPhys, Memory.TotalPhys,
                                 Memory.TotalSwap - Memory.AvailSwap, Memory.AvailSwap, Memory.TotalSwap};
  TDEdit* Fields[] = {edMU, edMF, edMT, edFU, edFF, edFT};
  for (int i = 0; i < 6; ++i) Fields[i]->setText(QStr(FormatByteSize(Values[i], nsLocale)));
  // Puts every field's cursor at the start so long texts show their beginning.
  for (TDEdit* Field : findChildren<TDEdit*>()) Field->setCursorPosition(0);
}

void ShowSystemInfo(QWidget* Owner) {
  if (!GSysInfo) GSysInfo = new TfSysInfo(Owner);
  GSysInfo->Fill();
  CenterForm(GSysInfo);
  // Blocks until the dialog closes. The dialog is kept for the next call.
  GSysInfo->exec();
}

void RefreshSystemInfo() {
  // The QPointer test also covers a dialog already deleted by its owner.
  if (GSysInfo && GSysInfo->isVisible()) GSysInfo->Fill();
}

TfSysInfo* SysInfoForm() { return GSysInfo; }

void FreeSysInfo() { delete GSysInfo.data(); }
