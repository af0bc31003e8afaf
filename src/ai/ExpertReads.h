#pragma once
// What the expert level has seen a player do: rates that lean on a typical
// player's until there is evidence, and forget slowly, so that an image can
// neither be farmed nor frozen. The reads of the hero outlive a table: the
// level is given one ExpertMemory for the whole session of the game (the
// table or session that makes the bots owns it and passes it in).
#include <array>
#include <memory>

namespace lumi {

struct ExpertRate {
  // Each new observation counts fully, each older one a little less.
  static constexpr double FORGET = 0.995;
  double hits = 0, chances = 0;
  double value(double prior, double weight = 12) const { return (hits + prior * weight) / (chances + weight); }
  // How far the value may be trusted over the prior, 0..1.
  double evidence(double weight = 12) const { return chances / (chances + weight); }
  void see(bool hit) {
    hits = hits * FORGET + (hit ? 1 : 0);
    chances = chances * FORGET + 1;
  }
};

// How the chance the level gave its river calls against a seat compares
// with how often they won at the showdown: its reads of that seat's river
// bets are scaled by it.
struct ExpertCalibration {
  double won = 0, expected = 0;
  void see(bool win, double chance) {
    won = won * ExpertRate::FORGET + (win ? 1 : 0);
    expected = expected * ExpertRate::FORGET + chance;
  }
  // Leans on 1 until there is evidence (weight calls of an even chance).
  double ratio(double weight = 6) const { return (won + 0.5 * weight) / (expected + 0.5 * weight); }
};

struct ExpertSeatReads {
  ExpertRate open;           // raises when first in
  ExpertRate continueRaise;  // calls or re-raises facing a raise
  ExpertRate reraise;        // re-raises facing a raise
  std::array<ExpertRate, 4> bet{};        // bets into an unbet street
  std::array<ExpertRate, 4> foldToBet{};  // folds facing a bet
  std::array<ExpertRate, 4> raiseBet{};   // raises facing a bet
  // River bets and raises called and shown down that lost: the bluffs (and
  // thin bets) that paying off a bet is worth it against.
  ExpertRate riverBluff;
  ExpertCalibration riverCalls;  // the level's calls of its river bets
};

// Typical players, before a seat has shown anything.
struct ExpertPrior {
  static constexpr double OPEN = 0.22, CONTINUE = 0.30, RERAISE = 0.07;
  static constexpr double BET = 0.40, FOLD = 0.45, RAISE = 0.10;
  // Bluffs among river bets, and the showdowns it takes to trust a read of them.
  static constexpr double RIVER_BLUFF = 0.25, RIVER_BLUFF_WEIGHT = 10;
};

struct ExpertMemory {
  ExpertSeatReads hero;
};

}  // namespace lumi
