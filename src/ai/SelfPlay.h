#pragma once
// Headless self-play for tools: a table in a world of its own (fake clock,
// in-memory preferences) where every seat, the hero's too, is played by a
// computer player, busted seats buy back in, and every action and chip move
// is audited. The hero's seat acts through her controls (fold, call, a
// dragged raise), the others through the engine's bot seam.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ai/BotTurn.h"
#include "ai/SimplePlayers.h"
#include "engine/TableAudit.h"

namespace lumi {

class Clock;
class ExpertBot;
struct ExpertMemory;
class HeadlessTable;
class Prefs;
class ScopedClock;

class SelfPlay {
 public:
  enum class Player {
    Bot,     // the game's bots
    Caller,  // checks or calls every bet, never raises or folds
    Raiser,  // raises the pot whenever it may, else calls; never folds
    Random,  // a random mix of folds, calls, raises of every size and all-ins, and
             // now and then a raise of any size at all, legal or not
    Expert,  // the expert level (ExpertBot), all such seats sharing one
    Simple,  // the seat's SimplePlayer strategy (Options::simple)
    Outside,  // the hero's seat only: Options::outside decides (a tool's own player)
  };
  // The player of a level of ai/BotLevels (the first level for an unknown id).
  static Player forLevel(int levelId);
  // Whether self-play has a player for the level (the tools refuse the others).
  static bool seats(int levelId) { return levelOf(forLevel(levelId)) == levelId; }
  // The level a Bot or Expert seat plays (-1 for the other players).
  static int levelOf(Player player);

  struct Options {
    int64_t seed = 1;
    int table = 2;
    int opponents = 5;  // 1, 3 or 5
    // Every seat's buy-in in big blinds (0: the table's usual stacks), for short-stacked play.
    int stackBigBlinds = 0;
    std::array<Player, 6> players{Player::Bot, Player::Bot, Player::Bot, Player::Bot, Player::Bot, Player::Bot};
    std::array<SimplePlayer::Kind, 6> simple{};
    // The Outside hero's move.
    std::function<SeatMove(const HandState&, const SeatView&)> outside;
    // Hears every opponent seat's decision before the table applies it,
    // with the hand as the seat saw it.
    std::function<void(const HandState& before, const SeatView& seat, const Action& chosen)> botDecided;
    // The expert seats' memory of the hero, shared with other tables of a
    // session (a new one when empty).
    std::shared_ptr<ExpertMemory> expertMemory;
    // Off when the caller has loaded the data it needs itself.
    bool loadData = true;
    // A file the hands are written to as hand history, numbered from
    // historyFirstNumber; empty for none.
    std::string historyFile;
    int64_t historyFirstNumber = 1;
    // Added to the table's name in the history, so tables played one after
    // another at the same stakes read as the separate tables they are.
    std::string historyTableSuffix;
  };

  // Hears every action of a Bot, Caller or Raiser seat with the situation it was
  // taken in and its range-table code (BotTurn::actionTaken).
  using ActionListener = std::function<void(const Game&, const BotTurn::Situation&, int actionTaken)>;

  // Loads the AI data (throws as AIData::load does) and opens the table.
  explicit SelfPlay(const Options& options);
  ~SelfPlay();
  SelfPlay(const SelfPlay&) = delete;
  SelfPlay& operator=(const SelfPlay&) = delete;

  void setListener(ActionListener listener);
  // Plays one hand to its end; false when an invariant broke (see why()).
  bool playHand();
  const std::string& why() const { return why_; }

  Game& game() const;
  long handsPlayed() const { return handsPlayed_; }
  long showdowns() const { return showdowns_; }
  long rebuys() const { return rebuys_; }
  // Chips won by each seat so far: its stack less every chip it bought.
  std::array<int64_t, 6> net() const;
  const std::array<int, 6>& startingStacks() const { return startingStacks_; }
  // The referee of the table: its counts and faults.
  const TableAudit& audit() const { return *audit_; }
  // The expert seats' shared bot (its reads and last equity).
  const ExpertBot& expert() const;
  ExpertBot& expert();

 private:
  class Seats;
  void heroTurn();
  void heroActed();

  Options options_;
  std::shared_ptr<Prefs> previousPrefs_;
  bool previousPersist_ = true;
  std::unique_ptr<ScopedClock> clock_;
  Seats* seats_ = nullptr;
  std::unique_ptr<HeadlessTable> table_;
  std::unique_ptr<TableAudit> audit_;
  std::array<int, 6> startingStacks_{};
  std::array<int64_t, 6> bought_{};
  long handsPlayed_ = 0, showdowns_ = 0, rebuys_ = 0;
  std::string why_;
  ActionListener listener_;
  bool heroPressed_ = false;
  bool heroPending_ = false;
  BotTurn::Situation heroBefore_;
};

}  // namespace lumi
