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

struct ExpertSeatReads {
  ExpertRate open;           // raises when first in
  ExpertRate continueRaise;  // calls or re-raises facing a raise
  ExpertRate reraise;        // re-raises facing a raise
  std::array<ExpertRate, 4> bet{};        // bets into an unbet street
  std::array<ExpertRate, 4> foldToBet{};  // folds facing a bet
  std::array<ExpertRate, 4> raiseBet{};   // raises facing a bet
};

// Typical players, before a seat has shown anything.
struct ExpertPrior {
  static constexpr double OPEN = 0.22, CONTINUE = 0.30, RERAISE = 0.07;
  static constexpr double BET = 0.40, FOLD = 0.45, RAISE = 0.10;
};

struct ExpertMemory {
  ExpertSeatReads hero;
};

}  // namespace lumi
