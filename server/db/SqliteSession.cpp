// SQLite back end: one connection per session, WAL so that readers never wait
// for the writer, prepared statements kept per connection.
#include <sqlite3.h>

#include <chrono>
#include <unordered_map>

#include "db/Database.h"

namespace lumi::server {
namespace {

// Runs every statement through query(), which sets the deadline, binds through prepare() and steps
// to the end. SQLite's own locking is off for this connection, so one thread at a time may use a
// session.
class SqliteSession : public DbSession {
 public:
  SqliteSession(const std::string& path, const DatabaseOptions& options) : statementTimeout_(options.statementTimeoutMs) {
    const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      // A failed open can still leave a handle that holds the message, so the text is read before
      // the handle is closed.
      const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      db_ = nullptr;
      throw DbError("cannot open " + path + ": " + why);
    }
    // Waits for another writer (this process or another) instead of failing at once.
    sqlite3_busy_timeout(db_, options.lockTimeoutMs);
    // Checked every few thousand steps of the engine: a statement past its
    // time is interrupted.
    sqlite3_progress_handler(db_, 4000, &SqliteSession::overTime, this);
    auto mode = query("PRAGMA journal_mode=WAL", {});
    if (mode.empty() || mode[0].text(0) != "wal") {
      sqlite3_close(db_);
      db_ = nullptr;
      throw DbError("cannot switch " + path + " to WAL mode");
    }
    // With WAL, NORMAL survives a crash of the server; only a power cut can
    // lose the last commits, and every points report carries the whole total.
    exec("PRAGMA synchronous=NORMAL");
  }

  ~SqliteSession() override {
    // Statements go first: sqlite3_close refuses to close a connection that still has some.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    if (db_ != nullptr) sqlite3_close(db_);
  }

  std::vector<DbRow> query(const std::string& sql, const std::vector<DbValue>& params) override {
    // Each call gets a fresh time limit, which overTime() reads while the engine runs.
    deadline_ = std::chrono::steady_clock::now() + statementTimeout_;
    sqlite3_stmt* stmt = prepare(sql, params);
    std::vector<DbRow> rows;
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        DbRow row;
        const int n = sqlite3_column_count(stmt);
        row.values.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
          // SQLite types each value, not each column, so the type is asked for again in every row.
          switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER: row.values.emplace_back(static_cast<int64_t>(sqlite3_column_int64(stmt, i))); break;
            case SQLITE_FLOAT: row.values.emplace_back(sqlite3_column_double(stmt, i)); break;
            case SQLITE_NULL: row.values.emplace_back(std::monostate{}); break;
            default: {
              // Text and blobs both land here. The text call must come before the size call, as it
              // may convert the value and change its length.
              const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
              const int size = sqlite3_column_bytes(stmt, i);
              row.values.emplace_back(std::string(text != nullptr ? text : "", static_cast<size_t>(size)));
            }
          }
        }
        rows.push_back(std::move(row));
        continue;
      }
      // Done on success and failure alike: it ends the statement's hold on the database and makes
      // the cached statement ready for its next run.
      sqlite3_reset(stmt);
      if (rc == SQLITE_DONE) return rows;
      fail(rc, sql);
    }
  }

  int64_t execute(const std::string& sql, const std::vector<DbValue>& params) override {
    query(sql, params);
    // SQLite reports the count of the latest INSERT, UPDATE or DELETE, so the value has meaning
    // only after one of those.
    return sqlite3_changes64(db_);
  }

  void begin(bool write) override { exec(write ? "BEGIN IMMEDIATE" : "BEGIN"); }
  void commit() override { exec("COMMIT"); }
  void rollback() noexcept override {
    // Some errors make SQLite roll back by itself; autocommit is then on again and a second
    // ROLLBACK would be an error.
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

 private:
  static int overTime(void* self) {
    // A non-zero answer interrupts the running statement. That error is neither BUSY nor LOCKED,
    // so fail() makes it non-retryable.
    return std::chrono::steady_clock::now() > static_cast<SqliteSession*>(self)->deadline_ ? 1 : 0;
  }

  void exec(const char* sql) { query(sql, {}); }

  [[noreturn]] void fail(int rc, const std::string& sql) {
    // The low byte of an extended code is its primary code: 517, a busy snapshot, gives 5,
    // SQLITE_BUSY.
    const int primary = rc & 0xFF;
    const bool retryable = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    throw DbError(std::string("sqlite: ") + sqlite3_errmsg(db_) + " in: " + sql.substr(0, 80), retryable);
  }

  sqlite3_stmt* prepare(const std::string& sql, const std::vector<DbValue>& params) {
    sqlite3_stmt* stmt = nullptr;
    auto it = statements_.find(sql);
    if (it != statements_.end()) {
      stmt = it->second;
      // A reset keeps the old bindings, so without this a value from the previous run could stay
      // in a parameter not bound this time.
      sqlite3_clear_bindings(stmt);
    } else {
      // No tail pointer is asked for, so only the first statement in the string is compiled. Pass
      // one statement per call.
      const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
      if (rc != SQLITE_OK) fail(rc, sql);
      statements_.emplace(sql, stmt);
    }
    for (size_t i = 0; i < params.size(); ++i) {
      const int index = static_cast<int>(i) + 1;
      int rc = SQLITE_OK;
      const DbValue& v = params[i];
      if (const auto* n = std::get_if<int64_t>(&v)) {
        rc = sqlite3_bind_int64(stmt, index, *n);
      } else if (const auto* d = std::get_if<double>(&v)) {
        rc = sqlite3_bind_double(stmt, index, *d);
      } else if (const auto* s = std::get_if<std::string>(&v)) {
        // SQLite copies the text, because the binding stays on the cached statement after the
        // caller's string is gone.
        rc = sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      } else {
        rc = sqlite3_bind_null(stmt, index);
      }
      // More values than placeholders fail here with a range error; with too few, the remaining
      // placeholders are NULL.
      if (rc != SQLITE_OK) fail(rc, sql);
    }
    return stmt;
  }

  std::chrono::milliseconds statementTimeout_;
  std::chrono::steady_clock::time_point deadline_{};
  sqlite3* db_ = nullptr;
  // Grows by one entry for each distinct SQL text and is emptied only by the destructor, so
  // changing values belong in parameters.
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<DbSession> OpenSqliteSession(const std::string& path, const DatabaseOptions& options) {
  return std::make_unique<SqliteSession>(path, options);
}

}  // namespace lumi::server
