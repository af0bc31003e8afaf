/*
 * Offers fixed raise sizes and stages the chosen one through RaiseButton::Stage. Update and Choose
 * both go through Showing and RaiseFor, so what is drawn bright and what a press accepts follow
 * the same rules. Sizes are worked out afresh at each call, because the pot and the limits change
 * between decisions.
 */
#include "table/RaisePresets.h"

#include "engine/Game.h"
#include "platform/Util.h"
#include "table/RaiseButton.h"
#include "ui/Widgets.h"

namespace lumi {

std::string RaisePresets::Text(Preset preset) {
  switch (preset) {
    case MIN: return "MIN";
    case HALF_POT: return "½ POT";
    case POT: return "POT";
    case ALL_IN: return "ALL IN";
    case COUNT: break;
  }
  return {};
}

int RaisePresets::RaiseFor(Preset preset) const {
  if (game == nullptr) return 0;
  const Game::RaiseOptions o = game->raiseOptions(0);
  if (!o.open || o.minRaise <= 0) return 0;
  if (preset == MIN) return o.minRaise;
  if (preset == ALL_IN) return o.maxRaise;
  // A pot-sized raise is the pot as it would be once she has called.
  const int potAfterCall = game->currentPot + o.toCall;
  int size = preset == POT ? potAfterCall : potAfterCall / 2;
  const int unit = o.unit > 0 ? o.unit : 1;
  // Rounding down happens before the minimum is tested, so it can rule a preset out: a pot of 130
  // with 40 to call gives 170, half is 85, and unit 25 makes it 75, which returns 0 if the minimum
  // is 80.
  if (size < o.maxRaise) size = unit * (size / unit);
  return size >= o.minRaise && size <= o.maxRaise ? size : 0;
}

bool RaisePresets::Showing() const {
  if (raise == nullptr || game == nullptr || Game::shared().raiseDisabled) return false;
  const SceneObject* control = raise->object();
  // A control faded to half or less counts as gone, even while its object is still active.
  return control->ActiveInHierarchy() && Util::GetAlpha(control) > 0.5f && !raise->dragging && game->waitingForHero() &&
         !game->folded[0];
}

bool RaisePresets::Choose(Preset preset) {
  if (!Showing()) return false;
  const int size = RaiseFor(preset);
  if (size <= 0) return false;
  raise->Stage(size);
  return true;
}

void RaisePresets::Update(float /*dt*/) {
  const bool showing = Showing();
  if (row != nullptr && row->activeSelf() != showing) row->SetActive(showing);
  if (!showing) return;
  for (int p = 0; p < COUNT; ++p) {
    SceneObject* b = buttons[static_cast<size_t>(p)];
    if (b == nullptr) continue;
    const int size = RaiseFor(static_cast<Preset>(p));
    const float alpha = size > 0 ? 1.0f : DIMMED;
    if (Util::GetAlpha(b) != alpha) Util::SetAlpha(b, alpha);
    // The preset of the raise staged now reads in gold.
    if (TextLabel* label = widgets::ButtonLabel(b)) {
      const bool staged = size > 0 && raise->raiseAmount == size;
      label->color = staged ? widgets::GOLD : widgets::WHITE;
    }
  }
}

}  // namespace lumi
