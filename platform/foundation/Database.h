#pragma once
// An SQLite database file: open and close, transactions, statements with
// bound parameters (never text spliced into SQL) and result rows read by
// column name. One thread at a time per object.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qvb::fnd {

// A bound parameter: NULL, a 64-bit integer, a real or a text.
using DatabaseValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// The rows of a query, one at a time; it holds its statement until it goes.
class DatabaseRows {
 public:
  explicit DatabaseRows(sqlite3_stmt* statement);
  DatabaseRows(DatabaseRows&&) noexcept;
  DatabaseRows& operator=(DatabaseRows&&) noexcept;
  ~DatabaseRows();

  // Moves to the next row; false after the last one or on an error.
  bool next();
  // The current row's value of the named column; 0 or "" when the column is
  // missing or NULL.
  std::int64_t int64ForColumn(std::string_view name) const;
  std::string textForColumn(std::string_view name) const;
  bool hasColumn(std::string_view name) const { return index(name) >= 0; }

 private:
  int index(std::string_view name) const;
  sqlite3_stmt* statement_ = nullptr;
};

class Database {
 public:
  explicit Database(std::filesystem::path path) : path_(std::move(path)) {}
  ~Database() { close(); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (creating the file when missing); false when it cannot be opened
  // or is no database.
  bool open();
  void close();
  bool isOpen() const { return db_ != nullptr; }

  bool beginTransaction() { return executeUpdate("BEGIN IMMEDIATE"); }
  bool commit() { return executeUpdate("COMMIT"); }
  bool rollback() { return executeUpdate("ROLLBACK"); }

  // Runs one statement with `params` bound to its "?" in order; true when it
  // ran to the end.
  bool executeUpdate(std::string_view sql, const std::vector<DatabaseValue>& params = {});
  // The rows of one query; nullopt when it does not prepare or bind.
  std::optional<DatabaseRows> executeQuery(std::string_view sql,
                                           const std::vector<DatabaseValue>& params = {});
  // The text of the last failure.
  std::string lastErrorMessage() const;

 private:
  sqlite3_stmt* prepare(std::string_view sql, const std::vector<DatabaseValue>& params);

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
};

}  // namespace qvb::fnd
