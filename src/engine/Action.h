#pragma once
// A seat's action. Every amount means one thing: a raise (or a bet, when
// nothing is bet yet in the street) names the seat's whole bet in the street
// after it, "raise to".
#include <string>

namespace lumi {

struct Action {
  enum class Kind { Fold, Check, Call, Raise };
  int seat = -1;
  Kind kind = Kind::Check;
  int to = 0;  // Raise only: the seat's bet in the street once it is in

  static Action fold(int seat) { return {seat, Kind::Fold, 0}; }
  static Action check(int seat) { return {seat, Kind::Check, 0}; }
  static Action call(int seat) { return {seat, Kind::Call, 0}; }
  static Action raiseTo(int seat, int to) { return {seat, Kind::Raise, to}; }

  bool operator==(const Action&) const = default;
};

// "seat 3 raises to 60", for messages and test failures.
std::string describe(const Action& action);

}  // namespace lumi
