// Reading a typed field through the expression parser: a plain number, a
// power and a function call, as the window's and torvane-cli's size fields read them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "framework/numbers/uInputFormat.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/numbers/uParserMsg.h"

namespace {

const char* const Fields[] = {"32768", "2^30", "Avg(1;2;3)*1024"};

void SetLocale() {
  NumberLocale.DecimalSeparator = ".";
  NumberLocale.ThousandSeparator = ",";
}

// The file size field: no message list, as the benchmark run reads it.
void FileSizeField(benchmark::State& State) {
  SetLocale();
  const std::string Text = Fields[State.range(0)];
  State.SetLabel(Text);
  for (auto _ : State) benchmark::DoNotOptimize(ParseInt64(Text, true, nullptr, 0, 0, INT64_MAX, 1));
}
BENCHMARK(FileSizeField)->DenseRange(0, 2);

// An options dialog's field, with the message list it shows while the user types.
void OptionFieldWithMessages(benchmark::State& State) {
  SetLocale();
  const std::string Text = Fields[State.range(0)];
  State.SetLabel(Text);
  for (auto _ : State) {
    TParserMessages Messages;
    benchmark::DoNotOptimize(ParseFloat(Text, true, &Messages, 0, 0, 1e12L));
  }
}
BENCHMARK(OptionFieldWithMessages)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
