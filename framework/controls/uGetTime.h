// The time-span dialog (GetTime): milliseconds chosen within their range by
// typing, by hour, minute, second and millisecond bars with their steps, or
// by the Min/Cur/Def/Max buttons.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "framework/controls/uGetInt.h"

class TfGetTime : public TValueDialog {
 public:
  explicit TfGetTime(QWidget* Parent = nullptr);

  // Hours, minutes, seconds and milliseconds, in that order.
  enum TPart { tpH, tpM, tpS, tpD };
  // An up-down step of the part: up adds its step but stops at Maximum, down
  // subtracts it but stops at Minimum.
  void Step(TPart Part, int Direction);

  std::array<QSlider*, 4> TrackBars{};
  std::array<TUpDown*, 4> UpDowns{};
  std::array<QLabel*, 4> Labels{};

 protected:
  void Prepare() override;
  void ShowNow() override;
  std::string InputText() const override;
  std::int64_t ReadInput(const std::string& Text, TParserMessages& Messages) const override;

 private:
  void BarMoved();
};

// The time-span dialog, made on first use and kept; as GetNumber.
bool GetTime(const std::string& Caption, std::int64_t& Milliseconds, std::int64_t Minimum, TValueNotify Notify,
             std::int64_t Maximum, std::int64_t Default);
bool GetTime(const std::string& Caption, std::uint32_t& Milliseconds, std::uint32_t Minimum, TValueNotify Notify,
             std::uint32_t Maximum, std::uint32_t Default);
// The dialog while it exists, else null.
TfGetTime* GetTimeDialog();
