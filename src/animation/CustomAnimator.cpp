/*
 * Plays queued steps in order, letting async steps overlap whatever follows them. Delays, end
 * methods and sounds are all wrapped as steps and appended through AddAnimation. Advance walks the
 * queue from the front each frame and removes the steps that report they have ended.
 */
#include "animation/CustomAnimator.h"

namespace lumi {

void CustomAnimator::AddAnimation(std::shared_ptr<CustomAnimation> animation) {
  if (!animation) return;
  animation->animator = this;
  // A non-zero count is stored one lower, so 3 becomes 2 while 0 stays 0.
  if (animation->idleFrames != 0) --animation->idleFrames;
  std::lock_guard<std::recursive_mutex> lock(animationsLock);
  animations.push_back(std::move(animation));
}

void CustomAnimator::AddDelay(float seconds) {
  if (seconds == 0) return;
  AddAnimation(std::make_shared<CustomAnimation>(seconds));
}

void CustomAnimator::AddEndMethod(Callback operation, const std::string& argument) {
  // A zero-length step carries the operation, so its turn comes only after the non-async steps
  // ahead of it have ended.
  auto step = std::make_shared<CustomAnimation>(0.0f);
  step->endMethod = std::move(operation);
  step->endArg = argument;
  AddAnimation(std::move(step));
}

void CustomAnimator::AddSound(const std::string& name) { AddAnimation(std::make_shared<CustomAnimation>(name)); }

void CustomAnimator::AddSound(const std::string& name, int idleFrames) {
  auto step = std::make_shared<CustomAnimation>(name);
  step->async = true;
  step->idleFrames = idleFrames < 0 ? 0 : idleFrames;
  AddAnimation(std::move(step));
}

bool CustomAnimator::Idle() const {
  std::lock_guard<std::recursive_mutex> lock(animationsLock);
  return animations.empty();
}

size_t CustomAnimator::QueueLength() const {
  std::lock_guard<std::recursive_mutex> lock(animationsLock);
  return animations.size();
}

const Picture* CustomAnimator::GetSprite(const std::string& name) const {
  // The result points into spriteBox, so changing that vector can invalidate it.
  for (const auto& picture : spriteBox) {
    if (picture.name == name) return &picture;
  }
  return nullptr;
}

const Picture* CustomAnimator::GetSprite(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= spriteBox.size()) return nullptr;
  return &spriteBox[static_cast<size_t>(index)];
}

void CustomAnimator::Advance(float deltaTime) {
  // The lock guards the queue only, never a step: steps run start and end
  // methods that may take other locks and queue steps on other animators.
  size_t i = 0;
  for (;;) {
    // This shared copy keeps the step alive while it runs unlocked, even if it leaves the queue.
    std::shared_ptr<CustomAnimation> step;
    {
      std::lock_guard<std::recursive_mutex> lock(animationsLock);
      if (i >= animations.size()) return;
      step = animations[i];
    }
    const bool ended = step->ProcessNextFrame(deltaTime);
    {
      // Index walk: the step's methods may have appended to this same queue.
      std::lock_guard<std::recursive_mutex> lock(animationsLock);
      if (ended) {
        if (i < animations.size() && animations[i] == step) {
          animations.erase(animations.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
          // The step is no longer at i, so it is removed by identity; if already gone, nothing
          // happens.
          std::erase(animations, step);
        }
      } else {
        ++i;
      }
    }
    // A non-async step stops the walk even when it has just ended: with async A, then B and C,
    // this frame runs A and B, and C waits.
    if (!step->async) return;
  }
}

}  // namespace lumi
