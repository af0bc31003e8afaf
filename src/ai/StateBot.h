#pragma once
// The state-EV bot: a decision as a vector of expected values per action.
// The preflop charts reach the table through it (chartEVs); the state-table
// lookups give the EVs of the other decisions.
#include <array>

namespace lumi {

class Game;

class StateBot {
 public:
  using PreflopEVs = std::array<double, 5>;
  using PostflopEVs = std::array<double, 6>;
  // The action a chart chose.
  static constexpr double CHOSEN = 999999;

  // Charts decide unopened pots on tournament tables always, on cash tables
  // when newAIVariation2 is set.
  static bool chartsEnabled(const Game& game);

  // Enter with the chart's probability: by calling the big blind, or on a
  // tournament table without newAIVariation2 half the time by a raise to 3
  // big blinds. All zero (fold) otherwise.
  static PreflopEVs chartEVs(Game& game, int seat, int chartIndex);

  // The chart's vector in an unopened pot, else the preflop state's EVs.
  static PreflopEVs determinePreflopEVs(Game& game, int preflopPositionInRemaining, int numPlayers,
                                        double chanceOfWinning, double callToPotRatio, int currentPot, int seat,
                                        int chartIndex);
  static PostflopEVs determinePostflopEVs(int stage, int latePosition, double chanceOfWinning, double callToPotRatio);
};

}  // namespace lumi
