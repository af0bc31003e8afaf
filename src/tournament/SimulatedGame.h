#pragma once
// One hand at a table nobody watches: six stacks, blinds and antes, at most
// one raise a street answered by calls and folds with fixed chances, and the
// pot to a player drawn at random among those left. The sizes follow the
// table's rule for a legal bet: nobody puts in more than the stack (a short
// blind or call is all in), a raise is at least a full raise, and a player
// wins from each other player no more than she put in herself; what nobody
// matched goes to the next player drawn, or back to its owner.
#include <array>

#include "engine/Bits.h"

namespace lumi {

class SimulatedGame {
 public:
  static constexpr int SEATS = 6;
  using Stacks = std::array<int, SEATS>;
  using Flags = std::array<bool, SEATS>;

  // Plays the hand on the stacks in place, drawing from random.
  static void simulate(Bits& random, Stacks& stacks, int sb, int bb, int antes);
  // One street: the first seat that draws below chanceOfRaise raises, the
  // others call or fold. Returns the chips put in; put[i] gains each seat's.
  static int simulateStreet(Bits& random, Stacks& stacks, Flags& folded, Stacks& put, int raiseAmount, int bb,
                            double chanceOfRaise, double chanceOfCall);
  static int simulatePreflop(Bits& random, Stacks& stacks, Flags& folded, Stacks& put, int raiseAmount, int bb,
                             double chanceOfRaise, double chanceOfCall) {
    return simulateStreet(random, stacks, folded, put, raiseAmount, bb, chanceOfRaise, chanceOfCall);
  }
  static int simulatePostflop(Bits& random, Stacks& stacks, Flags& folded, Stacks& put, int raiseAmount, int bb,
                              double chanceOfRaise, double chanceOfCall) {
    return simulateStreet(random, stacks, folded, put, raiseAmount, bb, chanceOfRaise, chanceOfCall);
  }
};

}  // namespace lumi
