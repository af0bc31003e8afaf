#include "ai/StateBot.h"

#include "ai/Charts.h"
#include "ai/State.h"
#include "engine/AppConfig.h"
#include "engine/Bits.h"
#include "engine/Game.h"

namespace lumi {

bool StateBot::chartsEnabled(const Game& game) { return game.tournamentTable() || AppConfig::params().newAIVariation2 != 0; }

StateBot::PreflopEVs StateBot::chartEVs(Game& game, int seat, int chartIndex) {
  PreflopEVs evs{};
  const auto& hole = game.holeCards[static_cast<size_t>(seat)];
  const double p = Charts::actionPercent(chartIndex, hole);
  if (!(p > Bits::random())) return evs;
  const double q = game.tournamentTable() && AppConfig::params().newAIVariation2 == 0 ? 0.5 : 1.0;
  evs[q > Bits::random() ? Game::PRE_CALL : Game::PRE_RAISE_3X] = CHOSEN;
  return evs;
}

StateBot::PreflopEVs StateBot::determinePreflopEVs(Game& game, int position, int numPlayers, double chance,
                                                   double ratio, int currentPot, int seat, int chartIndex) {
  if (currentPot * 2 == 3 * game.currentBigBlind()) return chartEVs(game, seat, chartIndex);
  const State& state = State::preflopState(position, numPlayers, chance, ratio);
  PreflopEVs evs{};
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
