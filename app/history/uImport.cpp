/*
 * Reads runs back from JSON text written by the command-line tools or the history's export, and
 * adds to a history those it does not hold yet. ReadImportedRuns parses the text as one value,
 * else one value per line. ReadValue walks arrays and suite objects down to single results, which
 * ReadRun turns into THistoryRun records with a time, host and counts. UtcMilliseconds converts
 * the time strings, and SameRun decides which runs ImportRuns skips as duplicates.
 */
#include "app/history/uImport.h"

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/report/uResultJson.h"
#include "framework/files/uEscapes.h"

namespace {

using json = nlohmann::ordered_json;

// One minute: two records of a run less than this apart in time may still be the same run.
constexpr std::int64_t SameRunWindowMs = 60000;

// The count of a run of many: a number where the history wrote it, the length
// of the list where torvane-mpi did.
int CountOf(const json& Object, const char* Number, const char* List) {
  // An integer field wins over a list. Zero or a negative count, like an empty list or neither
  // key, gives 1.
  if (Object.contains(Number) && Object[Number].is_number_integer()) return std::max(1, Object[Number].get<int>());
  if (Object.contains(List) && Object[List].is_array()) return std::max<int>(1, int(Object[List].size()));
  return 1;
}

// A missing key or a value that is not a string reads as empty.
std::string TextOf(const json& Object, const char* Key) {
  return Object.contains(Key) && Object[Key].is_string() ? UnescapeString(Object[Key].get<std::string>()) : "";
}

bool ReadRun(const json& Object, std::vector<THistoryRun>& Runs, std::string& Error) {
  THistoryRun Run;
  if (!ReadResultJson(Object, Run.Result, Run.Device, Error)) return false;
  // An absent or malformed time gives -1, so "timestamp" is tried next, and a run with neither is
  // refused.
  Run.Time = UtcMilliseconds(TextOf(Object, "time"));
  if (Run.Time < 0) Run.Time = UtcMilliseconds(TextOf(Object, "timestamp"));
  if (Run.Time < 0) {
    Error = "no result: the time it ran is missing";
    return false;
  }
  // "run_host" is taken whenever the key exists, even if it holds no string; only its absence
  // falls back to "host".
  Run.Host = TextOf(Object, Object.contains("run_host") ? "run_host" : "host");
  Run.Ranks = CountOf(Object, "rank_count", "ranks");
  Run.Hosts = CountOf(Object, "host_count", "hosts");
  Runs.push_back(std::move(Run));
  return true;
}

// Arrays are read element by element, also nested ones; the first failure stops the read, and the
// runs read until then stay in Runs.
bool ReadValue(const json& Value, std::vector<THistoryRun>& Runs, std::string& Error) {
  if (Value.is_array()) {
    for (const json& Each : Value)
      if (!ReadValue(Each, Runs, Error)) return false;
    return true;
  }
  // A suite object holds its results under "cases"; an object that also has "settings" is read as
  // a single result.
  if (Value.is_object() && Value.contains("cases") && !Value.contains("settings"))
    return ReadValue(Value["cases"], Runs, Error);
  return ReadRun(Value, Runs, Error);
}

// Each line that holds anything as a JSON value of its own.
bool ReadLines(const std::string& Text, std::vector<THistoryRun>& Runs, std::string& Error) {
  std::istringstream Stream(Text);
  int Number = 0;
  for (std::string Line; std::getline(Stream, Line);) {
    ++Number;
    // Lines holding only spaces, tabs or carriage returns are skipped, but they still count for
    // the line number in the error.
    if (Line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const json Value = json::parse(Line, nullptr, false);
    if (Value.is_discarded()) {
      Error = "line " + std::to_string(Number) + " is no JSON";
      return false;
    }
    if (!ReadValue(Value, Runs, Error)) return false;
  }
  return true;
}

// Returns -1 when any of the Count characters is past the end or no decimal digit.
int Digits(const std::string& Text, std::size_t At, std::size_t Count) {
  int Value = 0;
  for (std::size_t i = At; i < At + Count; ++i) {
    if (i >= Text.size() || Text[i] < '0' || Text[i] > '9') return -1;
    Value = Value * 10 + (Text[i] - '0');
  }
  return Value;
}

}  // namespace

std::int64_t UtcMilliseconds(const std::string& Text) {
  // "YYYY-MM-DDTHH:MM:SS", then ".fff" or nothing, then "Z".
  if (Text.size() < 20 || Text[4] != '-' || Text[7] != '-' || Text[10] != 'T' || Text[13] != ':' || Text[16] != ':' ||
      Text.back() != 'Z')
    return -1;
  const int Year = Digits(Text, 0, 4), Month = Digits(Text, 5, 2), Day = Digits(Text, 8, 2);
  const int Hour = Digits(Text, 11, 2), Minute = Digits(Text, 14, 2), Second = Digits(Text, 17, 2);
  int Fraction = 0;
  // Exactly three fraction digits are accepted; any length other than 20 or 24 is refused.
  if (Text.size() == 24 && Text[19] == '.')
    Fraction = Digits(Text, 20, 3);
  else if (Text.size() != 20)
    return -1;
  // A month or day of -1 is clamped to 0 before the unsigned conversion, so it cannot wrap to a
  // large value; Date.ok() then rejects it.
  const std::chrono::year_month_day Date{std::chrono::year(Year), std::chrono::month(unsigned(std::max(Month, 0))),
                                         std::chrono::day(unsigned(std::max(Day, 0)))};
  // A second of 60 passes and simply adds 60 seconds to the day.
  if (Year < 0 || Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 60 || Fraction < 0 ||
      !Date.ok())
    return -1;
  // The day's start in milliseconds plus the time of day; 01:02:03 adds (62*60+3)*1000 = 3723000.
  const auto Days = std::chrono::sys_days(Date).time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(Days).count() +
         ((Hour * 60 + Minute) * 60 + Second) * std::int64_t(1000) + Fraction;
}

// The whole text as one JSON value is tried first; only when that fails is it read as one value
// per line. Runs is appended to, not cleared.
bool ReadImportedRuns(const std::string& Text, std::vector<THistoryRun>& Runs, std::string& Error) {
  const json Whole = json::parse(Text, nullptr, false);
  const bool Read = Whole.is_discarded() ? ReadLines(Text, Runs, Error) : ReadValue(Whole, Runs, Error);
  if (Read && Runs.empty()) Error = "no result in it";
  return Read && !Runs.empty();
}

// Every compared field must match and the times must be strictly less than SameRunWindowMs apart.
bool SameRun(const THistoryRun& A, const THistoryRun& B) {
  const TBenchmarkResult& X = A.Result;
  const TBenchmarkResult& Y = B.Result;
  return A.Host == B.Host && X.Plan.Test == Y.Plan.Test && X.Plan.FileName == Y.Plan.FileName && X.Bytes == Y.Bytes &&
         X.ElapsedNanoseconds == Y.ElapsedNanoseconds && std::llabs(A.Time - B.Time) < SameRunWindowMs;
}

bool ImportRuns(THistory& History, const std::vector<THistoryRun>& Runs, TImportCount& Count, std::string& Error) {
  // Every run the history holds, unfiltered, is compared with each candidate.
  std::vector<THistoryRun> Held = History.Runs();
  for (const THistoryRun& Run : Runs) {
    const bool Known =
        std::any_of(Held.begin(), Held.end(), [&Run](const THistoryRun& Each) { return SameRun(Each, Run); });
    if (Known) {
      ++Count.Skipped;
      continue;
    }
    // The first failed Add stops the import; Count keeps the runs added and skipped until then.
    if (!History.Add(Run, Error)) return false;
    // Also compared from now on, so a duplicate within Runs itself is skipped.
    Held.push_back(Run);
    ++Count.Added;
  }
  return true;
}
