/*
 * The time-span version of TValueDialog. Each of four rows holds a caption, a bar, an up-down pair
 * and a value label for hours, minutes, seconds or milliseconds. Prepare sets each bar's range
 * from the bounds. ShowNow splits FNow into the four parts, and BarMoved adds the bars back into
 * milliseconds. Step moves by a part's size without passing the bounds. Typed text goes through
 * FormatDuration and ParseDuration, and GetTime runs the one form kept in GForm.
 */
#include "framework/controls/uGetTime.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <algorithm>

#include "framework/controls/uFirstUse.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uCommon.h"

namespace {

// Milliseconds per step of each part. The millisecond bar counts single milliseconds, while its
// up-down steps by 100.
constexpr std::array<std::int64_t, 4> PartSteps = {3600000, 60000, 1000, 100};
constexpr std::array<const char*, 4> PartNames = {"H", "M", "S", "D"};

QPointer<TfGetTime> GForm;

int ToInt(std::int64_t Value) { return int(std::clamp<std::int64_t>(Value, INT32_MIN, INT32_MAX)); }

}  // namespace

TfGetTime::TfGetTime(QWidget* Parent) : TValueDialog("fGetTime", Parent) {
  auto* Top = new QVBoxLayout;
  auto* Grid = new QGridLayout;
  for (size_t i = 0; i < 4; ++i) {
    auto* Caption = new QLabel(PartNames[i], this);
    Labels[i] = new QLabel(this);
    Labels[i]->setObjectName(QString("Label") + PartNames[i]);
    Labels[i]->setMinimumWidth(40);
    Labels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TrackBars[i] = new QSlider(Qt::Horizontal, this);
    TrackBars[i]->setObjectName(QString("TrackBar") + PartNames[i]);
    UpDowns[i] = new TUpDown(this);
    UpDowns[i]->setObjectName(QString("UpDown") + PartNames[i]);
    Grid->addWidget(Caption, int(i), 0);
    Grid->addWidget(TrackBars[i], int(i), 1);
    Grid->addWidget(UpDowns[i], int(i), 2);
    Grid->addWidget(Labels[i], int(i), 3);
    // Any bar's move rebuilds the whole value from all four bars.
    QObject::connect(TrackBars[i], &QSlider::valueChanged, this, [this] { BarMoved(); });
    UpDowns[i]->OnStep = [this, i](int Direction) { Step(TPart(i), Direction); };
  }
  Grid->setColumnStretch(1, 1);
  Top->addLayout(Grid);
  CreateControls(Top, {"&Min", "&Cur", "&Def", "&Max"});
  resize(420, 0);
}

void TfGetTime::Step(TPart Part, int Direction) {
  const std::int64_t Size = PartSteps[Part];
  // Comparing against FMaximum - Size, rather than adding first, keeps FNow + Size from
  // overflowing. Example: max 5000, now 4500 and a second step give 5000.
  if (Direction > 0)
    SetNow(FNow > FMaximum - Size ? FMaximum : FNow + Size);
  else
    SetNow(FNow < FMinimum + Size ? FMinimum : FNow - Size);
}

// A bar counts the whole span in its unit when the range ends below the next larger unit.
void TfGetTime::Prepare() {
  FShowing = true;
  const auto Range = [this](TPart Part, bool Whole, std::int64_t Top) {
    const std::int64_t Unit = Part == tpD ? 1 : PartSteps[Part];
    if (Whole)
      TrackBars[Part]->setRange(ToInt(FMinimum / Unit), ToInt(FMaximum / Unit));
    else
      TrackBars[Part]->setRange(0, ToInt(Top));
  };
  // Hours always count the whole span. Example: max 45000 gives minutes 0..0 and seconds 0..45
  // (from a minimum of 0), with milliseconds 0..1000.
  Range(tpH, true, 0);
  Range(tpM, FMaximum < 3600000, 59);
  Range(tpS, FMaximum < 60000, 59);
  Range(tpD, FMaximum < 1000, 1000);
  QSlider* Hours = TrackBars[tpH];
  // Ticks are shown only when the hour bar spans fewer than 113 hours.
  Hours->setTickPosition(Hours->maximum() - Hours->minimum() < 113 ? QSlider::TicksBelow : QSlider::NoTicks);
  FShowing = false;
}

// Where a bar holds the whole span, the larger units are 0 and the part is the whole.
void TfGetTime::ShowNow() {
  // Example: 3723456 ms gives 1, 2, 3 and 456.
  const std::array<std::int64_t, 4> Parts = {FNow / 3600000, FNow / 60000 % 60, FNow / 1000 % 60, FNow % 1000};
  for (size_t i = 0; i < 4; ++i) {
    TrackBars[i]->setValue(ToInt(Parts[i]));
    Labels[i]->setText(QString::number(Parts[i]));
  }
}

void TfGetTime::BarMoved() {
  if (FShowing) return;
  std::int64_t Sum = 0;
  // A millisecond bar at 1000 adds a full second; SetNow clamps a sum outside the range.
  for (size_t i = 0; i < 4; ++i) Sum += std::int64_t{TrackBars[i]->value()} * (i == tpD ? 1 : PartSteps[i]);
  SetNow(Sum);
}

std::string TfGetTime::InputText() const {
  // Hour-style text is used for spans under an hour, and minute-style text otherwise.
  return FormatDuration(FNow, FMaximum < 3600000 ? dfHours : dfMinutes, -3, false, nsLocale);
}

std::int64_t TfGetTime::ReadInput(const std::string& Text, TParserMessages& Messages) const {
  // ParseDuration takes 32-bit unsigned bounds, so each is clamped into 0..UINT32_MAX; -5 becomes
  // 0.
  const auto Bound = [](std::int64_t Value) { return std::uint32_t(std::clamp<std::int64_t>(Value, 0, UINT32_MAX)); };
  return ParseDuration(Text, Bound(FMinimum), Bound(FDefault), Bound(FMaximum), true, &Messages);
}

TfGetTime* GetTimeDialog() { return GForm; }

bool GetTime(const std::string& Caption, std::int64_t& Milliseconds, std::int64_t Minimum, TValueNotify Notify,
             std::int64_t Maximum, std::int64_t Default) {
  return FormOnFirstUse(GForm, ApplicationMainForm())
      .Run(Caption, Milliseconds, Minimum, std::move(Notify), Maximum, Default);
}

bool GetTime(const std::string& Caption, std::uint32_t& Milliseconds, std::uint32_t Minimum, TValueNotify Notify,
             std::uint32_t Maximum, std::uint32_t Default) {
  std::int64_t Wide = Milliseconds;
  if (!GetTime(Caption, Wide, Minimum, std::move(Notify), Maximum, Default)) return false;
  // The result is clamped back into the 32-bit unsigned range.
  Milliseconds = std::uint32_t(std::clamp<std::int64_t>(Wide, 0, UINT32_MAX));
  return true;
}
