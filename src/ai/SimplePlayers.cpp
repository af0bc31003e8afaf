/*
 * Plays fixed strategies, each a short rule over the price, the street and, for many of them, a
 * chance of winning. decide() works out what the seat owes and whether the hand is before the
 * flop, then returns from the branch of its kind. Raises are given as increments over the call
 * level, mostly sized from the pot or the big blind and made legal by SeatMove. One table of names
 * serves listing, naming and parsing. The functions keep nothing about past hands, so a strategy
 * sees only the hand it is given.
 */
#include "ai/SimplePlayers.h"

#include <algorithm>
#include <cmath>

#include "ai/ExpertData.h"
#include "ai/Statistics.h"
#include "engine/Bits.h"

namespace lumi {

namespace {

struct Named {
  SimplePlayer::Kind kind;
  const char* name;
};
// all(), name() and parse() read this table alone: a kind left out of it would not be listed,
// would be named "?" and could not be parsed.
constexpr Named NAMES[] = {
    {SimplePlayer::Kind::AlwaysCall, "call"},   {SimplePlayer::Kind::RaisePot, "raise-pot"},
    {SimplePlayer::Kind::RaiseMin, "raise-min"}, {SimplePlayer::Kind::Random, "random"},
    {SimplePlayer::Kind::Tight, "tight"},       {SimplePlayer::Kind::PotOdds, "pot-odds"},
    {SimplePlayer::Kind::Overbet, "overbet"},   {SimplePlayer::Kind::Shove, "shove"},
    {SimplePlayer::Kind::ShovePreflop, "shove-preflop"},
    {SimplePlayer::Kind::CheckRaise, "check-raise"},  {SimplePlayer::Kind::Barrel, "barrel"},
    {SimplePlayer::Kind::MinBet, "min-bet"},          {SimplePlayer::Kind::RiverOverbet, "river-overbet"},
    {SimplePlayer::Kind::Float, "float"},             {SimplePlayer::Kind::LimpCall, "limp-call"},
    {SimplePlayer::Kind::ThreeBet, "three-bet"},      {SimplePlayer::Kind::StationValue, "station-value"},
    {SimplePlayer::Kind::NitShove, "nit-shove"},      {SimplePlayer::Kind::Stab, "stab"},
    {SimplePlayer::Kind::SmallCbet, "small-cbet"},    {SimplePlayer::Kind::PushFold, "push-fold"},
};

// The chance against one random hand: the table before the flop, the
// simulation after it.
double chance(const HandState& hand, const SeatView& me) {
  // Init() goes first because the odds are asked for right after it, and a tool may get here
  // without having loaded them.
  Statistics::Init();
  return Statistics::determineOdds(1000, me.cards, hand.board, 1).win;
}

// Caps the debt at the stack, so prices reflect what the seat can really pay: 300 owed with 120
// left counts as 120.
int owedBy(const HandState& hand, int seat) {
  return std::min(hand.owed(seat), hand.stacks[static_cast<size_t>(seat)]);
}

// The increment equals the pot as it stands after the call: a pot of 100 with 50 owed raises by
// 150.
SeatMove potRaise(const HandState& hand, int seat) {
  return SeatMove::raise(hand, seat, hand.pot + owedBy(hand, seat));
}

}  // namespace

const std::vector<SimplePlayer::Kind>& SimplePlayer::all() {
  // Built once, on the first call, in the table's order; the returned reference stays valid for
  // the rest of the run.
  static const std::vector<Kind> kinds = [] {
    std::vector<Kind> k;
    for (const auto& n : NAMES) k.push_back(n.kind);
    return k;
  }();
  return kinds;
}

std::string SimplePlayer::name(Kind kind) {
  for (const auto& n : NAMES) {
    if (n.kind == kind) return n.name;
  }
  return "?";
}

// The match is exact, case included. On failure kind keeps the value the caller gave it.
bool SimplePlayer::parse(const std::string& text, Kind& kind) {
  for (const auto& n : NAMES) {
    if (text == n.name) {
      kind = n.kind;
      return true;
    }
  }
  return false;
}

// Before the flop, a call level of at most one big blind is taken as unraised. The chance is
// worked out only in branches that need it, as after the flop it costs a simulation.
SeatMove SimplePlayer::decide(Kind kind, const HandState& hand, const SeatView& me) {
  const int seat = me.seat;
  const int owed = owedBy(hand, seat);
  const int bb = hand.bigBlind;
  const bool preflop = hand.street == HandState::PRE_FLOP;
  switch (kind) {
    case Kind::AlwaysCall:
      return SeatMove::call();
    case Kind::RaisePot:
      return potRaise(hand, seat);
    case Kind::RaiseMin:
      // The 1 is a placeholder size that SeatMove::raise() lifts to the smallest legal raise.
      return SeatMove::raise(hand, seat, 1);
    case Kind::Random: {
      const double u = Bits::random();
      // A third folds, or checks when nothing is owed, and a third calls. About 3% goes all in,
      // and the remaining 30% raises by up to one and a half times the pot after the call.
      if (u < 1.0 / 3) return owed > 0 ? SeatMove::fold() : SeatMove::call();
      if (u < 2.0 / 3) return SeatMove::call();
      if (u > 0.97) return SeatMove::allIn(hand, seat);
      return SeatMove::raise(hand, seat, Bits::random() * 1.5 * (hand.pot + owed));
    }
    case Kind::Tight: {
      const double e = chance(hand, me);
      if (preflop) {
        const bool unraised = hand.callLevel <= bb;
        // Both sizes come to three times a base. With a big blind of 20, an unraised pot is raised
        // by 40 to 60; facing a raise to 60, the increment of 120 makes it 180.
        if (e > (unraised ? 0.60 : 0.66)) return SeatMove::raise(hand, seat, unraised ? 3 * bb - hand.callLevel : 2 * hand.callLevel);
        if (e > 0.58 || owed == 0) return SeatMove::call();
        return SeatMove::fold();
      }
      // The bars fall in steps: above 0.8 it raises even against a bet, above 0.62 it bets only
      // when nothing is owed, and above 0.55 it calls.
      if (e > 0.8) return potRaise(hand, seat);
      if (owed == 0 && e > 0.62) return SeatMove::raise(hand, seat, 0.66 * hand.pot);
      if (owed == 0 || e > 0.55) return SeatMove::call();
      return SeatMove::fold();
    }
    case Kind::PotOdds: {
      if (owed == 0) return SeatMove::call();
      // The pot already holds the bet, so 50 owed into 150 is a price of 50 / 200 = 0.25, the
      // chance at which a call breaks even.
      const double price = static_cast<double>(owed) / (hand.pot + owed);
      return chance(hand, me) > price ? SeatMove::call() : SeatMove::fold();
    }
    case Kind::Overbet: {
      if (preflop) {
        if (hand.callLevel <= bb) return SeatMove::raise(hand, seat, 3 * bb - hand.callLevel);
        return chance(hand, me) > 0.75 ? SeatMove::call() : SeatMove::fold();
      }
      const double e = chance(hand, me);
      if (owed == 0) {
        // The flop is bet with any cards, and only later streets need a strong hand.
        if (hand.street == HandState::FLOP || e > 0.75) return SeatMove::raise(hand, seat, 1.05 * hand.pot);
        return SeatMove::call();
      }
      return e > 0.75 ? SeatMove::call() : SeatMove::fold();
    }
    case Kind::ShovePreflop:
      // After the flop this kind never raises. Before it, control falls into Shove, whose
      // facingRaise then tests the call level.
      if (!preflop) {
        if (owed == 0) return SeatMove::call();
        return chance(hand, me) > 0.5 ? SeatMove::call() : SeatMove::fold();
      }
      [[fallthrough]];
    case Kind::Shove: {
      const bool facingRaise = preflop ? hand.callLevel > bb : owed > 0;
      if (!facingRaise) return SeatMove::call();
      // Enough that the other player must put in its whole stack to call.
      int cover = 0;
      for (int other = 0; other < HandState::SEATS; ++other) {
        if (other == seat || !hand.live(other)) continue;
        // Stack plus bet is the highest level that player can reach, and the largest one is kept.
        // With 900 behind and 100 bet it is 1000; at a call level of 100 the raise is 900, cut to
        // the seat's own maximum if that is lower.
        cover = std::max(cover, hand.stacks[static_cast<size_t>(other)] + hand.bets[static_cast<size_t>(other)]);
      }
      const RaiseOptions o = hand.raiseOptions(seat);
      if (!o.open) return SeatMove::call();
      const int by = std::clamp(cover - hand.callLevel, o.minRaise, o.maxRaise);
      return SeatMove{SeatMove::Raise, by};
    }
    case Kind::CheckRaise: {
      if (preflop) return hand.callLevel <= bb || chance(hand, me) > 0.55 ? SeatMove::call() : SeatMove::fold();
      // Always checks when it can, so its raises come only in answer to a bet.
      if (owed == 0) return SeatMove::call();
      const double e = chance(hand, me);
      // The random quarter raises weak hands too; the remaining hands call or fold by the price
      // alone.
      if (e > 0.6 || Bits::random() < 0.25) return potRaise(hand, seat);
      const double price = static_cast<double>(owed) / (hand.pot + owed);
      return e > price ? SeatMove::call() : SeatMove::fold();
    }
    case Kind::Barrel: {
      if (preflop) {
        if (hand.callLevel <= bb) return SeatMove::raise(hand, seat, 3 * bb - hand.callLevel);
        return chance(hand, me) > 0.55 ? SeatMove::call() : SeatMove::fold();
      }
      // Bets every street that reaches it unbet, whatever the cards; only a bet against it makes
      // it look at its chance.
      if (owed == 0) return SeatMove::raise(hand, seat, 0.66 * hand.pot);
      return chance(hand, me) > 0.7 ? SeatMove::call() : SeatMove::fold();
    }
    case Kind::MinBet: {
      if (preflop) return hand.callLevel <= bb || chance(hand, me) > 0.55 ? SeatMove::call() : SeatMove::fold();
      if (owed == 0) return SeatMove::raise(hand, seat, bb);
      // pot - owed is the pot before the bet, so bets of up to half of it are called: 50 owed with
      // 150 in the pot passes as 100 <= 100.
      if (owed * 2 <= hand.pot - owed) return SeatMove::call();
      return chance(hand, me) > 0.7 ? SeatMove::call() : SeatMove::fold();
    }
    case Kind::RiverOverbet: {
      // Must stand before the general check below, which would otherwise take the unbet river as
      // well.
      if (hand.street == HandState::RIVER && owed == 0) return SeatMove::raise(hand, seat, 1.5 * hand.pot);
      if (owed == 0) return SeatMove::call();
      if (preflop) return owed <= 3 * bb || chance(hand, me) > 0.6 ? SeatMove::call() : SeatMove::fold();
      return chance(hand, me) > 0.55 ? SeatMove::call() : SeatMove::fold();
    }
    case Kind::Float: {
      if (preflop) return hand.callLevel <= 3 * bb || chance(hand, me) > 0.6 ? SeatMove::call() : SeatMove::fold();
      // Calls any flop bet without looking at its cards, then bets the turn if nobody has bet
      // there.
      if (hand.street == HandState::FLOP) return SeatMove::call();
      if (owed == 0) return hand.street == HandState::TURN ? SeatMove::raise(hand, seat, 0.6 * hand.pot) : SeatMove::call();
      return chance(hand, me) > 0.62 ? SeatMove::call() : SeatMove::fold();
    }
    case Kind::LimpCall: {
      if (owed == 0) return SeatMove::call();
      const double e = chance(hand, me);
      if (preflop) return e > (hand.callLevel <= bb ? 0.45 : 0.55) ? SeatMove::call() : SeatMove::fold();
      // Needs a better than even chance and a bet no larger than the pot before it: 100 owed with
      // 200 in the pot is the limit.
      return e > 0.5 && owed <= hand.pot - owed ? SeatMove::call() : SeatMove::fold();
    }
    case Kind::ThreeBet: {
      if (preflop) {
        if (hand.callLevel <= bb) return chance(hand, me) > 0.5 ? SeatMove::raise(hand, seat, 3 * bb - hand.callLevel) : owed == 0 ? SeatMove::call() : SeatMove::fold();
        // Any raise to at most four big blinds is raised again to three times its level, without
        // looking at the cards. Larger ones fall to the chance test below.
        if (hand.callLevel <= 4 * bb) return SeatMove::raise(hand, seat, 2 * hand.callLevel);
        return chance(hand, me) > 0.62 ? SeatMove::call() : SeatMove::fold();
      }
      if (owed == 0) return hand.street == HandState::FLOP ? SeatMove::raise(hand, seat, 0.5 * hand.pot) : SeatMove::call();
      return chance(hand, me) > 0.6 ? SeatMove::call() : SeatMove::fold();
    }
    case Kind::StationValue: {
      // The street is tested first, so the simulation runs only on the river.
      if (hand.street == HandState::RIVER && chance(hand, me) > 0.85) return potRaise(hand, seat);
      return SeatMove::call();
    }
    case Kind::NitShove: {
      if (preflop) {
        const double e = chance(hand, me);
        // Becomes a call when raising is closed to the seat, as SeatMove::allIn() does.
        if (e > 0.66) return SeatMove::allIn(hand, seat);
        return owed == 0 ? SeatMove::call() : SeatMove::fold();
      }
      return SeatMove::call();
    }
    case Kind::Stab: {
      if (preflop) return hand.callLevel <= 3 * bb || chance(hand, me) > 0.6 ? SeatMove::call() : SeatMove::fold();
      if (owed == 0) return SeatMove::raise(hand, seat, 0.5 * hand.pot);
      return chance(hand, me) > 0.7 ? SeatMove::call() : SeatMove::fold();
    }
    case Kind::SmallCbet: {
      if (preflop) {
        const double e = chance(hand, me);
        // Raises to two and a half big blinds: with a big blind of 20 and a call level of 20, the
        // increment is 30.
        if (hand.callLevel <= bb && e > 0.52) return SeatMove::raise(hand, seat, 2.5 * bb - hand.callLevel);
        if (owed == 0) return SeatMove::call();
        return e > 0.6 ? SeatMove::call() : SeatMove::fold();
      }
      if (owed == 0) return hand.street == HandState::FLOP ? SeatMove::raise(hand, seat, hand.pot / 3.0) : SeatMove::call();
      return chance(hand, me) > 0.72 ? SeatMove::call() : SeatMove::fold();
    }
    case Kind::PushFold: {
      if (!preflop) return SeatMove::call();
      // The chart by the starting-hand order: the share of hands pushed
      // first in and called against a push, by the effective stack (heads-up
      // equilibrium figures: about 58% and 37% at ten big blinds).
      int other = 0;
      for (int o = 0; o < HandState::SEATS; ++o) {
        if (o != seat && hand.live(o)) other = std::max(other, hand.stacks[static_cast<size_t>(o)] + hand.bets[static_cast<size_t>(o)]);
      }
      // The shorter of the seat's own chips and the deepest live opponent's, bets included, in big
      // blinds. The floor of 1 avoids dividing by zero.
      const double effective = std::min(hand.stacks[static_cast<size_t>(seat)] + hand.bets[static_cast<size_t>(seat)], other) /
                               static_cast<double>(std::max(bb, 1));
      // A lower share is a stronger hand, since pushing needs t below the bar. Without the data,
      // every hand counts as middling.
      const double t = ExpertData::available() ? ExpertData::topShare(ExpertData::classOf(me.cards[0], me.cards[1])) : 0.5;
      const double depth = 10.0 / std::max(effective, 1.0);
      if (hand.callLevel <= bb) {
        // The bar widens as stacks shrink: 0.58 at ten big blinds, about 0.36 at twenty and 0.94
        // at five. At two the formula passes 1 and is capped.
        if (t < std::min(1.0, 0.58 * std::pow(depth, 0.7))) return SeatMove::allIn(hand, seat);
        return owed == 0 ? SeatMove::call() : SeatMove::fold();
      }
      // A raised pot uses a tighter bar that narrows more slowly with depth, 0.37 at ten big
      // blinds and about 0.24 at twenty. There is no plain call here: the hand goes all in or
      // folds.
      return t < std::min(1.0, 0.37 * std::pow(depth, 0.6)) ? SeatMove::allIn(hand, seat) : SeatMove::fold();
    }
  }
  return SeatMove::call();
}

}  // namespace lumi
