/*
 * Builds the memory-status dialog as a grid of labels: one row per entry of MemStatusRows and
 * three sample columns, with the newest on the left. The constructor takes one sample at once.
 * After that, a TDTimer adds one each second, but only while the dialog is visible and ButtonRun
 * is down; UpdateTimer and the show and hide handlers keep this in step. AddSample shifts each
 * row's kept values right, drops the oldest and repaints the row. A value is painted highlighted
 * where it differs from the newer value on its left. One dialog lives in GMemStatus: ShowMemStatus
 * makes it on first use and FreeMemStatus deletes it.
 */
#include "framework/controls/uMemStatus.h"

#include <QLabel>
#include <QPointer>

#include "framework/controls/uDButton.h"
#include "framework/controls/uDTimer.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"
#include "framework/shell/uTranslateForm.h"

namespace {

// QPointer clears itself when the dialog is deleted, whether by FreeMemStatus or by its owner, so
// ShowMemStatus then makes a fresh one instead of using a dangling pointer.
QPointer<TfMemStatus> GMemStatus;

// Pixel layout. Captions fill the space before FirstValueX, each value column is ColumnStep wide
// and holds a 72-pixel label, and rows are RowStep apart. With three columns the dialog is 144 +
// 80·3 = 384 pixels wide.
constexpr int FirstValueX = 144;
constexpr int ColumnStep = 80;
constexpr int RowStep = 24;

}  // namespace

// Built once, on the first call, and shared by the constructor and AddSample. A row's index here
// is also its index into Values and Samples and its position on screen.
const std::vector<TMemStatusRow>& MemStatusRows() {
  using S = const os::THeapStatus&;
  // Overhead is whatever of Arena is neither in use nor free. It is clamped at 0 so counters that
  // overlap show 0, not a negative number: Arena 1000, InUse 700 and FreeBytes 350 would give -50,
  // shown as 0.
  static const std::vector<TMemStatusRow> Rows{
      {"AllocMemSize", "Bytes allocated and not yet freed, in the heap and in blocks mapped on their own",
       [](S H) { return H.InUseBytes + H.MappedBytes; }},
      {"TotalAddrSpace", "Bytes of address space the allocator took from the system",
       [](S H) { return H.Arena + H.MappedBytes; }},
      {"Arena", "Bytes of the heap areas (obtained with sbrk and mmap)", [](S H) { return H.Arena; }},
      {"InUse", "Bytes of the heap areas in allocated blocks", [](S H) { return H.InUseBytes; }},
      {"TotalFree", "Bytes of the heap areas in free blocks", [](S H) { return H.FreeBytes; }},
      {"FreeBlocks", "Number of ordinary free blocks", [](S H) { return H.FreeChunks; }},
      {"FastBlocks", "Number of small free blocks kept for quick reuse", [](S H) { return H.FastChunks; }},
      {"FastFree", "Bytes in the small free blocks kept for quick reuse", [](S H) { return H.FastFreeBytes; }},
      {"MappedBlocks", "Number of large blocks mapped on their own", [](S H) { return H.MappedChunks; }},
      {"MappedSize", "Bytes in the large blocks mapped on their own", [](S H) { return H.MappedBytes; }},
      {"Releasable", "Free bytes at the top of the heap that could be given back to the system",
       [](S H) { return H.TopPad; }},
      {"Overhead", "Bytes of the heap areas neither allocated nor free: the allocator's own bookkeeping",
       [](S H) { return std::max<std::int64_t>(0, H.Arena - H.InUseBytes - H.FreeBytes); }}};
  return Rows;
}

TfMemStatus::TfMemStatus(QWidget* Parent) : TDForm<QDialog>("fMemStatus", Parent) {
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowTitle("Memory Status");
  const std::vector<TMemStatusRow>& Rows = MemStatusRows();
  // Both tables get one fixed-size array per row before any sample is taken, so AddSample and
  // Paint can index them directly.
  Values.resize(Rows.size());
  Samples.resize(Rows.size());
  for (std::size_t Row = 0; Row < Rows.size(); ++Row) {
    // Row r sits at 8 + 24·r pixels, so row 2 is at y = 56.
    const int Y = 8 + RowStep * int(Row);
    auto* Caption = new QLabel(QString::fromUtf8(Rows[Row].Caption), this);
    Caption->setGeometry(8, Y, FirstValueX - 16, 16);
    Caption->setToolTip(QString::fromStdString(Translate(Rows[Row].Hint)));
    for (int Column = 0; Column < Columns; ++Column) {
      auto* Value = new QLabel(this);
      Value->setGeometry(FirstValueX + ColumnStep * Column, Y, 72, 16);
      Value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // Without auto-fill the Window colour that Paint sets in the palette would not be drawn as
      // the label's background.
      Value->setAutoFillBackground(true);
      Values[Row][std::size_t(Column)] = Value;
    }
  }
  // The buttons go below the last row. With the 12 rows this gives 8 + 24·12 = 296, and the dialog
  // is 328 high.
  const int Bottom = 8 + RowStep * int(Rows.size());
  ButtonRun = new TDButton(this);
  ButtonRun->setObjectName("ButtonRun");
  ButtonRun->setText("&Run");
  ButtonRun->SetAutoChange(true);
  // Run starts down, so sampling begins as soon as the dialog is shown.
  ButtonRun->SetDown(true);
  ButtonRun->setGeometry(FirstValueX, Bottom, 76, 24);
  auto* ButtonOK = new TDButton(this);
  ButtonOK->setObjectName("ButtonOK");
  ButtonOK->setText("&OK");
  ButtonOK->setDefault(true);
  ButtonOK->SetCancel(true);
  const int Width = FirstValueX + ColumnStep * Columns;
  ButtonOK->setGeometry(Width - 84, Bottom, 76, 24);
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonRun, &QPushButton::toggled, this, [this] { UpdateTimer(); });
  setFixedSize(Width, Bottom + 32);

  Timer = new TDTimer(this);
  // The timer stays off until showEvent calls UpdateTimer.
  Timer->SetEnabled(false);
  Timer->SetInterval(1000);
  Timer->OnTimer = [this](TDTimer&) { AddSample(os::HeapStatus()); };
  // Takes a first sample now so the dialog opens with numbers in its first column.
  AddSample(os::HeapStatus());
  TranslateForm(this);
}

TfMemStatus::~TfMemStatus() = default;

void TfMemStatus::AddSample(const os::THeapStatus& Status) {
  const std::vector<TMemStatusRow>& Rows = MemStatusRows();
  // SampleCount rises to Columns and stays there. Columns at or beyond it are still unfilled and
  // show no text.
  SampleCount = std::min(SampleCount + 1, Columns);
  for (std::size_t Row = 0; Row < Rows.size(); ++Row) {
    auto& Kept = Samples[Row];
    // Copies from the right end leftwards so each value moves before its slot is overwritten. The
    // value in the last column falls off.
    for (int Column = Columns - 1; Column > 0; --Column) Kept[std::size_t(Column)] = Kept[std::size_t(Column) - 1];
    Kept[0] = Rows[Row].Value(Status);
    // Every column of the row is repainted, since all of them shifted and each column's highlight
    // depends on its neighbour.
    for (int Column = 0; Column < Columns; ++Column) Paint(int(Row), Column);
  }
}

bool TfMemStatus::Highlighted(int Row, int Column) const {
  const auto& Kept = Samples[std::size_t(Row)];
  // An unfilled column is never highlighted. After samples of 100 and then 120, column 0 holds 120
  // and column 1 holds 100, so column 1 is highlighted.
  return Column > 0 && Column < SampleCount && Kept[std::size_t(Column)] != Kept[std::size_t(Column) - 1];
}

void TfMemStatus::Paint(int Row, int Column) {
  QLabel* Label = ValueLabel(Row, Column);
  // Columns not yet filled show empty text rather than the zero they hold.
  Label->setText(Column < SampleCount
                     ? QString::fromStdString(FormatNumber(Samples[std::size_t(Row)][std::size_t(Column)], 0, nsLocale))
                     : QString());
  const bool High = Highlighted(Row, Column);
  QPalette Colors = Label->palette();
  Colors.setColor(QPalette::Window, QColor(ColorToRGB(High ? clHighlight : clBtnFace)));
  Colors.setColor(QPalette::WindowText, QColor(ColorToRGB(High ? clHighlightText : clWindowText)));
  Label->setPalette(Colors);
}

// The timer runs only when both conditions hold: the dialog is visible and Run is down.
void TfMemStatus::UpdateTimer() { Timer->SetEnabled(isVisible() && ButtonRun->Down()); }

void TfMemStatus::showEvent(QShowEvent* Event) {
  TDForm<QDialog>::showEvent(Event);
  UpdateTimer();
}

void TfMemStatus::hideEvent(QHideEvent* Event) {
  TDForm<QDialog>::hideEvent(Event);
  // Hiding stops the timer whatever Run's state. The next showEvent starts it again if Run is
  // still down.
  Timer->SetEnabled(false);
}

void ShowMemStatus(QWidget* Owner) {
  // An existing dialog is reused, so its kept samples survive between showings.
  if (!GMemStatus) GMemStatus = new TfMemStatus(Owner);
  CenterForm(GMemStatus);
  ShowOrActivate(GMemStatus);
}

TfMemStatus* MemStatusForm() { return GMemStatus; }

// data() is null once the dialog is gone, and deleting null does nothing.
void FreeMemStatus() { delete GMemStatus.data(); }
