/*
 * Answers a standings request by joining an account entry to its league entry under one mutex,
 * then encoding the reply after the mutex is released. Results of database reads enter through
 * fill, which compares the generation taken before the read with the marks left by finished
 * writes. Writing's destructor advances that generation, erases what the write named and leaves
 * the marks, so a slow read cannot put old data back. Encoded rows are held through a shared_ptr,
 * which lets a reply finish even when its league entry is dropped meanwhile.
 */
#include "league/StandingsCache.h"

#include <algorithm>

#include "league/AccountSecret.h"
#include "league/LeagueRules.h"
#include "league/protocol/LeagueProtocol.h"

namespace lumi::server {

void StandingsCache::fill(uint64_t since, const std::string& username, const Account& account, const League& league) {
  const auto now = Clock::now();
  std::lock_guard<std::mutex> lock(mutex_);
  // A mark holds the generation its write ended with, so a read begun at 5 is refused by a mark of
  // 6 and kept with a mark of 5.
  if (everythingWritten_ > since) return;
  if (const auto a = accountWrites_.find(username); a != accountWrites_.end() && a->second > since) return;
  if (const auto l = leagueWrites_.find(account.leagueId); l != leagueWrites_.end() && l->second > since) return;
  accounts_[username] = {account, now};
  // A fresh entry is as new as this read (no write since either), and keeps its rows of this second.
  auto [entry, added] = leagues_.try_emplace(account.leagueId);
  // A league still within its age keeps its first fill time, so many accounts filling the same
  // league do not prolong its life.
  if (added || entry->second.filled + maxAge_ <= now) entry->second = {league, protocol::leagueStep(league.title), now, nullptr};
  // Lookups skip expired entries without erasing them; this clears them out now and then.
  if (++fills_ % 1024 == 0) sweep(now);
}

void StandingsCache::sweep(Clock::time_point now) {
  std::erase_if(accounts_, [&](const auto& a) { return a.second.filled + maxAge_ <= now; });
  std::erase_if(leagues_, [&](const auto& l) { return l.second.filled + maxAge_ <= now; });
}

// Call with mutex_ held: it reads and replaces entry.rows.
std::shared_ptr<const StandingsCache::Rows> StandingsCache::rowsAt(LeagueEntry& entry, int64_t now) {
  if (entry.rows && entry.rows->second == now) return entry.rows;
  const League& l = entry.league;
  // Simulated players stop moving at the freeze: with started 1000 and freezes 1600, a request at
  // 1700 still counts 600 seconds.
  const int64_t elapsed = std::min(now, l.freezes) - l.started;
  std::vector<std::pair<int64_t, int64_t>> points;  // index into players, points
  points.reserve(l.players.size());
  for (size_t i = 0; i < l.players.size(); ++i) {
    const Player& p = l.players[i];
    points.emplace_back(static_cast<int64_t>(i), p.userId != 0 ? std::max<int64_t>(0, p.points) : BotPoints(p.seed, entry.step, elapsed));
  }
  std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  auto rows = std::make_shared<Rows>();
  rows->second = now;
  for (const auto& [index, value] : points) {
    const Player& p = l.players[static_cast<size_t>(index)];
    Message m;
    m.write8Bytes(0);
    m.writeString(p.name);
    m.write8Bytes(value);
    // The id stays beside the bytes so that standings can leave out the asker's row without
    // decoding it.
    rows->rows.emplace_back(p.userId, m.returnBytes());
  }
  // Swaps the pointer and leaves the old rows untouched, as a request of an earlier second may
  // still be copying from them.
  entry.rows = rows;
  return rows;
}

std::optional<Bytes> StandingsCache::standings(const std::string& username, const std::string& variation, const std::string& secret,
                                               int64_t now) {
  const auto clock = Clock::now();
  Account account;
  std::string title;
  int64_t ends = 0, freezes = 0;
  std::shared_ptr<const Rows> rows;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto a = accounts_.find(username);
    if (a == accounts_.end() || a->second.filled + maxAge_ <= clock) return std::nullopt;
    account = a->second.account;
    const auto l = leagues_.find(account.leagueId);
    if (l == leagues_.end() || l->second.filled + maxAge_ <= clock) return std::nullopt;
    rows = rowsAt(l->second, now);
    title = l->second.league.title;
    ends = l->second.league.ends;
    freezes = l->second.league.freezes;
  }
  // A variation to record is a write; a secret that does not match may be
  // one this server has not seen yet. The database decides both.
  if ((!variation.empty() && variation != account.variation) || !SecretMatches(secret, account.secretHash)) return std::nullopt;
  // As encodeStandings writes them, without the player's own row.
  Message m;
  m.writeString(title);
  // Held at 0 once the league is over: ends 5000 gives 10 at 4990 and 0 at 5010.
  m.write4Bytes(static_cast<int32_t>(std::clamp<int64_t>(ends - now, 0, INT32_MAX)));
  m.write8Bytes(account.basePoints);
  int32_t count = 0;
  for (const auto& row : rows->rows) count += row.first != account.id ? 1 : 0;
  m.write4Bytes(count);
  for (const auto& [userId, bytes] : rows->rows) {
    if (userId != account.id) m.writeBytesWithoutLength(bytes);
  }
  m.writeByte(now >= freezes ? 1 : 0);
  return m.returnBytes();
}

size_t StandingsCache::accounts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return accounts_.size();
}

StandingsCache::Writing::~Writing() {
  std::lock_guard<std::mutex> lock(cache_.mutex_);
  // Advanced under the mutex that fill also takes, so a fill sees either none or all of what this
  // write drops.
  const uint64_t ended = ++cache_.generation_;
  // The marks only need to outlive the reads under way; when there are many, one mark for all does.
  if (!committed_ || everything_ || cache_.accountWrites_.size() + cache_.leagueWrites_.size() > 100000) {
    cache_.accounts_.clear();
    cache_.leagues_.clear();
    cache_.accountWrites_.clear();
    cache_.leagueWrites_.clear();
    // With the single marks gone, this one refuses every read begun before now, whatever it read.
    cache_.everythingWritten_ = ended;
    return;
  }
  for (const auto& a : accounts_) {
    cache_.accounts_.erase(a);
    cache_.accountWrites_[a] = ended;
  }
  for (int64_t id : leagues_) {
    cache_.leagues_.erase(id);
    cache_.leagueWrites_[id] = ended;
  }
}

}  // namespace lumi::server
