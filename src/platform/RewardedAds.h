#pragma once
// The rewarded-video ad service: set the SDK key, initialise, load an ad for
// an ad unit, show it. What happens arrives at the listener on the main
// thread, in a later frame than the call that caused it, never inside it.
//
// LocalRewardedAds is our own service for machines without an ad network:
// ads load after a delay of frame time and may fail to fill; a shown ad is a
// full-screen panel with a countdown and a close box, and earns its reward
// only when it has played to the end.
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "platform/SceneObject.h"

namespace lumi {

class RewardedAds {
 public:
  struct Reward {
    std::string label;
    int amount = 0;
  };
  // Event handlers; each gets the ad unit id it concerns.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnInitialized() {}
    virtual void OnAdLoaded(const std::string& /*adUnitId*/) {}
    virtual void OnAdLoadFailed(const std::string& /*adUnitId*/, const std::string& /*error*/) {}
    virtual void OnAdDisplayed(const std::string& /*adUnitId*/) {}
    virtual void OnAdDisplayFailed(const std::string& /*adUnitId*/, const std::string& /*error*/) {}
    virtual void OnAdClicked(const std::string& /*adUnitId*/) {}
    virtual void OnAdRevenuePaid(const std::string& /*adUnitId*/, double /*revenue*/) {}
    // The ad played to its end; the reward is the user's.
    virtual void OnAdReceivedReward(const std::string& /*adUnitId*/, const Reward& /*reward*/) {}
    // The ad was closed; rewarded tells whether OnAdReceivedReward came first.
    virtual void OnAdHidden(const std::string& /*adUnitId*/, bool /*rewarded*/) {}
  };

  virtual ~RewardedAds() = default;
  // The listener must outlive its registration; null detaches it.
  virtual void SetListener(Listener* listener) = 0;
  virtual void SetSdkKey(const std::string& key) = 0;
  // Reports OnInitialized once ready; without an SDK key it never is.
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
  // Loads one ad for the unit (nothing when one is loading or loaded).
  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsReady(const std::string& adUnitId) const = 0;
  // Shows the unit's loaded ad, which is used up by it.
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsShowing() const = 0;

  // The service the game uses: LocalRewardedAds unless another is installed.
  static RewardedAds& Current();
  // Installs a service (null: a fresh local one on next use); returns the previous.
  static std::shared_ptr<RewardedAds> Use(std::shared_ptr<RewardedAds> service);
};

class LocalRewardedAds : public RewardedAds, public std::enable_shared_from_this<LocalRewardedAds> {
 public:
  // Settings, read when they matter, so a test or --set can change them.
  static constexpr const char* LOAD_SECONDS = "ads.local.load_seconds";
  // Percent of loads that get an ad.
  static constexpr const char* FILL_PERCENT = "ads.local.fill_percent";
  // "load": every load fails; "display": every show fails.
  static constexpr const char* FORCE_FAILURE = "ads.local.force_failure";
  static constexpr const char* AD_SECONDS = "ads.local.ad_seconds";
  static constexpr float INITIALIZE_SECONDS = 0.5f;
  // Ad unit ids are the values of the settings under this prefix.
  static constexpr const char* UNIT_SETTINGS = "ads.unit.";
  static constexpr const char* PANEL = "RewardedAd";
  static void RegisterDefaultSettings();

  LocalRewardedAds();
  void SetListener(Listener* listener) override { listener_ = listener; }
  void SetSdkKey(const std::string& key) override { sdkKey_ = key; }
  void Initialize() override;
  bool IsInitialized() const override { return initialized_; }
  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsReady(const std::string& adUnitId) const override;
  void ShowRewardedAd(const std::string& adUnitId) override;
  bool IsShowing() const override { return showing_; }

  // The panel of the ad on screen, or null.
  SceneObject* panel() const { return panel_.get(); }

 private:
  class AdPanel;
  enum class AdState { None, Loading, Ready };

  // Runs on the main thread in a later frame, if this service still exists.
  void later(float seconds, std::function<void(LocalRewardedAds&)> step);
  void finishLoad(const std::string& adUnitId);
  void buildPanel(const std::string& adUnitId);
  void played();
  void closed(bool byUser);
  bool knownUnit(const std::string& adUnitId) const;

  Listener* listener_ = nullptr;
  std::string sdkKey_;
  bool initializing_ = false;
  bool initialized_ = false;
  std::map<std::string, AdState> ads_;
  bool showing_ = false;
  bool rewarded_ = false;
  std::string showingUnit_;
  Handle panel_;
  std::mt19937_64 random_;
};

}  // namespace lumi
