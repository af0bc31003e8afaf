/*
 * Compares a chance of winning with thresholds chosen by street, price and players left, and fills
 * seven relative weights, which are not scaled to sum to one. The thresholds live in the current
 * session's state: init() rebuilds them from a fixed table and the remote parameters, and both
 * decision methods only read them, so init() has to run before the decisions that should see new
 * parameters. An option whose bar is not met keeps weight zero, and a weak hand can leave all
 * seven at zero.
 */
#include "ai/RulesBot.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/AppConfig.h"
#include "engine/Bits.h"
#include "engine/Game.h"
#include "engine/PlayerStats.h"
#include "platform/Session.h"
#include "platform/Util.h"

namespace lumi {
namespace {

// The usual set is the starting one; the experiment's set is for newRulesBot = 1.
constexpr RulesBot::Params USUAL{};

constexpr RulesBot::Params NEW_RULES_BOT{{0, 0, 0.49, 0.51, 0.52, 0.58, 0.69},
                                         0.03, 0.56, 0.69, 0.25,
                                         0.76, 0.78, 0.87, 0.89,
                                         0.52, 0.54, 0.79, 0.83,
                                         0.32,
                                         0.23,
                                         false};

// The diagnostic lines cost a few string builds; make them only when shown.
bool printing() { return Util::forceLog() && !RulesBot::params().noPrint; }

}  // namespace


// Hands out a reference to the session's own copy, so changes last for that session's later
// decisions and leave the two constant tables as they were.
RulesBot::Params& RulesBot::params() { return Session::Current().state<Params>(); }

void RulesBot::init() {
  Params& p = params();
  // The assignment below replaces the whole struct, and both tables carry noPrint false, so the
  // session's setting is carried across it.
  const bool quiet = p.noPrint;
  p = AppConfig::params().newRulesBot == 1 ? NEW_RULES_BOT : USUAL;
  p.noPrint = quiet;
  // The loosening adds up from both parameters. With looserPlay 2, adjustToUserPFR 2 and a PFR of
  // 85, looser is 0.05 + 0.1 = 0.15.
  double looser = 0;
  if (AppConfig::params().looserPlay == 1) looser += 0.025;
  if (AppConfig::params().looserPlay == 2) looser += 0.05;
  if (AppConfig::params().adjustToUserPFR == 1 || AppConfig::params().adjustToUserPFR == 2) {
    const double pfr = PlayerStats::PFR();
    const bool strong = AppConfig::params().adjustToUserPFR == 2;
    if (pfr > 80) {
      looser += strong ? 0.1 : 0.05;
    } else if (pfr > 50) {
      looser += strong ? 0.05 : 0.025;
    } else if (pfr > 30) {
      looser += strong ? 0.02 : 0.01;
    }
  }
  // The values were reloaded from a table above, so repeated calls do not pile up. The reraise
  // point is the call threshold plus its gap and so moves twice: with looser 0.15 and the usual
  // cutoff 0.60, calling drops from 0.65 to 0.50 and reraising from 0.92 to 0.62.
  p.preflopCall70Gap -= looser;
  p.preflopCallBigPercent -= looser;
  p.preflopCallHugePercent -= looser;
  p.preflopReraiseGap -= looser;
}

int RulesBot::bigBlind() { return Game::singleton() != nullptr ? Game::singleton()->currentBigBlind() : Game::shared().bigBlind; }

RulesBot::Weights RulesBot::determineActionsPreflop(double chance, int requiredCall, int pot, int numRemaining,
                                                   int numRemainingWhenRaised) {
  Weights w{};
  const int B = bigBlind();
  // The price as a share of the pot: 50 to call into 100 gives 0.5. An empty pot gives 0, which
  // avoids a division by zero.
  const double R = pot > 0 ? static_cast<double>(requiredCall) / pot : 0.0;
  // A call of at most one big blind counts as an unraised pot. Only a raise can get weight here; a
  // chance at or below the cutoff returns all zeros.
  if (requiredCall <= B) {
    if (chance > params().preflopCutoffs[static_cast<size_t>(std::clamp(numRemaining, 0, 6))]) w[Game::RAISE_3BB] = 10;
    if (printing()) Util::Log("RulesBot preflop, no raise to face: chance " + std::to_string(chance) + (w[Game::RAISE_3BB] > 0 ? ", raise" : ""));
    return w;
  }
  double T = params().preflopCutoffs[static_cast<size_t>(std::clamp(numRemainingWhenRaised, 0, 6))] + params().preflopCall70Gap;
  // Past five big blinds the price may replace the cutoff-based T. With a big blind of 10, calling
  // 75 into 100 uses the usual 0.50, while 75 into 90 (0.83) uses 0.75.
  if (requiredCall > 5 * B) {
    if (R > 0.7 && R < 0.8) {
      T = params().preflopCallBigPercent;
    } else if (R > 0.8) {
      T = params().preflopCallHugePercent;
    }
  }
  if (chance > T) w[Game::CALL] = 1;
  // The call keeps its weight of 1 beside three raises of 10 each, so it is a small part of the
  // total, 31.01.
  if (chance > T + params().preflopReraiseGap) {
    w[Game::RAISE_1_2_POT] = w[Game::RAISE_3_4_POT] = w[Game::RAISE_POT] = 10;
    w[Game::ALL_IN] = 0.01;
  }
  if (printing()) Util::Log("RulesBot preflop, facing " + std::to_string(requiredCall) + ": chance " + std::to_string(chance) +
      ", threshold " + std::to_string(T));
  return w;
}

RulesBot::Weights RulesBot::determineActionsPostflop(int stage, double chance, int requiredCall, int pot) {
  Weights w{};
  const double R = pot > 0 ? static_cast<double>(requiredCall) / pot : 0.0;
  // cat1 is the bar for raising and cat2 the bar for calling, both picked by the price band. The
  // bands are tested from dearest to cheapest: R = 0.4 takes the pair for 33, in the usual set
  // 0.76 and 0.63.
  double cat1 = params().postflopCat1_Call20, cat2 = params().postflopCat2_Call20;
  if (R > 0.66) {
    cat1 = params().postflopCat1_Call66;
    cat2 = params().postflopCat2_Call66;
  } else if (R > 0.5) {
    cat1 = params().postflopCat1_Call50;
    cat2 = params().postflopCat2_Call50;
  } else if (R > 0.33) {
    cat1 = params().postflopCat1_Call33;
    cat2 = params().postflopCat2_Call33;
  }
  if (chance > cat1) {
    // A slow-played hand returns before any raise gets weight, leaving the call as its sole
    // option.
    if (Bits::random() < params().cat1SlowPlayPercent) {
      w[Game::CALL] = 1;
      if (printing()) Util::Log("RulesBot postflop: slow play");
      return w;
    }
    if (stage == Game::TURN && AppConfig::params().largerBetOnTurn >= 1) {
      w[Game::RAISE_3_4_POT] = 10;
    } else {
      w[Game::RAISE_1_2_POT] = 10;
      w[Game::RAISE_3_4_POT] = 0.01;
    }
    w[Game::RAISE_POT] = 0.01;
    w[Game::ALL_IN] = 0.01;
    // A weight of 1000 swamps the others, which are at most 10 each.
    if (chance > 0.95 && stage == Game::RIVER && AppConfig::params().allInOnRiver >= 1) w[Game::ALL_IN] = 1000;
    // Facing a bet, the two larger raises are lifted to 10, whichever size was favoured above.
    if (requiredCall > 0) w[Game::RAISE_3_4_POT] = w[Game::RAISE_POT] = 10;
    if (printing()) Util::Log("RulesBot postflop: strong hand, chance " + std::to_string(chance));
    return w;
  }
  if (chance > cat2) {
    w[Game::CALL] = 10;
    return w;
  }
  // Below both bars a bet is called only when it costs under a tenth of the pot, such as 9 into
  // 100; a dearer one returns all zeros.
  if (requiredCall != 0) {
    if (R < 0.1) w[Game::CALL] = 10;
    return w;
  }
  if (chance > params().postflopCat3) {
    if (stage == Game::TURN && AppConfig::params().largerBetOnTurn == 2 && Bits::random() < 0.3) {
      w[Game::RAISE_3_4_POT] = 10;
      w[Game::RAISE_POT] = 0.01;
    } else {
      w[Game::RAISE_1_2_POT] = 10;
    }
    // One river decision in twenty here turns the bet into an all-in, whose 1000 outweighs the
    // half-pot 10.
    if (stage == Game::RIVER && AppConfig::params().allInOnRiver == 2 && Bits::random() < 0.05) w[Game::ALL_IN] = 1000;
  }
  return w;
}

}  // namespace lumi
