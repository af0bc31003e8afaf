#pragma once
// The cashier screen's shared state.
namespace lumi {

class Cashier {
 public:
  // True while dice are on screen: the dice ad waits until they are gone.
  static bool diceOnTheScreen;
};

}  // namespace lumi
