#pragma once
// The waiting spinner and its count of pending operations (league requests,
// mostly): shown while anything is pending, hidden when the count is back
// at zero or when every spinner is asked to go at once.
#include <mutex>

#include "platform/Components.h"

namespace lumi {

class WaitIndicator : public ComponentOf<WaitIndicator> {
 public:
  // One-shot: the next frame hides every spinner (counts are kept).
  static bool& removeAllWaiters();
  static constexpr float TURNS_PER_SECOND = 1.0f;

  WaitIndicator() = default;
  WaitIndicator(const WaitIndicator& other) : ComponentOf<WaitIndicator>(other), spinner(other.spinner) {}

  // The object that turns; shown while anything is pending.
  SceneObject* spinner = nullptr;
  int numWaiting = 0;

  void AddWaiter();
  void RemoveWaiter();
  bool Showing() const;
  void Update(float dt) override;

  // A spinner of the given size at an offset from a point of its parent.
  static WaitIndicator* Make(SceneObject* parent, Vec2 anchor, Vec2 at, float size);

 private:
  mutable std::mutex lock_;
};

}  // namespace lumi
