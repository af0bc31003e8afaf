#pragma once
// The cashier in the terminal: the game's own cashier screen is loaded as in
// the window (its packs, the dice ad, rating, the maker's page), and so are
// the local ad and store panels it opens; this page draws what they show
// and presses their controls for the keys.
#include <string>
#include <vector>

#include "terminal/TerminalPages.h"

namespace lumi {
class SceneObject;
}

namespace lumi::terminal {

class CashierPage : public Page {
 public:
  // The keys of the packs, in the order the cashier lists them.
  static constexpr const char* PACKS[6] = {"15k_chips", "150k_chips", "500k_chips", "1.5m_chips", "5m_chips", "15m_chips"};

  CashierPage();
  ~CashierPage() override;
  void key(int code) override;
  void frame(float dt) override;
  void render(TextGrid& g) const override;

  // Presses a control as a tap would; false when it is not there to press.
  static bool Press(SceneObject* control);
  // The cashier's control (or label) of that name on screen now; null when
  // the screen is not up.
  static SceneObject* Find(const std::string& name);
  // The dice on the cashier: each one's face (0 while it rolls).
  static std::vector<int> DiceFaces();

 private:
  // The faces of the last roll once both dice rested: they soon fall away.
  std::vector<int> lastRoll_;
};

}  // namespace lumi::terminal
