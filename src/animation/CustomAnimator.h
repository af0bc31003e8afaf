#pragma once
// A queue of CustomAnimation steps, advanced once per frame by the frame
// loop. The hand engine continues in end methods queued behind the
// animations, so it advances exactly when what came before has played.
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "animation/CustomAnimation.h"
#include "platform/SceneObject.h"
#include "platform/WorkQueue.h"

namespace lumi {

// A picture this animator can swap in: looked up by name, drawn from the
// resource of that path ("cards/Ah"). A picture may come with its own size in
// world units (the small card backs are smaller than the faces); a swap to
// it resizes the sprite. Zero keeps the sprite's size.
struct Picture {
  std::string name;
  std::string resource;
  Vec2 size{0, 0};
};

class CustomAnimator : public ComponentOf<CustomAnimator>, public WorkQueue {
 public:
  CustomAnimator() = default;
  // A copy (an object cloned from a template) shares the pictures, not the queue.
  CustomAnimator(const CustomAnimator& other) : ComponentOf<CustomAnimator>(other), spriteBox(other.spriteBox) {}

  std::vector<Picture> spriteBox;
  // Guards animations (steps may be queued from another thread), and is held
  // only while the queue itself is read or changed, never while a step runs,
  // so it is never held while taking another lock.
  mutable std::recursive_mutex animationsLock;
  std::deque<std::shared_ptr<CustomAnimation>> animations;

  void AddAnimation(std::shared_ptr<CustomAnimation> animation);
  void AddAnimation(CustomAnimation animation) { AddAnimation(std::make_shared<CustomAnimation>(std::move(animation))); }

  void AddDelay(float seconds) override;
  void AddEndMethod(Callback operation, const std::string& argument = "") override;
  // A sound step that holds the queue like any other step.
  void AddSound(const std::string& name) override;
  // A sound that plays alongside the following steps after idle frames.
  void AddSound(const std::string& name, int idleFrames);
  bool Idle() const override;
  size_t QueueLength() const;

  // The first picture with that name, or none.
  const Picture* GetSprite(const std::string& name) const;
  const Picture* GetSprite(int index) const;

  // One frame of the queue rule; the frame loop calls it through Update.
  void Advance(float deltaTime);
  void Update(float dt) override { Advance(dt); }
};

}  // namespace lumi
