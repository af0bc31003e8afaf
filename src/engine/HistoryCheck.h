#pragma once
// Re-plays hands from their history text alone and checks them: every bet
// against the stacks and the betting so far, the pots, the winners (by a hand
// judge of its own, not the table's evaluator) and the chip totals.
#include <string>
#include <vector>

#include "engine/HandHistory.h"

namespace lumi::history {

// Empty when the hand is sound; otherwise the first thing wrong with it.
std::string CheckHand(const Hand& hand);

struct CheckReport {
  size_t checked = 0;
  // The first hand that disagrees (-1 for none) and why.
  int64_t badHand = -1;
  std::string problem;
};
// Each hand in turn, up to the first that disagrees. (Stacks are not carried
// from hand to hand: the tools' tables buy busted seats back in between hands.)
CheckReport CheckHands(const std::vector<Hand>& hands);

// The best five of the cards ("Ah", "Td", ...) as a comparable value; -1 when
// a card is not readable.
long long JudgeBestHand(const std::vector<std::string>& cards);

}  // namespace lumi::history
