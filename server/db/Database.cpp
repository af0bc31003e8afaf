#include "db/Database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

namespace lumi::server {
namespace {

// Folders the server makes for its database are its own (0700); folders that
// exist already are left as they are.
void makePrivateFolders(const std::filesystem::path& folder) {
  std::filesystem::path built;
  for (const auto& part : folder) {
    built /= part;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

// A new database file is readable by the server's user alone (0600); SQLite
// gives its -wal and -shm files the mode of the database.
void createPrivateFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

}  // namespace

bool DbRow::isNull(size_t i) const { return i >= values.size() || std::holds_alternative<std::monostate>(values[i]); }

int64_t DbRow::integer(size_t i) const {
  if (i >= values.size()) return 0;
  const DbValue& v = values[i];
  if (const auto* n = std::get_if<int64_t>(&v)) return *n;
  if (const auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
  if (const auto* s = std::get_if<std::string>(&v)) {
    int64_t out = 0;
    std::from_chars(s->data(), s->data() + s->size(), out);
    return out;
  }
  return 0;
}

double DbRow::real(size_t i) const {
  if (i >= values.size()) return 0;
  const DbValue& v = values[i];
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* n = std::get_if<int64_t>(&v)) return static_cast<double>(*n);
  if (const auto* s = std::get_if<std::string>(&v)) return std::strtod(s->c_str(), nullptr);
  return 0;
}

std::string DbRow::text(size_t i) const {
  if (i >= values.size()) return {};
  const DbValue& v = values[i];
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  if (const auto* d = std::get_if<double>(&v)) return std::to_string(*d);
  return {};
}

Database::Database(Dialect dialect, Factory factory, size_t poolSize, std::string description)
    : dialect_(dialect), factory_(std::move(factory)), poolSize_(poolSize == 0 ? 1 : poolSize), description_(std::move(description)) {}

Database::~Database() = default;

Database::Lease::~Lease() {
  if (db_ != nullptr && session_) db_->release(std::move(session_));
}

Database::Lease Database::acquire() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (!idle_.empty()) {
      std::unique_ptr<DbSession> s = std::move(idle_.back());
      idle_.pop_back();
      return Lease(this, std::move(s));
    }
    if (created_ < poolSize_) {
      ++created_;
      lock.unlock();
      try {
        return Lease(this, factory_());
      } catch (...) {
        lock.lock();
        --created_;
        available_.notify_one();
        throw;
      }
    }
    available_.wait(lock);
  }
}

void Database::release(std::unique_ptr<DbSession> session) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (session->healthy()) {
    idle_.push_back(std::move(session));
  } else {
    --created_;
  }
  available_.notify_one();
}

std::string Database::Redact(const std::string& url) {
  std::string out = url;
  // postgresql://user:password@host/...
  const size_t scheme = out.find("://");
  if (scheme != std::string::npos) {
    const size_t at = out.find('@', scheme + 3);
    const size_t colon = out.find(':', scheme + 3);
    if (at != std::string::npos && colon != std::string::npos && colon < at) out = out.substr(0, colon + 1) + "***" + out.substr(at);
  }
  // key=value connection strings and URL parameters.
  for (const char* marker : {"password=", "PASSWORD="}) {
    size_t p = 0;
    while ((p = out.find(marker, p)) != std::string::npos) {
      const size_t start = p + std::string(marker).size();
      size_t end = out.find_first_of(" &", start);
      if (end == std::string::npos) end = out.size();
      out.replace(start, end - start, "***");
      p = start + 3;
    }
  }
  return out;
}

std::unique_ptr<Database> Database::Open(const std::string& url, size_t poolSize) {
  DatabaseOptions options;
  options.poolSize = poolSize;
  return Open(url, options);
}

std::unique_ptr<Database> Database::Open(const std::string& url, const DatabaseOptions& options) {
  const size_t poolSize = options.poolSize;
  std::unique_ptr<Database> db;
  if (url.rfind("sqlite:", 0) == 0) {
    const std::string path = url.substr(7);
    if (path.empty()) throw DbError("sqlite: needs a file path, as in sqlite:/var/lib/lumileague/league.db");
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) makePrivateFolders(parent);
    createPrivateFile(path);
    db = std::make_unique<Database>(
        Dialect::Sqlite, [path, options] { return OpenSqliteSession(path, options); }, poolSize, "sqlite:" + path);
  } else if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
    db = std::make_unique<Database>(
        Dialect::Postgres, [url, options] { return OpenPostgresSession(url, options); }, poolSize, Redact(url));
  } else {
    throw DbError("unknown database address \"" + Redact(url) + "\": use sqlite:PATH or postgresql://...");
  }
  { Lease first = db->acquire(); }
  return db;
}

}  // namespace lumi::server
