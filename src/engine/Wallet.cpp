#include "engine/Wallet.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/AppConfig.h"
#include "engine/BankrollHistory.h"
#include "engine/CashTables.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/DurableWriter.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "platform/Util.h"
#include "util/Files.h"
#include "util/Log.h"

namespace lumi {
namespace {

// The session's wallet, the count of its changes and its last move.
struct WalletState {
  Wallet wallet;
  uint64_t changes = 0;
  Wallet::Move last;
};

WalletState& walletState() { return Session::Current().state<WalletState>(); }

// The whole text as a signed decimal, nothing before or after it.
std::optional<int64_t> parseDecimal(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
  return value;
}

// A move of money returns only once it is on the disk: the writer keeps
// the saves in order, so this waits for this save and the few queued before
// it, never for what comes later.
void saveDurably(Prefs& prefs) {
  prefs.Save();
  DurableWriter::Main().Wait(prefs.SavedTicket());
}

// The migration's write: 0 under the old key and the value as text.
void migrate(int64_t value) {
  Prefs& prefs = Prefs::Current();
  prefs.SetInt(Wallet::LEGACY_KEY, 0);
  prefs.SetString(Wallet::KEY, std::to_string(value));
  saveDurably(prefs);
}

constexpr ChipReason ALL_REASONS[] = {ChipReason::BuyIn,        ChipReason::CashOut,       ChipReason::Dice,
                                      ChipReason::Ad,           ChipReason::StorePack,     ChipReason::ReviewChips,
                                      ChipReason::LeagueReward, ChipReason::TournamentFee, ChipReason::TournamentPrize,
                                      ChipReason::Bonus};

std::string movesPath() { return (DataFolder::Path() / Wallet::MOVES_FILE).string(); }

std::string moveLine(const Wallet::Move& m) {
  std::string line = std::to_string(m.time) + " " + ReasonName(m.reason) + " " + std::to_string(m.chips) + " " +
                     std::to_string(m.bankrollAfter);
  if (m.table >= 0) line += " table=" + std::to_string(m.table) + " utc=" + std::to_string(m.utc);
  return line + "\n";
}

bool parseMove(const std::string& line, Wallet::Move& m) {
  std::istringstream in(line);
  std::string reason, rest;
  if (!(in >> m.time >> reason >> m.chips >> m.bankrollAfter)) return false;
  // Lines written before the table was recorded end here.
  std::string table, utc;
  if (in >> table) {
    if (!(in >> utc) || (in >> rest) || table.rfind("table=", 0) != 0 || utc.rfind("utc=", 0) != 0) return false;
    const auto t = parseDecimal(table.substr(6));
    const auto u = parseDecimal(utc.substr(4));
    if (!t || !u || *t < 0 || *t > 1000) return false;
    m.table = static_cast<int>(*t);
    m.utc = *u;
  }
  for (ChipReason r : ALL_REASONS) {
    if (reason == ReasonName(r)) {
      m.reason = r;
      return true;
    }
  }
  return false;
}

int64_t utcNow() { return (Clock::Current().UtcTicks() - Clock::TICKS_AT_UNIX_EPOCH) / Clock::TICKS_PER_SECOND; }

// After the move's own save: the record is for showing, the store is the truth.
void record(const Wallet::Move& m) {
  const std::string path = movesPath();
  std::error_code ec;
  if (std::filesystem::file_size(path, ec) > Wallet::MOVES_BYTES && !ec) {
    const std::vector<Wallet::Move> moves = Wallet::Moves();
    std::string text;
    for (size_t i = moves.size() / 2; i < moves.size(); ++i) text += moveLine(moves[i]);
    try {
      files::replaceAtomically(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), files::PRIVATE_FILE);
    } catch (const std::exception& e) {
      logging::warning(std::string("the record of chip moves could not be cut back: ") + e.what());
    }
  }
  // One line in one write; a line cut by a kill is skipped on reading.
  try {
    files::appendText(path, moveLine(m));
  } catch (const std::exception& e) {
    logging::warning(std::string("a chip move could not be recorded: ") + e.what());
  }
}

void note(ChipReason reason, int64_t chips, int64_t after, int table = -1) {
  Wallet::Move& last = walletState().last;
  last = {Util::NowInSeconds(), reason, chips, after, table, table >= 0 ? utcNow() : 0};
  logging::info(std::string("wallet: ") + (chips >= 0 ? "+" : "") + std::to_string(chips) + " " + ReasonName(reason) +
                ", bankroll " + std::to_string(after));
  record(last);
}

}  // namespace

const char* ReasonName(ChipReason reason) {
  switch (reason) {
    case ChipReason::BuyIn: return "buy-in";
    case ChipReason::CashOut: return "cash-out";
    case ChipReason::Dice: return "dice";
    case ChipReason::Ad: return "ad";
    case ChipReason::StorePack: return "store-pack";
    case ChipReason::ReviewChips: return "review-chips";
    case ChipReason::LeagueReward: return "league-reward";
    case ChipReason::TournamentFee: return "tournament-fee";
    case ChipReason::TournamentPrize: return "tournament-prize";
    case ChipReason::Bonus: return "bonus";
  }
  return "?";
}

Wallet& Wallet::Current() { return walletState().wallet; }

uint64_t Wallet::revision() { return walletState().changes; }
Wallet::Move Wallet::lastMove() { return walletState().last; }

std::vector<Wallet::Move> Wallet::Moves() {
  std::vector<Move> moves;
  std::ifstream in(movesPath());
  for (std::string line; std::getline(in, line);) {
    Move m;
    if (parseMove(line, m)) moves.push_back(m);
  }
  return moves;
}

int64_t Wallet::bankroll() const {
  const Prefs& prefs = Prefs::Current();
  const int64_t legacy = prefs.GetInt(LEGACY_KEY, -1);
  int64_t value = -1;
  if (prefs.HasKey(KEY)) {
    // A number stored as an integer (a hand-edited store) counts as written.
    const std::string none = "\x01";
    const std::string text = prefs.GetString(KEY, none);
    if (text == none) {
      value = prefs.GetInt(KEY, -1);
    } else if (const auto parsed = parseDecimal(text)) {
      value = *parsed;
    } else {
      // Only the wallet writes this key, so this is damage. Nothing is
      // given away for it: what the old key still holds, never below 0.
      value = std::max<int64_t>(legacy, 0);
      logging::warning("the stored bankroll \"" + text + "\" is not a number; it is reset to " + std::to_string(value));
      migrate(value);
    }
  }
  if (legacy == -1 && value == -1) {
    value = AppConfig::usingMTT() ? TOURNAMENT_START : CLASSIC_START;
    migrate(value);
  } else if (legacy < -1000) {
    // An old 32-bit bankroll that overflowed.
    value = 2147483647;
    migrate(value);
  }
  if (value < legacy) {
    value = legacy;
    migrate(value);
  }
  return value;
}

int64_t Wallet::chipsOnTable() const { return Prefs::Current().GetInt(CHIPS_ON_TABLE, 0); }

void Wallet::store(int64_t value, const Alongside& alongside) {
  Prefs& prefs = Prefs::Current();
  prefs.SetString(KEY, std::to_string(value));
  if (alongside) alongside(prefs);
  saveDurably(prefs);
  ++walletState().changes;
  // What she has in all: a buy-in is on the table in the same save that takes it from here.
  BankrollHistory::Record(value + prefs.GetInt(CHIPS_ON_TABLE, 0));
}

bool Wallet::buyIn(int table) {
  const int64_t chips = CashTables::BuyIn(table);
  const int64_t have = bankroll();
  if (chips <= 0 || have < chips) return false;
  store(have - chips, [chips](Prefs& prefs) { prefs.SetInt(CHIPS_ON_TABLE, static_cast<int32_t>(chips)); });
  note(ChipReason::BuyIn, -chips, have - chips, table);
  return true;
}

void Wallet::tableChips(int64_t chips) {
  Prefs& prefs = Prefs::Current();
  if (prefs.HasKey(CHIPS_ON_TABLE) && prefs.GetInt(CHIPS_ON_TABLE) == chips) return;
  prefs.SetInt(CHIPS_ON_TABLE, static_cast<int32_t>(chips));
  // Every bet changes it: queued, not waited for. The table's hand ends
  // only once its saves are on the disk (Game waits for the ticket), and a
  // cash-out's save comes after this one.
  prefs.Save();
  ++walletState().changes;
  BankrollHistory::Record(bankroll() + chips);
}

int64_t Wallet::cashOut() {
  const int64_t chips = chipsOnTable();
  if (chips == 0) return 0;
  const int64_t after = bankroll() + chips;
  store(after, [](Prefs& prefs) { prefs.SetInt(CHIPS_ON_TABLE, 0); });
  // The chips came from the table of the last buy-in; the statistics pair
  // the two to tell a sitting's whole result.
  int table = -1;
  const std::vector<Move> moves = Moves();
  for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
    if (it->reason == ChipReason::BuyIn) {
      table = it->table;
      break;
    }
  }
  note(ChipReason::CashOut, chips, after, table);
  return chips;
}

void Wallet::credit(ChipReason reason, int64_t chips, const Alongside& alongside) {
  const int64_t after = bankroll() + chips;
  store(after, alongside);
  note(reason, chips, after);
}

bool Wallet::debit(ChipReason reason, int64_t chips, const Alongside& alongside) {
  const int64_t have = bankroll();
  if (have < chips) return false;
  store(have - chips, alongside);
  note(reason, -chips, have - chips);
  return true;
}

int64_t Wallet::leaguePoints() const {
  const Prefs& prefs = Prefs::Current();
  int64_t points = prefs.GetInt(LEGACY_LEAGUE_POINTS, 0);
  // A damaged text counts as no points beyond the integer preference.
  if (const auto stored = parseDecimal(prefs.GetString(LEAGUE_POINTS, "0"))) points = std::max(points, *stored);
  return std::max<int64_t>(points, 0);
}

void Wallet::setLeaguePoints(int64_t total) {
  Prefs& prefs = Prefs::Current();
  prefs.SetString(LEAGUE_POINTS, std::to_string(total));
  // Added at a hand's end, which waits for its saves: not waited for here.
  prefs.Save();
  ++walletState().changes;
}

int Wallet::cookies() const { return Prefs::Current().GetInt(COOKIES, FULL_COOKIES); }

bool Wallet::useCookie() {
  const int n = cookies();
  if (n <= 0) return false;
  Prefs& prefs = Prefs::Current();
  prefs.SetInt(COOKIES, n - 1);
  if (n == 1) prefs.SetInt(COOKIES_GONE_TIME, Util::NowInSeconds());
  saveDurably(prefs);
  logging::info("wallet: a cookie eaten, " + std::to_string(n - 1) + " left");
  return true;
}

void Wallet::bakeCookies() {
  Prefs& prefs = Prefs::Current();
  prefs.SetInt(COOKIES, FULL_COOKIES);
  prefs.SetInt(JUST_OUT_OF_COOKIES, 0);
  saveDurably(prefs);
}

}  // namespace lumi
