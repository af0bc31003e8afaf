/*
 * Shows rewarded ads and pays for them through a status kept in the session. ViewAd records a
 * reason and starts the ad; the adapter's outcomes only set the status, and Update acts on it in a
 * later step, running the action registered for the reason. Prepare has to run first, since it
 * creates the component whose Update does this and hands the adapter its outcomes object.
 */
#include "lobby/AdManager.h"

#include <map>
#include <string>

#include "engine/AppConfig.h"
#include "league/Networking.h"
#include "lobby/Tables.h"
#include "platform/RewardedAdAdapter.h"
#include "platform/RewardedAds.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "ui/Iris.h"
#include "util/Log.h"

namespace lumi {

namespace {
struct AdManagerState {
  AdManager* singleton = nullptr;
  int adReason = 0;
  int status = AdManager::IDLE;
  std::map<int, std::function<void()>> rewards;
  std::map<int, std::function<void()>> withoutAd;
  // The reason of the ad being shown, -1 while none is.
  int showing = -1;
};

AdManagerState& adManagerState() { return Session::Current().state<AdManagerState>(); }
}  // namespace

AdManager*& AdManager::singleton() { return adManagerState().singleton; }
int& AdManager::adReason() { return adManagerState().adReason; }
int& AdManager::status() { return adManagerState().status; }

namespace {

// What the adapter's shows come to, read by the manager's next frame.
class AdOutcomes : public RewardedAdAdapter::Outcomes {
 public:
  void NoAdToShow() override { AdManager::status() = AdManager::NO_ADS_AVAILABLE; }
  void RewardEarned() override { AdManager::status() = AdManager::REWARD_USER; }
};
AdOutcomes adOutcomes;

}  // namespace

void AdManager::Prepare() {
  // Repeated calls build no second manager while one is registered, but they still reach Ensure
  // below.
  if (singleton() == nullptr) {
    SceneObject* root = Scenes::CreateRoot("AdManager");
    Scenes::DontDestroyOnLoad(root);
    root->Add<AdManager>();
  }
  RewardedAdAdapter::Ensure(AppConfig::adSdkKey(), AppConfig::adUnitId(), &adOutcomes);
}

bool AdManager::AdExists() { return RewardedAdAdapter::AdReady(); }

bool AdManager::ViewAd(int reason) {
  adReason() = reason;
  if (!AdExists()) return false;
  adManagerState().showing = reason;
  RewardedAdAdapter::ShowAd();
  return true;
}

void AdManager::SetReward(int reason, std::function<void()> reward) { adManagerState().rewards[reason] = std::move(reward); }

void AdManager::SetWithoutAd(int reason, std::function<void()> action) { adManagerState().withoutAd[reason] = std::move(action); }

int AdManager::pendingReason() {
  RewardedAds& ads = RewardedAds::Current();
  // An ad that ends without a reward leaves its reason in showing, so the stored value counts only
  // while an ad is really up.
  return ads.IsShowing() ? adManagerState().showing : -1;
}

void AdManager::Awake() {
  if (singleton() != nullptr && singleton() != this) {
    duplicate_ = true;
    enabled = false;
    return;
  }
  singleton() = this;
}

void AdManager::OnDestroy() {
  // A duplicate must not clear the pointer, which belongs to the first manager.
  if (!duplicate_ && singleton() == this) singleton() = nullptr;
}

void AdManager::RollTheDice() {
  if (DiceThrower* dice = Session::Current().service<DiceThrower>()) dice->throwDice();
}

void AdManager::Update(float /*dt*/) {
  if (duplicate_) return;
  if (status() == NO_ADS_AVAILABLE) {
    // Reset before the retry: an outcome reported during ViewAd sets the status again, and a later
    // reset would wipe it out.
    status() = IDLE;
    if (!ViewAd(adReason())) {
      auto it = adManagerState().withoutAd.find(adReason());
      // An empty function counts as no action, and the alert is shown instead.
      if (it != adManagerState().withoutAd.end() && it->second) {
        it->second();
        return;
      }
      Iris::ShowMessageWithoutTitle(NO_ADS);
      if (adReason() == DOUBLE_LEAGUE_POINTS) Tables::leaguePointsToAward() = 0;
    }
  }
  if (status() == REWARD_USER) {
    status() = IDLE;
    // Cleared before the reward runs, because a reward that calls ViewAd stores a new reason here.
    adManagerState().showing = -1;
    Networking::Revenue_Ad();
    auto it = adManagerState().rewards.find(adReason());
    if (it != adManagerState().rewards.end() && it->second) {
      it->second();
    } else {
      logging::warning("a rewarded ad paid out for reason " + std::to_string(adReason()) + ", which nothing rewards");
    }
  }
}

}  // namespace lumi
