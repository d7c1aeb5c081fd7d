/*
 * Checks the two speed units the reports offer: how a bytes-per-second figure becomes text in
 * each, how a typed unit name is read back into a unit, and how the figure follows the number
 * locale's separators and its half-up rounding to a tenth.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "app/report/uSpeedUnit.h"
#include "framework/numbers/uOutputFormat.h"

TEST(SpeedUnit, ConvertsAndNamesBothUnits) {
  // 63.5 MB/s is 60.6 MiB/s: the figure the same run showed in two places before.
  EXPECT_EQ(SpeedText(63500000, TSpeedUnit::MBps), "63.5 MB/s");
  // 63,500,000 / 1,048,576 is 60.56, which rounds to 60.6.
  EXPECT_EQ(SpeedText(63500000, TSpeedUnit::MiBps), "60.6 MiB/s");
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
  // Names are accepted in either case, with or without the /s; any other text, the empty one
  // included, gives no unit.
  for (const auto& Case : Cases) EXPECT_EQ(ParseSpeedUnit(Case.Text), Case.Unit) << Case.Text;
}

// Tables show a tenth in the locale's style, rounded half up, in either unit.
TEST(SpeedUnit, FiguresInTheLocalesStyle) {
  // The locale is global, so it is reset to its defaults first and then given a dot for thousands
  // and a comma for decimals, grouped in threes.
  NumberLocale = TNumberLocale{};
  NumberLocale.ThousandSeparator = ".";
  NumberLocale.DecimalSeparator = ",";
  NumberLocale.IntegerGroup = 3;
  const struct {
    const char* Name;
    std::int64_t BytesPerSecond;
    TSpeedUnit Unit;
    const char* Text;
  } Cases[] = {{"SameRunInMegabytes", 63500000, TSpeedUnit::MBps, "63,5 MB/s"},
               {"SameRunInMebibytes", 63500000, TSpeedUnit::MiBps, "60,6 MiB/s"},
               {"HalfATenthRoundsUp", 50000, TSpeedUnit::MBps, "0,1 MB/s"},
               {"BelowHalfATenth", 49999, TSpeedUnit::MBps, "0,0 MB/s"},
               {"GroupedThousands", 1234567890, TSpeedUnit::MBps, "1.234,6 MB/s"},
               {"NearTheLimitDoesNotOverflow", INT64_MAX, TSpeedUnit::MiBps, "8.796.093.022.208,0 MiB/s"}};
  // 50,000 B/s is 0.05 MB/s and rounds up to 0,1, while 49,999 stays at 0,0. INT64_MAX / 1,048,576
  // falls a fraction short of 8,796,093,022,208, and the tenth rounds it up without overflowing.
  for (const auto& Case : Cases) EXPECT_EQ(SpeedText(Case.BytesPerSecond, Case.Unit), Case.Text) << Case.Name;
}
