/*
 * Plays hands at a headless table, with computer players in all open seats, and stops at the first
 * broken invariant. The constructor swaps in a private clock and preferences, seeds the generators
 * and builds the table; the destructor puts the previous preferences back. playHand() refills
 * busted seats, starts a hand and polls the table until it ends. Opponents answer through Seats,
 * which the table calls, while the hero's seat is driven from the poll through heroTurn(). Both
 * paths open an audit step before acting and close it afterwards, then report the action to the
 * listener.
 */
#include "ai/SelfPlay.h"

#include <algorithm>
#include <set>

#include "ai/AIData.h"
#include "ai/BotLevels.h"
#include "ai/ExpertBot.h"
#include "ai/ExpertReads.h"
#include "ai/Opponents.h"
#include "ai/Statistics.h"
#include "engine/Bits.h"
#include "engine/Game.h"
#include "engine/HandRecorder.h"
#include "engine/HandRanking.h"
#include "engine/HeadlessTable.h"
#include "engine/PlayerStats.h"
#include "platform/Clock.h"
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/Scenes.h"

namespace lumi {

namespace {

using Scores = std::array<double, 7>;
constexpr Scores CALLER = {0, 10, 0, 0, 0, 0, 0};
// The small weight sits in the slot CALLER uses, so calling stays possible but is outweighed
// 10,000 to 1 by the raise.
constexpr Scores RAISER = {0, 0.001, 0, 0, 0, 10, 0};

Scores randomScores() {
  static constexpr Scores MIXED_RAISES = {0, 2, 5, 3, 3, 2, 0.3};
  static constexpr Scores GIVE_UP = {0, 0, 0, 0, 0, 0, 0};
  static constexpr Scores SHOVE = {0, 0, 0, 0, 0, 0, 1};
  // One draw picks the style: 40% call, 20% mixed raises, 37% all zeros and 3% a shove.
  const double r = Bits::random();
  return r < 0.4 ? CALLER : r < 0.6 ? MIXED_RAISES : r < 0.97 ? GIVE_UP : SHOVE;
}

// A random player sometimes asks for a raise of any size at all, legal or
// not, as a careless script would: the table must answer with the nearest
// legal action. Returns 0 when it does not.
int rawRaise(int stack) {
  // Nine times in ten there is no raw raise. Otherwise the size runs from 1 to about twice the
  // stack, so a stack of 100 may ask for 180; the leading 1 keeps it apart from the 0 that means
  // none.
  if (Bits::random() >= 0.1) return 0;
  return 1 + static_cast<int>(Bits::random() * 2 * std::max(stack, 1));
}

}  // namespace

// The opponent seats: each plays as its Player says.
class SelfPlay::Seats : public OpponentBot {
 public:
  // Searches all seats, the hero's included, because a hero played by the expert uses this same
  // expert_ and needs its reads too. The owner's options must be filled in before this runs.
  explicit Seats(SelfPlay& owner)
      : owner_(&owner),
        expert_(owner.options_.expertMemory),
        expertSeated_(std::find(owner.options_.players.begin(), owner.options_.players.end(), Player::Expert) !=
                      owner.options_.players.end()) {}
  // The expert's reads cost a range update at every action: kept only when
  // an expert plays.
  void handStarting(const HandState& hand) override {
    bots_.handStarting(hand);
    if (expertSeated_) expert_.handStarting(hand);
  }
  void seatActing(const HandState& hand, int seat, int kind, int raiseBy) override {
    if (expertSeated_) expert_.seatActing(hand, seat, kind, raiseBy);
  }
  void handShown(const HandState& hand, int seat, const std::array<int, 2>& cards) override {
    if (expertSeated_) expert_.handShown(hand, seat, cards);
  }
  // Opens the audit step and records the situation before choosing, since both must describe the
  // hand before the action. All opponent seats share one before_, so each decision has to be
  // followed by its seatActed() before the next seat decides.
  Action decide(const HandState& hand, const SeatView& me) override {
    const int seat = me.seat;
    owner_->audit_->actionStarting(seat);
    before_ = BotTurn::situation(hand, seat);
    const Action chosen = choose(hand, me);
    if (owner_->options_.botDecided) owner_->options_.botDecided(hand, me, chosen);
    return chosen;
  }
  Action choose(const HandState& hand, const SeatView& me) {
    const int seat = me.seat;
    switch (const Player player = owner_->options_.players[static_cast<size_t>(seat)]) {
      case Player::Bot:
        return bots_.decide(hand, me);
      case Player::Expert:
        return expert_.decide(hand, me);
      case Player::Simple:
        return SimplePlayer::decide(owner_->options_.simple[static_cast<size_t>(seat)], hand, me).action(hand, seat);
      default:
        // Asked as it is, legal or not: the table answers with the nearest legal action.
        if (const int raw = player == Player::Random ? rawRaise(hand.stacks[static_cast<size_t>(seat)]) : 0; raw > 0) {
          // The raise is given as a level, not an increment: with a call level of 40, a raw 25
          // asks for a raise to 65.
          return Action::raiseTo(seat, hand.callLevel + raw);
        }
        return BotChoice::fromScores(hand, seat,
                                     player == Player::Caller ? CALLER : player == Player::Raiser ? RAISER : randomScores());
    }
  }
  // Closes the step decide() opened and works out the action from the hand now and the situation
  // saved then. Random seats are audited but not reported to the listener.
  void seatActed(const HandState& hand, int seat) override {
    owner_->audit_->actionDone(seat);
    if (owner_->listener_ && owner_->options_.players[static_cast<size_t>(seat)] != Player::Random) {
      owner_->listener_(owner_->game(), before_, BotTurn::actionTaken(hand, before_));
    }
  }

  ExpertBot& expert() { return expert_; }

 private:
  SelfPlay* owner_;
  BotTurn bots_;
  ExpertBot expert_;
  bool expertSeated_;
  BotTurn::Situation before_;
};

const ExpertBot& SelfPlay::expert() const { return seats_->expert(); }
ExpertBot& SelfPlay::expert() { return seats_->expert(); }

SelfPlay::Player SelfPlay::forLevel(int levelId) {
  return levelId == BotLevels::EXPERT ? Player::Expert : Player::Bot;
}

int SelfPlay::levelOf(Player player) {
  return player == Player::Expert ? BotLevels::EXPERT : player == Player::Bot ? BotLevels::CLASSIC : -1;
}

SelfPlay::SelfPlay(const Options& options) : options_(options) {
  // Loading comes before the loop below, because which levels can be played depends on the data
  // being there.
  if (options.loadData) AIData::ensureLoaded();
  for (auto& p : options_.players) {
    // A level that cannot be played here (its data missing) leaves its seat to the first level.
    if (const int level = levelOf(p); level >= 0) p = forLevel(BotLevels::played(level));
  }
  // Cached odds would skip the draws a fresh run makes: a seed must replay.
  if (Statistics::oddsCache()) Statistics::oddsCache()->Clear();
  clock_ = std::make_unique<ScopedClock>(std::make_shared<FakeClock>());
  // The previous preferences are kept so that the destructor can restore them; the persist flag
  // below is handled the same way.
  previousPrefs_ = Prefs::Use(std::make_shared<Prefs>());
  // The preference holds a code, not a count: 5 opponents is 0, 1 is 1, and any other number, such
  // as 3, is 2.
  Prefs::Current().SetInt("prefs_opponents", options.opponents == 5 ? 0 : options.opponents == 1 ? 1 : 2);
  previousPersist_ = PlayerStats::state().persist;
  PlayerStats::state().persist = false;
  Scenes::Reset();
  FrameLoop::Main().Reset();
  // The players by roster names, drawn as the game draws a table's
  // characters, before the deals' seeds are set: the seed's deals stay its own.
  std::array<std::string, Game::SEATS> names{};
  {
    Game::random().setSeed(options.seed ^ 0x4E414D45LL);
    const TableRoster roster = Opponents::Roster();
    std::set<int> used;
    for (int seat = 1; seat < Game::SEATS; ++seat) {
      int index = roster.RandomOpponentIndex(options.table);
      // Redraws a character already seated, up to 1000 times. After that a repeat is accepted, so
      // a small roster cannot hang the loop.
      for (int tries = 0; used.count(index) != 0 && tries < 1000; ++tries) index = roster.RandomOpponentIndex(options.table);
      used.insert(index);
      names[static_cast<size_t>(seat)] = roster.ReturnName(index);
    }
  }
  // Reseeding here discards however many draws the names took, so redraws above do not shift the
  // deals. Bits gets a different seed derived from the same option.
  Game::random().setSeed(options.seed);
  Bits::Singleton().setSeed(options.seed ^ 0x5DEECE66DLL);
  // Has to come before the starting stacks are worked out, as they may be multiples of the big
  // blind.
  Game::SetTableBlinds(options.table);
  Game::shared().lastTableOpenTime = Game::shared().lastBlindResetTime = 0;
  Game::shared().handOver = false;
  auto seats = std::make_unique<Seats>(*this);
  // A plain pointer kept for later calls: the table takes ownership on the next line, so seats_ is
  // valid only while table_ lives.
  seats_ = seats.get();
  table_ = std::make_unique<HeadlessTable>(std::move(seats));
  audit_ = std::make_unique<TableAudit>(table_->game(), table_->view());
  startingStacks_ = Game::classicStartingStacks();
  if (options.stackBigBlinds > 0) {
    for (auto& stack : startingStacks_) {
      // A zero marks a seat that is not in play and stays zero. Otherwise 20 big blinds at a big
      // blind of 50 give 1000.
      if (stack > 0) stack = options.stackBigBlinds * Game::shared().bigBlind;
    }
  }
  bought_ = {};
  // Counts the first stacks as bought, so that net() starts at zero for every seat.
  for (size_t s = 0; s < 6; ++s) bought_[s] = startingStacks_[s];
  table_->seat(startingStacks_);
  for (size_t seat = 1; seat < names.size(); ++seat) {
    if (!names[seat].empty()) table_->view().names[seat] = names[seat];
  }
  table_->game().setup().handHistoryFile = options.historyFile;
  table_->frames(1);
  if (HandRecorder* history = table_->game().handHistory()) {
    // The lambda carries its own counter and hands out the first number, then the next one at each
    // call.
    history->nextNumber = [n = options.historyFirstNumber]() mutable { return n++; };
    history->tableSuffix = options.historyTableSuffix;
  }
}

// The audit is built on the table's game and view, so it goes first. The fake clock is a member
// declared before the table and is still in place while the table is torn down.
SelfPlay::~SelfPlay() {
  audit_.reset();
  table_.reset();
  Scenes::Reset();
  FrameLoop::Main().Reset();
  Prefs::Use(previousPrefs_);
  PlayerStats::state().persist = previousPersist_;
}

Game& SelfPlay::game() const { return table_->game(); }

void SelfPlay::setListener(ActionListener listener) { listener_ = std::move(listener); }

// A seat holding 1500 after buying in for 1000 twice stands at -500.
std::array<int64_t, 6> SelfPlay::net() const {
  std::array<int64_t, 6> result{};
  for (int s = 0; s < 6; ++s) result[static_cast<size_t>(s)] = game().stack(s) - bought_[static_cast<size_t>(s)];
  return result;
}

// Reduces any kind of player's decision to the same few values (fold, raise, all-in, target or a
// raw increment), then carries them out through the hero's controls.
void SelfPlay::heroTurn() {
  Game& g = game();
  HeadlessPresentation& view = table_->view();
  heroBefore_ = BotTurn::situation(g.hand(), 0);
  audit_->actionStarting(0);
  const int owed = g.callLevel - g.investmentInStage[0];
  const int stack = g.stack(0);
  bool folds = false, raises = false, allIn = false;
  double target = 0;
  int raw = 0;
  const SeatView heroView{0, g.holeCards[0], g.tournamentTable()};
  switch (options_.players[0]) {
    case Player::Caller:
      break;
    case Player::Random:
      raw = rawRaise(stack);
      [[fallthrough]];
    case Player::Raiser: {
      // Random arrives here by falling through. A raw raise already settles its move; without one
      // it draws scores and shares the Raiser's code.
      if (raw > 0) break;
      auto scores = options_.players[0] == Player::Raiser ? RAISER : randomScores();
      const int choice = BotChoice::choose(g.hand(), 0, scores, target);
      folds = choice == Game::FOLD;
      // Relies on the option order: RAISE_3BB and everything after it, all-in included, counts as
      // a raise.
      raises = choice >= Game::RAISE_3BB;
      allIn = choice == Game::ALL_IN;
      break;
    }
    case Player::Expert:
    case Player::Outside:
    case Player::Simple: {
      const SeatMove m = options_.players[0] == Player::Expert   ? seats_->expert().move(g.hand(), heroView)
                         : options_.players[0] == Player::Outside ? options_.outside(g.hand(), heroView)
                                                                  : SimplePlayer::decide(options_.simple[0], g.hand(), heroView);
      folds = m.kind == SeatMove::Fold;
      // The move's increment goes out as a raw raise. A raise by zero is left as a plain call.
      if (m.kind == SeatMove::Raise && m.raiseBy > 0) raw = m.raiseBy;
      break;
    }
    case Player::Bot: {
      const BotTurn::Move m = BotTurn::chooseMove(g.hand(), heroView);
      folds = m.folds;
      raises = m.raises;
      allIn = m.allIn;
      target = m.target;
      break;
    }
  }
  // Marks an action whose audit step is still open. A fold closes it at once below; anything else
  // is closed by playHand()'s poll when the game no longer waits for the hero.
  heroPending_ = true;
  // A fold with nothing owed is not carried out: it goes on to TakeAction() with no chips pushed.
  if (folds && owed > 0) {
    g.FoldHand();
    heroActed();
    return;
  }
  if (raw > 0) {
    // Pushed past the raise control, which would not offer it.
    view.setHeroPush(owed + raw);
  } else if (raises && g.raiseOptions(0).open) {
    // An ordinary raise is capped at the stack. When raising is closed to the hero, nothing is
    // pushed and the action stays a call.
    view.setHeroPush(allIn ? stack : std::min(owed + BotChoice::raiseSizeFor(g.hand(), target), stack));
  }
  g.TakeAction();
}

// Clears the pending mark first, so the poll cannot close the same audit step twice.
void SelfPlay::heroActed() {
  heroPending_ = false;
  Game& g = game();
  audit_->actionDone(0);
  if (listener_ && options_.players[0] != Player::Random) listener_(g, heroBefore_, BotTurn::actionTaken(g.hand(), heroBefore_));
}

bool SelfPlay::playHand() {
  // The first failure is final: later calls return false and why() keeps its text.
  if (!why_.empty()) return false;
  Game& g = game();
  for (int seat = 0; seat < Game::SEATS; ++seat) {
    const auto s = static_cast<size_t>(seat);
    // Skips seats that never had a stack and seats that still have chips.
    if (startingStacks_[s] == 0 || g.stack(seat) != 0) continue;
    const int buyIn = startingStacks_[s];
    bought_[s] += buyIn;
    ++rebuys_;
    // Fresh chips, as a player buying in again brings: no stack at the table
    // changes between hands but the busted one. Only a table whose total
    // would no longer fit (32-bit at the table) takes the buy-in from the
    // deepest stack instead, as if that player cashed some chips out.
    int64_t total = 0;
    int richest = 0;
    for (int other = 0; other < Game::SEATS; ++other) {
      total += g.stack(other);
      if (g.stack(other) > g.stack(richest)) richest = other;
    }
    // The richest seat must hold at least two buy-ins, so it keeps one or more after paying. Its
    // bought_ falls by the same amount as its stack, which leaves its net() unchanged.
    if (total + buyIn > (int64_t{1} << 30) && g.stack(richest) >= 2 * buyIn) {
      g.setStack(richest, g.stack(richest) - buyIn);
      bought_[static_cast<size_t>(richest)] -= buyIn;
      g.setStack(seat, buyIn);
    } else {
      g.addChips(seat, buyIn);
    }
    if (seat != 0 && g.playerGone[s]) {
      g.playerGone[s] = false;
      g.presentation().showSeat(seat, true);
    }
  }
  // Read before the new hand starts, so that the poll can tell when this hand has been completed.
  const int done = g.handsCompleted();
  if (g.waitingForNextHand() || !g.handPlayed) g.NewHand();
  heroPressed_ = heroPending_ = false;
  const bool finished = table_->runUntil(
      [&] {
        // The finished action is settled before a new turn may begin, because heroTurn()
        // overwrites heroBefore_ and opens another audit step.
        if (heroPending_ && !g.waitingForHero()) heroActed();
        if (g.waitingForHero() && !heroPressed_ && !g.folded[0]) {
          // Set before acting, so that further polls during the same wait do not act again. It
          // clears once the game stops waiting for the hero.
          heroPressed_ = true;
          heroTurn();
        } else if (!g.waitingForHero()) {
          heroPressed_ = false;
        }
        return audit_->faultCount() > 0 || g.handsCompleted() > done;
      },
      20000, 0.25f);
  // Checked before the timeout, so an audit fault is reported rather than the general message
  // about a stopped table.
  if (audit_->faultCount() > 0) {
    why_ = audit_->faults().front();
    return false;
  }
  if (!finished) {
    why_ = "the table stopped in the middle of a hand";
    return false;
  }
  // The closing audit may add faults of its own, which is why the count is read again below. A
  // hand that fails there is still counted as played.
  audit_->handEnded();
  if (!g.waitingForNextHand()) table_->runUntil([&] { return !Game::shared().handOver; }, 100, 0.25f);
  ++handsPlayed_;
  if (g.showdownSeen) ++showdowns_;
  if (g.conservationFaults() != 0) why_ = "the table's own chip count found a difference";
  // Comes after the chip-count check, so an audit fault replaces that more general message.
  if (audit_->faultCount() > 0) why_ = audit_->faults().front();
  return why_.empty();
}

}  // namespace lumi
