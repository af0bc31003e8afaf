#include "ai/RulesBot.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/AppConfig.h"
#include "engine/Bits.h"
#include "engine/Game.h"
#include "engine/PlayerStats.h"
#include "platform/Util.h"

namespace lumi {

std::array<double, 7> RulesBot::preflopCutoffs{0, 0, 0.46, 0.50, 0.54, 0.57, 0.60};
double RulesBot::preflopCall70Gap = 0.05;
double RulesBot::preflopCallBigPercent = 0.50;
double RulesBot::preflopCallHugePercent = 0.75;
double RulesBot::preflopReraiseGap = 0.27;
double RulesBot::postflopCat1_Call20 = 0.82;
double RulesBot::postflopCat1_Call33 = 0.76;
double RulesBot::postflopCat1_Call50 = 0.83;
double RulesBot::postflopCat1_Call66 = 0.91;
double RulesBot::postflopCat2_Call20 = 0.58;
double RulesBot::postflopCat2_Call33 = 0.63;
double RulesBot::postflopCat2_Call50 = 0.77;
double RulesBot::postflopCat2_Call66 = 0.71;
double RulesBot::postflopCat3 = 0.40;
double RulesBot::cat1SlowPlayPercent = 0.14;
bool RulesBot::noPrint = false;

namespace {

// The diagnostic lines cost a few string builds; make them only when shown.
bool printing() { return Util::forceLog && !RulesBot::noPrint; }

}  // namespace

void RulesBot::init() {
  if (AppConfig::newRulesBot == 1) {
    preflopCutoffs = {0, 0, 0.49, 0.51, 0.52, 0.58, 0.69};
    preflopCall70Gap = 0.03;
    preflopCallBigPercent = 0.56;
    preflopCallHugePercent = 0.69;
    preflopReraiseGap = 0.25;
    postflopCat1_Call20 = 0.76;
    postflopCat1_Call33 = 0.78;
    postflopCat1_Call50 = 0.87;
    postflopCat1_Call66 = 0.89;
    postflopCat2_Call20 = 0.52;
    postflopCat2_Call33 = 0.54;
    postflopCat2_Call50 = 0.79;
    postflopCat2_Call66 = 0.83;
    postflopCat3 = 0.32;
    cat1SlowPlayPercent = 0.23;
  } else {
    preflopCutoffs = {0, 0, 0.46, 0.50, 0.54, 0.57, 0.60};
    preflopCall70Gap = 0.05;
    preflopCallBigPercent = 0.50;
    preflopCallHugePercent = 0.75;
    preflopReraiseGap = 0.27;
    postflopCat1_Call20 = 0.82;
    postflopCat1_Call33 = 0.76;
    postflopCat1_Call50 = 0.83;
    postflopCat1_Call66 = 0.91;
    postflopCat2_Call20 = 0.58;
    postflopCat2_Call33 = 0.63;
    postflopCat2_Call50 = 0.77;
    postflopCat2_Call66 = 0.71;
    postflopCat3 = 0.40;
    cat1SlowPlayPercent = 0.14;
  }
  double looser = 0;
  if (AppConfig::looserPlay == 1) looser += 0.025;
  if (AppConfig::looserPlay == 2) looser += 0.05;
  if (AppConfig::adjustToUserPFR == 1 || AppConfig::adjustToUserPFR == 2) {
    const double pfr = PlayerStats::PFR();
    const bool strong = AppConfig::adjustToUserPFR == 2;
    if (pfr > 80) {
      looser += strong ? 0.1 : 0.05;
    } else if (pfr > 50) {
      looser += strong ? 0.05 : 0.025;
    } else if (pfr > 30) {
      looser += strong ? 0.02 : 0.01;
    }
  }
  preflopCall70Gap -= looser;
  preflopCallBigPercent -= looser;
  preflopCallHugePercent -= looser;
  preflopReraiseGap -= looser;
}

int RulesBot::bigBlind() { return Game::singleton != nullptr ? Game::singleton->currentBigBlind() : Game::bigBlind; }

RulesBot::Weights RulesBot::determineActionsPreflop(double chance, int requiredCall, int pot, int numRemaining,
                                                   int numRemainingWhenRaised) {
  Weights w{};
  const int B = bigBlind();
  const double R = pot > 0 ? static_cast<double>(requiredCall) / pot : 0.0;
  if (requiredCall <= B) {
    if (chance > preflopCutoffs[static_cast<size_t>(std::clamp(numRemaining, 0, 6))]) w[Game::RAISE_3BB] = 10;
    if (printing()) Util::Log("RulesBot preflop, no raise to face: chance " + std::to_string(chance) + (w[Game::RAISE_3BB] > 0 ? ", raise" : ""));
    return w;
  }
  double T = preflopCutoffs[static_cast<size_t>(std::clamp(numRemainingWhenRaised, 0, 6))] + preflopCall70Gap;
  if (requiredCall > 5 * B) {
    if (R > 0.7 && R < 0.8) {
      T = preflopCallBigPercent;
    } else if (R > 0.8) {
      T = preflopCallHugePercent;
    }
  }
  if (chance > T) w[Game::CALL] = 1;
  if (chance > T + preflopReraiseGap) {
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
  double cat1 = postflopCat1_Call20, cat2 = postflopCat2_Call20;
  if (R > 0.66) {
    cat1 = postflopCat1_Call66;
    cat2 = postflopCat2_Call66;
  } else if (R > 0.5) {
    cat1 = postflopCat1_Call50;
    cat2 = postflopCat2_Call50;
  } else if (R > 0.33) {
    cat1 = postflopCat1_Call33;
    cat2 = postflopCat2_Call33;
  }
  if (chance > cat1) {
    if (Bits::random() < cat1SlowPlayPercent) {
      w[Game::CALL] = 1;
      if (printing()) Util::Log("RulesBot postflop: slow play");
      return w;
    }
    if (stage == Game::TURN && AppConfig::largerBetOnTurn >= 1) {
      w[Game::RAISE_3_4_POT] = 10;
    } else {
      w[Game::RAISE_1_2_POT] = 10;
      w[Game::RAISE_3_4_POT] = 0.01;
    }
    w[Game::RAISE_POT] = 0.01;
    w[Game::ALL_IN] = 0.01;
    if (chance > 0.95 && stage == Game::RIVER && AppConfig::allInOnRiver >= 1) w[Game::ALL_IN] = 1000;
    if (requiredCall > 0) w[Game::RAISE_3_4_POT] = w[Game::RAISE_POT] = 10;
    if (printing()) Util::Log("RulesBot postflop: strong hand, chance " + std::to_string(chance));
    return w;
  }
  if (chance > cat2) {
    w[Game::CALL] = 10;
    return w;
  }
  if (requiredCall != 0) {
    if (R < 0.1) w[Game::CALL] = 10;
    return w;
  }
  if (chance > postflopCat3) {
    if (stage == Game::TURN && AppConfig::largerBetOnTurn == 2 && Bits::random() < 0.3) {
      w[Game::RAISE_3_4_POT] = 10;
      w[Game::RAISE_POT] = 0.01;
    } else {
      w[Game::RAISE_1_2_POT] = 10;
    }
    if (stage == Game::RIVER && AppConfig::allInOnRiver == 2 && Bits::random() < 0.05) w[Game::ALL_IN] = 1000;
  }
  return w;
}

}  // namespace lumi
