#include "ai/BotTurn.h"

#include <algorithm>

#include "ai/Range.h"
#include "ai/Statistics.h"
#include "engine/Game.h"

namespace lumi {

BotTurn::BotTurn() { lastPlayerRanges.fill(&Range::NO_RANGE); }

void BotTurn::handStarting(Game& /*game*/) {
  RulesBot::init();
  lastPlayerRanges.fill(&Range::NO_RANGE);
}

BotTurn::Decision BotTurn::decide(Game& game, int seat) {
  Statistics::Init();
  Decision d;
  const auto s = static_cast<size_t>(seat);
  const int stage = game.determineActionsStage;
  d.chanceOfWinning = Statistics::determineOdds(TRIALS, game.holeCards[s], game.publicCards, 1).win;
  const int requiredCall = std::min(game.callLevel - game.investmentInStage[s], game.stack(seat));
  if (stage > Game::PRE_FLOP) {
    d.weights = RulesBot::determineActionsPostflop(stage, d.chanceOfWinning, requiredCall, game.currentPot);
  } else if (StateBot::chartsEnabled(game) && game.currentPot * 2 == 3 * game.currentBigBlind()) {
    d.fromChart = true;
    d.evs = StateBot::chartEVs(game, seat, game.preflopChartIndex(seat));
  } else {
    d.weights = RulesBot::determineActionsPreflop(d.chanceOfWinning, requiredCall, game.currentPot, game.numInHand(),
                                                  game.numPlayersWhenRaiseMade);
  }
  return d;
}

void BotTurn::takeTurn(Game& game, int seat) {
  const Situation before = situation(game, seat);
  const Decision d = decide(game, seat);
  if (d.fromChart) {
    game.takePreflopActionForStateBot(seat, d.evs);
  } else {
    game.takeAction(game.determineActionsStage, seat, d.weights);
  }
  lastPlayerRanges[static_cast<size_t>(seat)] = &rangeFor(before, actionTaken(game, before));
}

BotTurn::Situation BotTurn::situation(Game& game, int seat) {
  Situation s;
  s.seat = seat;
  s.stage = game.determineActionsStage;
  s.callLevel = game.callLevel;
  s.investment = game.investmentInStage[static_cast<size_t>(seat)];
  s.stack = game.stack(seat);
  s.pot = game.currentPot;
  s.bigBlind = game.currentBigBlind();
  s.numPlayers = game.numInHand();
  // The walk covers every seat of the table.
  s.position = game.preflopPositionInRemaining(seat, Game::SEATS);
  s.isLate = s.stage > Game::PRE_FLOP && game.isLastPostFlop(s.stage, seat) ? 1 : 0;
  s.callToPotRatio = game.callToPotRatio(seat);
  return s;
}

int BotTurn::actionTaken(const Game& game, const Situation& b) {
  const auto seat = static_cast<size_t>(b.seat);
  const bool preflop = b.stage == Game::PRE_FLOP;
  if (game.folded[seat]) return preflop ? Game::PRE_FOLD : Game::POST_FOLD;
  const int raisedBy = game.callLevel - b.callLevel;
  if (raisedBy <= 0) return preflop ? Game::PRE_CALL : Game::POST_CALL;
  if (game.stack(b.seat) == 0) return preflop ? Game::PRE_ALL_IN : Game::POST_ALL_IN;
  if (preflop) return 2 * raisedBy <= 7 * b.bigBlind ? Game::PRE_RAISE_3X : Game::PRE_RAISE_4X;
  // The nearest of a quarter, half and whole pot.
  const double fraction = b.pot > 0 ? static_cast<double>(raisedBy) / b.pot : 1.0;
  if (fraction < 0.375) return Game::POST_RAISE_1_4_POT;
  if (fraction < 0.75) return Game::POST_RAISE_1_2_POT;
  return Game::POST_RAISE_POT;
}

Range& BotTurn::rangeFor(const Situation& b, int action) {
  if (Range::preflopRanges.empty() || Range::postflopRanges.empty()) return Range::NO_RANGE;
  if (b.stage == Game::PRE_FLOP) return Range::preflopRange(action, b.position, b.numPlayers, b.callToPotRatio);
  return Range::postflopRange(b.stage, action, b.isLate, b.callToPotRatio);
}

std::vector<Range*> BotTurn::opponentRanges(const Game& game, int seat) const {
  std::vector<Range*> ranges;
  for (int s = 0; s < Game::SEATS; ++s) {
    if (s != seat && game.live(s)) ranges.push_back(lastPlayerRanges[static_cast<size_t>(s)]);
  }
  return ranges;
}

BotTurn::Move BotTurn::chooseMove(Game& game, int seat) {
  Move m;
  const Decision d = decide(game, seat);
  if (d.fromChart) {
    auto evs = d.evs;
    const int choice = game.choosePreflopForStateBot(seat, evs, m.target);
    m.folds = choice == Game::PRE_FOLD;
    m.raises = choice >= Game::PRE_RAISE_3X;
    m.allIn = choice == Game::PRE_ALL_IN;
  } else {
    auto weights = d.weights;
    const int choice = game.chooseAction(game.determineActionsStage, seat, weights, m.target);
    m.folds = choice == Game::FOLD;
    m.raises = choice >= Game::RAISE_3BB;
    m.allIn = choice == Game::ALL_IN;
  }
  return m;
}

}  // namespace lumi
