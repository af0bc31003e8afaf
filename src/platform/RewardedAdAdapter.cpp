/*
 * Connects a scene component to the session's ad service. Awake claims the session's single slot,
 * Start attaches to the service, Update decides when to load, and the service's callbacks set the
 * flags that ShowAd and Update read. Those flags live in the session, so the static methods work
 * even with no adapter alive.
 */
#include "platform/RewardedAdAdapter.h"

#include <algorithm>

#include "platform/Scenes.h"
#include "platform/Session.h"
#include "platform/Util.h"
#include "util/Log.h"

namespace lumi {

namespace {

struct AdapterState {
  RewardedAdAdapter* singleton = nullptr;
  bool adLoaded = false;
  bool rewardUser = false;
};

AdapterState& adapterState() { return Session::Current().state<AdapterState>(); }

int64_t now() { return Util::NowInSeconds(); }
}  // namespace

RewardedAdAdapter* RewardedAdAdapter::singleton() { return adapterState().singleton; }
bool& RewardedAdAdapter::adLoaded() { return adapterState().adLoaded; }
bool RewardedAdAdapter::rewardUser() { return adapterState().rewardUser; }

RewardedAdAdapter* RewardedAdAdapter::Ensure(const std::string& sdkKey, const std::string& adUnitId, Outcomes* outcomes) {
  // A live adapter keeps its own key and ad unit; only the receiver of outcomes changes.
  if (RewardedAdAdapter* live = singleton()) {
    live->outcomes_ = outcomes;
    return live;
  }
  SceneObject* root = Scenes::CreateRoot("RewardedAdAdapter");
  Scenes::DontDestroyOnLoad(root);
  auto* adapter = root->Add<RewardedAdAdapter>();
  // Start hands the key to the service, so these must be set before it runs.
  adapter->sdkKey = sdkKey;
  adapter->adUnitId = adUnitId;
  adapter->outcomes_ = outcomes;
  return adapter;
}

void RewardedAdAdapter::Awake() {
  AdapterState& s = adapterState();
  // A second adapter switches itself off and remembers that it is a duplicate, so its Start and
  // OnDestroy leave the first one's listener and slot alone.
  if (s.singleton != nullptr && s.singleton != this) {
    duplicate_ = true;
    enabled = false;
    return;
  }
  s.singleton = this;
}

void RewardedAdAdapter::Start() {
  if (duplicate_) return;
  service_ = &RewardedAds::Current();
  service_->SetListener(this);
  service_->SetSdkKey(sdkKey);
  service_->Initialize();
  // An already initialised service may not report it again; LocalRewardedAds does not. Without
  // this, Update would wait for ever.
  if (service_->IsInitialized()) initialized = true;
  retryTimestamp = now() + START_RETRY_SECONDS;
}

void RewardedAdAdapter::OnDestroy() {
  AdapterState& s = adapterState();
  if (duplicate_ || s.singleton != this) return;
  s.singleton = nullptr;
  // Compares addresses before using service_, since the service may have been replaced and
  // destroyed; a replacement's listener is left alone.
  if (service_ != nullptr && service_ == &RewardedAds::Current()) service_->SetListener(nullptr);
}

void RewardedAdAdapter::Update(float /*dt*/) {
  if (!initialized) return;
  const int64_t t = now();
  if (retryTimestamp > 0 && retryTimestamp < t) {
    LoadAd();
    retryTimestamp = -1;
  }
  // checkTimestamp starts at -1, so the first update after initialisation asks for an ad at once,
  // and then every 30 seconds or so while none is loaded.
  if (checkTimestamp < t) {
    checkTimestamp = t + CHECK_SECONDS;
    if (!adLoaded()) LoadAd();
  }
}

void RewardedAdAdapter::LoadAd() {
  if (service_ == nullptr) return;
  Util::Log("loading a rewarded ad");
  service_->LoadRewardedAd(adUnitId);
}

void RewardedAdAdapter::ShowAd() {
  AdapterState& s = adapterState();
  // Clears the previous show's reward, or closing this ad early would pay it again.
  s.rewardUser = false;
  RewardedAdAdapter* self = s.singleton;
  if (s.adLoaded && self != nullptr && self->service_ != nullptr) {
    self->service_->ShowRewardedAd(self->adUnitId);
    return;
  }
  if (self != nullptr && self->outcomes_ != nullptr) self->outcomes_->NoAdToShow();
  if (self != nullptr) self->LoadAd();
}

void RewardedAdAdapter::OnInitialized() { initialized = true; }

void RewardedAdAdapter::OnAdLoaded(const std::string& /*unit*/) {
  retryAttempt = 0;
  adLoaded() = true;
}

void RewardedAdAdapter::OnAdLoadFailed(const std::string& /*unit*/, const std::string& error) {
  adLoaded() = false;
  retryAttempt += 1;
  // The first failure waits 2 s, the third 8 s, the sixth and later ones 64 s. A successful load
  // resets the count.
  const int64_t delay = int64_t{1} << std::min(MAX_BACKOFF_EXPONENT, retryAttempt);
  retryTimestamp = now() + delay;
  Util::Log("rewarded ad failed to load (" + error + "), retrying in " + std::to_string(delay) + " s");
}

void RewardedAdAdapter::OnAdDisplayed(const std::string& /*unit*/) { Util::Log("rewarded ad displayed"); }

void RewardedAdAdapter::OnAdDisplayFailed(const std::string& /*unit*/, const std::string& error) {
  Util::Log("rewarded ad failed to display: " + error);
  // Whatever was loaded is not showable any more.
  adLoaded() = false;
  LoadAd();
}

void RewardedAdAdapter::OnAdClicked(const std::string& /*unit*/) { Util::Log("rewarded ad clicked"); }

void RewardedAdAdapter::OnAdRevenuePaid(const std::string& /*unit*/, double /*revenue*/) { Util::Log("rewarded ad revenue paid"); }

void RewardedAdAdapter::OnAdReceivedReward(const std::string& /*unit*/, const RewardedAds::Reward& /*reward*/) {
  AdapterState& s = adapterState();
  s.adLoaded = false;
  // Only noted here; RewardEarned waits until the ad is hidden.
  s.rewardUser = true;
}

void RewardedAdAdapter::OnAdHidden(const std::string& /*unit*/, bool /*rewarded*/) {
  // The ad shown is used up, watched or not.
  AdapterState& s = adapterState();
  s.adLoaded = false;
  if (s.rewardUser && outcomes_ != nullptr) outcomes_->RewardEarned();
  LoadAd();
}

}  // namespace lumi
