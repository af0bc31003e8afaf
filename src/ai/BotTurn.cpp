/*
 * Plays a computer opponent's turn and remembers, seat by seat, the range its last action implies.
 * A turn snapshots the seat's situation, weighs the hand into either chart values or rule weights,
 * and lets BotChoice turn those into an action. That action is then applied to a copy of the hand,
 * and the difference from the snapshot picks the range to store. The advisory path shares the same
 * weighing but stores nothing.
 */
#include "ai/BotTurn.h"

#include <algorithm>

#include "ai/Range.h"
#include "ai/Statistics.h"
#include "engine/Game.h"

namespace lumi {

// The header's initialiser leaves null pointers; opponentRanges passes entries on unchecked, so
// each must point at a real Range.
BotTurn::BotTurn() { lastPlayerRanges.fill(&Range::NO_RANGE); }

void BotTurn::handStarting(const HandState& /*hand*/) {
  RulesBot::init();
  lastPlayerRanges.fill(&Range::NO_RANGE);
}

BotTurn::Decision BotTurn::weigh(const HandState& hand, const SeatView& me) {
  Statistics::Init();
  Decision d;
  const int seat = me.seat;
  const auto s = static_cast<size_t>(seat);
  const int stage = hand.street;
  d.chanceOfWinning = Statistics::determineOdds(TRIALS, me.cards, hand.board, 1).win;
  // Capped by the stack: with a call level of 100, 20 already bet and 50 behind, the call costs
  // 50, not 80.
  const int requiredCall = std::min(hand.callLevel - hand.bets[s], hand.stacks[s]);
  if (stage > Game::PRE_FLOP) {
    d.weights = RulesBot::determineActionsPostflop(stage, d.chanceOfWinning, requiredCall, hand.pot);
  } else if (StateBot::chartsEnabled(me.tournament) && hand.pot * 2 == 3 * hand.bigBlind) {
    d.fromChart = true;
    d.evs = StateBot::chartEVs(me.cards, me.tournament, StateBot::chartIndex(hand, seat));
  } else {
    d.weights = RulesBot::determineActionsPreflop(d.chanceOfWinning, requiredCall, hand.pot, hand.numInHand(),
                                                  hand.playersWhenRaised);
  }
  return d;
}

Action BotTurn::decide(const HandState& hand, const SeatView& me) {
  const int seat = me.seat;
  const Situation before = situation(hand, seat);
  const Decision d = weigh(hand, me);
  const Action action = d.fromChart ? BotChoice::fromPreflop(hand, seat, d.evs) : BotChoice::fromScores(hand, seat, d.weights);
  // What the action will do to the hand, judged on a copy.
  HandState after = hand;
  // Must follow the snapshot in before, since actionTaken compares the two call levels.
  after.apply(action);
  lastPlayerRanges[static_cast<size_t>(seat)] = &rangeFor(before, actionTaken(after, before));
  return action;
}

BotTurn::Situation BotTurn::situation(const HandState& hand, int seat) {
  Situation s;
  const auto at = static_cast<size_t>(seat);
  s.seat = seat;
  s.stage = hand.street;
  s.callLevel = hand.callLevel;
  s.investment = hand.bets[at];
  s.stack = hand.stacks[at];
  s.pot = hand.pot;
  s.bigBlind = hand.bigBlind;
  s.numPlayers = hand.numInHand();
  // The walk covers every seat of the table.
  s.position = hand.positionInRemaining(seat, Game::SEATS);
  s.isLate = s.stage > Game::PRE_FLOP && hand.playersAfter(s.stage, seat) == 0 ? 1 : 0;
  s.callToPotRatio = hand.callToPotRatio(seat);
  return s;
}

int BotTurn::actionTaken(const HandState& hand, const Situation& b) {
  const auto seat = static_cast<size_t>(b.seat);
  const bool preflop = b.stage == Game::PRE_FLOP;
  if (hand.folded[seat]) return preflop ? Game::PRE_FOLD : Game::POST_FOLD;
  const int raisedBy = hand.callLevel - b.callLevel;
  // Also covers a check. Tested before the stack, so a call that takes the last chip counts as a
  // call, not an all-in.
  if (raisedBy <= 0) return preflop ? Game::PRE_CALL : Game::POST_CALL;
  if (hand.stacks[seat] == 0) return preflop ? Game::PRE_ALL_IN : Game::POST_ALL_IN;
  // Up to 3.5 big blinds over the old call level is the smaller raise: with a big blind of 10, 35
  // qualifies and 36 does not.
  if (preflop) return 2 * raisedBy <= 7 * b.bigBlind ? Game::PRE_RAISE_3X : Game::PRE_RAISE_4X;
  // The nearest of a quarter, half and whole pot.
  const double fraction = b.pot > 0 ? static_cast<double>(raisedBy) / b.pot : 1.0;
  // The limits lie midway between the sizes: 30 into 80 is exactly 0.375 and so counts as half the
  // pot.
  if (fraction < 0.375) return Game::POST_RAISE_1_4_POT;
  if (fraction < 0.75) return Game::POST_RAISE_1_2_POT;
  return Game::POST_RAISE_POT;
}

Range& BotTurn::rangeFor(const Situation& b, int action) {
  if (Range::preflopRanges.empty() || Range::postflopRanges.empty()) return Range::NO_RANGE;
  if (b.stage == Game::PRE_FLOP) return Range::preflopRange(action, b.position, b.numPlayers, b.callToPotRatio);
  return Range::postflopRange(b.stage, action, b.isLate, b.callToPotRatio);
}

std::vector<Range*> BotTurn::opponentRanges(const HandState& hand, int seat) const {
  std::vector<Range*> ranges;
  for (int s = 0; s < Game::SEATS; ++s) {
    if (s != seat && hand.live(s)) ranges.push_back(lastPlayerRanges[static_cast<size_t>(s)]);
  }
  return ranges;
}

BotTurn::Move BotTurn::chooseMove(const HandState& hand, const SeatView& me) {
  Move m;
  const Decision d = weigh(hand, me);
  if (d.fromChart) {
    auto evs = d.evs;
    const int choice = BotChoice::choosePreflop(hand, me.seat, evs, m.target);
    m.folds = choice == Game::PRE_FOLD;
    // Relies on the raise codes being numbered above fold and call; a choice that sets no flag
    // means call.
    m.raises = choice >= Game::PRE_RAISE_3X;
    m.allIn = choice == Game::PRE_ALL_IN;
  } else {
    auto weights = d.weights;
    const int choice = BotChoice::choose(hand, me.seat, weights, m.target);
    m.folds = choice == Game::FOLD;
    m.raises = choice >= Game::RAISE_3BB;
    m.allIn = choice == Game::ALL_IN;
  }
  return m;
}

}  // namespace lumi
