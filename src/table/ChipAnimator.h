#pragma once
// Chips on the felt: amounts broken into chips, and the moves of a chip from
// a seat to its bet, from the bets into the pot and from the pot to a winner.
// End steps report amounts back to the seats and the board, which is how a
// label changes exactly when its chips arrive.
#include <array>
#include <functional>
#include <string>

#include "animation/CustomAnimator.h"

namespace lumi {

class ChipAnimator : public CustomAnimator {
 public:
  static constexpr int DENOMINATIONS = 14;
  using Breakdown = std::array<int, DENOMINATIONS>;
  using AmountOperation = std::function<void(int)>;

  // Counts per denomination, largest first taken: 1,287 is one 1,000, two
  // 100, three 25, one 10 and two 1. Zero (or less) gives no chips.
  static Breakdown ChipBreakdown(int amount);
  static int ChipCount(const Breakdown& breakdown);
  static int DenominationValue(int index);

  // A chip: a shadow object named by its denomination index, carrying the
  // face as a child in front of it (nearer for the hero's own chips).
  static SceneObject* MakeChip(SceneObject* parent, int denominationIndex, Vec3 at, bool hero, bool centTable);
  // A chip's value from its name; 0 for an object that is not a chip.
  static int ChipValue(const SceneObject* chip);

  // An end operation that takes the amount as decimal text and ignores text
  // that does not parse.
  static CustomAnimation::Method AmountStep(AmountOperation operation);

  // A chip joins a seat's bet: rows of up to eight with a little jitter; the
  // last chip sets the bet label to pushedChipsAndChipsToPush.
  void AnimateChip(bool isPlayer, SceneObject* chip, int totalChips, int chipNum, bool isLast, int pushedChipsAndChipsToPush,
                   int numChipsOnTable, Vec3 scale1, Vec3 scale2, Vec3 endLoc, AmountOperation setBet);
  // A chip slides to its pot pile; the last one sets the pot to newChipTotal.
  void AnimatePotCollect(SceneObject* chip, bool isLast, int newChipTotal, Vec3 endLoc, AmountOperation setPot);
  // A chip goes from the pot to a winner's stack. The hero's stack counts up
  // chip by chip; an opponent's is set when the last chip arrives.
  void AnimatePlayerCollect(bool isPlayer, int chipNum, SceneObject* chip, bool isLast, int newChipTotal, Vec3 endLoc,
                            AmountOperation setStack);
};

}  // namespace lumi
