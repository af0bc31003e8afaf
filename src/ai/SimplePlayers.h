#pragma once
// Simple fixed strategies that sit at a table as one seat: the patterns a
// player might try against the computer opponents, kept as the yardstick
// the opponents are measured by (pokertool duel).
#include <string>
#include <vector>

#include "ai/SeatMove.h"
#include "engine/OpponentBot.h"

namespace lumi {

class SimplePlayer {
 public:
  enum class Kind {
    AlwaysCall,  // checks or calls everything
    RaisePot,    // raises the pot whenever it may, else calls
    RaiseMin,    // raises the minimum whenever it may, else calls
    Random,      // fold, call or a raise of a random size, evenly
    Tight,       // raises good hands, calls fair ones, folds the rest, by its chance against random hands
    PotOdds,     // calls whenever its chance beats the price, never raises
    Overbet,     // steals every unraised pot to 3 big blinds, bets 1.05 pots on the flop, then goes on only above 0.75
    Shove,       // over every bet or raise goes all in for exactly the other player's stack; otherwise calls
    ShovePreflop,  // the same over every raise before the flop; after it calls a bet only with a better than even chance
  };
  static const std::vector<Kind>& all();
  static std::string name(Kind kind);
  // false when the name is none of them.
  static bool parse(const std::string& text, Kind& kind);

  // The move of the seat now; Random draws from Bits::random.
  static SeatMove decide(Kind kind, const HandState& hand, const SeatView& me);
};

}  // namespace lumi
