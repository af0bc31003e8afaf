/*
 * Keeps a rewarded ad ready and passes its outcome to the game. One component lives across scenes
 * and listens to the ad service; Update() starts loads, and the service's callbacks update the
 * shared flags that ShowAd() relies on. A reward is noted when the service reports it, but the
 * game hears of it only when the ad is hidden.
 */
#include "platform/RewardedAdAdapter.h"

#include <algorithm>

#include "platform/ProcessState.h"
#include "platform/Scenes.h"
#include "platform/Util.h"
#include "util/Log.h"

namespace lumi {

RewardedAdAdapter* RewardedAdAdapter::singleton = nullptr;
bool RewardedAdAdapter::adLoaded = false;
bool RewardedAdAdapter::rewardUser = false;
std::function<void()> RewardedAdAdapter::noAdToShow;
std::function<void()> RewardedAdAdapter::rewardEarned;

namespace {
const bool resetRegistered = ProcessState::Register(ProcessState::STATE, [] {
  RewardedAdAdapter::singleton = nullptr;
  RewardedAdAdapter::adLoaded = false;
  RewardedAdAdapter::rewardUser = false;
  RewardedAdAdapter::noAdToShow = nullptr;
  RewardedAdAdapter::rewardEarned = nullptr;
});

int64_t now() { return Util::NowInSeconds(); }
}  // namespace

RewardedAdAdapter* RewardedAdAdapter::Ensure(const std::string& sdkKey, const std::string& adUnitId) {
  // The keys count only for the call that creates the adapter; later calls get the existing one
  // unchanged.
  if (singleton != nullptr) return singleton;
  SceneObject* root = Scenes::CreateRoot("RewardedAdAdapter");
  Scenes::DontDestroyOnLoad(root);
  auto* adapter = root->Add<RewardedAdAdapter>();
  adapter->sdkKey = sdkKey;
  adapter->adUnitId = adUnitId;
  return adapter;
}

void RewardedAdAdapter::Awake() {
  if (singleton != nullptr && singleton != this) {
    // Start() and OnDestroy() check this mark, so a second adapter leaves the service and the
    // singleton to the first.
    duplicate_ = true;
    enabled = false;
    return;
  }
  singleton = this;
}

void RewardedAdAdapter::Start() {
  if (duplicate_) return;
  service_ = &RewardedAds::Current();
  // Set before Initialize(), so a callback raised during that call already reaches this adapter.
  service_->SetListener(this);
  service_->SetSdkKey(sdkKey);
  service_->Initialize();
  if (service_->IsInitialized()) initialized = true;
  retryTimestamp = now() + START_RETRY_SECONDS;
}

void RewardedAdAdapter::OnDestroy() {
  if (duplicate_ || singleton != this) return;
  singleton = nullptr;
  // Compares addresses before calling, since the service may have been replaced and destroyed
  // meanwhile.
  if (service_ != nullptr && service_ == &RewardedAds::Current()) service_->SetListener(nullptr);
}

void RewardedAdAdapter::Update(float /*dt*/) {
  if (!initialized) return;
  const int64_t t = now();
  // A retry set for second 100 runs once the clock reads 101. The -1 afterwards means none is
  // scheduled.
  if (retryTimestamp > 0 && retryTimestamp < t) {
    LoadAd();
    retryTimestamp = -1;
  }
  if (checkTimestamp < t) {
    checkTimestamp = t + CHECK_SECONDS;
    if (!adLoaded) LoadAd();
  }
}

void RewardedAdAdapter::LoadAd() {
  if (service_ == nullptr) return;
  Util::Log("loading a rewarded ad");
  service_->LoadRewardedAd(adUnitId);
}

void RewardedAdAdapter::ShowAd() {
  // Clears the last ad's result, so an old reward can't be paid out for this one.
  rewardUser = false;
  RewardedAdAdapter* self = singleton;
  if (adLoaded && self != nullptr && self->service_ != nullptr) {
    self->service_->ShowRewardedAd(self->adUnitId);
    return;
  }
  if (noAdToShow) noAdToShow();
  if (self != nullptr) self->LoadAd();
}

void RewardedAdAdapter::OnInitialized() { initialized = true; }

void RewardedAdAdapter::OnAdLoaded(const std::string& /*unit*/) {
  retryAttempt = 0;
  adLoaded = true;
}

void RewardedAdAdapter::OnAdLoadFailed(const std::string& /*unit*/, const std::string& error) {
  adLoaded = false;
  retryAttempt += 1;
  // The wait doubles with each failure in a row: 2 s, 4 s, 8 s, up to the cap. A successful load
  // starts the count again.
  const int64_t delay = int64_t{1} << std::min(MAX_BACKOFF_EXPONENT, retryAttempt);
  retryTimestamp = now() + delay;
  Util::Log("rewarded ad failed to load (" + error + "), retrying in " + std::to_string(delay) + " s");
}

void RewardedAdAdapter::OnAdDisplayed(const std::string& /*unit*/) { Util::Log("rewarded ad displayed"); }

void RewardedAdAdapter::OnAdDisplayFailed(const std::string& /*unit*/, const std::string& error) {
  Util::Log("rewarded ad failed to display: " + error);
  // Whatever was loaded is not showable any more.
  adLoaded = false;
  LoadAd();
}

void RewardedAdAdapter::OnAdClicked(const std::string& /*unit*/) { Util::Log("rewarded ad clicked"); }

void RewardedAdAdapter::OnAdRevenuePaid(const std::string& /*unit*/, double /*revenue*/) { Util::Log("rewarded ad revenue paid"); }

void RewardedAdAdapter::OnAdReceivedReward(const std::string& /*unit*/, const RewardedAds::Reward& /*reward*/) {
  adLoaded = false;
  rewardUser = true;
}

void RewardedAdAdapter::OnAdHidden(const std::string& /*unit*/, bool /*rewarded*/) {
  // The ad shown is used up, watched or not.
  adLoaded = false;
  // Both conditions matter: an ad closed early leaves rewardUser false, and the game may have set
  // no handler.
  if (rewardUser && rewardEarned) rewardEarned();
  LoadAd();
}

}  // namespace lumi
