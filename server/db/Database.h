#pragma once
// Storage for the league server behind one interface: sessions that run SQL
// with bound parameters only, a bounded pool of them, and transactions that
// are retried when the database asks for it. Two back ends: SQLite (WAL) and
// PostgreSQL. The statements themselves are written once, in the SQL both
// understand; only the schema differs.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace lumi::server {

using DbValue = std::variant<std::monostate, int64_t, double, std::string>;

class DbRow {
 public:
  std::vector<DbValue> values;
  bool isNull(size_t i) const;
  int64_t integer(size_t i) const;
  double real(size_t i) const;
  std::string text(size_t i) const;
};

class DbError : public std::runtime_error {
 public:
  explicit DbError(const std::string& what, bool retryable = false) : std::runtime_error(what), retryable(retryable) {}
  // A conflict between concurrent transactions: running it again may succeed.
  bool retryable;
};

enum class Dialect { Sqlite, Postgres };

struct DatabaseOptions {
  // Sessions, and so statements, at once.
  size_t poolSize = 4;
  // A statement running longer is cancelled (DbError).
  int statementTimeoutMs = 5000;
  // Waiting longer for a lock held by another session fails the statement.
  int lockTimeoutMs = 5000;
};

class DbSession {
 public:
  virtual ~DbSession() = default;
  // Statements use '?' for parameters, in both back ends.
  virtual std::vector<DbRow> query(const std::string& sql, const std::vector<DbValue>& params = {}) = 0;
  // Returns the number of rows changed.
  virtual int64_t execute(const std::string& sql, const std::vector<DbValue>& params = {}) = 0;
  // write: the transaction will write (SQLite takes the write lock at once,
  // so two writers never deadlock upgrading).
  virtual void begin(bool write) = 0;
  virtual void commit() = 0;
  virtual void rollback() noexcept = 0;
  // False once the connection is lost; the pool then drops it.
  virtual bool healthy() const { return true; }
};

class Database {
 public:
  using Factory = std::function<std::unique_ptr<DbSession>()>;
  Database(Dialect dialect, Factory factory, size_t poolSize, std::string description);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // A session for one piece of work, back to the pool when the lease ends.
  class Lease {
   public:
    Lease(Database* db, std::unique_ptr<DbSession> session) : db_(db), session_(std::move(session)) {}
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    DbSession& operator*() const { return *session_; }
    DbSession* operator->() const { return session_.get(); }

   private:
    Database* db_;
    std::unique_ptr<DbSession> session_;
  };
  Lease acquire();

  // Runs f(session) inside a transaction; commits when it returns, rolls
  // back when it throws, and runs it again (a few times) on a retryable error.
  template <typename F>
  auto transaction(bool write, F&& f) -> decltype(f(std::declval<DbSession&>()));

  Dialect dialect() const { return dialect_; }
  // The database named without any password.
  const std::string& description() const { return description_; }

  // "sqlite:PATH" or "postgresql://..." (also "postgres://"). Opens one
  // session at once so a bad address fails here. Throws DbError.
  static std::unique_ptr<Database> Open(const std::string& url, size_t poolSize);
  static std::unique_ptr<Database> Open(const std::string& url, const DatabaseOptions& options);
  // The URL with any password replaced by "***".
  static std::string Redact(const std::string& url);

 private:
  void release(std::unique_ptr<DbSession> session);

  Dialect dialect_;
  Factory factory_;
  size_t poolSize_;
  std::string description_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<DbSession>> idle_;
  size_t created_ = 0;
};

template <typename F>
auto Database::transaction(bool write, F&& f) -> decltype(f(std::declval<DbSession&>())) {
  constexpr int ATTEMPTS = 5;
  for (int attempt = 1;; ++attempt) {
    Lease session = acquire();
    session->begin(write);
    try {
      if constexpr (std::is_void_v<decltype(f(*session))>) {
        f(*session);
        session->commit();
        return;
      } else {
        auto result = f(*session);
        session->commit();
        return result;
      }
    } catch (const DbError& e) {
      session->rollback();
      if (!e.retryable || attempt == ATTEMPTS) throw;
    } catch (...) {
      session->rollback();
      throw;
    }
  }
}

std::unique_ptr<DbSession> OpenSqliteSession(const std::string& path, const DatabaseOptions& options = {});
std::unique_ptr<DbSession> OpenPostgresSession(const std::string& url, const DatabaseOptions& options = {});

}  // namespace lumi::server
