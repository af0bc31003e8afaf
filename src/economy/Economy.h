#pragma once
// Ties the chip economy to the rest of the game: the objects that outlive
// every scene (the ad manager and adapter, the dice manager, the store) and
// what each ad reason pays. Runs once before the first scene and again when
// the cashier opens; doing it twice changes nothing.
namespace lumi {

class Economy {
 public:
  static void Install();
};

}  // namespace lumi
