#pragma once
// The state-EV bot: a decision as a vector of expected values per action.
// The preflop charts reach the table through it (chartEVs); the state-table
// lookups give the EVs of the other decisions.
#include <array>

namespace lumi {

class HandState;

class StateBot {
 public:
  using PreflopEVs = std::array<double, 5>;
  using PostflopEVs = std::array<double, 6>;
  // The action a chart chose.
  static constexpr double CHOSEN = 999999;

  // Charts decide unopened pots on tournament tables always, on cash tables
  // when newAIVariation2 is set.
  static bool chartsEnabled(bool tournamentTable);
  // The chart slot of a seat first to enter: 1 "SB", 0 "BTN", 5 "CO", 4
  // "MP", 3 "UTG" by the seats still to act; heads-up the button's is 1 and
  // the big blind has none (-1).
  static int chartIndex(const HandState& hand, int seat);

  // Enter with the chart's probability: by calling the big blind, or on a
  // tournament table without newAIVariation2 half the time by a raise to 3
  // big blinds. All zero (fold) otherwise.
  static PreflopEVs chartEVs(const std::array<int, 2>& hole, bool tournamentTable, int chartIndex);

  // The preflop state's EVs (an unopened pot is the charts').
  static PreflopEVs determinePreflopEVs(int preflopPositionInRemaining, int numPlayers, double chanceOfWinning,
                                        double callToPotRatio);
  static PostflopEVs determinePostflopEVs(int stage, int latePosition, double chanceOfWinning, double callToPotRatio);
};

}  // namespace lumi
