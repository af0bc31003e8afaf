#pragma once
// What the player must be told when the game starts: preferences that were
// damaged and set aside, so the bankroll started again. Both front ends
// show these (the window in the alert, the terminal in its own), each once
// a run.
#include <string>
#include <vector>

namespace lumi {

struct StartNotice {
  std::string title;
  std::string text;
};

class StartNotices {
 public:
  static constexpr const char* DAMAGED_PREFS_TITLE = "Saved Game Damaged";

  // The notices not yet told in this run; they count as told once taken.
  static std::vector<StartNotice> Take();
  // The text for preferences kept aside at `copy`.
  static std::string DamagedPrefsText(const std::string& copy);
};

}  // namespace lumi
