#pragma once
// One step of an animation queue: move, scale, rotate or fade an object (and a
// companion that follows it), swap pictures, play a sound, call an operation
// when it starts or ends, or just wait. A CustomAnimator plays the steps.
#include <functional>
#include <string>

#include "platform/Components.h"
#include "platform/FrameLoop.h"
#include "platform/SceneObject.h"

namespace lumi {

class CustomAnimator;

// A component reached through its object, so a step never touches a group
// whose object is gone.
template <typename T>
class ComponentRef {
 public:
  ComponentRef() = default;
  ComponentRef(T* component)  // NOLINT: implicit by design
      : object_(component != nullptr ? component->object() : nullptr), component_(component) {}
  T* get() const { return object_.get() != nullptr ? component_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  Handle object_;
  T* component_ = nullptr;
};

// Where sound steps send their names. The app provides the table's player
// to the session; Play is false for a name it does not take (no table is
// there), and with no player or such a name the step plays the clip of the
// same name.
class TableSoundPlayer {
 public:
  virtual ~TableSoundPlayer() = default;
  virtual bool Play(const std::string& name) = 0;
  // The table's sounds are off now (a screen's opening sound stays quiet).
  virtual bool Muted() const { return false; }
};

class CustomAnimation {
 public:
  using Method = std::function<void(const std::string&)>;

  // Animations switched off ("prefs_animation" 2, fast-forward): every step
  // jumps to its end on its first frame unless it is forceAnimation. The
  // session's.
  static bool& noAnimation();

  static void PlayTableSound(const std::string& name);

  Method startMethod, endMethod;
  std::string startArg, endArg;
  CustomAnimator* animator = nullptr;
  Handle gameObject;
  Handle gameObject2;
  ComponentRef<CanvasGroup> canvasGroup;
  float elapsed = 0;
  float duration = 0;
  Vec3 position1, position2;
  Vec3 worldPosition1, worldPosition2;
  Vec3 scale1, scale2;
  Vec3 rotation1, rotation2;
  float alpha1 = 0, alpha2 = 0;
  Vec3 newScale;
  std::string imageName, imageName2;
  bool async = false;
  int idleFrames = 0;
  int idleFramesAfterStartMethod = 0;
  bool destroyWhenDone = false;
  std::string soundName;
  bool forceAnimation = false;

  // A step that only plays a table sound.
  explicit CustomAnimation(std::string sound);
  // A plain wait.
  explicit CustomAnimation(float seconds);
  // Captures the object's current state as both start and end; the caller
  // sets the end values it wants to change.
  CustomAnimation(SceneObject* object, float seconds);
  CustomAnimation(TextLabel* label, float seconds);
  // Fades a group from its current opacity (set alpha2).
  CustomAnimation(CanvasGroup* group, float seconds);

  // Advances the step by one frame of deltaTime seconds; true when it has ended.
  bool ProcessNextFrame(float deltaTime);
  bool ProcessNextFrame() { return ProcessNextFrame(FrameLoop::Main().deltaTime()); }

 private:
  void apply(float t, bool exact);
};

}  // namespace lumi
