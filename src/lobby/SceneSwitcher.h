#pragma once
// The controls that open the menu, options, cashier and rankings screens of
// the running edition (pushed on the scene stack; their close box pops them).
namespace lumi {

class SceneSwitcher {
 public:
  static bool OpenMenu();
  static bool OpenOptions();
  static bool OpenCashier();
  static bool OpenRankings();
  // The strategy video's screen.
  static bool OpenVideo();
};

}  // namespace lumi
