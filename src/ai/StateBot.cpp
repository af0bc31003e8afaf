/*
 * Gives the value of each action for a preflop or postflop decision. Chart decisions are drawn at
 * random and give either all zeros or one CHOSEN entry, while the others copy a row of the State
 * tables. chartIndex picks the slot that chartEVs then passes to Charts.
 */
#include "ai/StateBot.h"

#include "ai/Charts.h"
#include "ai/State.h"
#include "engine/AppConfig.h"
#include "engine/Bits.h"
#include "engine/Game.h"
#include "engine/HandState.h"

namespace lumi {

bool StateBot::chartsEnabled(bool tournamentTable) { return tournamentTable || AppConfig::params().newAIVariation2 != 0; }

int StateBot::chartIndex(const HandState& hand, int seat) {
  // Heads-up is a hand dealt to two (the table marks it as the blinds go in).
  if (hand.numDealtIn() == 2) return seat == hand.button ? 1 : -1;
  switch (hand.playersAfter(Game::PRE_FLOP, seat)) {
    case 1:
      return 1;
    case 2:
      return 0;
    case 3:
      return 5;
    case 4:
      return 4;
    case 5:
      return 3;
    default:
      return -1;
  }
}

StateBot::PreflopEVs StateBot::chartEVs(const std::array<int, 2>& hole, bool tournamentTable, int chartIndex) {
  PreflopEVs evs{};
  const double p = Charts::actionPercent(chartIndex, hole);
  if (!(p > Bits::random())) return evs;
  // The second draw is taken even when q is 1.0, so an entry uses two random numbers on either
  // kind of table.
  const double q = tournamentTable && AppConfig::params().newAIVariation2 == 0 ? 0.5 : 1.0;
  evs[q > Bits::random() ? Game::PRE_CALL : Game::PRE_RAISE_3X] = CHOSEN;
  return evs;
}

StateBot::PreflopEVs StateBot::determinePreflopEVs(int position, int numPlayers, double chance, double ratio) {
  const State& state = State::preflopState(position, numPlayers, chance, ratio);
  PreflopEVs evs{};
  // The row has six values and this vector five, so the sixth is left behind.
  for (size_t i = 0; i < evs.size(); ++i) evs[i] = state.evs[i];
  return evs;
}

StateBot::PostflopEVs StateBot::determinePostflopEVs(int stage, int latePosition, double chance, double ratio) {
  const State& state = State::postflopState(stage, latePosition, chance, ratio);
  PostflopEVs evs{};
  for (size_t i = 0; i < evs.size(); ++i) evs[i] = state.evs[i];
  return evs;
}

}  // namespace lumi
