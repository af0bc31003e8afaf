#pragma once
// One-tap raise sizes beside the drag-to-raise control: the minimum, half
// the pot, the pot and all in. Each is a size the table's betting rule
// allows at this decision (a preset that is not is dimmed and does
// nothing); choosing one stages the raise exactly as a drag would, and the
// action control then bets it.
#include <array>
#include <string>

#include "platform/Components.h"

namespace lumi {

class Game;
class RaiseButton;

class RaisePresets : public ComponentOf<RaisePresets> {
 public:
  enum Preset { MIN = 0, HALF_POT, POT, ALL_IN, COUNT };

  Game* game = nullptr;
  RaiseButton* raise = nullptr;
  // The row of presets (shown with the raise control) and its buttons.
  SceneObject* row = nullptr;
  std::array<SceneObject*, COUNT> buttons{};

  static std::string Text(Preset preset);
  // The raise over the call the preset stands for now; 0 when it is not a
  // legal size (betting closed, below the minimum raise or above her stack).
  int RaiseFor(Preset preset) const;
  // Stages the preset's raise; false when it is not there to press or not legal.
  bool Choose(Preset preset);
  // Whether the row is up for the hero to press.
  bool Showing() const;

  void Update(float dt) override;

  // The alpha of a preset that cannot be chosen.
  static constexpr float DIMMED = 0.35f;
};

}  // namespace lumi
