// Signups against a database that already holds many accounts, on SQLite and
// (with LUMI_TEST_POSTGRES_URL) PostgreSQL. The accounts sit in full leagues
// opened during the last day, the case a signup used to read through before
// finding a league with room. Reports the median and 99th percentile of one
// signup besides Google Benchmark's mean.
//   build/bench/server/bench_server --benchmark_filter=Signup
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/Database.h"
#include "db/Schema.h"
#include "league/LeagueService.h"
#include "league/protocol/LeagueProtocol.h"

namespace lumi::server {
namespace {

constexpr int64_t NOW = 1700000000;
constexpr int LEAGUE_SIZE = 25;

struct Built {
  std::unique_ptr<Database> db;
  std::string schema;  // PostgreSQL: dropped at exit
  std::string baseUrl;
  std::filesystem::path file;
};

// Fills the tables straight from SQL (a row generator both back ends know),
// as many accounts as asked, each league full.
void fill(Database& db, int64_t accounts) {
  const int64_t leagues = (accounts + LEAGUE_SIZE - 1) / LEAGUE_SIZE;
  const std::string series = "WITH RECURSIVE n(x) AS (SELECT CAST(1 AS BIGINT) UNION ALL SELECT x + 1 FROM n WHERE x < ?) ";
  db.transaction(true, [&](DbSession& s) {
    // Opened evenly over the last day, so all of them are still open to join.
    s.execute(series +
                  "INSERT INTO leagues (id, title, started_at, ends_at, freezes_at, real_count, room) "
                  "SELECT x, ?, ? - 86000 + (x * 86000) / ?, ? + 600000, ? + 590000, ?, 0 FROM n",
              {leagues, std::string(protocol::DEFAULT_LEAGUE_TITLE), NOW, leagues, NOW, NOW, int64_t{LEAGUE_SIZE}});
    s.execute(series +
                  "INSERT INTO users (id, username, device_id, display_name, created_at, points_total, points_at, league_id, secret_hash) "
                  "SELECT x, 'u' || x, 'device' || x, 'u' || x, ? - 90000, x % 5000, ? - 90000, (x - 1) / ? + 1, 'h' || x FROM n",
              {accounts, NOW, NOW, int64_t{LEAGUE_SIZE}});
    s.execute(series + "INSERT INTO names (name_key, kind, owner_id) SELECT 'u' || x, 0, x FROM n", {accounts});
    // Later ids of the back end's own sequence start past the rows made here.
    if (db.dialect() == Dialect::Postgres) {
      s.query("SELECT setval(pg_get_serial_sequence('users', 'id'), (SELECT MAX(id) FROM users))");
      s.query("SELECT setval(pg_get_serial_sequence('leagues', 'id'), (SELECT MAX(id) FROM leagues))");
    }
  });
  db.acquire()->execute("ANALYZE");
}

Built* database(bool postgres, int64_t accounts) {
  static std::map<std::pair<bool, int64_t>, std::unique_ptr<Built>> built;
  auto& slot = built[{postgres, accounts}];
  if (slot) return slot.get();
  auto b = std::make_unique<Built>();
  std::string url;
  if (postgres) {
    const char* base = std::getenv("LUMI_TEST_POSTGRES_URL");
    if (base == nullptr || base[0] == '\0') return nullptr;
    b->baseUrl = base;
    // Made from digits only.
    b->schema = "lumi_bench_" + std::to_string(::getpid()) + "_" + std::to_string(accounts);
    {
      auto admin = Database::Open(b->baseUrl, 1);
      admin->acquire()->execute("DROP SCHEMA IF EXISTS " + b->schema + " CASCADE");
      admin->acquire()->execute("CREATE SCHEMA " + b->schema);
    }
    url = b->baseUrl + (b->baseUrl.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + b->schema;
  } else {
    b->file = std::filesystem::temp_directory_path() / ("lumi-signup-bench-" + std::to_string(::getpid()) + "-" + std::to_string(accounts) + ".db");
    std::filesystem::remove(b->file);
    url = "sqlite:" + b->file.string();
  }
  DatabaseOptions options;
  options.poolSize = 2;
  // Building a million accounts takes longer than a request may.
  options.statementTimeoutMs = 600000;
  b->db = Database::Open(url, options);
  MigrateSchema(*b->db);
  fill(*b->db, accounts);
  slot = std::move(b);
  return slot.get();
}

void cleanUp() {
  // The built databases are left by a process that ends: remove what it made.
  for (int64_t accounts : {1000, 100000, 1000000}) {
    std::filesystem::path f = std::filesystem::temp_directory_path() / ("lumi-signup-bench-" + std::to_string(::getpid()) + "-" + std::to_string(accounts) + ".db");
    for (const char* tail : {"", "-wal", "-shm"}) std::filesystem::remove(f.string() + tail);
  }
  const char* base = std::getenv("LUMI_TEST_POSTGRES_URL");
  if (base == nullptr || base[0] == '\0') return;
  try {
    auto admin = Database::Open(base, 1);
    for (int64_t accounts : {1000, 100000, 1000000}) {
      admin->acquire()->execute("DROP SCHEMA IF EXISTS lumi_bench_" + std::to_string(::getpid()) + "_" + std::to_string(accounts) + " CASCADE");
    }
  } catch (const std::exception&) {
  }
}
const int cleanUpRegistered = std::atexit(cleanUp);

void BM_Signup(benchmark::State& state) {
  const bool postgres = state.range(0) == 1;
  const int64_t accounts = state.range(1);
  Built* b = database(postgres, accounts);
  if (b == nullptr) {
    state.SkipWithError("set LUMI_TEST_POSTGRES_URL to measure PostgreSQL");
    return;
  }
  LeagueSettings settings;
  LeagueService service(*b->db, settings, [] { return NOW; });
  static int64_t serial = 0;
  std::vector<double> ms;
  for (auto _ : state) {
    const std::string n = std::to_string(++serial);
    const auto start = std::chrono::steady_clock::now();
    const auto outcome = service.createUser("bench-device-" + n, "Signup" + n);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (outcome != LeagueService::Outcome::Ok) state.SkipWithError("signup refused");
  }
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) {
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  }
}
BENCHMARK(BM_Signup)
    ->ArgNames({"postgres", "accounts"})
    ->ArgsProduct({{0, 1}, {1000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400);

}  // namespace
}  // namespace lumi::server
