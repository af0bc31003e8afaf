#pragma once
// The computer opponents' turn (the classic level): the chance of winning
// against one random hand, then the rules bot's weights carried out by the
// score-vector resolution (BotChoice::fromScores), or in an unopened pot with
// the charts enabled the chart's choice carried out by the state bot's
// preflop resolution. Also keeps, per seat, the range its
// last action puts it in (none at each hand start).
#include <array>
#include <vector>

#include "ai/RulesBot.h"
#include "ai/StateBot.h"
#include "engine/OpponentBot.h"

namespace lumi {

class HandState;
class Range;

class BotTurn : public OpponentBot {
 public:
  static constexpr int TRIALS = 1000;

  // What a seat would do now: either rules-bot weights or a chart's vector.
  struct Decision {
    bool fromChart = false;
    double chanceOfWinning = 0;
    RulesBot::Weights weights{};
    StateBot::PreflopEVs evs{};
  };
  // Decides without acting (draws from the random sources as the turn does).
  static Decision weigh(const HandState& hand, const SeatView& me);
  // The decision read as a move, for a seat the bot advises but does not play
  // (the hero's seat of a table playing by itself): fold, raise towards
  // target (or all in), or else call.
  struct Move {
    bool folds = false, raises = false, allIn = false;
    double target = 0;
  };
  static Move chooseMove(const HandState& hand, const SeatView& me);

  // A seat's situation just before it acts, and the action it then took, in
  // the codes of the range tables.
  struct Situation {
    int seat = 0, stage = 0;
    int callLevel = 0, investment = 0, stack = 0, pot = 0, bigBlind = 0;
    int numPlayers = 0, position = 0, isLate = 0;
    double callToPotRatio = 0;
  };
  static Situation situation(const HandState& hand, int seat);
  // PRE_FOLD..PRE_ALL_IN before the flop, POST_FOLD..POST_ALL_IN after it,
  // judged from what the action did to the hand.
  static int actionTaken(const HandState& hand, const Situation& before);
  static Range& rangeFor(const Situation& before, int actionTaken);

  BotTurn();
  void handStarting(const HandState& hand) override;
  Action decide(const HandState& hand, const SeatView& me) override;

  // The range each seat's last action puts it in this hand.
  std::array<Range*, 6> lastPlayerRanges{};
  // lastPlayerRanges of the other seats still in the hand, in seat order.
  std::vector<Range*> opponentRanges(const HandState& hand, int seat) const;
};

}  // namespace lumi
