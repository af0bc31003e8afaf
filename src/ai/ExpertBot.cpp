#include "ai/ExpertBot.h"

#include <algorithm>
#include <cmath>

#include "ai/BotLevels.h"
#include "ai/ExpertData.h"
#include "engine/Bits.h"
#include "engine/Deck.h"
#include "engine/HandRanking.h"

namespace lumi {

namespace {

double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }
// Near 1 when x is well below limit, near 0 well above, in a band of width.
double below(double x, double limit, double width) { return sigmoid((limit - x) / width); }
double above(double x, double limit, double width) { return sigmoid((x - limit) / width); }

int rankOf(int card) { return (card >> 4) - 3; }
int stackOf(const HandState& hand, int seat) { return hand.stacks[static_cast<size_t>(seat)]; }
int boardCount(int street) { return street == HandState::PRE_FLOP ? 0 : street + 2; }

// The price of calling: what the call puts in over the pot it can win. Chips
// of a bigger stack beyond what the seat can match are not in that pot.
double callPrice(const HandState& hand, int seat) {
  const auto s = static_cast<size_t>(seat);
  const int owed = std::min(hand.owed(seat), hand.stacks[s]);
  if (owed <= 0) return 0;
  const int cap = hand.committed[s] + hand.stacks[s];
  double pot = hand.pot + owed;
  for (int other = 0; other < HandState::SEATS; ++other) {
    if (other != seat) pot -= std::max(0, hand.committed[static_cast<size_t>(other)] - cap);
  }
  return owed / std::max(pot, 1.0);
}

// A read never rules a hand out: a wrong one costs little.
constexpr double FLOOR = 0.03;
// How sharply a range is cut at a line of place.
constexpr double EDGE = 0.05;

// The share of a bet range that is bluffs at a price: the caller's price on
// the river, a little more on earlier streets where bluffs still have outs.
double bluffShare(double potFraction, int street) {
  const double river = potFraction / (1 + 2 * potFraction);
  return std::min(0.3, street == HandState::RIVER ? river : river + 0.08);
}

// The likelihood that a seat betting or raising at rate `rate` with a size
// of potFraction holds a hand at this place of its range.
double aggressive(double place, double rate, double potFraction, int street, double airScale = 1.0) {
  const double bluffs = street == HandState::PRE_FLOP ? 0.15 : bluffShare(potFraction, street);
  // The size is read too: past about two thirds of the pot, the larger the
  // bet, the narrower the value that makes it.
  const double sized = street == HandState::PRE_FLOP ? 1.0 : std::min(1.0, std::sqrt(0.6 / std::max(potFraction, 0.05)));
  const double value = rate * (1 - bluffs) * sized, air = rate * bluffs;
  // Players bluff the river less than a balanced game would: its air is half
  // as likely as the rest's (a seat that bets more often widens its value).
  const double airWeight = (street == HandState::RIVER ? 0.45 : 0.7) * airScale;
  const double l = above(place, 1 - value, EDGE) + airWeight * below(place, air, EDGE);
  return FLOOR + (1 - FLOOR) * std::min(1.0, l);
}

// How much likelier than a typical player's a seat's river bets are to be
// air, by what its showdowns have shown (the odds of a bluff against the prior's).
double riverAirScale(const ExpertSeatReads& st) {
  auto odds = [](double p) { return p / (1 - p); };
  const double b = std::clamp(st.riverBluff.value(ExpertPrior::RIVER_BLUFF, ExpertPrior::RIVER_BLUFF_WEIGHT), 0.01, 0.95);
  return std::clamp(odds(b) / odds(ExpertPrior::RIVER_BLUFF), 0.05, 4.0);
}

// Checking when it could bet: the value region mostly gone (some slow play),
// part of the air too (the seat bluffs some).
double checking(double place, double rate, int street) {
  const double bluffs = bluffShare(0.6, street);
  const double value = rate * (1 - bluffs), air = rate * bluffs;
  const double l = 1 - 0.85 * above(place, 1 - value, EDGE) - 0.4 * below(place, air, EDGE);
  return FLOOR + (1 - FLOOR) * std::max(0.0, l);
}

// Calling at rate `rate` (the share that goes on) with raises at rateRaise:
// the top is capped by the raises it did not make.
double calling(double place, double rate, double rateRaise) {
  const double l = above(place, 1 - rate, EDGE) * (1 - 0.8 * above(place, 1 - rateRaise, EDGE));
  return FLOOR + (1 - FLOOR) * l;
}

// A generator for one decision's simulation, seeded by the question.
struct Local {
  uint64_t state;
  explicit Local(uint64_t seed) : state(seed * 2 + 1) {}
  double uniform() {
    state = Bits::step(state);
    return static_cast<double>(state >> 11) * 0x1.0p-53;
  }
};

}  // namespace

void ExpertBot::Policy::add(const Action& a, double p) {
  if (!(p > 0)) return;
  for (int i = 0; i < count; ++i) {
    if (choices[static_cast<size_t>(i)].action == a) {
      choices[static_cast<size_t>(i)].p += p;
      return;
    }
  }
  if (count < MAX) choices[static_cast<size_t>(count++)] = {a, p};
}

double ExpertBot::Policy::probabilityOf(Action::Kind kind) const {
  double p = 0;
  for (int i = 0; i < count; ++i) {
    if (choices[static_cast<size_t>(i)].action.kind == kind) p += choices[static_cast<size_t>(i)].p;
  }
  return p;
}

// The levels live in BotLevels; these stay for the callers that ask the expert bot.
int ExpertBot::preferredLevel() { return BotLevels::preferred(); }

std::unique_ptr<OpponentBot> ExpertBot::make(int level) { return BotLevels::make(level); }

std::unique_ptr<OpponentBot> ExpertBot::makeForPreferences() { return make(preferredLevel()); }

ExpertBot::ExpertBot(std::shared_ptr<ExpertMemory> memory)
    : memory_(memory ? std::move(memory) : std::make_shared<ExpertMemory>()) {
  riverCall_.fill(-1);
}

ExpertSeatReads& ExpertBot::statsOf(int seat) { return seat == 0 ? memory_->hero : seats_[static_cast<size_t>(seat)]; }

const ExpertSeatReads& ExpertBot::stats(int seat) const {
  return seat == 0 ? memory_->hero : seats_[static_cast<size_t>(seat)];
}

void ExpertBot::handStarting(const HandState& /*hand*/) {
  for (auto& r : ranges_) r.reset();
  preflopRaises_ = 0;
  lastAggressor_ = -1;
  limpers_ = 0;
  streetBets_ = {};
  learnFromShowdown();
}

void ExpertBot::handShown(const HandState& hand, int seat, const std::array<int, 2>& cards) {
  if (riverAggressor_ < 0 || hand.street != HandState::RIVER || seat < 0 || seat >= HandState::SEATS) return;
  if (cards[0] == cards[1] || cards[0] == 0 || cards[1] == 0) return;
  shown_[static_cast<size_t>(seat)] = HandRanking::findBestHandRank(cards.data(), hand.board.data());
}

void ExpertBot::learnFromShowdown() {
  const int bettor = riverAggressor_;
  riverAggressor_ = -1;
  if (bettor < 0) {
    shown_ = {};
    riverCall_.fill(-1);
    return;
  }
  const int mine = shown_[static_cast<size_t>(bettor)];
  int best = 0;
  for (int seat = 0; seat < HandState::SEATS; ++seat) {
    if (seat != bettor) best = std::max(best, shown_[static_cast<size_t>(seat)]);
  }
  for (int seat = 0; seat < HandState::SEATS; ++seat) {
    const double chance = riverCall_[static_cast<size_t>(seat)];
    const int theirs = shown_[static_cast<size_t>(seat)];
    if (seat != bettor && chance >= 0 && mine > 0 && theirs > 0) statsOf(bettor).riverCalls.see(theirs > mine, chance);
  }
  shown_ = {};
  riverCall_.fill(-1);
  // A river bet that was called and lost: the bluffs a defence pays for.
  if (mine > 0 && best > 0) statsOf(bettor).riverBluff.see(mine < best);
}

const BoardValues& ExpertBot::valuesFor(const HandState& hand) {
  const int n = boardCount(hand.street);
  if (!values_.matches(hand.board.data(), n)) values_.compute(hand.board.data(), n);
  return values_;
}

void ExpertBot::seatActing(const HandState& hand, int seat, int kind, int raiseBy) {
  if (seat < 0 || seat >= HandState::SEATS || !ExpertData::available()) return;
  const auto s = static_cast<size_t>(seat);
  const int stage = std::clamp(hand.street, 0, 3);
  const auto i = static_cast<size_t>(stage);
  const int owed = hand.owed(seat);
  const bool folds = kind == 0 && owed > 0;
  // What the table will make of the ask: a raise too small or not open is a call.
  const LegalActions legal = hand.legalActions(seat);
  const bool raises = kind >= 2 && raiseBy > 0 && stackOf(hand, seat) > owed && legal.raise &&
                      hand.callLevel + raiseBy >= legal.minTo;
  const double fraction = raises ? static_cast<double>(owed + raiseBy) / std::max(hand.pot + owed, 1) : 0;
  ExpertSeatReads& st = statsOf(seat);
  HandRange& range = ranges_[s];
  const BoardValues& values = valuesFor(hand);
  const double airScale = stage == HandState::RIVER ? riverAirScale(st) : 1.0;
  if (stage == HandState::RIVER && raises) riverAggressor_ = seat;
  if (stage == HandState::PRE_FLOP) {
    if (preflopRaises_ == 0) {
      const double prior = hand.numDealtIn() == 2 ? 0.6 : ExpertPrior::OPEN;
      const double rate = st.open.value(prior);
      if (owed > 0 || raises) {
        st.open.see(raises);
        if (raises) {
          range.update(values, [&](double x) { return aggressive(x, rate, fraction, stage); });
        } else if (!folds) {
          ++limpers_;
          range.update(values, [&](double x) { return calling(x, std::min(1.0, rate * 2.2), rate); });
        }
      } else {
        // The big blind checking its option keeps all but what it would raise.
        range.update(values, [&](double x) { return checking(x, rate * 0.5, stage); });
      }
    } else {
      const double cont = st.continueRaise.value(ExpertPrior::CONTINUE);
      const double re = std::min(st.reraise.value(ExpertPrior::RERAISE), cont);
      st.continueRaise.see(!folds);
      st.reraise.see(raises);
      if (raises) {
        range.update(values, [&](double x) { return aggressive(x, re, fraction, stage); });
      } else if (!folds) {
        range.update(values, [&](double x) { return calling(x, cont, re); });
      }
    }
  } else if (streetBets_[i] == 0) {
    const double rate = st.bet[i].value(ExpertPrior::BET);
    st.bet[i].see(raises);
    if (raises) {
      range.update(values, [&](double x) { return aggressive(x, rate, fraction, stage, airScale); });
    } else if (!folds) {
      range.update(values, [&](double x) { return checking(x, rate, stage); });
    }
  } else {
    const double fold = st.foldToBet[i].value(ExpertPrior::FOLD);
    const double raise = std::min(st.raiseBet[i].value(ExpertPrior::RAISE), 1 - fold);
    st.foldToBet[i].see(folds);
    st.raiseBet[i].see(raises);
    if (raises) {
      range.update(values, [&](double x) { return aggressive(x, std::max(raise, 0.03), fraction, stage, airScale); });
    } else if (!folds) {
      range.update(values, [&](double x) { return calling(x, std::max(1 - fold, 0.05), raise); });
    }
  }
  if (raises) {
    if (stage == HandState::PRE_FLOP) ++preflopRaises_;
    ++streetBets_[i];
    lastAggressor_ = seat;
  }
}

Action ExpertBot::decide(const HandState& hand, const SeatView& me) { return move(hand, me).action(hand, me.seat); }

SeatMove ExpertBot::move(const HandState& hand, const SeatView& me) {
  const Policy p = policy(hand, me);
  lastEquity_ = p.equity;
  const double u = Bits::random();
  double total = 0;
  for (int i = 0; i < p.count; ++i) total += p.choices[static_cast<size_t>(i)].p;
  double acc = 0;
  Action chosen = hand.owed(me.seat) > 0 ? Action::call(me.seat) : Action::check(me.seat);
  for (int i = 0; i < p.count; ++i) {
    acc += p.choices[static_cast<size_t>(i)].p;
    if (u * total < acc) {
      chosen = p.choices[static_cast<size_t>(i)].action;
      break;
    }
  }
  if (hand.street == HandState::RIVER && chosen.kind == Action::Kind::Call && hand.owed(me.seat) > 0 && riverAggressor_ >= 0) {
    riverCall_[static_cast<size_t>(me.seat)] = p.equity;
  }
  switch (chosen.kind) {
    case Action::Kind::Fold:
      return SeatMove::fold();
    case Action::Kind::Raise:
      return SeatMove{SeatMove::Raise, chosen.to - hand.callLevel};
    default:
      return SeatMove::call();
  }
}

ExpertBot::Policy ExpertBot::policy(const HandState& hand, const SeatView& me) {
  Policy out;
  if (!ExpertData::available()) {
    // Never reached through make(); a bot built directly without its data
    // still acts, as a cautious caller.
    out.add(hand.owed(me.seat) > 0 ? Action::call(me.seat) : Action::check(me.seat), 1);
    return out;
  }
  if (hand.street == HandState::PRE_FLOP) {
    preflop(hand, me, out);
  } else {
    postflop(hand, me, out);
  }
  if (out.count == 0) out.add(hand.owed(me.seat) > 0 ? Action::fold(me.seat) : Action::check(me.seat), 1);
  return out;
}

namespace {

// The legal action of a raise of about `by` over the call level (all in
// past the stack), as SeatMove sizes it.
Action raiseBy(const HandState& hand, int seat, double by) { return SeatMove::raise(hand, seat, by).action(hand, seat); }
Action allIn(const HandState& hand, int seat) { return SeatMove::allIn(hand, seat).action(hand, seat); }
Action passive(const HandState& hand, int seat) { return hand.owed(seat) > 0 ? Action::call(seat) : Action::check(seat); }
Action giveUp(const HandState& hand, int seat) { return hand.owed(seat) > 0 ? Action::fold(seat) : Action::check(seat); }

}  // namespace

void ExpertBot::preflop(const HandState& hand, const SeatView& me, Policy& out) {
  const int seat = me.seat;
  const auto s = static_cast<size_t>(seat);
  const int bb = std::max(hand.bigBlind, 1);
  const int owed = std::min(hand.owed(seat), stackOf(hand, seat));
  const int pot = hand.pot;
  const int cls = ExpertData::classOf(me.cards[0], me.cards[1]);
  const double t = ExpertData::topShare(cls);
  // Aces and kings: never folded before the flop.
  const bool premium = t <= 0.0095;
  int biggestOther = 0;
  for (int other = 0; other < HandState::SEATS; ++other) {
    if (other == seat || !hand.live(other)) continue;
    biggestOther = std::max(biggestOther, stackOf(hand, other) + hand.bets[static_cast<size_t>(other)]);
  }
  const double effective = std::min(stackOf(hand, seat) + hand.bets[s], biggestOther) / static_cast<double>(bb);
  if (effective <= 12) {
    pushFold(hand, me, effective, out);
    return;
  }
  const bool headsUp = hand.numDealtIn() == 2;
  const int after = hand.playersAfter(HandState::PRE_FLOP, seat);
  const bool canRaise = hand.raiseOptions(seat).open;
  const int r1 = rankOf(me.cards[0]), r2 = rankOf(me.cards[1]);
  const bool suited = (me.cards[0] & 15) == (me.cards[1] & 15);
  const int stackTotal = stackOf(hand, seat) + hand.bets[s];

  if (preflopRaises_ == 0) {
    lastEquity_ = ExpertData::equityAgainstTop(cls, 1.0);
    static constexpr double BY_AFTER[6] = {0.14, 0.44, 0.48, 0.30, 0.22, 0.18};
    double frac = headsUp ? (owed > 0 ? 0.80 : 0.30) : BY_AFTER[std::clamp(after, 0, 5)];
    if (owed == 0 && !headsUp) frac = 0.13;
    if (limpers_ > 0) frac *= 0.6;
    if (owed > 0) {
      // Steal wider from blinds that give up against a raise, less wide from
      // those that fight back: the reads move the line, the evidence how far.
      double folds = 0;
      int others = 0;
      for (int other = 0; other < HandState::SEATS; ++other) {
        if (other == seat || !hand.live(other)) continue;
        folds += 1 - stats(other).continueRaise.value(ExpertPrior::CONTINUE);
        ++others;
      }
      if (others > 0) frac = std::min(0.95, frac * (1 + std::clamp((folds / others - 0.70) * 1.2, -0.25, 0.4)));
    }
    double pRaise = below(t, frac, 0.012);
    if (t < 0.05) pRaise = 1;
    if (!canRaise) pRaise = 0;
    const double size = (owed == 0 ? 3.5 : headsUp ? 2.5 : after == 1 ? 3.0 : 2.5) + limpers_;
    out.add(raiseBy(hand, seat, size * bb - hand.callLevel), pRaise);
    if (!canRaise && (t < 0.05 || below(t, frac, 0.012) > 0.5)) {
      // Nobody left to raise against: the hands it would raise call.
      out.add(passive(hand, seat), 1);
      return;
    }
    double rest = 1 - pRaise;
    if (owed == 0) {
      out.add(Action::check(seat), rest);
      return;
    }
    // Completing the small blind, and over-limping behind limpers, with hands
    // that play well in a cheap pot.
    const bool smallBlind = owed * 2 <= bb;
    const double pLimp = smallBlind ? 0.3 * below(t, frac + 0.12, 0.03) : limpers_ > 0 ? 0.5 * below(t, frac + 0.15, 0.03) : 0;
    out.add(Action::call(seat), rest * pLimp);
    out.add(Action::fold(seat), rest * (1 - pLimp));
    return;
  }

  // Facing a raise: the chance against the raiser's range as read (its
  // share of hands), worse for each player already in.
  const int aggressor = std::max(lastAggressor_, 0);
  const ExpertSeatReads& ar = stats(aggressor);
  double share;
  if (preflopRaises_ == 1) {
    share = ar.open.value(headsUp ? 0.6 : ExpertPrior::OPEN);
  } else {
    share = std::clamp(ar.reraise.value(ExpertPrior::RERAISE) * (preflopRaises_ == 2 ? 1.0 : 0.45), 0.015, 0.25);
  }
  int callers = 0;
  for (int other = 0; other < HandState::SEATS; ++other) {
    if (other != seat && other != aggressor && hand.live(other) && hand.bets[static_cast<size_t>(other)] >= hand.callLevel) ++callers;
  }
  double equity = ExpertData::equityAgainstTop(cls, std::clamp(share, 0.02, 1.0));
  if (callers > 0) equity = std::pow(equity, 1 + 0.6 * callers);
  lastEquity_ = equity;
  const double price = callPrice(hand, seat);
  const int behind = stackOf(hand, seat) - owed;
  const bool committed = behind <= 0 || behind < 0.3 * (pot + owed);
  const bool inPosition = after == 0 || seat == hand.button;
  const double realize = committed ? 1.0 : inPosition ? 0.95 : 0.86;
  double implied = 0;
  if (!committed && behind > 10 * owed) implied = r1 == r2 ? 0.05 : suited && std::abs(r1 - r2) <= 2 ? 0.03 : 0;
  const double margin = equity * realize + implied - price - 0.015 * callers;
  double pCall = below(-margin, 0, committed ? 0.01 : 0.02);
  double pRaise = 0;
  if (behind > 0 && canRaise) {
    if (preflopRaises_ == 1) {
      // Value re-raises from the top, and bluffs with the hands that block
      // the top and play well (suited aces and kings, suited connectors).
      const double valueLine = std::clamp(share * 0.2, 0.025, 0.08);
      pRaise = below(t, valueLine, 0.005);
      // A bluff is a raise the other can fold to: never one that puts the
      // whole stack in, nor one over a raise that was all in.
      const bool blocker = suited && (std::max(r1, r2) >= 11 || std::abs(r1 - r2) == 1);
      const int level = hand.callLevel;
      const double total = (inPosition ? 3.0 : 3.6) * level;
      const bool raiserAllIn = stackOf(hand, aggressor) == 0;
      if (pRaise < 0.5 && blocker && t > 0.05 && t < 0.30 && callers == 0 && !raiserAllIn && total <= 0.38 * stackTotal) {
        pRaise = std::max(pRaise, 0.40);
      }
    } else {
      pRaise = below(t, std::clamp(share * 0.35, 0.01, 0.03), 0.004);
    }
  }
  if (premium) {
    pRaise = std::max(pRaise, canRaise && behind > 0 ? 0.8 : 0.0);
    pCall = 1;
  }
  const int level = hand.callLevel;
  const double factor = preflopRaises_ == 1 ? (inPosition ? 3.0 : 3.6) : 2.3;
  const double total = factor * level + (callers > 0 ? level * callers : 0);
  const Action raise = total > 0.38 * stackTotal ? allIn(hand, seat) : raiseBy(hand, seat, total - level);
  out.add(raise, pRaise);
  out.add(passive(hand, seat), (1 - pRaise) * pCall);
  out.add(giveUp(hand, seat), (1 - pRaise) * (1 - pCall));
}

void ExpertBot::pushFold(const HandState& hand, const SeatView& me, double effective, Policy& out) {
  const int seat = me.seat;
  const int bb = std::max(hand.bigBlind, 1);
  const int owed = std::min(hand.owed(seat), stackOf(hand, seat));
  const int cls = ExpertData::classOf(me.cards[0], me.cards[1]);
  const double t = ExpertData::topShare(cls);
  const bool premium = t <= 0.0095;
  const bool headsUp = hand.numDealtIn() == 2;
  const int after = hand.playersAfter(HandState::PRE_FLOP, seat);
  // Dead money (antes) makes every push wider.
  const double dead = std::max(1.0, hand.pot / (1.5 * bb));
  const double depth = std::pow(10.0 / std::max(effective, 1.0), 0.55) * std::pow(dead, 0.35);
  if (hand.callLevel <= bb) {
    static constexpr double BY_AFTER[6] = {0.55, 0.55, 0.36, 0.27, 0.21, 0.17};
    const double frac = std::min(0.95, (headsUp ? 0.62 : BY_AFTER[std::clamp(after, 0, 5)]) * depth);
    lastEquity_ = ExpertData::equityAgainstTop(cls, 1.0);
    const double pPush = premium ? 1 : below(t, frac, 0.01);
    // No raise open (nobody left to answer one): what it would push, it calls.
    out.add(hand.raiseOptions(seat).open ? allIn(hand, seat) : passive(hand, seat), pPush);
    out.add(owed > 0 ? Action::fold(seat) : Action::check(seat), 1 - pPush);
    return;
  }
  // Facing a push or a raise: call (or push over it) when the chance against
  // the pusher's range beats the price.
  const int aggressor = std::max(lastAggressor_, 0);
  const double prior = headsUp ? 0.55 : 0.25;
  const double share = std::clamp(stats(aggressor).open.value(prior) * depth, 0.03, 1.0);
  int callers = 0;
  for (int other = 0; other < HandState::SEATS; ++other) {
    if (other != seat && other != aggressor && hand.live(other) && hand.bets[static_cast<size_t>(other)] >= hand.callLevel) ++callers;
  }
  double equity = ExpertData::equityAgainstTop(cls, preflopRaises_ > 1 ? share * 0.4 : share);
  if (callers > 0) equity = std::pow(equity, 1 + 0.6 * callers);
  lastEquity_ = equity;
  // Calling all in or pushing over: the stack against the pot it can win.
  const double price = owed > 0 ? callPrice(hand, seat) : 0;
  double pGo = premium ? 1 : below(-(equity - price - 0.02 * callers), 0, 0.012);
  out.add(allIn(hand, seat), pGo);
  out.add(giveUp(hand, seat), 1 - pGo);
}

double ExpertBot::equityAgainstRanges(const HandState& hand, const SeatView& me, int trials) const {
  const int seat = me.seat;
  const int known = boardCount(hand.street);
  Combos::CardSet dead;
  dead.add(me.cards[0]);
  dead.add(me.cards[1]);
  for (int i = 0; i < known; ++i) dead.add(hand.board[static_cast<size_t>(i)]);
  std::array<int, 5> opponents{};
  int k = 0;
  for (int other = 0; other < HandState::SEATS && k < 5; ++other) {
    if (other != seat && hand.live(other)) opponents[static_cast<size_t>(k++)] = other;
  }
  if (k == 0) return 1.0;
  const auto& all = Combos::all();
  // Each range as cumulative weights over the hands it can hold.
  static thread_local std::array<std::array<float, Combos::COUNT>, 5> cumulative;
  for (int i = 0; i < k; ++i) {
    const HandRange& r = ranges_[static_cast<size_t>(opponents[static_cast<size_t>(i)])];
    float acc = 0;
    auto& cum = cumulative[static_cast<size_t>(i)];
    for (int c = 0; c < Combos::COUNT; ++c) {
      const auto& h = all[static_cast<size_t>(c)];
      if (!dead.has(h.a) && !dead.has(h.b)) acc += r.weight(c);
      cum[static_cast<size_t>(c)] = acc;
    }
  }
  std::array<int, 52> deck{};
  int deckSize = 0;
  for (int c : Deck::deck0) {
    if (!dead.has(c)) deck[static_cast<size_t>(deckSize++)] = c;
  }
  uint64_t seed = static_cast<uint64_t>(me.cards[0]) * 1000003u + static_cast<uint64_t>(me.cards[1]) * 7919u;
  for (int i = 0; i < known; ++i) seed = seed * 131u + static_cast<uint64_t>(hand.board[static_cast<size_t>(i)]);
  // Not the pot or the bet: the same samples for every size keep the answer smooth in the size.
  seed = seed * 31u + static_cast<uint64_t>(seat) * 977u;
  Local rng(seed);
  double wins = 0;
  int done = 0;
  const HandKey boardKey = HandRanking::handKey(hand.board.data(), known);
  for (int trial = 0; trial < trials; ++trial) {
    Combos::CardSet taken = dead;
    int opp[5][2];
    bool ok = true;
    for (int i = 0; i < k && ok; ++i) {
      const auto& cum = cumulative[static_cast<size_t>(i)];
      const float total = cum[Combos::COUNT - 1];
      if (!(total > 0)) {
        ok = false;
        break;
      }
      ok = false;
      for (int tries = 0; tries < 8 && !ok; ++tries) {
        const float x = static_cast<float>(rng.uniform()) * total;
        const int c = static_cast<int>(std::upper_bound(cum.begin(), cum.end(), x) - cum.begin());
        const auto& h = all[static_cast<size_t>(std::min(c, Combos::COUNT - 1))];
        if (taken.has(h.a) || taken.has(h.b)) continue;
        taken.add(h.a);
        taken.add(h.b);
        opp[i][0] = h.a;
        opp[i][1] = h.b;
        ok = true;
      }
    }
    if (!ok) continue;
    HandKey full = boardKey;
    for (int n = known; n < 5;) {
      const int c = deck[static_cast<size_t>(rng.uniform() * deckSize)];
      if (taken.has(c)) continue;
      taken.add(c);
      full += HandRanking::cardKey(c);
      ++n;
    }
    const int mine = HandRanking::evaluate7(full + HandRanking::cardKey(me.cards[0]) + HandRanking::cardKey(me.cards[1]));
    double share = 1;
    int ties = 0;
    for (int i = 0; i < k && share > 0; ++i) {
      const int theirs = HandRanking::evaluate7(full + HandRanking::cardKey(opp[i][0]) + HandRanking::cardKey(opp[i][1]));
      if (theirs > mine) share = 0;
      if (theirs == mine) ++ties;
    }
    if (share > 0 && ties > 0) share = 1.0 / (ties + 1);
    wins += share;
    ++done;
  }
  return done > 0 ? wins / done : 0.5;
}

double ExpertBot::placeInOwnRange(const HandState& hand, const SeatView& me) const {
  const int known = boardCount(hand.street);
  Combos::CardSet board;
  for (int i = 0; i < known; ++i) board.add(hand.board[static_cast<size_t>(i)]);
  const auto& all = Combos::all();
  const HandRange& r = ranges_[static_cast<size_t>(me.seat)];
  static thread_local std::array<float, Combos::COUNT> cum;
  float acc = 0;
  for (int c = 0; c < Combos::COUNT; ++c) {
    const auto& h = all[static_cast<size_t>(c)];
    if (!board.has(h.a) && !board.has(h.b)) acc += r.weight(c);
    cum[static_cast<size_t>(c)] = acc;
  }
  if (!(acc > 0)) return 0.5;
  const HandKey boardKey = HandRanking::handKey(hand.board.data(), known);
  auto valueOf = [&](int a, int b) {
    const HandKey key = boardKey + HandRanking::cardKey(a) + HandRanking::cardKey(b);
    return known == 5 ? HandRanking::evaluate7(key) : HandRanking::evaluateFewer(key);
  };
  const int mine = valueOf(me.cards[0], me.cards[1]);
  Local rng(static_cast<uint64_t>(mine) * 2654435761u + static_cast<uint64_t>(me.cards[0]) * 977u + static_cast<uint64_t>(me.cards[1]));
  constexpr int SAMPLES = 48;
  double below = 0;
  for (int i = 0; i < SAMPLES; ++i) {
    const float x = static_cast<float>(rng.uniform()) * acc;
    const int c = static_cast<int>(std::upper_bound(cum.begin(), cum.end(), x) - cum.begin());
    const auto& h = all[static_cast<size_t>(std::min(c, Combos::COUNT - 1))];
    const int v = valueOf(h.a, h.b);
    below += v < mine ? 1 : v == mine ? 0.5 : 0;
  }
  return below / SAMPLES;
}

bool ExpertBot::unbeaten(const HandState& hand, const SeatView& me) const {
  const int known = boardCount(hand.street);
  Combos::CardSet dead;
  dead.add(me.cards[0]);
  dead.add(me.cards[1]);
  for (int i = 0; i < known; ++i) dead.add(hand.board[static_cast<size_t>(i)]);
  const HandKey boardKey = HandRanking::handKey(hand.board.data(), known);
  auto valueOf = [&](int a, int b) {
    const HandKey key = boardKey + HandRanking::cardKey(a) + HandRanking::cardKey(b);
    return known == 5 ? HandRanking::evaluate7(key) : HandRanking::evaluateFewer(key);
  };
  const int mine = valueOf(me.cards[0], me.cards[1]);
  for (const auto& h : Combos::all()) {
    if (dead.has(h.a) || dead.has(h.b)) continue;
    if (valueOf(h.a, h.b) > mine) return false;
  }
  return true;
}

void ExpertBot::postflop(const HandState& hand, const SeatView& me, Policy& out) {
  const int seat = me.seat;
  const int stage = hand.street;
  const auto st = static_cast<size_t>(stage);
  const int pot = std::max(hand.pot, 1);
  const int owed = std::min(hand.owed(seat), stackOf(hand, seat));
  const int stack = stackOf(hand, seat);
  int k = 0;
  double foldRate = 0, betRate = 0, betEvidence = 0;
  for (int other = 0; other < HandState::SEATS; ++other) {
    if (other == seat || !hand.live(other)) continue;
    ++k;
    const ExpertSeatReads& r = stats(other);
    foldRate += r.foldToBet[st].value(ExpertPrior::FOLD);
    betRate += r.bet[st].value(ExpertPrior::BET);
    betEvidence += r.bet[st].evidence();
  }
  if (k == 0) {
    out.add(passive(hand, seat), 1);
    return;
  }
  foldRate /= k;
  betRate /= k;
  betEvidence /= k;
  const int trials = trials_ > 0 ? trials_ : std::clamp(160 / k, 48, 150);
  const double equity = equityAgainstRanges(hand, me, trials);
  out.equity = equity;
  lastEquity_ = equity;
  // Where the hand stands in the bot's own range as the table has read it,
  // and whether anything at all beats it now.
  const double place = placeInOwnRange(hand, me);
  // On the river the nuts may only tie: its chance can be far below a win.
  const bool nuts = owed > 0 && equity > (stage == HandState::RIVER ? 0.45 : 0.7) && unbeaten(hand, me);
  const bool inPosition = hand.playersAfter(stage, seat) == 0;
  const bool canRaise = hand.raiseOptions(seat).open && stack > owed;

  if (owed <= 0) {
    // Value from the top; bluffs from the bottom of the range, as many as
    // the price the bet offers justifies, more against players who give up.
    const double valueLine = 0.60 + 0.06 * (k - 1) + (inPosition ? -0.02 : 0.02);
    double pValue = above(equity, valueLine, 0.03);
    const double size = equity > 0.80 || (stage == HandState::FLOP && equity < 0.45) ? 0.75 : 0.5;
    double bluffs = 0;
    if (k <= 2 && equity < 0.42) {
      static constexpr double VALUE_SHARE[4] = {0, 0.30, 0.26, 0.22};
      const double street = stage == HandState::FLOP ? 1.5 : stage == HandState::TURN ? 1.2 : 1.0;
      const double exploit = std::clamp((foldRate - ExpertPrior::FOLD) * 2.0, -0.6, 0.8);
      bluffs = VALUE_SHARE[st] * size / (1 + size) * street * (1 + exploit) / k;
    }
    const double pBluff = below(place, bluffs, 0.02) * 0.9;
    double pBet = canRaise ? std::min(1.0, pValue + (1 - pValue) * pBluff) : 0;
    if (pBet > 0 && stack < 1.3 * pot && equity > 0.7) {
      out.add(allIn(hand, seat), pBet);
    } else {
      const double sized = equity > 0.92 && stage == HandState::RIVER ? 1.0 : size;
      out.add(raiseBy(hand, seat, sized * pot), pBet);
    }
    out.add(Action::check(seat), 1 - pBet);
    return;
  }

  // Facing a bet: the price against the chance, and at least the defence
  // the price demands (unless the reads say the bets are honest).
  const double price = callPrice(hand, seat);
  // The bet against the pot before it, as the price has it.
  const double betFraction = price < 1 ? price / (1 - 2 * std::min(price, 0.499)) : 10.0;
  const bool committed = stack - owed < 0.25 * (pot + owed);
  // Out of position and with streets to come a hand wins less than its
  // chance: the bets it will face fold it out of some pots.
  const double realize = stage == HandState::RIVER || committed ? 1.0
                         : stage == HandState::FLOP ? (inPosition ? 0.86 : 0.78)
                                                    : (inPosition ? 0.92 : 0.86);
  // On the river, the chance scaled by how the bot's calls of this bettor
  // have fared at the showdown against what it expected of them.
  double callEquity = equity;
  if (stage == HandState::RIVER && lastAggressor_ >= 0) {
    callEquity = std::min(1.0, equity * std::clamp(stats(lastAggressor_).riverCalls.ratio(), 0.3, 1.6));
  }
  double pCall = above(callEquity * realize, price + (stage == HandState::RIVER ? 0.07 : 0.05), 0.03);
  const bool singleBet = streetBets_[st] <= 1;
  if (k == 1) {
    const double mdf = 1 / (1 + betFraction);
    // Honest bettors (betting less than a typical player) need less defence.
    const double honest = std::clamp((ExpertPrior::BET - betRate) / ExpertPrior::BET, 0.0, 1.0) * betEvidence;
    // The range that reaches a small bet is already the one that chose to go
    // on, so it defends less than the price's share; against large bets and
    // raises, where folding too much is the costly leak, nearly all of it.
    // Heads-up the ranges are wide and every fold is the bettor's profit: the
    // whole of the price's share.
    const double share = hand.numDealtIn() == 2 ? (stage == HandState::RIVER ? 0.5 : 0.95)
                         : singleBet            ? 0.6 + 0.3 * std::clamp(betFraction - 0.5, 0.0, 1.0)
                                                : 0.7;
    double defend = share * mdf * (1 - 0.6 * honest);
    if (stage == HandState::RIVER && lastAggressor_ >= 0) {
      // Once its showdowns have shown how often the bettor bluffs the river,
      // the defence follows that against the price (a bluff-catcher breaks
      // even where the bluffs' share is the price) instead of a fixed share.
      const ExpertRate& bluffs = stats(lastAggressor_).riverBluff;
      const double evidence = bluffs.evidence(ExpertPrior::RIVER_BLUFF_WEIGHT);
      const double b = bluffs.value(ExpertPrior::RIVER_BLUFF, ExpertPrior::RIVER_BLUFF_WEIGHT);
      const double read = std::min(0.95, mdf * std::clamp(b / std::max(price, 0.05), 0.0, 1.5));
      defend = (1 - evidence) * defend + evidence * read;
    }
    pCall = std::max(pCall, above(place, 1 - defend, 0.07));
    if (singleBet && place >= (stage == HandState::RIVER ? 0.95 : 0.9)) pCall = 1;
  }
  if (nuts) pCall = 1;
  // Aces and kings never fold to a single bet.
  const bool premium = ExpertData::topShare(ExpertData::classOf(me.cards[0], me.cards[1])) <= 0.0095;
  if (premium && singleBet) pCall = 1;
  double pRaise = 0;
  if (canRaise) {
    pRaise = above(equity, 0.76 + 0.04 * (k - 1), 0.04);
    if (stage < HandState::RIVER && k == 1 && equity > 0.3 && equity < 0.5) pRaise = std::max(pRaise, 0.10 * foldRate);
    if (nuts) pRaise = std::max(pRaise, 0.6);
  }
  const double increment = (equity > 0.85 ? 1.0 : 0.8) * (pot + owed);
  const Action raise = owed + increment > 0.45 * stack ? allIn(hand, seat) : raiseBy(hand, seat, increment);
  out.add(raise, pRaise);
  out.add(Action::call(seat), (1 - pRaise) * pCall);
  out.add(Action::fold(seat), (1 - pRaise) * (1 - pCall));
}

}  // namespace lumi
