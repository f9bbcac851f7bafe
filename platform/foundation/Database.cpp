/*
 * Wraps an SQLite connection and its statements so that each handle has one owner. Both ways of
 * running SQL go through prepare, which compiles the text and binds the parameters, or finalizes
 * the statement and answers nullptr. executeUpdate then steps and finalizes the statement itself,
 * while executeQuery hands it to a DatabaseRows, which finalizes it when destroyed. A query
 * therefore does no stepping until next is called, and columns are read only after next has
 * answered true.
 */
#include "foundation/Database.h"

#include <sqlite3.h>

#include <type_traits>
#include <utility>

#include "foundation/Log.h"

namespace qvb::fnd {

DatabaseRows::DatabaseRows(sqlite3_stmt* statement) : statement_(statement) {}
DatabaseRows::DatabaseRows(DatabaseRows&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)) {}
DatabaseRows& DatabaseRows::operator=(DatabaseRows&& other) noexcept {
  // Without this test a self-move would finalize the statement and then keep the dead pointer.
  if (this != &other) {
    sqlite3_finalize(statement_);
    statement_ = std::exchange(other.statement_, nullptr);
  }
  return *this;
}
DatabaseRows::~DatabaseRows() { sqlite3_finalize(statement_); }

bool DatabaseRows::next() { return statement_ && sqlite3_step(statement_) == SQLITE_ROW; }

int DatabaseRows::index(std::string_view name) const {
  if (!statement_) return -1;
  int count = sqlite3_column_count(statement_);
  for (int i = 0; i < count; ++i) {
    const char* column = sqlite3_column_name(statement_, i);
    // The length-limited comparison alone would let "id" match a column "identity"; the terminator
    // check makes the whole name count. The first match wins when two columns share a name.
    if (column && sqlite3_strnicmp(column, name.data(), static_cast<int>(name.size())) == 0 &&
        column[name.size()] == '\0')
      return i;
  }
  return -1;
}

std::int64_t DatabaseRows::int64ForColumn(std::string_view name) const {
  int i = index(name);
  return i < 0 ? 0 : sqlite3_column_int64(statement_, i);
}

std::string DatabaseRows::textForColumn(std::string_view name) const {
  int i = index(name);
  if (i < 0) return {};
  // The text is asked for before its length: the call may convert the value to UTF-8, and
  // sqlite3_column_bytes then counts the converted bytes.
  const unsigned char* text = sqlite3_column_text(statement_, i);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement_, i)));
}

bool Database::open() {
  if (db_) return true;
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite usually leaves a handle even when opening fails. It holds the reason, so the message
    // is read before close drops it.
    log("database: cannot open " + path_.filename().string() + ": " + lastErrorMessage());
    close();
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  // A file that is no database fails here rather than at the first statement.
  if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    log("database: " + path_.filename().string() + " is no database: " + lastErrorMessage());
    close();
    return false;
  }
  return true;
}

void Database::close() {
  // The v2 close lets rows still in use outlive this call: SQLite keeps the connection until their
  // last statement is finalized.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

std::string Database::lastErrorMessage() const { return db_ ? sqlite3_errmsg(db_) : "not open"; }

sqlite3_stmt* Database::prepare(std::string_view sql, const std::vector<DatabaseValue>& params) {
  if (!db_) return nullptr;
  sqlite3_stmt* statement = nullptr;
  // SQL that is empty or only a comment compiles without an error but yields no statement, so that
  // counts as failure too.
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK ||
      !statement) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    // SQLite numbers parameters from 1, so params[0] goes to the first "?".
    int at = static_cast<int>(i + 1);
    int rc = std::visit(
        [&](const auto& v) -> int {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::nullptr_t>) {
            return sqlite3_bind_null(statement, at);
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            return sqlite3_bind_int64(statement, at, v);
          } else if constexpr (std::is_same_v<T, double>) {
            return sqlite3_bind_double(statement, at, v);
          } else {
            // SQLite takes its own copy, because the caller's params may be gone by the time the
            // rows are stepped.
            return sqlite3_bind_text64(statement, at, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
          }
        },
        params[i]);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(statement);
      return nullptr;
    }
  }
  return statement;
}

bool Database::executeUpdate(std::string_view sql, const std::vector<DatabaseValue>& params) {
  sqlite3_stmt* statement = prepare(sql, params);
  if (!statement) return false;
  int rc;
  // Rows the statement returns are passed over, so that it runs to its end.
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
  }
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE;
}

std::optional<DatabaseRows> Database::executeQuery(std::string_view sql,
                                                   const std::vector<DatabaseValue>& params) {
  sqlite3_stmt* statement = prepare(sql, params);
  if (!statement) return std::nullopt;
  return DatabaseRows(statement);
}

}  // namespace qvb::fnd
