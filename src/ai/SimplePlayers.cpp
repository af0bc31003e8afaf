/*
 * Picks a move for a seat from fixed rules, using the price, the big blind, the street and, for
 * some kinds, a chance of winning. decide reads the game and returns a SeatMove without playing
 * it, so the caller carries it out. Most raises pass through SeatMove::raise, which fits them to
 * the legal range or turns them into a call. The name table at the top serves listing, naming and
 * parsing alike.
 */
#include "ai/SimplePlayers.h"

#include <algorithm>

#include "ai/Statistics.h"
#include "engine/Bits.h"

namespace lumi {

namespace {

struct Named {
  SimplePlayer::Kind kind;
  const char* name;
};
// A kind without an entry here is absent from all(), cannot be parsed and is named "?".
constexpr Named NAMES[] = {
    {SimplePlayer::Kind::AlwaysCall, "call"},   {SimplePlayer::Kind::RaisePot, "raise-pot"},
    {SimplePlayer::Kind::RaiseMin, "raise-min"}, {SimplePlayer::Kind::Random, "random"},
    {SimplePlayer::Kind::Tight, "tight"},       {SimplePlayer::Kind::PotOdds, "pot-odds"},
    {SimplePlayer::Kind::Overbet, "overbet"},   {SimplePlayer::Kind::Shove, "shove"},
    {SimplePlayer::Kind::ShovePreflop, "shove-preflop"},
};

// The chance against one random hand: the table before the flop, the
// simulation after it.
double chance(const Game& game, int seat) {
  const auto& hole = game.holeCards[static_cast<size_t>(seat)];
  Statistics::Init();
  return Statistics::determineOdds(1000, hole, game.publicCards, 1).win;
}

int owedBy(const Game& game, int seat) {
  // Capped at the stack: facing 500 with 200 left, the seat owes 200.
  return std::min(game.callLevel - game.investmentInStage[static_cast<size_t>(seat)], game.stack(seat));
}

SeatMove potRaise(const Game& game, int seat) {
  // The raise equals the pot as it stands after the call: with 100 in the pot and 20 owed, it is
  // 120 on top of the call.
  return SeatMove::raise(game, seat, game.currentPot + owedBy(game, seat));
}

}  // namespace

const std::vector<SimplePlayer::Kind>& SimplePlayer::all() {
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

// kind keeps its old value when the text matches nothing.
bool SimplePlayer::parse(const std::string& text, Kind& kind) {
  for (const auto& n : NAMES) {
    if (text == n.name) {
      kind = n.kind;
      return true;
    }
  }
  return false;
}

SeatMove SimplePlayer::decide(Kind kind, Game& game, int seat) {
  const int owed = owedBy(game, seat);
  const int bb = game.currentBigBlind();
  const bool preflop = game.determineActionsStage == Game::PRE_FLOP;
  switch (kind) {
    case Kind::AlwaysCall:
      return SeatMove::call();
    case Kind::RaisePot:
      return potRaise(game, seat);
    case Kind::RaiseMin:
      // An amount of 1 is lifted to the minimum raise by SeatMove::raise.
      return SeatMove::raise(game, seat, 1);
    case Kind::Random: {
      const double u = Bits::random();
      if (u < 1.0 / 3) return owed > 0 ? SeatMove::fold() : SeatMove::call();
      if (u < 2.0 / 3) return SeatMove::call();
      // Takes the top 3% out of the raising third, so sized raises fall between 2/3 and 0.97.
      if (u > 0.97) return SeatMove::allIn(game, seat);
      return SeatMove::raise(game, seat, Bits::random() * 1.5 * (game.currentPot + owed));
    }
    case Kind::Tight: {
      const double e = chance(game, seat);
      if (preflop) {
        const bool unraised = game.callLevel <= bb;
        // Increments are over the call level. With a big blind of 20, an unraised pot gives 60 -
        // 20 = 40, making it 60, and a raise to 60 is answered by 120 more, making it 180.
        if (e > (unraised ? 0.60 : 0.66)) return SeatMove::raise(game, seat, unraised ? 3 * bb - game.callLevel : 2 * game.callLevel);
        if (e > 0.58 || owed == 0) return SeatMove::call();
        return SeatMove::fold();
      }
      if (e > 0.8) return potRaise(game, seat);
      if (owed == 0 && e > 0.62) return SeatMove::raise(game, seat, 0.66 * game.currentPot);
      if (owed == 0 || e > 0.55) return SeatMove::call();
      return SeatMove::fold();
    }
    case Kind::PotOdds: {
      if (owed == 0) return SeatMove::call();
      // With 150 in the pot and 50 owed the price is 50 / 200, so a chance above 0.25 calls.
      const double price = static_cast<double>(owed) / (game.currentPot + owed);
      return chance(game, seat) > price ? SeatMove::call() : SeatMove::fold();
    }
    case Kind::Overbet: {
      if (preflop) {
        if (game.callLevel <= bb) return SeatMove::raise(game, seat, 3 * bb - game.callLevel);
        return chance(game, seat) > 0.75 ? SeatMove::call() : SeatMove::fold();
      }
      const double e = chance(game, seat);
      if (owed == 0) {
        // The flop bet needs no hand at all; later streets need more than 0.75.
        if (game.determineActionsStage == Game::FLOP || e > 0.75) return SeatMove::raise(game, seat, 1.05 * game.currentPot);
        return SeatMove::call();
      }
      return e > 0.75 ? SeatMove::call() : SeatMove::fold();
    }
    // Must stay directly above Shove, as its preflop play falls through into that case.
    case Kind::ShovePreflop:
      if (!preflop) {
        if (owed == 0) return SeatMove::call();
        return chance(game, seat) > 0.5 ? SeatMove::call() : SeatMove::fold();
      }
      [[fallthrough]];
    case Kind::Shove: {
      // Before the flop the big blind itself is no raise, so the level has to exceed it.
      const bool facingRaise = preflop ? game.callLevel > bb : owed > 0;
      if (!facingRaise) return SeatMove::call();
      // Enough that the other player must put in its whole stack to call.
      int cover = 0;
      for (int other = 0; other < Game::SEATS; ++other) {
        if (other == seat || !game.live(other)) continue;
        // The highest level this player can reach in the stage. With 900 behind and 100 already
        // in, that is 1000, so over a call level of 100 the raise is 900. Among several live
        // players the deepest one counts.
        cover = std::max(cover, game.stack(other) + game.investmentInStage[static_cast<size_t>(other)]);
      }
      const Game::RaiseOptions o = game.raiseOptions(seat);
      if (!o.open) return SeatMove::call();
      const int by = std::clamp(cover - game.callLevel, o.minRaise, o.maxRaise);
      // Built directly, because SeatMove::raise would round the amount and could turn it into an
      // all-in.
      return SeatMove{SeatMove::Raise, by};
    }
  }
  return SeatMove::call();
}

}  // namespace lumi
