#pragma once
// What each league request does to the stored league: users bound to device
// identifiers, leagues of up to 25 players filled with simulated ones, points
// totals, display names, app starts and ad views.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "db/Database.h"
#include "league/LeagueRules.h"
#include "league/RateLimit.h"
#include "league/StandingsCache.h"
#include "league/protocol/LeagueProtocol.h"

namespace lumi::server {

struct LeagueSettings {
  int64_t lengthSeconds = 7 * 86400;
  // The standings stop moving this long before the end.
  int64_t freezeSeconds = 3600;
  // Real players join a league during its first part; later ones get a new one.
  int64_t joinWindowSeconds = 86400;
  // Players per league, real and simulated (the game shows 25 places).
  int size = 25;
  int nameSuggestions = 8;
  // Simulated players of leagues that ended this long ago are let go.
  int64_t keepEndedSeconds = 30 * 86400;
  PointsLimits points;
  // New accounts: at most this many per device a day (kept in storage, so
  // every server counts them) and per address an hour (kept by each server).
  int signupsPerDevicePerDay = 5;
  int signupsPerAddressPerHour = 60;
  // App starts and ad views come from anyone: each address records at most
  // this many of each an hour, and each network (IPv4 /24, IPv6 /64) the
  // second; more are answered as usual and not recorded. Their counts are
  // kept this long.
  int countsPerAddressPerHour = 30;
  int countsPerNetworkPerHour = 300;
  int64_t keepCountsSeconds = 90 * 86400;
  protocol::RemoteParams classic;
  protocol::RemoteParams tournament;
  // How long the standings kept in memory may go unread from the database:
  // a write by another server on the same database shows within this.
  int64_t standingsCacheMs = 1000;
};

class LeagueService {
 public:
  // Unix seconds.
  using Now = std::function<int64_t()>;
  LeagueService(Database& db, LeagueSettings settings, Now now);

  // WrongTitle: the player was placed in the league of the title she earned
  // instead of the one asked for. TooMany: the device or address has made
  // its share of accounts for now. Replayed: the request's counter was taken
  // before or is too old (or it has none, and the account has sent one
  // before); nothing changed.
  enum class Outcome { Ok, Taken, Invalid, UnknownUser, WrongTitle, TooMany, Replayed };
  enum class PointsOutcome { Accepted, Unchanged, UnknownUser, WentDown, Implausible, Replayed };
  // Whether a request may act for an account: Granted when the secret is the
  // account's, or when the account is older than secrets and has none yet.
  enum class Access { Granted, UnknownUser, Refused };

  // Every call may throw DbError when the storage fails. Usernames are
  // compared in their NFC form.
  std::vector<std::string> suggestNames();
  // On Ok, *secret (when given) receives the account's new secret.
  // address: the client's network address, for the signup limit.
  // proof: for a new account, the game's claim (kept as a hash until the
  // account's secret is first used); for an existing one, a new secret is
  // issued to the device it was made on only against its current secret or
  // that unused claim (the reply with the secret was lost). Otherwise Taken.
  Outcome createUser(const std::string& deviceId, const std::string& username, std::string* secret = nullptr,
                     const std::string& address = {}, const std::string& proof = {});
  Access authorise(const std::string& username, const std::string& secret);
  // The title must be the one the player earned: the same while her league
  // runs; once it has ended, one up for places 1 to 5, one down below 20th.
  // counter: the request counter the game sent with a request that changes
  // the account (createNewLeague, updatePoints, changeName). It is taken in
  // the same transaction as the change, so a request whose storage failed
  // may be sent again as it was, and one that went through may not.
  Outcome createNewLeague(const std::string& username, const std::string& title, std::optional<int64_t> counter = std::nullopt);
  // The title createNewLeague accepts for the user; empty for an unknown user.
  std::string earnedTitle(const std::string& username);
  // Nullopt for a user the server does not know.
  // With a secret, the account's secret is checked in the same look-up:
  // *access says Refused (and nullopt comes back) when it does not match.
  std::optional<protocol::Standings> standings(const std::string& username, const std::string& variation,
                                               const std::string* secret = nullptr, Access* access = nullptr);
  // The standings block (encodeStandings' bytes) from memory, without the
  // database, when everything it needs is there and the secret is the
  // account's; nullopt when the request needs standings() instead. Filled
  // by standings() when it is given the secret; never older than the last
  // write through this service.
  std::optional<Bytes> standingsFromMemory(const std::string& username, const std::string& variation, const std::string& secret);
  PointsOutcome updatePoints(const protocol::PointsRecord& record, std::optional<int64_t> counter = std::nullopt);
  Outcome changeName(const std::string& username, const std::string& newName, std::optional<int64_t> counter = std::nullopt);
  // Counted per device and day. An account older than secrets, named from
  // the device it was created on, gets its secret here (returned), once.
  // address: the client's network address, for the recording limit.
  std::optional<std::string> appStarted(const std::string& deviceId, const std::string& username, const std::string& pushToken,
                                        const std::string& address = {});
  // edition: 0 classic, 1 tournament. Counted per day and kind of view.
  void recordAd(int edition, int experiment, int variation, int android, const std::string& address = {});

  const LeagueSettings& settings() const { return settings_; }
  Database& database() { return db_; }

 private:
  int64_t joinLeague(DbSession& s, int64_t userId, std::optional<int64_t> current, const std::string& title, int64_t now);
  int64_t createLeague(DbSession& s, const std::string& title, int64_t now);
  void addSimulatedPlayer(DbSession& s, int64_t leagueId);
  // Leaves `current` (if any) and takes a place in a league of the title; returns its id.
  int64_t placeInLeague(DbSession& s, std::optional<int64_t> current, const std::string& title, int64_t now);
  struct SimulatedPlayer {
    int64_t id;
    std::string name;
    int64_t seed;
  };
  // Those with the fewest points leave, so that the league holds no more than
  // its size; real: its real players, counting the one who just joined.
  void retireSimulatedPlayers(DbSession& s, std::vector<SimulatedPlayer> bots, int64_t real, const std::string& title,
                              int64_t started, int64_t freezes, int64_t now);
  void letGoOfEndedLeagues(DbSession& s, int64_t now);
  std::string earnedTitle(DbSession& s, const DbRow& user, int64_t now);
  void secretInUse(DbSession& s, int64_t userId);
  // Records the counter unless it was taken before or is at or below the
  // highest one let go of (a few of the latest are kept, so requests sent
  // together may arrive in any order); false, recording nothing, otherwise.
  // Without a counter: true only while the account has never sent one, so
  // games older than counters keep working.
  bool takeCounter(DbSession& s, int64_t userId, std::optional<int64_t> counter);
  // Whether one more app start (kind 0) or ad view (kind 1) from the address may be recorded.
  bool mayRecord(int kind, const std::string& address, int64_t now);
  // Once a day per server: counts older than keepCountsSeconds go.
  void pruneCounts(DbSession& s, int64_t now);

  Database& db_;
  LeagueSettings settings_;
  Now now_;
  RateLimiter signupsByAddress_;
  RateLimiter countsByAddress_;
  RateLimiter countsByNetwork_;
  std::atomic<int64_t> prunedDay_{0};
  StandingsCache standingsCache_;
};

}  // namespace lumi::server
