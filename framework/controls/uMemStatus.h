// The memory-status dialog: the allocator's own counters, sampled every second
// while "Run" is down, with the two samples before for comparison.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <vector>

#include "framework/controls/uDForm.h"
#include "platform/uOsSysInfo.h"

class QLabel;
class TDButton;
class TDTimer;

// The rows: caption, tooltip and the counter's value in a sample.
struct TMemStatusRow {
  const char* Caption;
  const char* Hint;
  std::int64_t (*Value)(const os::THeapStatus& Status);
};
const std::vector<TMemStatusRow>& MemStatusRows();

class TfMemStatus : public TDForm<QDialog> {
 public:
  static constexpr int Columns = 3;

  explicit TfMemStatus(QWidget* Parent = nullptr);
  ~TfMemStatus() override;

  // Shifts the columns to the right and shows Status in the first.
  void AddSample(const os::THeapStatus& Status);
  QLabel* ValueLabel(int Row, int Column) const { return Values[std::size_t(Row)][std::size_t(Column)]; }
  // Shown highlighted: the value differs from the one to its left.
  bool Highlighted(int Row, int Column) const;

  TDButton* ButtonRun;
  TDTimer* Timer;

 protected:
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

 private:
  void UpdateTimer();
  void Paint(int Row, int Column);

  std::vector<std::array<QLabel*, Columns>> Values;
  std::vector<std::array<std::int64_t, Columns>> Samples;
  int SampleCount = 0;
};

// Makes the dialog on first use (owned by Owner) and shows it.
void ShowMemStatus(QWidget* Owner);
TfMemStatus* MemStatusForm();
void FreeMemStatus();
