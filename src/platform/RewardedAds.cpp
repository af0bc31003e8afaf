/*
 * Stands in for a rewarded-ad service with simulated loading and an ad panel drawn in the game.
 * Each ad unit goes from None to Loading to Ready, and back to None when shown. While an ad is up,
 * its panel counts frame time and calls played at the end, and the close box calls closed; the
 * listener hears of the reward first and of the hiding afterwards. Loads, failures and closing are
 * reported through later, which needs the service to be owned by a shared_ptr.
 */
#include "platform/RewardedAds.h"

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"
#include "platform/FrameLoop.h"
#include "platform/ServicePanels.h"
#include "platform/Session.h"
#include "platform/Settings.h"
#include "util/Log.h"

namespace lumi {
namespace {

// What one impression earns, as the service reports it.
constexpr double REVENUE_PER_AD = 0.01;
// Shared by the bar and its fill, so a finished ad fills the bar exactly.
constexpr float PROGRESS_WIDTH = 600;

// The session's service; a local one is made when first asked for.
struct AdsState {
  std::shared_ptr<RewardedAds> service;
};

std::shared_ptr<RewardedAds>& current() { return Session::Current().state<AdsState>().service; }

// Rounds up, so 14.2 shows as 15 and 0 appears only when no time is left.
std::string countdownText(float remaining) {
  return "Reward in " + std::to_string(static_cast<int>(std::ceil(std::max(remaining, 0.0f)))) + " s";
}

}  // namespace

RewardedAds& RewardedAds::Current() {
  if (!current()) current() = std::make_shared<LocalRewardedAds>();
  return *current();
}

// Passing null empties the slot, and Current then makes a new local service on its next call.
std::shared_ptr<RewardedAds> RewardedAds::Use(std::shared_ptr<RewardedAds> service) {
  std::shared_ptr<RewardedAds> previous = std::move(current());
  current() = std::move(service);
  return previous;
}

// The ad on screen: plays for its length in frame time, then the reward is
// earned; the close box ends it at any moment.
class LocalRewardedAds::AdPanel : public ComponentOf<AdPanel> {
 public:
  // Weak, so an open panel does not keep a replaced service alive.
  std::weak_ptr<LocalRewardedAds> service;
  float length = 0;
  float remaining = 0;
  bool finished = false;
  TextLabel* countdown = nullptr;
  RectTransform* progress = nullptr;

  void Update(float dt) override {
    if (finished) return;
    remaining -= dt;
    // With a length of 15 and 6 left, the fill is 600 * (1 - 0.4) = 360 wide. A zero length skips
    // the division and shows a full bar.
    progress->sizeDelta.x = length > 0 ? PROGRESS_WIDTH * std::clamp(1 - remaining / length, 0.0f, 1.0f) : PROGRESS_WIDTH;
    // Summed frame times leave rounding residue; without the tolerance a remainder of 0.00005
    // would show "1 s" for another frame.
    if (remaining > 1e-4f) {
      countdown->text = countdownText(remaining);
      return;
    }
    finished = true;
    progress->sizeDelta.x = PROGRESS_WIDTH;
    countdown->text = "Reward earned";
    if (auto s = service.lock()) s->played();
  }
  // Also runs after the close box was used, but closed has cleared showing_ by then and returns at
  // once.
  void OnDestroy() override {
    // Taken down by something else than its close box (the app closing).
    if (auto s = service.lock()) s->closed(false);
  }
};

void LocalRewardedAds::RegisterDefaultSettings() {
  using Form = Settings::Form;
  Settings::SetDefault(LOAD_SECONDS, "2", Form::Integer(0, 3600));
  Settings::SetDefault(FILL_PERCENT, "100", Form::Integer(0, 100));
  Settings::SetDefault(FORCE_FAILURE, "none", Form::OneOf({"none", "load", "display"}));
  Settings::SetDefault(AD_SECONDS, "15", Form::Integer(0, 3600));
}

namespace {
// Known before the command line is read.
const bool settingsDeclared = (LocalRewardedAds::RegisterDefaultSettings(), true);
}  // namespace

LocalRewardedAds::LocalRewardedAds()
    : random_(static_cast<uint64_t>(Clock::Current().SeededUniform() * 18446744073709551615.0)) {
  RegisterDefaultSettings();
}

// Schedules a step on the main frame loop and drops it if the service is gone by then, since only
// a weak pointer is held.
void LocalRewardedAds::later(float seconds, std::function<void(LocalRewardedAds&)> step) {
  FrameLoop::Main().Invoke(nullptr, seconds, [weak = weak_from_this(), step = std::move(step)] {
    if (auto self = weak.lock()) step(*self);
  });
}

void LocalRewardedAds::Initialize() {
  if (initialized_ || initializing_) return;
  initializing_ = true;
  later(INITIALIZE_SECONDS, [](LocalRewardedAds& self) {
    self.initializing_ = false;
    // The key is read when the delay ends, so one set just after Initialize still counts. Without
    // a key the listener hears nothing, and Initialize may be called again.
    if (self.sdkKey_.empty()) {
      logging::warning("the ad service has no SDK key (setting \"ads.sdk_key\"): no ads");
      return;
    }
    self.initialized_ = true;
    if (self.listener_ != nullptr) self.listener_->OnInitialized();
  });
}

// A unit is known when some setting whose key starts with UNIT_SETTINGS has it as its value; the
// rest of the key does not matter.
bool LocalRewardedAds::knownUnit(const std::string& adUnitId) const {
  if (adUnitId.empty()) return false;
  const std::string prefix = UNIT_SETTINGS;
  for (const auto& entry : Settings::All()) {
    if (entry.key.compare(0, prefix.size(), prefix) == 0 && entry.value == adUnitId) return true;
  }
  return false;
}

void LocalRewardedAds::LoadRewardedAd(const std::string& adUnitId) {
  std::string error;
  if (!initialized_) {
    error = "the ad service is not initialised";
  } else if (!knownUnit(adUnitId)) {
    error = "unknown ad unit \"" + adUnitId + "\"";
  }
  if (!error.empty()) {
    // The error is known already but is reported later, so the listener is not called from inside
    // its own request.
    later(0, [adUnitId, error](LocalRewardedAds& self) {
      if (self.listener_ != nullptr) self.listener_->OnAdLoadFailed(adUnitId, error);
    });
    return;
  }
  AdState& state = ads_[adUnitId];
  // A unit seen for the first time starts as None. One that is loading or ready is left as it is
  // without a new report, so repeated requests cannot start a second load.
  if (state != AdState::None) return;
  state = AdState::Loading;
  const auto seconds = static_cast<float>(std::max<int64_t>(0, Settings::GetInt(LOAD_SECONDS, 2)));
  later(seconds, [adUnitId](LocalRewardedAds& self) { self.finishLoad(adUnitId); });
}

void LocalRewardedAds::finishLoad(const std::string& adUnitId) {
  AdState& state = ads_[adUnitId];
  if (state != AdState::Loading) return;
  const int64_t fill = std::clamp<int64_t>(Settings::GetInt(FILL_PERCENT, 100), 0, 100);
  // Draws 0 to 99 and compares with the percentage: 30 accepts 0 to 29, 100 accepts every draw and
  // 0 none. A forced load failure skips the draw.
  const bool filled = Settings::Get(FORCE_FAILURE) != "load" && std::uniform_int_distribution<int64_t>(0, 99)(random_) < fill;
  // Stored before the listener is called, so OnAdLoaded may show the ad straight away.
  state = filled ? AdState::Ready : AdState::None;
  if (listener_ == nullptr) return;
  if (filled) {
    listener_->OnAdLoaded(adUnitId);
  } else {
    listener_->OnAdLoadFailed(adUnitId, "no fill");
  }
}

bool LocalRewardedAds::IsReady(const std::string& adUnitId) const {
  auto it = ads_.find(adUnitId);
  return it != ads_.end() && it->second == AdState::Ready;
}

void LocalRewardedAds::ShowRewardedAd(const std::string& adUnitId) {
  std::string error;
  // A request during another ad fails without using up the loaded one, while a forced display
  // failure below does use it up.
  if (showing_) {
    error = "an ad is already showing";
  } else if (!IsReady(adUnitId)) {
    error = "no ad is loaded";
  } else {
    ads_[adUnitId] = AdState::None;  // an ad is shown once
    if (Settings::Get(FORCE_FAILURE) == "display") error = "the ad could not be shown";
  }
  if (!error.empty()) {
    later(0, [adUnitId, error](LocalRewardedAds& self) {
      if (self.listener_ != nullptr) self.listener_->OnAdDisplayFailed(adUnitId, error);
    });
    return;
  }
  showing_ = true;
  rewarded_ = false;
  showingUnit_ = adUnitId;
  buildPanel(adUnitId);
  // Reported from a later step, so ShowRewardedAd has returned before the listener hears that the
  // ad is up.
  later(0, [adUnitId](LocalRewardedAds& self) {
    if (self.listener_ == nullptr) return;
    self.listener_->OnAdDisplayed(adUnitId);
    self.listener_->OnAdRevenuePaid(adUnitId, REVENUE_PER_AD);
  });
}

// Builds the ad screen and gives its AdPanel the labels and bar that Update writes to; both
// pointers must be set before the first update.
void LocalRewardedAds::buildPanel(const std::string& adUnitId) {
  constexpr Color WHITE{1, 1, 1, 1};
  SceneObject* root = panels::ModalCanvas(PANEL, {0.02f, 0.02f, 0.04f, 1});
  panel_ = Handle(root);
  auto* ad = root->Add<AdPanel>();
  ad->service = weak_from_this();
  // A length of 0 is allowed: the reward is then earned on the panel's first update.
  ad->length = ad->remaining = static_cast<float>(std::max<int64_t>(0, Settings::GetInt(AD_SECONDS, 15)));
  ad->countdown = panels::Label(root, "Countdown", {230, -60}, {380, 60}, countdownText(ad->remaining), 34, WHITE, true, {0, 1});
  ad->countdown->align = TextAlign::Left;
  // Closing works even after the service is gone, so the panel never sticks.
  auto close = [weak = weak_from_this(), panel = Handle(root)] {
    if (auto self = weak.lock()) {
      self->closed(true);
    } else if (panel) {
      SceneObject::Destroy(panel.get());
    }
  };
  panels::Button(root, "Close", {-60, -60}, {80, 80}, "\u2715", {0.25f, 0.25f, 0.28f, 1}, WHITE, close, {1, 1});
  root->Add<panels::KeyboardGrab>()->onEscape = close;

  // The video: tapping it is a click on the ad.
  SceneObject* video = panels::Box(root, "Video", {0, 80}, {660, 420}, {0.12f, 0.22f, 0.36f, 1});
  // A click is only reported; the countdown goes on and the panel stays.
  video->Add<PointerHandlers>()->Add(PointerEventType::Click, [weak = weak_from_this(), adUnitId](const PointerEvent&) {
    auto self = weak.lock();
    if (self && self->listener_ != nullptr) self->listener_->OnAdClicked(adUnitId);
  });
  panels::Label(video, "Headline", {0, 90}, {600, 70}, "Local test ad", 48, WHITE, true);
  panels::Label(video, "Body", {0, -10}, {600, 110}, "Watch to the end to earn the reward.", 32, {0.85f, 0.9f, 1, 1});
  SceneObject* bar = panels::Box(video, "Progress", {0, -160}, {PROGRESS_WIDTH, 16}, {0.3f, 0.35f, 0.45f, 1});
  SceneObject* fill = panels::Box(bar, "Played", {0, 0}, {0, 16}, {1, 0.8f, 0.3f, 1}, {0, 0.5f});
  ad->progress = fill->Get<RectTransform>();
  // Fixes the left edge, so a growing width extends the fill to the right only. The position is
  // set again after the pivot because it is measured from it.
  ad->progress->pivot = {0, 0.5f};
  ad->progress->SetAnchoredPosition({0, 0});
  panels::Label(root, "Note", {0, -220}, {600, 90}, "A sandbox ad from the local ad service. Nothing is tracked.", 26,
                {0.6f, 0.62f, 0.7f, 1});
}

void LocalRewardedAds::played() {
  // Gives at most one reward for each show, and none once the ad is closed.
  if (!showing_ || rewarded_) return;
  rewarded_ = true;
  if (listener_ != nullptr) listener_->OnAdReceivedReward(showingUnit_, Reward{"reward", 1});
}

void LocalRewardedAds::closed(bool byUser) {
  if (!showing_) return;
  // Cleared before Destroy, because the panel's OnDestroy calls back into this method; the check
  // above then stops a second OnAdHidden.
  showing_ = false;
  // Copied because another ad may start before the later step runs and would overwrite both
  // members.
  const std::string unit = showingUnit_;
  const bool rewarded = rewarded_;
  // With byUser false the panel is already being destroyed, so only the handle is let go.
  if (byUser && panel_) SceneObject::Destroy(panel_.get());
  panel_ = Handle();
  later(0, [unit, rewarded](LocalRewardedAds& self) {
    if (self.listener_ != nullptr) self.listener_->OnAdHidden(unit, rewarded);
  });
}

}  // namespace lumi
