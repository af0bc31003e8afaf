#pragma once
// Why an ad is shown and what it pays. The adapter (RewardedAdAdapter)
// keeps one ad loaded for the running edition's ad unit; the manager shows
// it for a reason and, once the adapter passes on an ad watched to its
// reward and closed, pays that reason's reward on its next frame, on the
// main thread, whatever screen is up by then. Both live for the whole run.
#include <functional>

#include "platform/Components.h"

namespace lumi {

// Throws the dice after their ad (the economy's dice manager): provided to
// the session by the game above the lobby; without one no dice are thrown.
class DiceThrower {
 public:
  virtual ~DiceThrower() = default;
  virtual void throwDice() = 0;
};

class AdManager : public ComponentOf<AdManager> {
 public:
  static constexpr int AD_FOR_CHIPS = 0, DOUBLE_LEAGUE_POINTS = 1, AD_FOR_DICE = 2, AD_FOR_COOKIES = 3,
                       AD_FOR_REPLAY = 4, AD_FOR_FREEROLL = 5, TOURNAMENT_AD = 6;
  static constexpr int IDLE = 0, NO_ADS_AVAILABLE = 1, REWARD_USER = 2;
  static constexpr int CHIPS_AWARDED_FOR_AD = 200;
  static constexpr const char* NO_ADS = "No ads are currently available. Please try again later.";

  static AdManager*& singleton();
  // The reason of the ad last asked for.
  static int& adReason();
  static int& status();

  // Makes the manager and the adapter once (they outlive every scene) and
  // keeps an ad loading.
  static void Prepare();
  static bool AdExists();
  // Records the reason; without a loaded ad false and nothing else.
  static bool ViewAd(int reason);
  // What a watched ad of a reason pays; the screens and libraries that
  // offer one set it.
  static void SetReward(int reason, std::function<void()> reward);
  // What happens instead when no ad can be shown for a reason that does
  // not need one (the tournament's table change); others get the alert.
  static void SetWithoutAd(int reason, std::function<void()> action);
  // The reason of the ad on screen, -1 for none.
  static int pendingReason();

  void Awake() override;
  void OnDestroy() override;
  void Update(float dt) override;
  // Throws the dice.
  void RollTheDice();

 private:
  bool duplicate_ = false;
};

}  // namespace lumi
