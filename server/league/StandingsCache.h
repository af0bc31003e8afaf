#pragma once
// What SYNC_STATS3 reads, kept in memory so that a network thread answers it
// without the database: the accounts it was asked for (league, secret's
// hash, base points, variation) and each league's title, times and players.
// A league's rows are worked out, sorted and encoded once a second (the
// simulated players' points move with the clock) and shared by every
// request of that second.
//
// Never stale across a write: every write is bracketed by a Writing, which
// drops what it changed once it has committed, and a read of the database
// is not kept when a write of the same account or league ended after the
// read began (one still under way drops it at its end). Entries also go
// after maxAge, so a write by another server on the same database shows
// within that time.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "util/Message.h"

namespace lumi::server {

class StandingsCache {
 public:
  struct Account {
    int64_t id = 0;
    int64_t leagueId = 0;
    int64_t basePoints = 0;
    std::string variation;
    std::string secretHash;
  };
  struct Player {
    int64_t userId = 0;  // 0 for a simulated player
    uint64_t seed = 0;   // a simulated player's
    std::string name;
    int64_t points = 0;  // a real player's league points
  };
  struct League {
    std::string title;
    int64_t started = 0, ends = 0, freezes = 0;
    // The real players by id, then the simulated ones as the database lists
    // them: the order equal points keep.
    std::vector<Player> players;
  };

  explicit StandingsCache(std::chrono::milliseconds maxAge) : maxAge_(maxAge) {}

  // Taken before a read of the database whose result may be kept.
  uint64_t readBegins() const { return generation_.load(); }
  // Kept only when no write of this account or league ended since `since`.
  void fill(uint64_t since, const std::string& username, const Account& account, const League& league);

  // The standings block (encodeStandings' bytes) for the account at `now`
  // (Unix seconds), when all it needs is here and the secret is the
  // account's; nullopt sends the request to the database.
  std::optional<Bytes> standings(const std::string& username, const std::string& variation, const std::string& secret, int64_t now);

  // Brackets a write: what it names is dropped at its end; everything is
  // when it says so or when it ends without committed() (a failure).
  class Writing {
   public:
    explicit Writing(StandingsCache& cache) : cache_(cache) {}
    ~Writing();
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;
    void account(const std::string& username) { accounts_.push_back(username); }
    void league(int64_t id) { leagues_.push_back(id); }
    void everything() { everything_ = true; }
    // It went through, or changed nothing: only what was named need go.
    void committed() { committed_ = true; }

   private:
    StandingsCache& cache_;
    std::vector<std::string> accounts_;
    std::vector<int64_t> leagues_;
    bool everything_ = false;
    bool committed_ = false;
  };

  size_t accounts() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Rows {
    int64_t second = 0;
    // Sorted by points (ties in the players' order), each row encoded.
    std::vector<std::pair<int64_t, Bytes>> rows;
  };
  struct LeagueEntry {
    League league;
    int step = 0;
    Clock::time_point filled;
    std::shared_ptr<const Rows> rows;
  };
  struct AccountEntry {
    Account account;
    Clock::time_point filled;
  };
  std::shared_ptr<const Rows> rowsAt(LeagueEntry& entry, int64_t now);
  void sweep(Clock::time_point now);

  std::chrono::milliseconds maxAge_;
  std::atomic<uint64_t> generation_{0};
  mutable std::mutex mutex_;
  std::unordered_map<std::string, AccountEntry> accounts_;
  std::unordered_map<int64_t, LeagueEntry> leagues_;
  // When the last write of each ended (a generation), and of everything.
  std::unordered_map<std::string, uint64_t> accountWrites_;
  std::unordered_map<int64_t, uint64_t> leagueWrites_;
  uint64_t everythingWritten_ = 0;
  uint64_t fills_ = 0;
};

}  // namespace lumi::server
