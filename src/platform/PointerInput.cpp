/*
 * Turns one pointer's presses, moves and releases into events for scene objects. Press picks the
 * targets for down, click, drag and hold; Move, Tick and Release send to those stored handles, and
 * Release hit-tests again to decide whether the click still counts. Tick must run each frame,
 * since a still finger causes no Move that could deliver Hold. Events go out through send, which
 * skips missing or inactive targets and converts pixels to the target's space.
 */
#include "platform/PointerInput.h"

#include <cmath>
#include <memory>

#include "platform/FrameLoop.h"
#include "platform/Session.h"

namespace lumi {
namespace {

// Objects whose handlers are disabled or lack the type are passed over, not a stop, so a hit on a
// button's child can still reach the button.
SceneObject* handlerFor(SceneObject* object, PointerEventType type) {
  for (SceneObject* o = object; o != nullptr; o = o->parent()) {
    if (const auto* h = o->Get<PointerHandlers>(); h != nullptr && h->enabled && h->Handles(type)) return o;
  }
  return nullptr;
}

// Handling one of the three drag types is enough to be chosen, so a single object gets the whole
// drag instead of sharing it with a parent.
SceneObject* dragHandlerFor(SceneObject* object) {
  for (SceneObject* o = object; o != nullptr; o = o->parent()) {
    const auto* h = o->Get<PointerHandlers>();
    if (h != nullptr && h->enabled &&
        (h->Handles(PointerEventType::BeginDrag) || h->Handles(PointerEventType::Drag) ||
         h->Handles(PointerEventType::EndDrag))) {
      return o;
    }
  }
  return nullptr;
}

SceneObject* hoverHandlerFor(SceneObject* object) {
  for (SceneObject* o = object; o != nullptr; o = o->parent()) {
    const auto* h = o->Get<PointerHandlers>();
    if (h != nullptr && h->enabled && (h->Handles(PointerEventType::Enter) || h->Handles(PointerEventType::Exit))) return o;
  }
  return nullptr;
}

float distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

namespace {
struct InputState {
  PointerInput input;
};
}  // namespace

PointerInput& PointerInput::Main() { return Session::Current().state<InputState>().input; }

void PointerInput::SetScreen(int widthPixels, int heightPixels, float density) {
  width_ = widthPixels > 0 ? widthPixels : 1;
  height_ = heightPixels > 0 ? heightPixels : 1;
  density_ = density > 0 ? density : 1;
}

// At density 3 the threshold is 30 pixels.
float PointerInput::DragThresholdPixels() const { return DRAG_THRESHOLD_POINTS * density_; }

ScreenView PointerInput::view() const { return ScreenView(width_, height_); }

SceneObject* PointerInput::HitTest(Vec2 pixels) const {
  const ScreenView v = view();
  return DrawList::HitTest(DrawList::Build(v), pixels);
}

Vec2 PointerInput::ScreenPositionOf(const SceneObject* object) const {
  const ScreenView v = view();
  for (const DrawItem& item : DrawList::Build(v)) {
    if (item.object == object) return item.toScreen.transformPoint({item.RectCenter().x, item.RectCenter().y, 0}).xy();
  }
  // Stands for an object with no item in the draw list.
  return {-1, -1};
}

void PointerInput::send(SceneObject* target, PointerEventType type, Vec2 pixels, Vec2 delta) {
  if (target == nullptr) return;
  const auto* handlers = target->Get<PointerHandlers>();
  if (handlers == nullptr || !target->ActiveInHierarchy()) return;
  const ScreenView v = view();
  PointerEvent event;
  event.type = type;
  event.screenPosition = pixels;
  event.worldPosition = v.ScreenToSpaceOf(target, pixels);
  // Converts both ends of the movement and subtracts, because converting delta as if it were a
  // point would mix in the offset of the target's origin.
  const Vec2 before = v.ScreenToSpaceOf(target, pixels - delta);
  event.delta = event.worldPosition - before;
  event.pointerId = pointerId_;
  // The handler may destroy its own object; keep it alive for the call.
  std::shared_ptr<SceneObject> keep = target->shared_from_this();
  handlers->Dispatch(event);
}

void PointerInput::hover(Vec2 pixels) {
  SceneObject* now = hoverHandlerFor(HitTest(pixels));
  SceneObject* before = hovered_.get();
  if (now == before) return;
  // Stored before the events go out, so a handler that calls back into this input does not set off
  // the same Exit and Enter again.
  hovered_ = Handle(now);
  send(before, PointerEventType::Exit, pixels, {});
  send(now, PointerEventType::Enter, pixels, {});
}

void PointerInput::Press(Vec2 pixels, int pointerId) {
  // A press while another is held first ends the old one at its last position, so its closing
  // events come before the new Down.
  if (pressed_) Release(lastPosition_, pointerId_);
  hover(pixels);
  SceneObject* hit = HitTest(pixels);
  pressed_ = true;
  dragging_ = false;
  holdSent_ = false;
  pointerId_ = pointerId;
  pressTime_ = FrameLoop::Main().time();
  pressPosition_ = lastPosition_ = pixels;
  SceneObject* down = handlerFor(hit, PointerEventType::Down);
  clickTarget_ = Handle(handlerFor(hit, PointerEventType::Click));
  // Without a Down handler the click handler counts as pressed and gets the Up.
  pressTarget_ = Handle(down != nullptr ? down : clickTarget_.get());
  dragTarget_ = Handle(dragHandlerFor(hit));
  holdTarget_ = Handle(handlerFor(hit, PointerEventType::Hold));
  send(down, PointerEventType::Down, pixels, {});
}

void PointerInput::Move(Vec2 pixels, int pointerId) {
  if (pressed_ && pointerId != pointerId_) return;
  hover(pixels);
  if (!pressed_) {
    lastPosition_ = pixels;
    return;
  }
  const Vec2 delta = pixels - lastPosition_;
  lastPosition_ = pixels;
  // BeginDrag carries the whole way from the press, the Drag after it only the last move. At
  // density 1, a press at x 100 moved to 106 and then 112 sends BeginDrag with 12 pixels and Drag
  // with 6.
  if (!dragging_ && dragTarget_ && distance(pixels, pressPosition_) >= DragThresholdPixels()) {
    dragging_ = true;
    send(dragTarget_.get(), PointerEventType::BeginDrag, pixels, pixels - pressPosition_);
  }
  if (dragging_) send(dragTarget_.get(), PointerEventType::Drag, pixels, delta);
}

void PointerInput::Release(Vec2 pixels, int pointerId) {
  if (!pressed_ || pointerId != pointerId_) return;
  // A release at a new place counts as a move first, so a swipe with no Move in between can still
  // become a drag and lose its click.
  if (pixels.x != lastPosition_.x || pixels.y != lastPosition_.y) Move(pixels, pointerId);
  pressed_ = false;
  send(pressTarget_.get(), PointerEventType::Up, pixels, {});
  if (!dragging_ && clickTarget_ && handlerFor(HitTest(pixels), PointerEventType::Click) == clickTarget_.get()) {
    const auto* handlers = clickTarget_.get()->Get<PointerHandlers>();
    const bool guarded = handlers != nullptr && handlers->guardSecondTap;
    const double now = FrameLoop::Main().time();
    // The time runs from the last guarded click delivered, as dropped ones are not recorded: taps
    // on one spot at 0, 0.3 and 0.5 s deliver the first and the third.
    const bool secondTap = guarded && guardedClickSeen_ && now - guardedClickTime_ < SECOND_TAP_SECONDS &&
                           distance(pixels, guardedClickPosition_) < SECOND_TAP_POINTS * density_;
    if (!secondTap) {
      if (guarded) {
        guardedClickSeen_ = true;
        guardedClickTime_ = now;
        guardedClickPosition_ = pixels;
      }
      send(clickTarget_.get(), PointerEventType::Click, pixels, {});
    }
  }
  if (dragging_) send(dragTarget_.get(), PointerEventType::EndDrag, pixels, {});
  dragging_ = false;
  pressTarget_ = clickTarget_ = dragTarget_ = holdTarget_ = Handle();
}

void PointerInput::Tick() {
  if (!pressed_ || holdSent_ || dragging_ || !holdTarget_) return;
  // The tiny allowance accepts a sum of frame times that rounding leaves just short of the limit.
  if (FrameLoop::Main().time() - pressTime_ + 1e-9 < HOLD_SECONDS) return;
  holdSent_ = true;
  // The click target stays set, so the release may still send a Click after a Hold.
  send(holdTarget_.get(), PointerEventType::Hold, lastPosition_, {});
}

// Sends no Up, EndDrag or Exit; a Release arriving later is ignored because pressed_ is false.
void PointerInput::Reset() {
  pressed_ = dragging_ = holdSent_ = guardedClickSeen_ = false;
  pressTarget_ = clickTarget_ = dragTarget_ = holdTarget_ = hovered_ = Handle();
}

}  // namespace lumi
