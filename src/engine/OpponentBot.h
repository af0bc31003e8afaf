#pragma once
// The computer opponents' decision. At a seat's turn the engine hands the bot
// the hand as a value and what the seat may know besides (its own cards, the
// kind of table); the bot returns an Action, which the table applies through
// Game::act as it does the hero's. A bot never sees the Game. The game's
// opponents are ai/BotTurn and ai/ExpertBot; FixedVectorBot plays one score
// vector, for headless runs and tests.
#include <array>

#include "engine/Action.h"
#include "engine/HandState.h"

namespace lumi {

// What the acting seat knows that the hand does not say.
struct SeatView {
  int seat = -1;
  std::array<int, 2> cards{};
  bool tournament = false;  // a tournament table (charts, antes, rising blinds)
};

class OpponentBot {
 public:
  virtual ~OpponentBot() = default;
  // Start of every hand, before the blinds (the rules bot refreshes its
  // parameters here, and the remembered ranges go back to none).
  virtual void handStarting(const HandState& /*hand*/) {}
  // The seat's action. One the rules do not allow becomes the nearest legal
  // one (a raise too small or not open is a call), and the referee counts it.
  virtual Action decide(const HandState& hand, const SeatView& me) = 0;
  // Every seat's action (the hero's too) as it is asked for, before the
  // table applies it: kind 0 fold, 1 call or check, 2 raise, 3 all in, with
  // the increment over the call level asked for. A bot that reads its
  // opponents learns from it.
  virtual void seatActing(const HandState& /*hand*/, int /*seat*/, int /*kind*/, int /*raiseBy*/) {}
  // A bot seat's action has been applied (the referee closes its turn here).
  virtual void seatActed(const HandState& /*hand*/, int /*seat*/) {}
  // A seat's cards as the showdown shows them (every seat still in, the
  // hero's too), before the pot is paid: what a reading bot learns its bets from.
  virtual void handShown(const HandState& /*hand*/, int /*seat*/, const std::array<int, 2>& /*cards*/) {}
};

// The score-vector resolutions the simple bots share, on the hand as a
// value: weights over the betting options (Game::FOLD..ALL_IN; the state
// bot's PRE_FOLD..PRE_ALL_IN and POST_FOLD..POST_ALL_IN), masked by what the
// seat may do, one drawn (Util::proportionalRandomIndex) and made an action.
// The hand's bigBlind and unit must be the table's (the engine syncs them
// before a bot's turn).
namespace BotChoice {

// What a bot asks for, as the hero's controls do.
enum class Ask { Fold, Call, Raise, AllIn };

// The raise increment of a target: at least one big blind, rounded up to a
// whole number of units.
int raiseSizeFor(const HandState& hand, double target);
// The legal action nearest to a request: beyond the stack is all in, a raise
// the rules do not allow is a call, a fold when nothing is owed a check.
Action nearest(const HandState& hand, int seat, Ask ask, int raiseBy);
// A drawn option carried out: a fold, a raise towards target, all in, or
// else a call (a check when nothing is owed).
Action carryOut(const HandState& hand, int seat, Ask ask, double target);

// The draws, without acting: the choice, and in target the chips a raise aims at.
int choose(const HandState& hand, int seat, std::array<double, 7>& scores, double& target);
int choosePreflop(const HandState& hand, int seat, std::array<double, 5>& evs, double& target);
int choosePostflop(const HandState& hand, int seat, std::array<double, 6>& evs, double& target);
// Drawn and carried out.
Action fromScores(const HandState& hand, int seat, std::array<double, 7> scores);
Action fromPreflop(const HandState& hand, int seat, std::array<double, 5> evs);
Action fromPostflop(const HandState& hand, int seat, std::array<double, 6> evs);

}  // namespace BotChoice

class FixedVectorBot : public OpponentBot {
 public:
  using Scores = std::array<double, 7>;
  // Mostly calls, sometimes raises; folds only when nothing else is allowed.
  static constexpr Scores DEFAULT_SCORES = {0, 10, 2, 1, 1, 0.5, 0.1};

  explicit FixedVectorBot(Scores scores = DEFAULT_SCORES) : scores_(scores) {}
  Action decide(const HandState& hand, const SeatView& me) override;
  const Scores& scores() const { return scores_; }

 private:
  Scores scores_;
};

}  // namespace lumi
