#include "app/history/uHistory.h"

#include <algorithm>
#include <chrono>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/history/uExport.h"
#include "app/history/uSqlite.h"
#include "app/report/uResultJson.h"
#include "framework/files/uFiles.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uOutputFormat.h"
#include "platform/uOsClock.h"
#include "platform/uOsSystem.h"

namespace {

using json = nlohmann::ordered_json;

// Each step takes the layout from version i to i + 1; they run in one
// transaction with the new version number, so a failed step changes nothing.
const std::vector<std::vector<const char*>> UpgradeSteps = {
    {R"(CREATE TABLE runs (
          id INTEGER PRIMARY KEY AUTOINCREMENT,
          time INTEGER NOT NULL,
          test TEXT NOT NULL,
          file TEXT NOT NULL,
          file_size INTEGER NOT NULL,
          buffer_size INTEGER NOT NULL,
          block_count INTEGER NOT NULL,
          settings TEXT NOT NULL,
          mount_point TEXT NOT NULL,
          file_system TEXT NOT NULL,
          device TEXT NOT NULL,
          model TEXT NOT NULL,
          logical_block_size INTEGER NOT NULL,
          physical_block_size INTEGER NOT NULL,
          rotational INTEGER NOT NULL,
          outcome TEXT NOT NULL,
          error TEXT NOT NULL,
          blocks INTEGER NOT NULL,
          bytes INTEGER NOT NULL,
          ticks INTEGER NOT NULL,
          nanoseconds INTEGER NOT NULL,
          milliseconds INTEGER NOT NULL,
          speed INTEGER NOT NULL,
          iops INTEGER NOT NULL,
          queue_depth INTEGER NOT NULL,
          jobs INTEGER NOT NULL,
          p99 INTEGER NOT NULL,
          latency TEXT NOT NULL,
          series TEXT NOT NULL,
          pass_speeds TEXT NOT NULL,
          verified INTEGER NOT NULL,
          verified_bytes INTEGER NOT NULL,
          verify_mismatch INTEGER NOT NULL,
          notes TEXT NOT NULL))",
     "CREATE INDEX runs_by_device ON runs (device, test)"},
    // The machine, and the processes of a run of many.
    {"ALTER TABLE runs ADD COLUMN host TEXT NOT NULL DEFAULT ''",
     "ALTER TABLE runs ADD COLUMN ranks INTEGER NOT NULL DEFAULT 1",
     "ALTER TABLE runs ADD COLUMN hosts INTEGER NOT NULL DEFAULT 1"}};

// Every column a run fills, in the order of the insert and the select.
constexpr const char* RunColumns =
    "time, test, file, file_size, buffer_size, block_count, settings, mount_point, file_system, device, model, "
    "logical_block_size, physical_block_size, rotational, outcome, error, blocks, bytes, ticks, nanoseconds, "
    "milliseconds, speed, iops, queue_depth, jobs, p99, latency, series, pass_speeds, verified, verified_bytes, "
    "verify_mismatch, notes, host, ranks, hosts";
constexpr int StoredColumnCount = 36;

// SQLite's own wait for a lock cannot be cut short, so it answers "busy" at
// once and the history waits itself, asking between steps whether to go on.
constexpr int WaitStepMs = 10;

std::string JsonText(const json& Value) { return Value.dump(-1, ' ', false, json::error_handler_t::replace); }
// A damaged column reads as an empty value rather than failing the whole list.
json ParsedJson(const std::string& Text) {
  json Parsed = json::parse(Text, nullptr, false);
  return Parsed.is_discarded() ? json() : Parsed;
}
template <typename TNames>
std::size_t IndexIn(const TNames& Names, const std::string& Name) {
  for (std::size_t i = 0; i < Names.size(); ++i)
    if (Names[i] == Name) return i;
  return 0;
}

template <typename T>
void ReadArray(const json& Values, std::vector<T>& Into) {
  if (!Values.is_array()) return;
  for (const json& Value : Values) {
    try {
      Into.push_back(Value.get<T>());
    } catch (const json::exception&) {
    }
  }
}

std::int64_t NowMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The values of RunColumns; texts go in as their bytes: a file name need not be valid UTF-8.
std::vector<TSqlValue> RunValues(const THistoryRun& Run) {
  const TBenchmarkResult& Result = Run.Result;
  const os::TDeviceFacts& Device = Run.Device;
  const TBenchmarkPlan& Plan = Result.Plan;
  using Int = std::int64_t;
  return {Run.Time != 0 ? Run.Time : NowMilliseconds(),
          std::string(TestName(Plan.Test)),
          Plan.FileName,
          Int(Plan.FileSize),
          Int(Plan.BufferSize),
          Int(Plan.BlockCount),
          JsonText(MeasureSettingsJson(Plan)),
          Device.MountPoint,
          Device.FileSystemType,
          Device.Device,
          Device.Model,
          Int(Device.LogicalBlockSize),
          Int(Device.PhysicalBlockSize),
          Int(Device.Rotational),
          std::string(OutcomeNames[std::size_t(Result.Outcome)]),
          Result.ErrorText,
          Int(Result.Blocks),
          Int(Result.Bytes),
          Int(Result.ElapsedTicks),
          Int(Result.ElapsedNanoseconds),
          Int(Result.Milliseconds),
          Int(Result.Speed),
          Int(Result.Iops),
          Int(Result.QueueDepth),
          Int(Result.Jobs),
          Int(Result.Latency.Percentile(0.99)),
          JsonText(StoredLatencyJson(Result.Latency)),
          JsonText(SeriesJson(Result.Series)),
          JsonText(json(Result.PassSpeeds)),
          Int(Result.Verified),
          Int(Result.VerifiedBytes),
          Int(Result.VerifyMismatch),
          JsonText(json(Result.Notes)),
          Run.Host.empty() ? os::HostName() : Run.Host,
          Int(Run.Ranks),
          Int(Run.Hosts)};
}

// The columns of one row of "SELECT id, <RunColumns>".
THistoryRun ReadRun(const TSqlStatement& Row) {
  int Column = 0;
  auto Int = [&Row, &Column] { return Row.Int(Column++); };
  auto Text = [&Row, &Column] { return Row.Bytes(Column++); };
  THistoryRun Run;
  TBenchmarkResult& R = Run.Result;
  TBenchmarkPlan& Plan = R.Plan;
  Run.Id = Int();
  Run.Time = Int();
  Plan.Test = TBenchmarkTest(IndexIn(std::array<std::string, 3>{"read", "write", "memory"}, Text()));
  Plan.FileName = Text();
  Plan.FileSize = Int();
  Plan.BufferSize = Int();
  Plan.BlockCount = Int();
  ReadMeasureSettings(ParsedJson(Text()), Plan);
  Run.Device.MountPoint = Text();
  Run.Device.FileSystemType = Text();
  Run.Device.Device = Text();
  Run.Device.Model = Text();
  Run.Device.LogicalBlockSize = Int();
  Run.Device.PhysicalBlockSize = Int();
  Run.Device.Rotational = int(Int());
  R.Outcome = TRunOutcome(IndexIn(OutcomeNames, Text()));
  R.ErrorText = Text();
  R.Blocks = Int();
  R.Bytes = Int();
  R.ElapsedTicks = Int();
  R.ElapsedNanoseconds = Int();
  R.Milliseconds = Int();
  R.Speed = Int();
  R.Iops = Int();
  R.QueueDepth = int(Int());
  R.Jobs = int(Int());
  Int();  // p99, kept for queries; the histogram gives it again
  ReadLatency(ParsedJson(Text()), R.Latency);
  ReadSeries(ParsedJson(Text()), R.Series);
  ReadArray(ParsedJson(Text()), R.PassSpeeds);
  R.Verified = Int() != 0;
  R.VerifiedBytes = Int();
  R.VerifyMismatch = Int();
  ReadArray(ParsedJson(Text()), R.Notes);
  Run.Host = Text();
  Run.Ranks = int(Int());
  Run.Hosts = int(Int());
  return Run;
}

template <typename T>
bool Matches(const std::optional<T>& Wanted, const T& Value) {
  return !Wanted || *Wanted == Value;
}

std::string Seconds(int Milliseconds) { return std::to_string((Milliseconds + 999) / 1000); }

}  // namespace

bool PassesModeFilter(const THistoryRun& Run, const THistoryFilter& Filter) {
  const TBenchmarkResult& R = Run.Result;
  const bool AsksMode =
      Filter.Random || Filter.BypassedCache || Filter.WroteThrough || Filter.QueueDepth || Filter.Jobs;
  if (AsksMode && R.Plan.Test == TBenchmarkTest::Memory) return false;
  return Matches(Filter.Random, R.Plan.Random) && Matches(Filter.BypassedCache, BypassedCache(R.Plan)) &&
         Matches(Filter.WroteThrough, WroteThrough(R.Plan)) && Matches(Filter.QueueDepth, R.QueueDepth) &&
         Matches(Filter.Jobs, R.Jobs) && Matches(Filter.Passes, R.Plan.Measure.Passes) &&
         Matches(Filter.Outcome, R.Outcome);
}

std::string HistoryFileName() {
  InitializeFiles();
  return UserDataDir + "history.sqlite";
}

class THistory::TImpl {
 public:
  bool Open(const std::string& Name);

  // Runs Statement, and again while another program holds the lock, until the
  // wait is over or interrupted; false with Error when it fails.
  bool Patiently(TSqlStatement& Statement, std::string& Error);
  // Runs Sql; false with Error when it fails.
  bool Exec(const std::string& Sql, std::string& Error) {
    TSqlStatement Statement(Db, Sql);
    return Patiently(Statement, Error);
  }
  // BEGIN IMMEDIATE takes the write lock at once, waiting for another writer,
  // so two programs never both hold a read lock and wait for each other.
  bool Begin(std::string& Error) { return Exec("BEGIN IMMEDIATE", Error); }
  bool Commit(std::string& Error) {
    if (Exec("COMMIT", Error)) return true;
    Rollback();
    return false;
  }
  // Keeps what ended the failed operation's wait.
  bool Rollback() {
    const TWaitEnd Kept = Ended;
    std::string Ignored;
    const bool Done = Exec("ROLLBACK", Ignored);
    Ended = Kept;
    return Done;
  }

  // -1 when the file is no database or could not be read.
  int Version(std::string& Error) {
    TSqlStatement Statement(Db, "PRAGMA user_version");
    if (Patiently(Statement, Error) && Statement.HasRow()) return int(Statement.Int(0));
    if (Error.empty()) Error = Statement.Error();
    return -1;
  }
  bool Upgrade(std::string& Error);
  // Runs Query and hands each of its rows to Each. A failure is reported; the
  // rows read until then have been handed on.
  void ForEachRow(TSqlStatement& Query, const std::function<void(const TSqlStatement&)>& Each);
  // An interrupted wait is the caller's to tell.
  void Refuse(const std::string& Text, const std::vector<std::string>& Args) {
    if (Ended != TWaitEnd::Interrupted) Warning(Text, Args);
    Db.Close();
  }

  enum class TWaitEnd : std::uint8_t { None, Busy, Interrupted };

  TSqlConnection Db;
  std::string FileName;
  THistoryWait Wait;
  TWaitEnd Ended = TWaitEnd::None;
};

bool THistory::TImpl::Patiently(TSqlStatement& Statement, std::string& Error) {
  Ended = TWaitEnd::None;
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Wait.Milliseconds);
  for (TSqlStep Step = Statement.Run(); Step != TSqlStep::Row && Step != TSqlStep::Done; Step = Statement.Run()) {
    if (Step != TSqlStep::Busy) {
      Error = Statement.Error();
      return false;
    }
    if (Wait.Interrupted && Wait.Interrupted()) {
      Ended = TWaitEnd::Interrupted;
      Error = "the wait for another program's lock was interrupted";
      return false;
    }
    if (std::chrono::steady_clock::now() >= Deadline) {
      Ended = TWaitEnd::Busy;
      Error = "the history is busy: another program has held it locked for " + Seconds(Wait.Milliseconds) + " s";
      return false;
    }
    os::SleepMs(WaitStepMs);
  }
  return true;
}

bool THistory::TImpl::Open(const std::string& Name) {
  Db.Close();
  FileName = Name;
  // Asked before SQLite opens it: opening a FIFO would wait for a writer, and
  // SQLite would call a folder, socket or device only a failed disk access.
  const os::TOsResult<os::TFileFacts> Facts = os::PathFacts(Name);
  if (Facts && Facts.Value().Kind != os::fkMissing && Facts.Value().Kind != os::fkRegular) {
    Refuse(
        "The run history %1 is not a regular file: a folder, FIFO, socket or device cannot hold it. It is left as "
        "it is; runs are not stored.",
        {Name});
    return false;
  }
  const std::string Folder = FolderOf(Name);
  if (!Folder.empty() && !CreateDirEx(Folder)) return false;
  std::string Error;
  if (!Db.Open(Name, Error)) {
    Refuse("The run history %1 cannot be opened: %2. Runs are not stored.", {Name, Error});
    return false;
  }
  // Nothing is written before the file has shown that it is a history this
  // program can read: SQLite touches a file only when it writes.
  const int Found = Version(Error);
  if (Found < 0 && Ended == TWaitEnd::Busy) {
    Refuse("The run history %1 is busy: another program has held it locked for %2 s. Runs are not stored.",
           {Name, Seconds(Wait.Milliseconds)});
    return false;
  }
  if (Found < 0) {
    Refuse("The file %1 is no run history (%2). It is left as it is; runs are not stored.", {Name, Error});
    return false;
  }
  if (Found > THistory::SchemaVersion) {
    Refuse(
        "The run history %1 was written by a newer version of Torvane (layout %2; this version reads up to "
        "%3). It is left as it is; runs are not stored.",
        {Name, std::to_string(Found), std::to_string(THistory::SchemaVersion)});
    return false;
  }
  // A rollback journal and a full sync at each commit: a run is stored whole or
  // not at all, whatever ends the program or the machine.
  if (!Exec("PRAGMA journal_mode = DELETE", Error) || !Exec("PRAGMA synchronous = FULL", Error) ||
      (Found < THistory::SchemaVersion && !Upgrade(Error))) {
    Refuse("The run history %1 cannot be prepared: %2. Runs are not stored.", {Name, Error});
    return false;
  }
  return true;
}

bool THistory::TImpl::Upgrade(std::string& Error) {
  if (!Begin(Error)) return false;
  // Another program may have upgraded the file since the version was read.
  const int Found = Version(Error);
  bool Done = Found >= 0;
  for (int Step = std::max(Found, 0); Done && Step < THistory::SchemaVersion; ++Step)
    for (const char* Sql : UpgradeSteps[std::size_t(Step)]) Done = Done && Exec(Sql, Error);
  Done = Done && Exec("PRAGMA user_version = " + std::to_string(THistory::SchemaVersion), Error);
  if (Done) return Commit(Error);
  Rollback();
  return false;
}

void THistory::TImpl::ForEachRow(TSqlStatement& Query, const std::function<void(const TSqlStatement&)>& Each) {
  std::string Error;
  TSqlStep Step = Patiently(Query, Error) ? TSqlStep::Done : TSqlStep::Failed;
  if (Query.HasRow())
    for (Step = TSqlStep::Row; Step == TSqlStep::Row; Step = Query.Next()) Each(Query);
  if (Step == TSqlStep::Done) return;
  Warning("The run history %1 cannot be read: %2", {FileName, Error.empty() ? Query.Error() : Error});
}

THistory::THistory() : Impl(std::make_unique<TImpl>()) {}
THistory::~THistory() = default;

bool THistory::Open(const std::string& FileName) { return Impl->Open(FileName); }
bool THistory::IsOpen() const { return Impl->Db.IsOpen(); }
const std::string& THistory::FileName() const { return Impl->FileName; }
void THistory::SetWait(THistoryWait Wait) { Impl->Wait = std::move(Wait); }
bool THistory::Interrupted() const { return Impl->Ended == TImpl::TWaitEnd::Interrupted; }

bool THistory::Add(const TBenchmarkResult& Result, const os::TDeviceFacts& Device, std::string& Error) {
  THistoryRun Run;
  Run.Result = Result;
  Run.Device = Device;
  return Add(Run, Error);
}

bool THistory::Add(const THistoryRun& Run, std::string& Error) {
  if (!IsOpen()) {
    Error = "The run history is not open.";
    return false;
  }
  if (!Impl->Begin(Error)) return false;
  std::string Marks = "?";
  for (int i = 1; i < StoredColumnCount; ++i) Marks += ", ?";
  TSqlStatement Insert(Impl->Db, std::string("INSERT INTO runs (") + RunColumns + ") VALUES (" + Marks + ")");
  Insert.Bind(RunValues(Run));
  if (!Impl->Patiently(Insert, Error)) {
    Impl->Rollback();
    return false;
  }
  return Impl->Commit(Error);
}

std::vector<THistoryRun> THistory::Runs(const THistoryFilter& Filter) {
  std::vector<THistoryRun> Found;
  if (!IsOpen()) return Found;
  TSqlStatement Query(Impl->Db, std::string("SELECT id, ") + RunColumns +
                                    " FROM runs WHERE (length(?) = 0 OR test = ?) AND "
                                    "(length(?) = 0 OR device = ? OR mount_point = ? OR model = ?) ORDER BY id");
  Query.Bind({Filter.Test, Filter.Test, Filter.Device, Filter.Device, Filter.Device, Filter.Device});
  // How a run ran lies in its settings' JSON: it is read before it is compared.
  Impl->ForEachRow(Query, [&Found, &Filter](const TSqlStatement& Row) {
    THistoryRun Run = ReadRun(Row);
    if (PassesModeFilter(Run, Filter)) Found.push_back(std::move(Run));
  });
  return Found;
}

bool THistory::Delete(const std::vector<std::int64_t>& Ids, std::string& Error) {
  if (!IsOpen()) {
    Error = "The run history is not open.";
    return false;
  }
  if (!Impl->Begin(Error)) return false;
  TSqlStatement Remove(Impl->Db, "DELETE FROM runs WHERE id = ?");
  for (std::int64_t Id : Ids) {
    Remove.Bind({Id});
    if (!Impl->Patiently(Remove, Error)) {
      Impl->Rollback();
      return false;
    }
  }
  return Impl->Commit(Error);
}

std::vector<std::string> THistory::Devices() {
  std::vector<std::string> Labels;
  if (!IsOpen()) return Labels;
  TSqlStatement Query(Impl->Db, "SELECT DISTINCT device, mount_point, model FROM runs");
  Impl->ForEachRow(Query, [&Labels](const TSqlStatement& Row) {
    std::string Label = DeviceLabel({Row.Bytes(1), "", Row.Bytes(0), Row.Bytes(2)});
    if (!Label.empty()) Labels.push_back(std::move(Label));
  });
  std::sort(Labels.begin(), Labels.end());
  Labels.erase(std::unique(Labels.begin(), Labels.end()), Labels.end());
  return Labels;
}

namespace {

TStoreOutcome NotStored(const THistory& History) {
  if (!History.Interrupted()) return TStoreOutcome::Failed;
  Warning("The run was not stored in the run history %1: the wait for another program's lock was interrupted.",
          {History.FileName()});
  return TStoreOutcome::Interrupted;
}

}  // namespace

TStoreOutcome StoreRun(const TBenchmarkResult& Result, const THistoryWait& Wait) {
  THistoryRun Run;
  Run.Result = Result;
  return StoreRun(Run, Wait);
}

TStoreOutcome StoreRun(const THistoryRun& Given, const THistoryWait& Wait) {
  THistory History;
  History.SetWait(Wait);
  if (!History.Open()) return NotStored(History);
  THistoryRun Run = Given;
  const TBenchmarkResult& Result = Run.Result;
  Run.Device = Result.Plan.Test == TBenchmarkTest::Memory ? os::TDeviceFacts{} : os::DeviceFacts(Result.Plan.FileName);
  std::string Error;
  if (History.Add(Run, Error)) return TStoreOutcome::Stored;
  if (History.Interrupted()) return NotStored(History);
  Warning("The run could not be stored in the run history %1: %2", {History.FileName(), Error});
  return TStoreOutcome::Failed;
}
