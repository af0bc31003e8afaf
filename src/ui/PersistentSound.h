#pragma once
// The click of the interface's buttons, played by one sound player that
// lives across scenes in the interface's persistent root.
#include "platform/SceneObject.h"

namespace lumi {

class PersistentSound : public ComponentOf<PersistentSound> {
 public:
  static PersistentSound*& singleton();
  static constexpr const char* CLICK = "click";

  ~PersistentSound() override;
  void Awake() override;

  // Silent while "prefs_sound" is 1 or before the player exists.
  static void ClickPress();
  static void ClickRelease();
  // A new screen opened (a table): its sound a quarter second later,
  // unless the session's table sound player says they are muted.
  static void OpenScene();
  static constexpr const char* OPEN_SCENE = "chips";
  static constexpr float OPEN_SCENE_DELAY = 0.25f;

 private:
  static void play(float depth);
};

}  // namespace lumi
