#include "app/history/uSqlite.h"

#include <sqlite3.h>

#include <type_traits>

TSqlConnection::~TSqlConnection() { Close(); }

bool TSqlConnection::Open(const std::string& FileName, std::string& Error) {
  Close();
  // One thread uses a connection, so SQLite's own locking between threads is spared.
  const int Code =
      sqlite3_open_v2(FileName.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (Code == SQLITE_OK) return true;
  // A failed open still hands out a connection (unless memory ran out) that holds the reason.
  Error = Db ? sqlite3_errmsg(Db) : sqlite3_errstr(Code);
  Close();
  return false;
}

void TSqlConnection::Close() {
  // The _v2 form closes once the last statement is finalised instead of failing.
  sqlite3_close_v2(Db);
  Db = nullptr;
}

TSqlStatement::TSqlStatement(const TSqlConnection& Connection, std::string Text)
    : Db(Connection.Handle()), Sql(std::move(Text)) {}

TSqlStatement::~TSqlStatement() { sqlite3_finalize(Statement); }

void TSqlStatement::Bind(std::vector<TSqlValue> NewValues) { Values = std::move(NewValues); }

TSqlStep TSqlStatement::Run() {
  if (!Db) {
    ErrorText = "the database is not open";
    return Last = TSqlStep::Failed;
  }
  if (!Statement) {
    const int Code = sqlite3_prepare_v2(Db, Sql.c_str(), int(Sql.size()), &Statement, nullptr);
    if (Code != SQLITE_OK) return Ended(Code);
  }
  sqlite3_reset(Statement);
  sqlite3_clear_bindings(Statement);
  for (std::size_t i = 0; i < Values.size(); ++i) {
    const int Place = int(i + 1);
    const int Code = std::visit(
        [this, Place](const auto& Value) {
          if constexpr (std::is_same_v<std::decay_t<decltype(Value)>, std::int64_t>)
            return sqlite3_bind_int64(Statement, Place, Value);
          else
            return sqlite3_bind_blob64(Statement, Place, Value.data(), Value.size(), SQLITE_TRANSIENT);
        },
        Values[i]);
    if (Code != SQLITE_OK) return Ended(Code);
  }
  return Ended(sqlite3_step(Statement));
}

TSqlStep TSqlStatement::Next() {
  if (Last != TSqlStep::Row) return Last;
  return Ended(sqlite3_step(Statement));
}

TSqlStep TSqlStatement::Ended(int Code) {
  if (Code == SQLITE_ROW) return Last = TSqlStep::Row;
  // Taken before the reset, which may put another text in its place.
  if (Code != SQLITE_DONE) ErrorText = sqlite3_errmsg(Db);
  // A statement left in the middle of its rows would keep the file locked for others.
  if (Statement) sqlite3_reset(Statement);
  if (Code == SQLITE_DONE) return Last = TSqlStep::Done;
  // Extended codes (SQLITE_BUSY_SNAPSHOT, ...) keep the primary code in the low byte.
  const int Primary = Code & 0xFF;
  return Last = Primary == SQLITE_BUSY || Primary == SQLITE_LOCKED ? TSqlStep::Busy : TSqlStep::Failed;
}

std::int64_t TSqlStatement::Int(int Column) const { return sqlite3_column_int64(Statement, Column); }

std::string TSqlStatement::Bytes(int Column) const {
  // The pointer first, then the size: that order leaves the value as it is stored.
  const auto* Data = static_cast<const char*>(sqlite3_column_blob(Statement, Column));
  const int Size = sqlite3_column_bytes(Statement, Column);
  return Data ? std::string(Data, std::size_t(Size)) : std::string();
}
