#include "economy/Cashier.h"

namespace lumi {

bool Cashier::diceOnTheScreen = false;

}  // namespace lumi
