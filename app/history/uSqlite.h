// The run history's hold on SQLite's own C library: a connection and its
// statements, texts in and out as their bytes, and a lock told apart from a failure.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A value for a "?" of a statement: a whole number, or bytes, which are stored
// as a BLOB so that a text need not be valid UTF-8.
using TSqlValue = std::variant<std::int64_t, std::string>;

class TSqlConnection {
 public:
  TSqlConnection() = default;
  ~TSqlConnection();
  TSqlConnection(const TSqlConnection&) = delete;
  TSqlConnection& operator=(const TSqlConnection&) = delete;

  // Opens FileName, making the file when it is missing; SQLite writes nothing
  // into it before the first change. SQLite's own wait for a lock stays off: a
  // statement meets another program's lock as TSqlStep::Busy at once.
  // False with Error when the file cannot be opened.
  bool Open(const std::string& FileName, std::string& Error);
  void Close();
  bool IsOpen() const { return Db != nullptr; }
  sqlite3* Handle() const { return Db; }

 private:
  sqlite3* Db = nullptr;
};

// What running a statement or moving to its next row ended with. Busy: another
// program holds the lock that it needs; running it again may succeed.
enum class TSqlStep : std::uint8_t { Row, Done, Busy, Failed };

// One statement; it is compiled at its first run, so a lock met while SQLite
// reads the layout is Busy like any other.
class TSqlStatement {
 public:
  TSqlStatement(const TSqlConnection& Connection, std::string Sql);
  ~TSqlStatement();
  TSqlStatement(const TSqlStatement&) = delete;
  TSqlStatement& operator=(const TSqlStatement&) = delete;

  // The values of its "?"s in order, from the next run on.
  void Bind(std::vector<TSqlValue> Values);
  // Runs it from the start with the values bound: Row when the first row is
  // there to read. Done and a failure release what it holds at once.
  TSqlStep Run();
  // The next row of a statement that gave Row.
  TSqlStep Next();
  bool HasRow() const { return Last == TSqlStep::Row; }
  // The columns of the row, counted from 0. A column that holds no number
  // reads as 0 (NULL) or as SQLite converts it; a number as its digits.
  std::int64_t Int(int Column) const;
  std::string Bytes(int Column) const;
  // SQLite's words for the last failure or lock ("database is locked").
  const std::string& Error() const { return ErrorText; }

 private:
  TSqlStep Ended(int Code);

  sqlite3* Db;
  std::string Sql;
  sqlite3_stmt* Statement = nullptr;
  std::vector<TSqlValue> Values;
  TSqlStep Last = TSqlStep::Done;
  std::string ErrorText;
};
