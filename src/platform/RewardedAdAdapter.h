#pragma once
// The only code that talks to the rewarded-ad service: it initialises the
// service, keeps one ad loaded (retrying after a failure with a back-off
// that doubles up to 64 s, and asking again every 30 s while none is
// loaded), shows it, and turns the service's events into two flags. It
// pays nothing itself: a watched ad that was closed is passed on, and the
// ad manager pays on its next frame. One adapter lives for the whole run.
#include <cstdint>
#include <string>

#include "platform/Components.h"
#include "platform/RewardedAds.h"

namespace lumi {

class RewardedAdAdapter : public ComponentOf<RewardedAdAdapter>, public RewardedAds::Listener {
 public:
  static constexpr int START_RETRY_SECONDS = 5;
  static constexpr int CHECK_SECONDS = 30;
  // Retry delays are 2^attempt seconds, the exponent at most this.
  static constexpr int MAX_BACKOFF_EXPONENT = 6;

  // Who hears what became of a show; the adapter's maker passes it in.
  class Outcomes {
   public:
    virtual ~Outcomes() = default;
    // A show found no ad loaded.
    virtual void NoAdToShow() = 0;
    // An ad that earned its reward was closed.
    virtual void RewardEarned() = 0;
  };

  // The session's adapter, or null.
  static RewardedAdAdapter* singleton();
  // An ad is loaded and can be shown.
  static bool& adLoaded();
  // The ad being shown has earned its reward.
  static bool rewardUser();

  // The service's report that it is initialised.
  bool initialized = false;
  // Whole seconds of Util::NowInSeconds; -1 for none.
  int64_t retryTimestamp = -1;
  int64_t checkTimestamp = -1;
  int retryAttempt = 0;
  std::string sdkKey;
  std::string adUnitId;

  // The live adapter, or a new persistent one for this SDK key and ad unit;
  // either way it tells outcomes (which must outlive it; null: nobody).
  static RewardedAdAdapter* Ensure(const std::string& sdkKey, const std::string& adUnitId, Outcomes* outcomes);
  static void ShowAd();
  static bool AdReady() { return adLoaded(); }

  void Awake() override;
  void Start() override;
  void Update(float dt) override;
  void OnDestroy() override;
  void LoadAd();

  void OnInitialized() override;
  void OnAdLoaded(const std::string& unit) override;
  void OnAdLoadFailed(const std::string& unit, const std::string& error) override;
  void OnAdDisplayed(const std::string& unit) override;
  void OnAdDisplayFailed(const std::string& unit, const std::string& error) override;
  void OnAdClicked(const std::string& unit) override;
  void OnAdRevenuePaid(const std::string& unit, double revenue) override;
  void OnAdReceivedReward(const std::string& unit, const RewardedAds::Reward& reward) override;
  void OnAdHidden(const std::string& unit, bool rewarded) override;

 private:
  bool duplicate_ = false;
  RewardedAds* service_ = nullptr;
  Outcomes* outcomes_ = nullptr;
};

}  // namespace lumi
