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
    CheckRaise,    // checks first, then raises the pot over a bet with a fair hand or one time in four with anything
    Barrel,        // raises every unraised pot and bets two thirds of the pot on every street; folds to a raise without a strong hand
    MinBet,        // bets one big blind whenever checked to; calls bets up to half the pot, bigger ones only with a strong hand
    RiverOverbet,  // calls before the flop, checks the flop and turn, bets 1.5 pots on the river with anything
    Float,         // calls a flop bet with anything, bets the turn when checked to, gives up to a turn bet without a good hand
    LimpCall,      // limps with a fair hand and calls any bet up to the pot with a better than even chance
    ThreeBet,      // re-raises every open to three times, bets half the pot on the flop, then checks and calls only with a good hand
    StationValue,  // calls everything and raises the river with a very strong hand
    NitShove,      // folds all but the top hands before the flop, which go all in
    Stab,          // bets half the pot whenever checked to, on any street; folds to a raise without a strong hand
    SmallCbet,     // raises good hands to 2.5 big blinds, bets a third of the pot on the flop always, then checks and folds but strong hands
    PushFold,      // short-stack play by a push/fold chart: all in or fold first in, call a push by the chart; then checks and calls
  };
  static const std::vector<Kind>& all();
  static std::string name(Kind kind);
  // false when the name is none of them.
  static bool parse(const std::string& text, Kind& kind);

  // The move of the seat now; Random draws from Bits::random.
  static SeatMove decide(Kind kind, const HandState& hand, const SeatView& me);
};

}  // namespace lumi
