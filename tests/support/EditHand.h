#pragma once
// A running hand put in the state a test needs: a copy of the table's hand,
// changed, given back to the table.
#include <functional>

#include "engine/Game.h"

namespace lumi::test {

inline void editHand(Game& game, const std::function<void(HandState&)>& change) {
  HandState hand = game.hand();
  change(hand);
  game.setHand(hand);
}

}  // namespace lumi::test
