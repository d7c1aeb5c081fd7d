#include <gtest/gtest.h>

#include "app/report/uSpeedUnit.h"

TEST(SpeedUnit, ConvertsAndNamesBothUnits) {
  // 63.5 MB/s is 60.6 MiB/s: the figure the same run showed in two places before.
  EXPECT_EQ(FormatSpeed(63.5e6, TSpeedUnit::MBps), "63.5 MB/s");
  EXPECT_EQ(FormatSpeed(63.5e6, TSpeedUnit::MiBps), "60.6 MiB/s");
  EXPECT_DOUBLE_EQ(SpeedInUnit(1048576.0, TSpeedUnit::MiBps), 1.0);
  EXPECT_EQ(DefaultSpeedUnit, TSpeedUnit::MBps);
}

TEST(SpeedUnit, ReadsTypedNamesAndRefusesOthers) {
  const struct {
    const char* Text;
    std::optional<TSpeedUnit> Unit;
  } Cases[] = {{"MB/s", TSpeedUnit::MBps}, {"mb", TSpeedUnit::MBps}, {"MiB/s", TSpeedUnit::MiBps},
               {"mib", TSpeedUnit::MiBps}, {"GB/s", std::nullopt},   {"", std::nullopt},
               {"MB/s/s", std::nullopt},   {"M", std::nullopt}};
  for (const auto& Case : Cases) EXPECT_EQ(ParseSpeedUnit(Case.Text), Case.Unit) << Case.Text;
}
