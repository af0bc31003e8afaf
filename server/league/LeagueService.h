#pragma once
// What each league request does to the stored league: users bound to device
// identifiers, leagues of up to 25 players filled with simulated ones, points
// totals, display names, app starts and ad views.
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "db/Database.h"
#include "league/LeagueRules.h"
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
  protocol::RemoteParams classic;
  protocol::RemoteParams tournament;
};

class LeagueService {
 public:
  // Unix seconds.
  using Now = std::function<int64_t()>;
  LeagueService(Database& db, LeagueSettings settings, Now now);

  enum class Outcome { Ok, Taken, Invalid, UnknownUser };
  enum class PointsOutcome { Accepted, Unchanged, UnknownUser, WentDown, Implausible };

  // Every call may throw DbError when the storage fails.
  std::vector<std::string> suggestNames();
  Outcome createUser(const std::string& deviceId, const std::string& username);
  Outcome createNewLeague(const std::string& username, const std::string& title);
  // Nullopt for a user the server does not know.
  std::optional<protocol::Standings> standings(const std::string& username, const std::string& variation);
  PointsOutcome updatePoints(const protocol::PointsRecord& record);
  Outcome changeName(const std::string& username, const std::string& newName);
  void appStarted(const std::string& deviceId, const std::string& username, const std::string& pushToken);
  // edition: 0 classic, 1 tournament.
  void recordAd(int edition, int experiment, int variation, int android);

  const LeagueSettings& settings() const { return settings_; }
  Database& database() { return db_; }

 private:
  int64_t joinLeague(DbSession& s, int64_t userId, std::optional<int64_t> current, const std::string& title, int64_t now);
  int64_t createLeague(DbSession& s, const std::string& title, int64_t now);
  void addSimulatedPlayer(DbSession& s, int64_t leagueId);
  void retireSimulatedPlayers(DbSession& s, int64_t leagueId, int64_t now);
  void letGoOfEndedLeagues(DbSession& s, int64_t now);

  Database& db_;
  LeagueSettings settings_;
  Now now_;
};

}  // namespace lumi::server
