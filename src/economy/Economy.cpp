#include "economy/Economy.h"

#include "economy/Cashier.h"
#include "economy/Dice.h"
#include "economy/IAP.h"
#include "lobby/AdManager.h"
#include "lobby/Bankroll.h"
#include "lobby/Tables.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/Startup.h"
#include "tournament/Tournament.h"
#include "util/Log.h"

namespace lumi {

void Economy::Install() {
  // The dice: thrown after their ad, paid into the wallet at once and
  // counted up on the label; when the count ends the walls go and the dice
  // fall out of view.
  AdManager::throwDice = [] {
    if (DiceManager* manager = DiceManager::Ensure()) manager->ThrowDice();
  };
  DiceManager::rewardReady = [](int64_t chips) {
    Bankroll::CreditCountingUp(ChipReason::Dice, chips, [](Prefs& p) { p.SetInt(Cashier::ROLL_OWED, 0); });
  };
  Bankroll::countUpFinished = [] {
    Physics::Main().SetGravity(Dice::FALL_GRAVITY);
    Dice::DisableWalls();
  };

  AdManager::SetReward(AdManager::AD_FOR_CHIPS, [] {
    Bankroll::CreditWithAlert(ChipReason::Ad, AdManager::CHIPS_AWARDED_FOR_AD);
    AdViewTimer::RecordAdViewed();
  });
  AdManager::SetReward(AdManager::AD_FOR_DICE, [] { Cashier::DiceAdRewarded(); });
  AdManager::SetReward(AdManager::AD_FOR_FREEROLL, [] { Tournament::startFreeroll(TablesHost::Instance()); });
  AdManager::SetReward(AdManager::TOURNAMENT_AD, [] { Tournament::joinNewTable(); });
  AdManager::SetWithoutAd(AdManager::TOURNAMENT_AD, [] { Tournament::joinNewTable(); });
  Tournament::adExists = [] { return AdManager::AdExists(); };

  IAP::credited = [](int64_t chips) { Bankroll::PackCredited(chips); };

  AdManager::Prepare();
  DiceManager::Ensure();
  IAP::Ensure();
}

}  // namespace lumi
