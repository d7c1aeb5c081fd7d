// The system-information dialog: operating system, processor, its usage and
// measured clock, memory and swap, as read-only fields.
#pragma once

#include <QDialog>
#include <cstdint>

#include "framework/controls/uDForm.h"

class QComboBox;
class TDEdit;

class TfSysInfo : public TDForm<QDialog> {
 public:
  explicit TfSysInfo(QWidget* Parent = nullptr);

  // Fills every field from SystemInfo().
  void Fill();
  // Entries of the clock measurement's table: 2 to the power of the list's index.
  std::int32_t TableEntries() const;

  TDEdit* EditOS;
  TDEdit* EditCPU;
  TDEdit* EditCPUUsage;
  TDEdit* EditCPUFrequency;
  TDEdit* EditDuron;
  TDEdit* EditCounter;
  TDEdit* edMU;
  TDEdit* edMF;
  TDEdit* edMT;
  TDEdit* edFU;
  TDEdit* edFF;
  TDEdit* edFT;
  QComboBox* ComboBoxSize;

 private:
  TDEdit* NewField(const char* Name, int X, int Y, int Width);
};

// Makes the dialog on first use (owned by Owner), fills it and shows it modally.
void ShowSystemInfo(QWidget* Owner);
// Refills the dialog when it exists and is visible.
void RefreshSystemInfo();
// The dialog once made, else null.
TfSysInfo* SysInfoForm();
// Frees the dialog (at shut-down, or between tests).
void FreeSysInfo();
