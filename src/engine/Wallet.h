#pragma once
// The hero's money: the bankroll between tables, the chips she has at a cash
// table, and every chip that comes in or goes out, each with its reason.
// Every operation is one durable write of the preference store before it
// returns (written, saved, synced), so a kill at any moment finds either the
// state before it or the state after it. Screens only draw what it holds:
// money owed is written here first and counted up on a label afterwards.
//
// Stored exactly as earlier versions stored it: "BANKROLL_STRING" (decimal
// text of a signed 64-bit count; the 32-bit "bankroll" of older versions is
// migrated on the first read) and "chips_on_table" (32-bit).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumi {

class Prefs;

// Why chips moved; the log, the record of moves and the statistics name it.
enum class ChipReason {
  BuyIn,
  CashOut,
  Dice,
  Ad,
  StorePack,
  ReviewChips,
  LeagueReward,
  TournamentFee,
  TournamentPrize,
  Bonus,
};
// One word: "buy-in", "dice", "store-pack", ...
const char* ReasonName(ChipReason reason);

// What a table (and a tournament's entry) may do with the hero's money. The
// engine receives it through its host and never writes the store itself.
class TableWallet {
 public:
  // More keys for the same save as the chips: the mark that says a payment
  // was made (a transaction credited, a result shown, a reward cleared, a
  // tournament entered), so that it is neither lost nor made twice.
  using Alongside = std::function<void(Prefs&)>;

  virtual ~TableWallet() = default;
  virtual int64_t bankroll() const = 0;
  // A cash table's buy-in (CashTables) goes from the bankroll onto the
  // table in one write; false, and nothing moves, when the bankroll is short.
  virtual bool buyIn(int table) = 0;
  // The hero's stack at her cash table changed.
  virtual void tableChips(int64_t chips) = 0;
  // False, and nothing is taken or written, when the bankroll is short.
  virtual bool debit(ChipReason reason, int64_t chips, const Alongside& alongside) = 0;
};

class Wallet final : public TableWallet {
 public:
  static constexpr const char* KEY = "BANKROLL_STRING";
  // Where earlier versions kept a 32-bit bankroll; 0 for good once read.
  static constexpr const char* LEGACY_KEY = "bankroll";
  static constexpr const char* CHIPS_ON_TABLE = "chips_on_table";
  static constexpr int64_t CLASSIC_START = 1000, TOURNAMENT_START = 2000;

  // The wallet over the current preference store.
  static Wallet& Current();

  int64_t bankroll() const override;
  int64_t chipsOnTable() const;
  bool buyIn(int table) override;
  void tableChips(int64_t chips) override;
  // The chips on the table come back to the bankroll: "chips_on_table"
  // becomes 0 in the save that credits them. Returns how many there were.
  int64_t cashOut();
  void credit(ChipReason reason, int64_t chips, const Alongside& alongside = {});
  bool debit(ChipReason reason, int64_t chips, const Alongside& alongside = {}) override;

  // League points: "UserPointsLong" (text of a 64-bit count), never below
  // the 32-bit "UserPoints" of earlier versions, never below 0.
  static constexpr const char* LEAGUE_POINTS = "UserPointsLong";
  static constexpr const char* LEGACY_LEAGUE_POINTS = "UserPoints";
  int64_t leaguePoints() const;
  void setLeaguePoints(int64_t total);

  // Grandma's cookies: "NUM_COOKIES" (3 when absent), "cookies_gone_time"
  // (whole seconds when the last one was eaten), "JUST_OUT_OF_COOKIES".
  static constexpr const char* COOKIES = "NUM_COOKIES";
  static constexpr const char* COOKIES_GONE_TIME = "cookies_gone_time";
  static constexpr const char* JUST_OUT_OF_COOKIES = "JUST_OUT_OF_COOKIES";
  static constexpr int FULL_COOKIES = 3;
  int cookies() const;
  // Eats one; false when none is left. The last one's time is written with
  // it, so a kill cannot leave her out of cookies with an old refill time.
  bool useCookie();
  void bakeCookies();

  // Counts every change, so a label knows when to redraw.
  static uint64_t revision();
  // A credit or debit as recorded.
  struct Move {
    int64_t time = 0;  // whole seconds (Util::NowInSeconds)
    ChipReason reason = ChipReason::CashOut;
    int64_t chips = 0;
    int64_t bankrollAfter = 0;
    // A buy-in's and a cash-out's cash table, and the moment as Unix
    // seconds (the hand history's clock); -1 and 0 on lines that lack them.
    int table = -1;
    int64_t utc = 0;
  };
  static Move lastMove();
  // Every credit and debit, oldest first, from "chip_moves" in the data
  // folder: a line "<seconds> <reason> <chips> <bankroll after>" each, a
  // buy-in's and a cash-out's followed by "table=<n> utc=<unix seconds>",
  // appended after the move's own save; a line that does not read so (one
  // cut by a kill) is skipped. Cut back to its newer half past MOVES_BYTES.
  static constexpr const char* MOVES_FILE = "chip_moves";
  static constexpr size_t MOVES_BYTES = 256 * 1024;
  static std::vector<Move> Moves();

 private:
  void store(int64_t bankroll, const Alongside& alongside);
};

}  // namespace lumi
