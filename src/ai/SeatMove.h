#pragma once
// One decided action of a computer player that sizes its own bets: fold,
// call (check when nothing is owed), or raise by an increment over the call
// level. action() makes it the legal Action an opponent seat returns (a
// short raise grows to the minimum, a raise past the stack goes all in).
#include <algorithm>
#include <cmath>

#include "engine/HandState.h"
#include "engine/OpponentBot.h"

namespace lumi {

struct SeatMove {
  enum Kind { Fold, Call, Raise };
  Kind kind = Call;
  int raiseBy = 0;

  static SeatMove fold() { return {Fold, 0}; }
  static SeatMove call() { return {Call, 0}; }
  // An increment of about amount, legal for the seat, in whole chip units;
  // a call when the betting is closed to it.
  static SeatMove raise(const HandState& hand, int seat, double amount) {
    const RaiseOptions o = hand.raiseOptions(seat);
    if (!o.open || o.maxRaise <= 0) return call();
    int by = std::clamp(roundUp(amount, o.unit), o.minRaise, o.maxRaise);
    // Leaving a sliver behind is never the plan: that is all in.
    if (by >= o.maxRaise * 0.85) by = o.maxRaise;
    return {Raise, by};
  }
  // The amount up to a whole number of chip units. On a double: adding
  // unit - 1 and truncating would round down whenever the unit is 1.
  static int roundUp(double amount, int unit) {
    unit = std::max(unit, 1);
    if (!(amount > 0)) return 0;
    const double units = std::ceil(amount / unit - 1e-9);
    return unit * static_cast<int>(std::min(units, 1e9 / unit));
  }
  static SeatMove allIn(const HandState& hand, int seat) {
    const RaiseOptions o = hand.raiseOptions(seat);
    return o.open ? SeatMove{Raise, o.maxRaise} : call();
  }

  Action action(const HandState& hand, int seat) const {
    using BotChoice::Ask;
    return BotChoice::nearest(hand, seat, kind == Fold ? Ask::Fold : kind == Raise ? Ask::Raise : Ask::Call,
                              kind == Raise ? raiseBy : 0);
  }
};

}  // namespace lumi
