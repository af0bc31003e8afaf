// The bots' score-vector resolutions, on the hand as a value.
#include "engine/OpponentBot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Game.h"
#include "platform/Util.h"

namespace lumi {

namespace BotChoice {

namespace {

// No raise is open to the seat: what it would have raised, it calls, as a
// refused raise does. Raise codes start at 2 and CALL is 1 in every vector.
template <size_t N>
void raisesBecomeCalls(std::array<double, N>& v) {
  // Positive raise scores, all-in included, are pooled and then disabled, so the seat keeps its
  // appetite for playing on. With a call score of -1 and raises of 3 and 2, the call becomes 0 + 5
  // = 5.
  double raising = 0;
  for (size_t i = 2; i < N; ++i) {
    if (v[i] > 0) raising += v[i];
    v[i] = Game::DISABLED;
  }
  // A negative call score counts as zero here, so it can't eat into the pooled weight; with
  // nothing pooled the call score stays as it was.
  if (raising > 0) v[1] = std::max(v[1], 0.0) + raising;
}

template <size_t N>
int draw(std::array<double, N>& v) {
  return Util::proportionalRandomIndex(std::vector<double>(v.begin(), v.end()));
}

int stackOf(const HandState& hand, int seat) { return hand.stacks[static_cast<size_t>(seat)]; }

}  // namespace

// Rounds the target up to whole betting units, after lifting it to at least one big blind. With a
// unit of 100, a target of 150 gives floor(1.5 + 0.999) = 2 units, so 200. An excess below about a
// thousandth of a unit is dropped: 100.05 stays 100.
int raiseSizeFor(const HandState& hand, double target) {
  const int unit = std::max(hand.unit, 1);
  const double atLeast = std::max(target, static_cast<double>(hand.bigBlind));
  // The rounding constant is single precision, widened.
  const double units = std::floor(atLeast / unit + static_cast<double>(0.999f));
  return unit * static_cast<int>(units);
}

// Turns a wish into an action the hand allows. A fold with nothing owed becomes a check, and a
// raise that is closed or too small becomes a call or check. raiseBy is counted on top of the call
// level, not on top of the seat's own bet.
Action nearest(const HandState& hand, int seat, Ask ask, int raiseBy) {
  const bool owes = hand.owed(seat) > 0;
  if (ask == Ask::Fold && owes) return Action::fold(seat);
  if (ask == Ask::Raise || ask == Ask::AllIn) {
    const LegalActions l = hand.legalActions(seat);
    // The minimum is tested before the cap, so too large a raise shrinks to maxTo while too small
    // a one is never bumped up.
    if (l.raise && hand.callLevel + raiseBy >= l.minTo) return Action::raiseTo(seat, std::min(hand.callLevel + raiseBy, l.maxTo));
  }
  return owes ? Action::call(seat) : Action::check(seat);
}

// The target matters only for Ask::Raise. An all-in is worked out from the stack: with a call
// level of 200, 50 already bet and 1000 behind, toCall is 150 and raiseBy 850, so the raise goes
// to 1050, which is the 50 plus the whole stack.
Action carryOut(const HandState& hand, int seat, Ask ask, double target) {
  const int toCall = hand.callLevel - hand.bets[static_cast<size_t>(seat)];
  const int raiseBy = ask == Ask::AllIn   ? stackOf(hand, seat) - toCall
                      : ask == Ask::Raise ? raiseSizeFor(hand, target)
                                          : 0;
  return nearest(hand, seat, ask, raiseBy);
}

// Edits the scores in place, draws a code from what is left and sets target to the matching raise
// size before rounding.
int choose(const HandState& hand, int seat, std::array<double, 7>& scores, double& target) {
  const RaiseOptions o = hand.raiseOptions(seat);
  const int stage = hand.street;
  const double S = stackOf(hand, seat);
  const double P = hand.pot;
  const double L = hand.lastRaise;
  const double BB = hand.bigBlind;
  const double A = Game::initialRaiseMultiple() * BB;

  if (!o.open) {
    raisesBecomeCalls(scores);
  } else {
    // A wanted size the stack can't cover turns into a push for all-in. This must run before the
    // lines below, which disable those same scores and would hide the wish.
    if ((scores[Game::RAISE_3BB] > 0 && S < A) || (scores[Game::RAISE_1_2_POT] > 0 && 0.5 * P > S) ||
        (scores[Game::RAISE_3_4_POT] > 0 && 0.75 * P > S) || (scores[Game::RAISE_POT] > 0 && S < P)) {
      scores[Game::ALL_IN] = Game::FORCED_ALL_IN;
    }
    if (L >= A || S < A || stage > Game::PRE_FLOP) scores[Game::RAISE_3BB] = Game::DISABLED;
    if (0.5 * P <= L || 0.5 * P <= BB || 0.5 * P > S) scores[Game::RAISE_1_2_POT] = Game::DISABLED;
    if (0.75 * P <= L || 0.75 * P <= BB || 0.75 * P > S) scores[Game::RAISE_3_4_POT] = Game::DISABLED;
    // While the call level is still the big blind before the flop, the two part-pot sizes are off.
    if (stage == Game::PRE_FLOP && hand.callLevel == hand.bigBlind) {
      scores[Game::RAISE_1_2_POT] = Game::DISABLED;
      scores[Game::RAISE_3_4_POT] = Game::DISABLED;
    }
    // Whatever the preferences above, a size must be a legal raise.
    const double sizes[] = {0, 0, A, 0.5 * P, 0.75 * P, P};
    // The sizes are indexed by score code, so their order must match the raise codes.
    for (int code = Game::RAISE_3BB; code <= Game::RAISE_POT; ++code) {
      // Tests the rounded size, because that is what carryOut will bet.
      if (raiseSizeFor(hand, sizes[code]) < o.minRaise) scores[static_cast<size_t>(code)] = Game::DISABLED;
    }
  }
  scores[Game::FOLD] = 0;
  int choice = draw(scores);
  // A negative index means the draw picked nothing; the fold chosen here still ends as a check
  // when nothing is owed.
  if (choice < 0) choice = Game::FOLD;
  switch (choice) {
    case Game::RAISE_3BB:
      target = A;
      break;
    case Game::RAISE_1_2_POT:
      target = 0.5 * P;
      break;
    case Game::RAISE_3_4_POT:
      target = 0.75 * P;
      break;
    case Game::RAISE_POT:
      target = P;
      break;
    default:
      target = S;
      break;
  }
  return choice;
}

// Same scheme with raises of three and four big blinds. With a big blind of 100 and a stack of
// 350, a positive 4x score forces the all-in and is then disabled, while 3x still passes the stack
// test.
int choosePreflop(const HandState& hand, int seat, std::array<double, 5>& evs, double& target) {
  const RaiseOptions o = hand.raiseOptions(seat);
  const double B = hand.bigBlind;
  const double R3 = 3 * B, R4 = 4 * B;
  const double S = stackOf(hand, seat);
  const double L = hand.lastRaise;
  if (!o.open) {
    raisesBecomeCalls(evs);
  } else {
    if (evs[Game::PRE_RAISE_3X] > 0 && S < R3) evs[Game::PRE_ALL_IN] = Game::FORCED_ALL_IN;
    if (evs[Game::PRE_RAISE_4X] > 0 && S < R4) evs[Game::PRE_ALL_IN] = Game::FORCED_ALL_IN;
    if (L >= R3 || S < R3 || raiseSizeFor(hand, R3) < o.minRaise) evs[Game::PRE_RAISE_3X] = Game::DISABLED;
    if (L >= R4 || S < R4 || raiseSizeFor(hand, R4) < o.minRaise) evs[Game::PRE_RAISE_4X] = Game::DISABLED;
  }
  evs[Game::PRE_FOLD] = 0;
  int choice = draw(evs);
  if (choice < 0) choice = Game::PRE_FOLD;
  // Fold and call also get the 3x target, which carryOut ignores for them.
  target = choice == Game::PRE_ALL_IN ? S : choice == Game::PRE_RAISE_4X ? R4 : R3;
  return choice;
}

int choosePostflop(const HandState& hand, int seat, std::array<double, 6>& evs, double& target) {
  const RaiseOptions o = hand.raiseOptions(seat);
  const double P = hand.pot;
  const double S = stackOf(hand, seat);
  const double L = hand.lastRaise;
  if (!o.open) {
    raisesBecomeCalls(evs);
  } else {
    // With a pot of 400 and a stack of 150, a wanted half-pot raise of 200 forces the all-in,
    // while the quarter-pot 100 is still affordable.
    if ((evs[Game::POST_RAISE_1_4_POT] > 0 && P * 0.25 > S) || (evs[Game::POST_RAISE_1_2_POT] > 0 && P * 0.5 > S) ||
        (evs[Game::POST_RAISE_POT] > 0 && S < P)) {
      evs[Game::POST_ALL_IN] = Game::FORCED_ALL_IN;
    }
    if (P * 0.25 <= L || P * 0.25 > S || raiseSizeFor(hand, P * 0.25) < o.minRaise) evs[Game::POST_RAISE_1_4_POT] = Game::DISABLED;
    if (P * 0.5 <= L || P * 0.5 > S || raiseSizeFor(hand, P * 0.5) < o.minRaise) evs[Game::POST_RAISE_1_2_POT] = Game::DISABLED;
    if (L >= P || S < P || raiseSizeFor(hand, P) < o.minRaise) evs[Game::POST_RAISE_POT] = Game::DISABLED;
  }
  evs[Game::POST_FOLD] = 0;
  int choice = draw(evs);
  if (choice < 0) choice = Game::POST_FOLD;
  switch (choice) {
    case Game::POST_RAISE_1_4_POT:
      target = P * 0.25;
      break;
    case Game::POST_RAISE_1_2_POT:
      target = P * 0.5;
      break;
    case Game::POST_RAISE_POT:
      target = P;
      break;
    default:
      target = S;
      break;
  }
  return choice;
}

// The scores come by value, so choose can disable entries without touching the caller's vector.
Action fromScores(const HandState& hand, int seat, std::array<double, 7> scores) {
  double target = 0;
  const int choice = choose(hand, seat, scores, target);
  return carryOut(hand, seat,
                  choice == Game::FOLD     ? Ask::Fold
                  : choice == Game::ALL_IN ? Ask::AllIn
                  : choice == Game::CALL   ? Ask::Call
                                           : Ask::Raise,
                  target);
}

Action fromPreflop(const HandState& hand, int seat, std::array<double, 5> evs) {
  double target = 0;
  const int choice = choosePreflop(hand, seat, evs, target);
  // All-in has to be matched before the >= test, which takes every remaining code from the 3x
  // raise up as a sized raise.
  const Ask ask = choice == Game::PRE_FOLD     ? Ask::Fold
                  : choice == Game::PRE_ALL_IN ? Ask::AllIn
                  : choice >= Game::PRE_RAISE_3X ? Ask::Raise
                                               : Ask::Call;
  return carryOut(hand, seat, ask, target);
}

Action fromPostflop(const HandState& hand, int seat, std::array<double, 6> evs) {
  double target = 0;
  const int choice = choosePostflop(hand, seat, evs, target);
  const Ask ask = choice == Game::POST_FOLD          ? Ask::Fold
                  : choice == Game::POST_ALL_IN      ? Ask::AllIn
                  : choice >= Game::POST_RAISE_1_4_POT ? Ask::Raise
                                                     : Ask::Call;
  return carryOut(hand, seat, ask, target);
}

}  // namespace BotChoice

// Passing scores_ by value keeps the bot's vector unchanged from one decision to the next.
Action FixedVectorBot::decide(const HandState& hand, const SeatView& me) {
  return BotChoice::fromScores(hand, me.seat, scores_);
}

}  // namespace lumi
