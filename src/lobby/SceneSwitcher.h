#pragma once
// The controls that open the menu, options, cashier, rankings, last hands and
// statistics screens of
// the running edition (pushed on the scene stack; their close box pops them).
#include "platform/SceneId.h"

namespace lumi {

class SceneSwitcher {
 public:
  // The cashier's scene (economy's Cashier builds it; the lobby opens it).
  static constexpr SceneId CASHIER{"Cashier"};

  static bool OpenMenu();
  static bool OpenOptions();
  static bool OpenCashier();
  static bool OpenRankings();
  // The hero's last hands and her statistics, from the hand history.
  static bool OpenLastHands();
  static bool OpenStatistics();
  // The strategy video's screen.
  static bool OpenVideo();
};

}  // namespace lumi
