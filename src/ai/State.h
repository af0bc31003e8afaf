#pragma once
// Decision states of the state-EV bot: for each preflop state (position among
// the players left, how many are left, chance of winning, price) and each
// postflop state (street, acting last or not, chance, price), the expected
// value of every action. Loaded from "states_22m".
#include <array>
#include <vector>

#include "util/Message.h"

namespace lumi {

class State {
 public:
  static constexpr int NUM_PREFLOP = 69690;
  static constexpr int NUM_POSTFLOP = 27738;
  static constexpr int PREFLOP_VALUES = 5;
  static constexpr int POSTFLOP_VALUES = 6;
  static constexpr const char* RESOURCE = "states_22m";

  // PRE_FOLD..PRE_ALL_IN for a preflop state (the sixth entry unused),
  // POST_FOLD..POST_ALL_IN for a postflop one.
  std::array<double, 6> evs{};
  int numValues = POSTFLOP_VALUES;
  // The record's position, set whenever it is looked up.
  int stateIndex = 0;

  static std::vector<State> preflopStates;
  static std::vector<State> postflopStates;

  // Creates every record and loads the file.
  static void init();
  // Throws std::runtime_error naming the resource when it is missing, and
  // std::out_of_range when a record holds more values than its state has.
  static void loadStates();
  static void loadStates(Message& message);
  void read(Message& message);

  // r > 4: 22; r > 2: 21; else r in steps of 0.05, rounded down.
  static int stateBucket(double callToPotRatio);
  static int preflopStateIndex(int preflopPositionInRemaining, int numPlayers, double chanceOfWinning,
                               double callToPotRatio);
  static int postflopStateIndex(int stage, int isLate, double chanceOfWinning, double callToPotRatio);
  // Lookups by the index formulas (arguments clamped to the table, so a
  // lookup never leaves it); they set stateIndex.
  static State& preflopState(int preflopPositionInRemaining, int numPlayers, double chanceOfWinning,
                             double callToPotRatio);
  static State& postflopState(int stage, int isLate, double chanceOfWinning, double callToPotRatio);
};

}  // namespace lumi
