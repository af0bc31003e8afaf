#include "lobby/AdManager.h"

#include <map>
#include <memory>
#include <string>

#include "engine/AppConfig.h"
#include "platform/ProcessState.h"
#include "platform/RewardedAds.h"
#include "util/Log.h"

namespace lumi {
namespace {

class Listener : public RewardedAds::Listener {
 public:
  void OnInitialized() override { load(); }
  void OnAdLoadFailed(const std::string& /*unit*/, const std::string& error) override {
    logging::info("no rewarded ad: " + error);
  }
  void OnAdDisplayFailed(const std::string& /*unit*/, const std::string& error) override {
    logging::warning("the rewarded ad could not be shown: " + error);
    reason = -1;
    load();
  }
  void OnAdReceivedReward(const std::string& /*unit*/, const RewardedAds::Reward& /*reward*/) override {
    const int paid = reason;
    reason = -1;
    auto it = rewards.find(paid);
    if (it != rewards.end() && it->second) {
      it->second();
    } else {
      logging::warning("a rewarded ad paid out for reason " + std::to_string(paid) + ", which nothing rewards");
    }
  }
  void OnAdHidden(const std::string& /*unit*/, bool /*rewarded*/) override {
    reason = -1;
    load();
  }
  static void load() {
    RewardedAds& ads = RewardedAds::Current();
    const std::string unit = AppConfig::adUnitId();
    if (ads.IsInitialized() && !ads.IsReady(unit) && !ads.IsShowing()) ads.LoadRewardedAd(unit);
  }

  int reason = -1;
  std::map<int, std::function<void()>> rewards;
  RewardedAds* service = nullptr;
};

Listener& listener() {
  static Listener l;
  return l;
}

const bool resetRegistered = ProcessState::Register(ProcessState::STATE, [] {
  listener().reason = -1;
  listener().rewards.clear();
  listener().service = nullptr;
});

}  // namespace

void AdManager::Prepare() {
  RewardedAds& ads = RewardedAds::Current();
  Listener& l = listener();
  if (l.service != &ads) {
    l.service = &ads;
    ads.SetListener(&l);
    ads.SetSdkKey(AppConfig::adSdkKey());
    if (!ads.IsInitialized()) ads.Initialize();
  }
  Listener::load();
}

bool AdManager::AdExists() {
  RewardedAds& ads = RewardedAds::Current();
  return listener().service == &ads && ads.IsReady(AppConfig::adUnitId());
}

void AdManager::ViewAd(int reason) {
  if (!AdExists()) return;
  listener().reason = reason;
  RewardedAds::Current().ShowRewardedAd(AppConfig::adUnitId());
}

void AdManager::SetReward(int reason, std::function<void()> reward) { listener().rewards[reason] = std::move(reward); }

int AdManager::pendingReason() { return listener().reason; }

}  // namespace lumi
