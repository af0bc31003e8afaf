#pragma once
// The game's side of the rewarded-ad service: one ad kept loading for the
// running edition's ad unit, shown for a reason, and the reward of that
// reason paid when the service says the ad was watched to the end.
#include <functional>

namespace lumi {

class AdManager {
 public:
  static constexpr int AD_FOR_CHIPS = 0, DOUBLE_LEAGUE_POINTS = 1, AD_FOR_DICE = 2, AD_FOR_COOKIES = 3,
                       AD_FOR_REPLAY = 4, AD_FOR_FREEROLL = 5, TOURNAMENT_AD = 6;

  // Initialises the service once and keeps an ad loading.
  static void Prepare();
  static bool AdExists();
  // Shows the loaded ad for a reason; nothing without one.
  static void ViewAd(int reason);
  // What a watched ad of a reason pays; the screens that offer one set it.
  static void SetReward(int reason, std::function<void()> reward);
  // The reason of the ad on screen, -1 for none.
  static int pendingReason();
};

}  // namespace lumi
