#pragma once
// Steps queued for something that may be overtaken (a message's fade, a
// seat's dimming, a button's fade-out): when a newer state wins, the steps
// still waiting or playing are emptied, so they end without touching
// anything. Queues themselves are never cut short.
#include <memory>
#include <vector>

#include "animation/CustomAnimation.h"

namespace lumi {

class StepGroup {
 public:
  std::shared_ptr<CustomAnimation> add(std::shared_ptr<CustomAnimation> step) {
    std::erase_if(steps_, [](const std::weak_ptr<CustomAnimation>& w) { return w.expired(); });
    steps_.push_back(step);
    return step;
  }
  void cancel() {
    for (auto& weak : steps_) {
      if (auto step = weak.lock()) {
        step->gameObject = Handle();
        step->gameObject2 = Handle();
        step->canvasGroup = ComponentRef<CanvasGroup>();
        step->startMethod = nullptr;
        step->endMethod = nullptr;
      }
    }
    steps_.clear();
  }

 private:
  std::vector<std::weak_ptr<CustomAnimation>> steps_;
};

}  // namespace lumi
