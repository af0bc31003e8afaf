#pragma once
// Stand-in scenes until the real table exists: "Showcase" deals a hand on the
// felt through CustomAnimator steps (cards flying and flipping, chips sliding
// into the pot, labels, buttons to press and a raise control to drag), and
// "Stress" keeps a full table's worth of objects moving for frame timing.
#include <string>
#include <vector>

#include "animation/CustomAnimator.h"
#include "platform/SceneObject.h"

namespace lumi {

class Showcase {
 public:
  static constexpr const char* SCENE = "Showcase";
  static constexpr const char* STRESS_SCENE = "Stress";

  // Builds the showcase into the current scene and starts the first hand.
  static void Build();
  static void BuildStress();
  // Registers both scenes and offers the showcase as the game's first scene.
  static void Register();
};

}  // namespace lumi
