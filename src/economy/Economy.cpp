#include "economy/Economy.h"

#include <memory>

#include "economy/Cashier.h"
#include "economy/Dice.h"
#include "economy/IAP.h"
#include "lobby/AdManager.h"
#include "lobby/Bankroll.h"
#include "lobby/Tables.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "tournament/Tournament.h"
#include "util/Log.h"

namespace lumi {

namespace {

// The dice: thrown after their ad, paid into the wallet at once and counted
// up on the label; when the count ends the walls go and the dice fall out
// of view.
class ThrowTheDice final : public DiceThrower {
 public:
  void throwDice() override {
    if (DiceManager* manager = DiceManager::Ensure()) manager->ThrowDice();
  }
};
class PayTheDice final : public DiceReward {
 public:
  void pay(int64_t chips) override {
    Bankroll::CreditCountingUp(ChipReason::Dice, chips, [](Prefs& p) { p.SetInt(Cashier::ROLL_OWED, 0); });
  }
};
class DiceFallAway final : public CountUpListener {
 public:
  void countUpFinished() override {
    Physics::Main().SetGravity(Dice::FALL_GRAVITY);
    Dice::DisableWalls();
  }
};
class AdsForTournaments final : public TournamentAds {
 public:
  bool adExists() override { return AdManager::AdExists(); }
};
class PackAlert final : public PackCredited {
 public:
  void credited(int64_t chips) override { Bankroll::PackCredited(chips); }
};

template <class Interface, class Ours>
void provideOnce() {
  Session& session = Session::Current();
  if (session.service<Interface>() == nullptr) session.provide<Interface>(std::make_unique<Ours>());
}

}  // namespace

void Economy::Install() {
  // What the lobby, the tournaments and the store ask of the economy; one a
  // test provided stays.
  provideOnce<DiceThrower, ThrowTheDice>();
  provideOnce<DiceReward, PayTheDice>();
  provideOnce<CountUpListener, DiceFallAway>();
  provideOnce<TournamentAds, AdsForTournaments>();
  provideOnce<PackCredited, PackAlert>();

  AdManager::SetReward(AdManager::AD_FOR_CHIPS, [] {
    Bankroll::CreditWithAlert(ChipReason::Ad, AdManager::CHIPS_AWARDED_FOR_AD);
    AdViewTimer::RecordAdViewed();
  });
  AdManager::SetReward(AdManager::AD_FOR_DICE, [] { Cashier::DiceAdRewarded(); });
  AdManager::SetReward(AdManager::AD_FOR_FREEROLL, [] { Tournament::startFreeroll(TablesHost::Instance()); });
  AdManager::SetReward(AdManager::TOURNAMENT_AD, [] { Tournament::joinNewTable(); });
  AdManager::SetWithoutAd(AdManager::TOURNAMENT_AD, [] { Tournament::joinNewTable(); });
  AdManager::Prepare();
  DiceManager::Ensure();
  IAP::Ensure();
}

}  // namespace lumi
