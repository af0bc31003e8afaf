// PostgreSQL back end: one connection per session, every statement prepared
// once per connection and run with text parameters.
#include <libpq-fe.h>

#include <unordered_map>

#include "db/Database.h"

namespace lumi::server {
namespace {

// '?' placeholders become $1, $2, ... (our statements quote no '?').
std::string numberPlaceholders(const std::string& sql) {
  std::string out;
  out.reserve(sql.size() + 8);
  int n = 0;
  // Each single quote flips the state, so a doubled '' inside a literal flips it twice and leaves
  // it right. "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2".
  bool quoted = false;
  for (char c : sql) {
    if (c == '\'') quoted = !quoted;
    if (c == '?' && !quoted) {
      out += '$';
      out += std::to_string(++n);
    } else {
      out += c;
    }
  }
  return out;
}

// Owns one PGresult and clears it on every way out, exceptions included. Copying is deleted
// because two owners would clear the same result twice; PQclear accepts null.
class PgResult {
 public:
  explicit PgResult(PGresult* r) : r_(r) {}
  ~PgResult() { PQclear(r_); }
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;
  PGresult* get() const { return r_; }

 private:
  PGresult* r_;
};

class PostgresSession : public DbSession {
 public:
  PostgresSession(const std::string& url, const DatabaseOptions& options) : conn_(PQconnectdb(url.c_str())) {
    if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
      // The message lives inside the connection, so it is copied before PQfinish frees it. A
      // constructor that throws gets no destructor call, which is why the connection is closed by
      // hand here.
      const std::string why = conn_ != nullptr ? PQerrorMessage(conn_) : "out of memory";
      PQfinish(conn_);
      conn_ = nullptr;
      throw DbError("cannot connect to " + Database::Redact(url) + ": " + trimmed(why));
    }
    exec("SET client_min_messages = warning");
    // Numbers from the settings, never from a client.
    exec(("SET statement_timeout = " + std::to_string(options.statementTimeoutMs)).c_str());
    exec(("SET lock_timeout = " + std::to_string(options.lockTimeoutMs)).c_str());
  }

  ~PostgresSession() override {
    if (conn_ != nullptr) PQfinish(conn_);
  }

  std::vector<DbRow> query(const std::string& sql, const std::vector<DbValue>& params) override {
    // Results are asked for in text format, so an integer column arrives in the row as a string
    // such as "42", not as an int64_t. Only NULL gets a different alternative, std::monostate.
    PgResult result(run(sql, params));
    std::vector<DbRow> rows;
    const int n = PQntuples(result.get());
    const int columns = PQnfields(result.get());
    rows.reserve(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
      DbRow row;
      row.values.reserve(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        // PQgetvalue gives an empty string for NULL too; this test is what keeps the two apart.
        if (PQgetisnull(result.get(), r, c)) {
          row.values.emplace_back(std::monostate{});
        } else {
          row.values.emplace_back(std::string(PQgetvalue(result.get(), r, c), static_cast<size_t>(PQgetlength(result.get(), r, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  int64_t execute(const std::string& sql, const std::vector<DbValue>& params) override {
    PgResult result(run(sql, params));
    const char* count = PQcmdTuples(result.get());
    // libpq gives an empty string for commands that count no rows, such as CREATE TABLE, and
    // std::stoll would throw on it.
    return count != nullptr && count[0] != '\0' ? std::stoll(count) : 0;
  }

  // BEGIN goes out with the transaction's first statement, in one round trip.
  void begin(bool /*write*/) override { beginPending_ = true; }
  void commit() override {
    // A transaction without statements never reached the server, so there is nothing to commit,
    // and the flag must not leak into the session's next use.
    if (beginPending_) {
      beginPending_ = false;  // nothing ran
      return;
    }
    exec("COMMIT");
  }
  void rollback() noexcept override {
    beginPending_ = false;
    // Calls PQexec directly because run() can throw and this method is noexcept. An idle status
    // means that no transaction is open on the server, for instance when BEGIN was never sent. The
    // outcome is dropped; a lost connection shows up in healthy().
    if (conn_ != nullptr && PQtransactionStatus(conn_) != PQTRANS_IDLE) PQclear(PQexec(conn_, "ROLLBACK"));
  }
  bool healthy() const override { return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK; }

 private:
  static std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }

  void exec(const char* sql) { PgResult r(run(sql, {})); }

  // Takes ownership of result, which may be null, and clears it before throwing. The state and
  // message are copied first because they point into it. With no result, or one without a message,
  // the connection's own error text is used.
  [[noreturn]] void fail(PGresult* result, const std::string& sql) {
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string sqlstate = state != nullptr ? state : "";
    std::string why = trimmed(result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
    if (why.empty()) why = trimmed(PQerrorMessage(conn_));
    PQclear(result);
    // 40001 serialization failure, 40P01 deadlock: the transaction may run again.
    const bool retryable = sqlstate.rfind("40", 0) == 0;
    throw DbError("postgresql: " + why + (sqlstate.empty() ? "" : " [" + sqlstate + "]") + " in: " + sql.substr(0, 80), retryable);
  }

  // Every statement passes through here except ROLLBACK and the pipelined BEGIN. The caller must
  // clear the returned result, which is never null: failures leave through fail().
  PGresult* run(const std::string& sql, const std::vector<DbValue>& params) {
    if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) throw DbError("postgresql: connection lost");
    std::string name;
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
      // Entries are never removed, so the size gives a fresh name each time: s1, s2, s3. The entry
      // is added only after the server accepted the statement, and ROLLBACK does not undo a
      // prepare, so map and connection stay in step.
      name = "s" + std::to_string(prepared_.size() + 1);
      PGresult* prep = PQprepare(conn_, name.c_str(), numberPlaceholders(sql).c_str(), static_cast<int>(params.size()), nullptr);
      if (prep == nullptr || PQresultStatus(prep) != PGRES_COMMAND_OK) fail(prep, sql);
      PQclear(prep);
      prepared_.emplace(sql, name);
    } else {
      name = it->second;
    }
    // texts owns the strings that values points into. It gets its full size here and must not grow
    // afterwards, or the pointers would dangle before libpq reads them.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (size_t i = 0; i < params.size(); ++i) {
      const DbValue& v = params[i];
      if (const auto* n = std::get_if<int64_t>(&v)) {
        texts[i] = std::to_string(*n);
      } else if (const auto* d = std::get_if<double>(&v)) {
        texts[i] = std::to_string(*d);
      } else if (const auto* s = std::get_if<std::string>(&v)) {
        texts[i] = *s;
      } else {
        // Leaves the pointer null, which libpq sends as SQL NULL; an empty string has a pointer
        // and stays an empty string.
        continue;
      }
      values[i] = texts[i].c_str();
    }
    PGresult* result = nullptr;
    if (beginPending_) {
      // Must be cleared before the call: the fallback in beginAndRun sends BEGIN through run()
      // again, which would otherwise find the flag still set and recurse without end.
      beginPending_ = false;
      result = beginAndRun(name, values);
    } else {
      result = PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
    }
    const ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) fail(result, sql);
    return result;
  }

  // BEGIN and the prepared statement sent together (libpq's pipeline mode);
  // returns the statement's result, or nullptr when the exchange failed.
  PGresult* beginAndRun(const std::string& name, const std::vector<const char*>& values) {
    // If the connection cannot enter pipeline mode, the same work is done in two round trips.
    if (PQenterPipelineMode(conn_) != 1) {
      exec("BEGIN");
      return PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
    }
    // Pipeline mode uses the extended query protocol, hence PQsendQueryParams even for a BEGIN
    // without parameters. After an error the server skips commands up to the sync, so the
    // statement cannot run outside a transaction when BEGIN fails.
    const bool sent = PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                      PQsendQueryPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0) == 1 &&
                      PQpipelineSync(conn_) == 1;
    PGresult* statement = nullptr;
    bool beginFailed = false;
    if (sent) {
      // BEGIN's result, the statement's, then the sync; each command's results end with a null.
      for (int command = 0; command < 2; ++command) {
        while (PGresult* r = PQgetResult(conn_)) {
          if (command == 0) {
            beginFailed = beginFailed || PQresultStatus(r) != PGRES_COMMAND_OK;
            PQclear(r);
          } else if (statement == nullptr) {
            statement = r;
          } else {
            PQclear(r);
          }
        }
      }
      // The sync result has to be consumed as well, because libpq refuses to leave pipeline mode
      // while results are outstanding.
      while (PGresult* r = PQgetResult(conn_)) {
        const bool synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (synced) break;
      }
    }
    PQexitPipelineMode(conn_);
    // An aborted result only says that the statement was skipped. Returning null instead makes
    // run() report the connection's error text.
    if (beginFailed && statement != nullptr && PQresultStatus(statement) == PGRES_PIPELINE_ABORTED) {
      PQclear(statement);
      statement = nullptr;
    }
    return statement;
  }

  PGconn* conn_ = nullptr;
  // Set from begin() until the first statement, a commit or a rollback.
  bool beginPending_ = false;
  // Maps the SQL as written, with its '?', to the statement's name on this connection. A new
  // session starts empty, since prepared names belong to one connection.
  std::unordered_map<std::string, std::string> prepared_;
};

}  // namespace

std::unique_ptr<DbSession> OpenPostgresSession(const std::string& url, const DatabaseOptions& options) {
  return std::make_unique<PostgresSession>(url, options);
}

}  // namespace lumi::server
