#include "ui/WaitIndicator.h"

#include "platform/Session.h"
#include "ui/Widgets.h"

namespace lumi {

namespace {
struct WaitState {
  bool removeAllWaiters = false;
};

WaitState& waitStateOf() { return Session::Current().state<WaitState>(); }
}  // namespace

bool& WaitIndicator::removeAllWaiters() { return waitStateOf().removeAllWaiters; }

void WaitIndicator::AddWaiter() {
  std::lock_guard<std::mutex> guard(lock_);
  ++numWaiting;
  if (spinner != nullptr) spinner->SetActive(true);
}

void WaitIndicator::RemoveWaiter() {
  std::lock_guard<std::mutex> guard(lock_);
  // Stopping at zero keeps a surplus removal from cancelling out the next AddWaiter.
  if (--numWaiting < 0) numWaiting = 0;
  if (numWaiting == 0 && spinner != nullptr) spinner->SetActive(false);
}

bool WaitIndicator::Showing() const { return spinner != nullptr && spinner->activeSelf(); }

void WaitIndicator::Update(float dt) {
  if (removeAllWaiters()) {
    removeAllWaiters() = false;
    if (spinner != nullptr) spinner->SetActive(false);
  }
  if (spinner != nullptr && spinner->activeSelf()) {
    // Clockwise, a twelfth of a turn at a time like the dots it is drawn with.
    float& angle = spinner->localEulerAngles.z;
    angle -= 360 * TURNS_PER_SECOND * dt;
    if (angle <= -360) angle += 360;
  }
}

WaitIndicator* WaitIndicator::Make(SceneObject* parent, Vec2 anchor, Vec2 at, float size) {
  SceneObject* holder = widgets::Element(parent, "WaitIndicator", anchor, at, {size, size});
  SceneObject* wheel = widgets::Element(holder, "Spinner", {0.5f, 0.5f}, {0, 0}, {size, size});
  auto* sprite = wheel->Add<Sprite>("buttons/spinner");
  sprite->raycastTarget = false;
  wheel->SetActive(false);
  // The indicator sits on the holder, not on the wheel, so hiding the wheel leaves the indicator's
  // own object active.
  auto* indicator = holder->Add<WaitIndicator>();
  indicator->spinner = wheel;
  return indicator;
}

}  // namespace lumi
