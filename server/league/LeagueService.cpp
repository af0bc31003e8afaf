#include "league/LeagueService.h"

#include "league/AccountSecret.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <set>

namespace lumi::server {
namespace {

// These values are stored in names.kind, so existing rows depend on them.
constexpr int64_t KIND_USER = 0;
constexpr int64_t KIND_SIMULATED = 1;

// One generator per thread, so drawing needs no lock; two draws from the device are joined into a
// 64-bit seed.
std::mt19937_64& randomSource() {
  thread_local std::mt19937_64 random{std::random_device{}() ^ (static_cast<uint64_t>(std::random_device{}()) << 32)};
  return random;
}

// Reserves every key for (kind, owner); false, reserving none, when any is held already.
bool reserveName(DbSession& s, const std::vector<std::string>& keys, int64_t kind, int64_t owner) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (s.execute("INSERT INTO names (name_key, kind, owner_id) VALUES (?, ?, ?) ON CONFLICT DO NOTHING", {keys[i], kind, owner}) == 1) continue;
    for (size_t k = 0; k < i; ++k) s.execute("DELETE FROM names WHERE name_key = ? AND kind = ? AND owner_id = ?", {keys[k], kind, owner});
    return false;
  }
  return true;
}

// "?, ?" for the keys of one name, with their values.
std::string placeholders(size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += i == 0 ? "?" : ", ?";
  return out;
}

bool nameTaken(DbSession& s, const std::vector<std::string>& keys) {
  std::vector<DbValue> params(keys.begin(), keys.end());
  return !s.query("SELECT 1 FROM names WHERE name_key IN (" + placeholders(keys.size()) + ") LIMIT 1", params).empty();
}

}  // namespace

LeagueService::LeagueService(Database& db, LeagueSettings settings, Now now)
    : db_(db),
      settings_(std::move(settings)),
      now_(std::move(now)),
      signupsByAddress_(std::max(1, settings_.signupsPerAddressPerHour), std::max(1, settings_.signupsPerAddressPerHour) / 3600.0),
      countsByAddress_(std::max(1, settings_.countsPerAddressPerHour), std::max(1, settings_.countsPerAddressPerHour) / 3600.0),
      countsByNetwork_(std::max(1, settings_.countsPerNetworkPerHour), std::max(1, settings_.countsPerNetworkPerHour) / 3600.0),
      standingsCache_(std::chrono::milliseconds(std::max<int64_t>(0, settings_.standingsCacheMs))) {
  settings_.size = std::clamp(settings_.size, 1, 25);
  settings_.lengthSeconds = std::max<int64_t>(settings_.lengthSeconds, 60);
  settings_.freezeSeconds = std::clamp<int64_t>(settings_.freezeSeconds, 0, settings_.lengthSeconds);
  settings_.joinWindowSeconds = std::clamp<int64_t>(settings_.joinWindowSeconds, 0, settings_.lengthSeconds);
}

std::vector<std::string> LeagueService::suggestNames() {
  std::vector<std::string> names;
  std::set<std::string> keys;
  auto session = db_.acquire();
  for (int tries = 0; static_cast<int>(names.size()) < settings_.nameSuggestions && tries < settings_.nameSuggestions * 8; ++tries) {
    std::string name = SuggestedName(randomSource());
    const std::vector<std::string> nameKeys = NameKeys(name);
    if (std::any_of(nameKeys.begin(), nameKeys.end(), [&](const std::string& k) { return keys.count(k) != 0; })) continue;
    if (nameTaken(*session, nameKeys)) continue;
    keys.insert(nameKeys.begin(), nameKeys.end());
    names.push_back(std::move(name));
  }
  return names;
}

LeagueService::Outcome LeagueService::createUser(const std::string& deviceId, const std::string& rawName, std::string* secret,
                                                 const std::string& address, const std::string& proof) {
  const std::string username = NormalName(rawName);
  if (!ValidDeviceId(deviceId) || !ValidName(username)) return Outcome::Invalid;
  const std::string issued = NewAccountSecret();
  const std::string hash = HashAccountSecret(issued);
  const std::vector<std::string> keys = NameKeys(username);
  // A new player changes her league's rows, a new league lets go of ended ones.
  StandingsCache::Writing writing(standingsCache_);
  writing.everything();
  const Outcome o = db_.transaction(true, [&](DbSession& s) {
    const int64_t now = now_();
    // One round trip for every check: the account of that name, whether the
    // name (or a look-alike) is reserved, and the device's recent accounts.
    std::vector<DbValue> lookup(keys.begin(), keys.end());
    lookup.insert(lookup.end(), {deviceId, now - 86400, username});
    const DbRow u = s.query(
                         "SELECT u.id, u.device_id, u.secret_hash, u.claim_hash, "
                         "(SELECT COUNT(*) FROM names WHERE name_key IN (" + placeholders(keys.size()) + ")), "
                         "(SELECT COUNT(*) FROM users WHERE device_id = ? AND created_at > ?) "
                         "FROM (SELECT 1 AS one) AS x LEFT JOIN users u ON u.username = ?",
                         lookup)
                        .at(0);
    if (!u.isNull(0)) {
      if (u.text(1) != deviceId || proof.empty()) return Outcome::Taken;
      // The device id is no secret: a new secret takes the old one, or the
      // claim the game sent with its first signup while that secret is unused
      // (the reply carrying it was lost).
      const bool owner = (!u.isNull(2) && SecretMatches(proof, u.text(2))) || (!u.isNull(3) && SecretMatches(proof, u.text(3)));
      if (!owner) return Outcome::Taken;
      s.execute("UPDATE users SET secret_hash = ? WHERE id = ?", {hash, u.integer(0)});
      return Outcome::Ok;
    }
    if (u.integer(4) != 0) return Outcome::Taken;
    if (u.integer(5) >= settings_.signupsPerDevicePerDay) return Outcome::TooMany;
    if (!address.empty() && !signupsByAddress_.take(address, static_cast<double>(now))) return Outcome::TooMany;
    const int64_t leagueId = placeInLeague(s, std::nullopt, protocol::DEFAULT_LEAGUE_TITLE, now);
    const DbValue claim = proof.empty() ? DbValue{} : DbValue{HashAccountSecret(proof)};
    const std::string insert =
        "INSERT INTO users (username, device_id, display_name, created_at, points_total, points_at, secret_hash, "
        "claim_hash, league_id, base_points, league_total) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, 0, 0) "
        "ON CONFLICT (username) DO NOTHING RETURNING id";
    const std::vector<DbValue> values = {username, deviceId, username, now, now, hash, claim, leagueId};
    // Another server took the name (or a look-alike) since the look-up:
    // start again, and that look-up says so.
    bool reserved = false;
    if (db_.dialect() == Dialect::Postgres) {
      // The account and its name in one round trip.
      std::vector<DbValue> params = values;
      params.push_back(KIND_USER);
      std::string rows;
      for (const auto& k : keys) {
        rows += rows.empty() ? "(CAST(? AS TEXT))" : ", (CAST(? AS TEXT))";
        params.push_back(k);
      }
      reserved = s.query("WITH u AS (" + insert + ") INSERT INTO names (name_key, kind, owner_id) SELECT k.key, ?, u.id FROM u, (VALUES " +
                             rows + ") AS k(key) ON CONFLICT DO NOTHING RETURNING owner_id",
                         params)
                     .size() == keys.size();
    } else {
      const auto inserted = s.query(insert, values);
      reserved = !inserted.empty() && reserveName(s, keys, KIND_USER, inserted[0].integer(0));
    }
    if (!reserved) throw DbError("name taken by another server meanwhile", true);
    return Outcome::Ok;
  });
  writing.committed();
  if (o == Outcome::Ok && secret != nullptr) *secret = issued;
  return o;
}

LeagueService::Access LeagueService::authorise(const std::string& username, const std::string& secret) {
  auto session = db_.acquire();
  auto rows = session->query("SELECT id, secret_hash, claim_hash IS NOT NULL FROM users WHERE username = ?", {NormalName(username)});
  if (rows.empty()) return Access::UnknownUser;
  if (rows[0].isNull(1)) return Access::Granted;
  if (!SecretMatches(secret, rows[0].text(1))) return Access::Refused;
  if (rows[0].integer(2) != 0) secretInUse(*session, rows[0].integer(0));
  return Access::Granted;
}

namespace {

// How many of an account's latest request counters are kept: the game sends
// a few requests at once, and they may arrive in any order.
constexpr size_t RECENT_COUNTERS = 16;

std::vector<int64_t> parseCounters(const std::string& text) {
  std::vector<int64_t> out;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    int64_t v = 0;
    auto [next, ec] = std::from_chars(p, end, v);
    if (ec == std::errc() && v > 0) out.push_back(v);
    p = std::find(next, end, ',');
    if (p < end) ++p;
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string joinCounters(const std::vector<int64_t>& counters) {
  std::string out;
  for (int64_t c : counters) out += (out.empty() ? "" : ",") + std::to_string(c);
  return out;
}

}  // namespace

bool LeagueService::takeCounter(DbSession& s, int64_t userId, std::optional<int64_t> counter) {
  // PostgreSQL: the row stays locked until the change commits, so copies arriving together wait their turn
  // (SQLite's write transactions already take theirs one at a time).
  const DbRow u = s.query(std::string("SELECT request_counter, recent_counters FROM users WHERE id = ?") +
                              (db_.dialect() == Dialect::Postgres ? " FOR UPDATE" : ""),
                          {userId})
                      .at(0);
  const int64_t floor = u.integer(0);
  const std::string recentText = u.text(1);
  std::vector<int64_t> recent = parseCounters(recentText);
  if (!counter) return floor == 0 && recent.empty();
  // Every counter taken is among the recent ones or at or below the floor.
  if (*counter <= floor || std::binary_search(recent.begin(), recent.end(), *counter)) return false;
  recent.insert(std::upper_bound(recent.begin(), recent.end(), *counter), *counter);
  int64_t newFloor = floor;
  while (recent.size() > RECENT_COUNTERS) {
    newFloor = recent.front();
    recent.erase(recent.begin());
  }
  // Only if nobody took a counter since the look-up (a guard: the lock above should see to it).
  if (s.execute("UPDATE users SET request_counter = ?, recent_counters = ? WHERE id = ? AND request_counter = ? AND recent_counters = ?",
                {newFloor, joinCounters(recent), userId, floor, recentText}) != 1) {
    throw DbError("request counters changed by another server meanwhile", true);
  }
  return true;
}

void LeagueService::secretInUse(DbSession& s, int64_t userId) {
  // The game has its secret, so the claim of its signup has done its work.
  s.execute("UPDATE users SET claim_hash = NULL WHERE id = ?", {userId});
}

namespace {
// Callers read these columns by position, 0 for the id up to 7 for freezes_at. The left join keeps
// a user without a league, with the league's columns null.
constexpr const char* USER_AND_LEAGUE =
    "SELECT u.id, u.league_id, u.base_points, u.league_total, l.title, l.started_at, l.ends_at, l.freezes_at "
    "FROM users u LEFT JOIN leagues l ON l.id = u.league_id WHERE u.username = ?";
}  // namespace

// Works out the title from a USER_AND_LEAGUE row without changing anything. A player without a
// league gets the default title.
std::string LeagueService::earnedTitle(DbSession& s, const DbRow& u, int64_t now) {
  if (u.isNull(1) || u.isNull(4)) return protocol::DEFAULT_LEAGUE_TITLE;
  const std::string title = u.text(4);
  const int step = protocol::leagueStep(title);
  // A running league leaves the title as it is, and so does a title with no step, which would have
  // no place in the table below.
  if (step == 0 || now < u.integer(6)) return title;
  // The final standings: points as they stood when the league froze.
  const int64_t mine = std::max<int64_t>(0, u.integer(3) - u.integer(2));
  int64_t ahead = 0;
  for (const auto& r : s.query("SELECT league_total - base_points FROM users WHERE league_id = ? AND id <> ?", {u.integer(1), u.integer(0)})) {
    // Ties count against the player: whoever has as many points is ahead.
    if (std::max<int64_t>(0, r.integer(0)) >= mine) ++ahead;
  }
  // Simulated players are measured at the freeze, like the real ones. With the default settings
  // that is 604800 - 3600 = 601200 seconds of play.
  const int64_t played = u.integer(7) - u.integer(5);
  for (const auto& r : s.query("SELECT seed FROM bots WHERE league_id = ?", {u.integer(1)})) {
    if (BotPoints(static_cast<uint64_t>(r.integer(0)), step, played) >= mine) ++ahead;
  }
  const int64_t rank = ahead + 1;
  // With 4 players ahead the rank is 5 and step 7 becomes 8; with 20 ahead the rank is 21 and it
  // becomes 6; ranks 6 to 20 stay. Steps are held within 1 to 15.
  const int moved = rank < 6 ? std::min(step + 1, 15) : rank > 20 ? std::max(step - 1, 1) : step;
  return protocol::LEAGUE_TITLES[static_cast<size_t>(moved - 1)];
}

std::string LeagueService::earnedTitle(const std::string& username) {
  return db_.transaction(false, [&](DbSession& s) -> std::string {
    auto rows = s.query(USER_AND_LEAGUE, {NormalName(username)});
    return rows.empty() ? std::string() : earnedTitle(s, rows[0], now_());
  });
}

LeagueService::Outcome LeagueService::createNewLeague(const std::string& username, const std::string& title,
                                                      std::optional<int64_t> counter) {
  if (protocol::leagueStep(title) == 0) return Outcome::Invalid;
  // Two leagues change, and a new one lets go of ended ones.
  StandingsCache::Writing writing(standingsCache_);
  writing.everything();
  const Outcome o = db_.transaction(true, [&](DbSession& s) {
    auto rows = s.query(USER_AND_LEAGUE, {NormalName(username)});
    if (rows.empty()) return Outcome::UnknownUser;
    if (!takeCounter(s, rows[0].integer(0), counter)) return Outcome::Replayed;
    const int64_t now = now_();
    const std::string earned = earnedTitle(s, rows[0], now);
    std::optional<int64_t> current;
    if (!rows[0].isNull(1)) current = rows[0].integer(1);
    joinLeague(s, rows[0].integer(0), current, earned, now);
    return earned == title ? Outcome::Ok : Outcome::WrongTitle;
  });
  writing.committed();
  return o;
}

int64_t LeagueService::joinLeague(DbSession& s, int64_t userId, std::optional<int64_t> current, const std::string& title,
                                  int64_t now) {
  const int64_t leagueId = placeInLeague(s, current, title, now);
  s.execute("UPDATE users SET league_id = ?, base_points = points_total, league_total = points_total WHERE id = ?", {leagueId, userId});
  return leagueId;
}

int64_t LeagueService::placeInLeague(DbSession& s, std::optional<int64_t> current, const std::string& title, int64_t now) {
  if (current) {
    // The league she leaves keeps its size: a simulated player takes her place while it runs.
    if (s.execute("UPDATE leagues SET real_count = real_count - 1, room = 1 WHERE id = ? AND real_count > 0 AND ends_at > ?", {*current, now}) == 1) {
      addSimulatedPlayer(s, *current);
    } else {
      s.execute("UPDATE leagues SET real_count = real_count - 1, room = 1 WHERE id = ? AND real_count > 0", {*current});
    }
  }
  const int64_t size = settings_.size;
  // Only leagues with room are in the index this reads, so the full ones
  // opened meanwhile cost nothing.
  const std::string open =
      "SELECT id FROM leagues WHERE room = 1 AND title = ? AND started_at > ? AND ends_at > ? AND real_count < ? AND id <> ? "
      "ORDER BY started_at LIMIT ";
  const std::vector<DbValue> openParams = {title, now - settings_.joinWindowSeconds, now, size, current.value_or(-1)};
  const std::string take =
      "UPDATE leagues SET real_count = real_count + 1, room = CASE WHEN real_count + 1 < ? THEN 1 ELSE 0 END "
      "WHERE id = ? AND real_count < ? RETURNING id, real_count, title, started_at, freezes_at";
  // The oldest league with room, found and taken in one statement.
  const std::string takeFirst =
      "UPDATE leagues SET real_count = real_count + 1, room = CASE WHEN real_count + 1 < ? THEN 1 ELSE 0 END "
      "WHERE id = (" + open + "1) AND real_count < ? RETURNING id, real_count, title, started_at, freezes_at";
  std::vector<DbValue> firstParams = {size};
  firstParams.insert(firstParams.end(), openParams.begin(), openParams.end());
  firstParams.push_back(size);
  // PostgreSQL answers with the league's simulated players in the same
  // round trip (columns 5 to 7); SQLite has no round trips to save.
  const bool together = db_.dialect() == Dialect::Postgres;
  auto withBots = [&](const std::string& update) {
    return together ? "WITH t AS (" + update + ") SELECT t.*, b.id, b.name, b.seed FROM t LEFT JOIN bots b ON b.league_id = t.id"
                    : update;
  };
  auto taken = s.query(withBots(takeFirst), firstParams);
  if (taken.empty()) {
    // Another server may have filled that one since: try the next few.
    for (const auto& row : s.query(open + "5", openParams)) {
      taken = s.query(withBots(take), {size, row.integer(0), size});
      if (!taken.empty()) break;
    }
  }
  if (taken.empty()) return createLeague(s, title, now);
  const DbRow& league = taken[0];
  std::vector<SimulatedPlayer> bots;
  if (together) {
    for (const DbRow& r : taken) {
      if (!r.isNull(5)) bots.push_back({r.integer(5), r.text(6), r.integer(7)});
    }
  } else {
    for (const DbRow& r : s.query("SELECT id, name, seed FROM bots WHERE league_id = ?", {league.integer(0)})) {
      bots.push_back({r.integer(0), r.text(1), r.integer(2)});
    }
  }
  retireSimulatedPlayers(s, bots, league.integer(1), league.text(2), league.integer(3), league.integer(4), now);
  return league.integer(0);
}

int64_t LeagueService::createLeague(DbSession& s, const std::string& title, int64_t now) {
  letGoOfEndedLeagues(s, now);
  const int64_t ends = now + settings_.lengthSeconds;
  auto rows = s.query("INSERT INTO leagues (title, started_at, ends_at, freezes_at, real_count, room) VALUES (?, ?, ?, ?, 1, ?) RETURNING id",
                      {title, now, ends, ends - settings_.freezeSeconds, int64_t{settings_.size > 1 ? 1 : 0}});
  const int64_t id = rows.at(0).integer(0);
  // Full from the start; real players who join later take the places of the
  // simulated ones with the fewest points.
  for (int i = 1; i < settings_.size; ++i) addSimulatedPlayer(s, id);
  return id;
}

void LeagueService::addSimulatedPlayer(DbSession& s, int64_t leagueId) {
  auto& random = randomSource();
  std::string name;
  std::vector<std::string> keys;
  for (int tries = 0;; ++tries) {
    name = SimulatedPlayerName(random);
    // Once the short forms run out, a longer number keeps names unique.
    if (tries >= 8) name = name.substr(0, 12) + std::to_string(std::uniform_int_distribution<int>(100, 999999)(random));
    keys = NameKeys(name);
    if (reserveName(s, keys, KIND_SIMULATED, 0)) break;
    if (tries > 64) throw DbError("no free name for a simulated player");
  }
  const auto seed = static_cast<int64_t>(random() >> 1);
  auto rows = s.query("INSERT INTO bots (league_id, name, seed) VALUES (?, ?, ?) RETURNING id", {leagueId, name, seed});
  std::vector<DbValue> params = {rows.at(0).integer(0), KIND_SIMULATED};
  params.insert(params.end(), keys.begin(), keys.end());
  s.execute("UPDATE names SET owner_id = ? WHERE kind = ? AND owner_id = 0 AND name_key IN (" + placeholders(keys.size()) + ")", params);
}

void LeagueService::retireSimulatedPlayers(DbSession& s, std::vector<SimulatedPlayer> bots, int64_t real, const std::string& title,
                                           int64_t started, int64_t freezes, int64_t now) {
  const int step = protocol::leagueStep(title);
  const int64_t at = std::min(now, freezes) - started;
  for (auto& b : bots) b.seed = BotPoints(static_cast<uint64_t>(b.seed), step, at);
  // Fewest points first (seed now holds the points).
  std::sort(bots.begin(), bots.end(), [](const SimulatedPlayer& x, const SimulatedPlayer& y) { return x.seed < y.seed; });
  int64_t excess = real + static_cast<int64_t>(bots.size()) - settings_.size;
  for (size_t i = 0; excess > 0 && i < bots.size(); ++i, --excess) {
    // Its names are reserved under its own id.
    if (db_.dialect() == Dialect::Postgres) {
      s.execute("WITH b AS (DELETE FROM bots WHERE id = ?) DELETE FROM names WHERE kind = ? AND owner_id = ?", {bots[i].id, KIND_SIMULATED, bots[i].id});
    } else {
      s.execute("DELETE FROM bots WHERE id = ?", {bots[i].id});
      s.execute("DELETE FROM names WHERE kind = ? AND owner_id = ?", {KIND_SIMULATED, bots[i].id});
    }
  }
}

void LeagueService::letGoOfEndedLeagues(DbSession& s, int64_t now) {
  // A few at a time, so no signup pays for a long backlog.
  for (const auto& league : s.query("SELECT id FROM leagues WHERE released = 0 AND ends_at < ? LIMIT 8", {now - settings_.keepEndedSeconds})) {
    const int64_t id = league.integer(0);
    s.execute("DELETE FROM names WHERE kind = ? AND owner_id IN (SELECT id FROM bots WHERE league_id = ?)", {KIND_SIMULATED, id});
    s.execute("DELETE FROM bots WHERE league_id = ?", {id});
    s.execute("UPDATE leagues SET released = 1, room = 0 WHERE id = ?", {id});
  }
}

std::optional<protocol::Standings> LeagueService::standings(const std::string& rawName, const std::string& variation,
                                                            const std::string* secret, Access* access) {
  const std::string username = NormalName(rawName);
  const int64_t now = now_();
  if (access != nullptr) *access = Access::UnknownUser;
  // Before the read: a write that overlaps it keeps what it read out of memory.
  const uint64_t readSince = standingsCache_.readBegins();
  auto session = db_.acquire();
  // The game asks for this more than for anything else: the player, her
  // league, its other players and its simulated players in one statement,
  // so one round trip to PostgreSQL and one snapshot in either database.
  // Kind 0 is the player's own row, 1 another player, 2 a simulated one.
  std::vector<DbRow> rows = session->query(
      "WITH me AS (SELECT id, base_points, variation, league_id, secret_hash, claim_hash, league_total, display_name "
      "FROM users WHERE username = ?) "
      "SELECT 0, me.id, me.base_points, me.variation, l.id, l.title, l.started_at, l.ends_at, l.freezes_at, me.secret_hash, "
      "CASE WHEN me.claim_hash IS NULL THEN 0 ELSE 1 END, me.league_total - me.base_points, me.display_name "
      "FROM me LEFT JOIN leagues l ON l.id = me.league_id "
      "UNION ALL SELECT 1, o.id, o.league_total - o.base_points, o.display_name, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
      "FROM users o JOIN me ON o.league_id = me.league_id AND o.id <> me.id "
      "UNION ALL SELECT 2, b.seed, NULL, b.name, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
      "FROM bots b JOIN me ON b.league_id = me.league_id "
      // Equal points keep this order: the one the standings kept in memory follow.
      "ORDER BY 1, 2, 4",
      {username});
  const auto own = std::find_if(rows.begin(), rows.end(), [](const DbRow& r) { return r.integer(0) == 0; });
  if (own == rows.end()) return std::nullopt;
  const DbRow& u = *own;
  if (secret != nullptr && !u.isNull(9) && !SecretMatches(*secret, u.text(9))) {
    if (access != nullptr) *access = Access::Refused;
    return std::nullopt;
  }
  if (access != nullptr) *access = Access::Granted;
  const int64_t userId = u.integer(1);
  if (secret != nullptr && !u.isNull(9) && u.integer(10) != 0) {
    StandingsCache::Writing writing(standingsCache_);
    writing.account(username);
    secretInUse(*session, userId);
    writing.committed();
  }
  if (u.isNull(4)) {
    // A user without a league (never placed, or the league is gone) joins one now.
    {
      auto done = std::move(session);
    }
    StandingsCache::Writing writing(standingsCache_);
    writing.everything();
    db_.transaction(true, [&](DbSession& s) { joinLeague(s, userId, std::nullopt, protocol::DEFAULT_LEAGUE_TITLE, now); });
    writing.committed();
    return standings(username, variation);
  }
  const std::string title = u.text(5);
  const int64_t started = u.integer(6), ends = u.integer(7), freezes = u.integer(8);

  protocol::Standings out;
  out.title = title;
  out.basePoints = u.integer(2);
  out.secondsLeft = static_cast<int32_t>(std::clamp<int64_t>(ends - now, 0, INT32_MAX));
  out.frozen = now >= freezes;

  const int step = protocol::leagueStep(title);
  const int64_t elapsed = std::min(now, freezes) - started;
  // The other players first, then the simulated ones, as the sort keeps ties.
  for (const DbRow& r : rows) {
    if (r.integer(0) == 1) out.rows.push_back({0, r.text(3), std::max<int64_t>(0, r.integer(2))});
  }
  for (const DbRow& r : rows) {
    if (r.integer(0) == 2) out.rows.push_back({0, r.text(3), BotPoints(static_cast<uint64_t>(r.integer(1)), step, elapsed)});
  }
  if (!variation.empty() && variation != u.text(3)) {
    StandingsCache::Writing writing(standingsCache_);
    writing.account(username);
    session->execute("UPDATE users SET variation = ? WHERE id = ?", {variation, userId});
    writing.committed();
  } else if (secret != nullptr && !u.isNull(9) && u.integer(10) == 0) {
    // What the next requests of this account and league need, read in one snapshot.
    StandingsCache::Account account{userId, u.integer(4), out.basePoints, u.text(3), u.text(9)};
    StandingsCache::League league{title, started, ends, freezes, {}};
    league.players.push_back({userId, 0, u.text(12), u.integer(11)});
    for (const DbRow& r : rows) {
      if (r.integer(0) == 1) league.players.push_back({r.integer(1), 0, r.text(3), r.integer(2)});
    }
    // Real players by id, as the statement lists the others.
    std::stable_sort(league.players.begin(), league.players.end(), [](const auto& a, const auto& b) { return a.userId < b.userId; });
    for (const DbRow& r : rows) {
      if (r.integer(0) == 2) league.players.push_back({0, static_cast<uint64_t>(r.integer(1)), r.text(3), 0});
    }
    standingsCache_.fill(readSince, username, account, league);
  }
  std::stable_sort(out.rows.begin(), out.rows.end(), [](const auto& a, const auto& b) { return a.points > b.points; });
  return out;
}

std::optional<Bytes> LeagueService::standingsFromMemory(const std::string& rawName, const std::string& variation, const std::string& secret) {
  return standingsCache_.standings(NormalName(rawName), variation, secret, now_());
}

LeagueService::PointsOutcome LeagueService::updatePoints(const protocol::PointsRecord& record, std::optional<int64_t> counter) {
  const std::string username = NormalName(record.username);
  // The player's points are her league's rows.
  StandingsCache::Writing writing(standingsCache_);
  writing.account(username);
  const PointsOutcome o = db_.transaction(true, [&](DbSession& s) {
    auto rows = s.query(
        "SELECT u.id, u.points_total, u.points_at, u.league_total, l.freezes_at, u.points_tokens, u.league_id "
        "FROM users u LEFT JOIN leagues l ON l.id = u.league_id WHERE u.username = ?",
        {username});
    if (rows.empty()) return PointsOutcome::UnknownUser;
    const DbRow& u = rows[0];
    if (!u.isNull(6)) writing.league(u.integer(6));
    if (!takeCounter(s, u.integer(0), counter)) return PointsOutcome::Replayed;
    const int64_t now = now_();
    const int64_t stored = u.integer(1);
    int64_t tokens = 0;
    switch (JudgePoints(stored, u.integer(5), u.integer(2), record.total, now, settings_.points, &tokens)) {
      case PointsVerdict::Unchanged: return PointsOutcome::Unchanged;
      case PointsVerdict::WentDown: return PointsOutcome::WentDown;
      case PointsVerdict::Implausible: return PointsOutcome::Implausible;
      case PointsVerdict::Accept: break;
    }
    // Points won once the standings froze count for no league.
    const bool counting = !u.isNull(4) && now < u.integer(4);
    const int64_t leagueTotal = counting ? record.total : u.integer(3);
    if (s.execute("UPDATE users SET points_total = ?, points_at = ?, league_total = ?, points_tokens = ? WHERE id = ? AND points_total = ?",
                  {record.total, now, leagueTotal, tokens, u.integer(0), stored}) != 1) {
      throw DbError("points total changed by another server meanwhile", true);
    }
    return PointsOutcome::Accepted;
  });
  writing.committed();
  return o;
}

LeagueService::Outcome LeagueService::changeName(const std::string& rawName, const std::string& rawNewName,
                                                 std::optional<int64_t> counter) {
  const std::string username = NormalName(rawName), newName = NormalName(rawNewName);
  if (!ValidName(newName)) return Outcome::Invalid;
  // Her name is in her league's rows.
  StandingsCache::Writing writing(standingsCache_);
  writing.everything();
  const Outcome o = db_.transaction(true, [&](DbSession& s) {
    auto rows = s.query("SELECT id, display_name FROM users WHERE username = ?", {username});
    if (rows.empty()) return Outcome::UnknownUser;
    const int64_t id = rows[0].integer(0);
    if (!takeCounter(s, id, counter)) return Outcome::Replayed;
    const auto userKeys = NameKeys(username), oldKeys = NameKeys(rows[0].text(1)), newKeys = NameKeys(newName);
    auto among = [](const std::vector<std::string>& keys, const std::string& k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); };
    std::vector<std::string> fresh;
    for (const auto& k : newKeys) {
      if (!among(userKeys, k) && !among(oldKeys, k)) fresh.push_back(k);
    }
    if (!fresh.empty() && !reserveName(s, fresh, KIND_USER, id)) return Outcome::Taken;
    // The username stays reserved for its owner; an earlier display name is freed.
    for (const auto& k : oldKeys) {
      if (!among(userKeys, k) && !among(newKeys, k)) {
        s.execute("DELETE FROM names WHERE name_key = ? AND kind = ? AND owner_id = ?", {k, KIND_USER, id});
      }
    }
    s.execute("UPDATE users SET display_name = ? WHERE id = ?", {newName, id});
    return Outcome::Ok;
  });
  writing.committed();
  return o;
}

bool LeagueService::mayRecord(int kind, const std::string& address, int64_t now) {
  if (address.empty()) return true;
  const std::string k = kind == 0 ? "start " : "ad ";
  // The address first, so one busy address does not spend its network's share.
  return countsByAddress_.take(k + address, static_cast<double>(now)) && countsByNetwork_.take(k + NetworkOf(address), static_cast<double>(now));
}

void LeagueService::pruneCounts(DbSession& s, int64_t now) {
  const int64_t day = now / 86400;
  int64_t seen = prunedDay_.load();
  if (seen >= day || !prunedDay_.compare_exchange_strong(seen, day)) return;
  const int64_t before = (now - settings_.keepCountsSeconds) / 86400;
  s.execute("DELETE FROM app_start_days WHERE day < ?", {before});
  s.execute("DELETE FROM ad_view_days WHERE day < ?", {before});
}

std::optional<std::string> LeagueService::appStarted(const std::string& deviceId, const std::string& rawName,
                                                    const std::string& pushToken, const std::string& address) {
  const std::string username = NormalName(rawName);
  const int64_t now = now_();
  if (mayRecord(0, address, now)) {
    auto session = db_.acquire();
    pruneCounts(*session, now);
    session->execute(
        "INSERT INTO app_start_days (device_id, day, username, push_token, starts) VALUES (?, ?, ?, ?, 1) "
        "ON CONFLICT (device_id, day) DO UPDATE SET starts = app_start_days.starts + 1, username = excluded.username, "
        "push_token = excluded.push_token",
        {deviceId, now / 86400, username, pushToken});
  }
  if (username.empty()) return std::nullopt;
  const std::string secret = NewAccountSecret();
  StandingsCache::Writing writing(standingsCache_);
  writing.account(username);
  const bool issued = db_.transaction(true, [&](DbSession& s) {
    // Only the device the account was made on, and only while it has no secret.
    return s.execute("UPDATE users SET secret_hash = ? WHERE username = ? AND device_id = ? AND secret_hash IS NULL",
                     {HashAccountSecret(secret), username, deviceId}) == 1;
  });
  writing.committed();
  if (!issued) return std::nullopt;
  return secret;
}

void LeagueService::recordAd(int edition, int experiment, int variation, int android, const std::string& address) {
  const int64_t now = now_();
  if (!mayRecord(1, address, now)) return;
  auto session = db_.acquire();
  pruneCounts(*session, now);
  session->execute(
      "INSERT INTO ad_view_days (day, edition, experiment, variation, android, views) VALUES (?, ?, ?, ?, ?, 1) "
      "ON CONFLICT (day, edition, experiment, variation, android) DO UPDATE SET views = ad_view_days.views + 1",
      {now / 86400, int64_t{edition}, int64_t{experiment}, int64_t{variation}, int64_t{android}});
}

}  // namespace lumi::server
