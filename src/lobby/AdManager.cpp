#include "lobby/AdManager.h"

#include <map>
#include <string>

#include "engine/AppConfig.h"
#include "league/Networking.h"
#include "lobby/Tables.h"
#include "platform/ProcessState.h"
#include "platform/RewardedAdAdapter.h"
#include "platform/RewardedAds.h"
#include "platform/Scenes.h"
#include "ui/Iris.h"
#include "util/Log.h"

namespace lumi {

AdManager* AdManager::singleton = nullptr;
int AdManager::adReason = 0;
int AdManager::status = AdManager::IDLE;
std::function<void()> AdManager::throwDice;

namespace {

std::map<int, std::function<void()>>& rewards() {
  static std::map<int, std::function<void()>> r;
  return r;
}
std::map<int, std::function<void()>>& withoutAd() {
  static std::map<int, std::function<void()>> w;
  return w;
}
// The reason of the ad being shown, -1 while none is.
int showing = -1;

const bool resetRegistered = ProcessState::Register(ProcessState::STATE, [] {
  AdManager::singleton = nullptr;
  AdManager::adReason = 0;
  AdManager::status = AdManager::IDLE;
  AdManager::throwDice = nullptr;
  rewards().clear();
  withoutAd().clear();
  showing = -1;
});

// What the adapter's shows come to, read by the manager's next frame.
class AdOutcomes : public RewardedAdAdapter::Outcomes {
 public:
  void NoAdToShow() override { AdManager::status = AdManager::NO_ADS_AVAILABLE; }
  void RewardEarned() override { AdManager::status = AdManager::REWARD_USER; }
};
AdOutcomes adOutcomes;

}  // namespace

void AdManager::Prepare() {
  if (singleton == nullptr) {
    SceneObject* root = Scenes::CreateRoot("AdManager");
    Scenes::DontDestroyOnLoad(root);
    root->Add<AdManager>();
  }
  RewardedAdAdapter::Ensure(AppConfig::adSdkKey(), AppConfig::adUnitId(), &adOutcomes);
}

bool AdManager::AdExists() { return RewardedAdAdapter::AdReady(); }

bool AdManager::ViewAd(int reason) {
  adReason = reason;
  if (!AdExists()) return false;
  showing = reason;
  RewardedAdAdapter::ShowAd();
  return true;
}

void AdManager::SetReward(int reason, std::function<void()> reward) { rewards()[reason] = std::move(reward); }

void AdManager::SetWithoutAd(int reason, std::function<void()> action) { withoutAd()[reason] = std::move(action); }

int AdManager::pendingReason() {
  RewardedAds& ads = RewardedAds::Current();
  return ads.IsShowing() ? showing : -1;
}

void AdManager::Awake() {
  if (singleton != nullptr && singleton != this) {
    duplicate_ = true;
    enabled = false;
    return;
  }
  singleton = this;
}

void AdManager::OnDestroy() {
  if (!duplicate_ && singleton == this) singleton = nullptr;
}

void AdManager::RollTheDice() {
  if (throwDice) throwDice();
}

void AdManager::Update(float /*dt*/) {
  if (duplicate_) return;
  if (status == NO_ADS_AVAILABLE) {
    status = IDLE;
    if (!ViewAd(adReason)) {
      auto it = withoutAd().find(adReason);
      if (it != withoutAd().end() && it->second) {
        it->second();
        return;
      }
      Iris::ShowMessageWithoutTitle(NO_ADS);
      if (adReason == DOUBLE_LEAGUE_POINTS) Tables::leaguePointsToAward = 0;
    }
  }
  if (status == REWARD_USER) {
    status = IDLE;
    showing = -1;
    Networking::Revenue_Ad();
    auto it = rewards().find(adReason);
    if (it != rewards().end() && it->second) {
      it->second();
    } else {
      logging::warning("a rewarded ad paid out for reason " + std::to_string(adReason) + ", which nothing rewards");
    }
  }
}

}  // namespace lumi
