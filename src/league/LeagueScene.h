#pragma once
// A screen of its own for the league panel: what the lobby will hold, shown
// alone until then (lumipoker --scene League).
#include "platform/SceneId.h"

namespace lumi {

class LeagueScene {
 public:
  static constexpr SceneId SCENE{"League"};
  static void Register();
};

}  // namespace lumi
