/*
 * Scrolls a content rectangle inside a view by changing its anchored position. SetOffset holds a
 * move to the enabled axes and, when clamped is set, to the edges; LateUpdate draws content left
 * beyond an edge back once no drag is under way. Both report a change through onMoved.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/DrawList.h"
#include "platform/PointerInput.h"

namespace lumi {

Vec2 CanvasToLocal(const SceneObject* object, Vec2 canvasPoint) {
  if (object == nullptr) return canvasPoint;
  return object->WorldMatrix().inverseAffine().transformPoint({canvasPoint.x, canvasPoint.y, 0}).xy();
}

Vec2 PointerInLocal(const SceneObject* object) {
  const PointerInput& p = PointerInput::Main();
  const ScreenView view(p.screenWidth(), p.screenHeight());
  return CanvasToLocal(object, view.ScreenToSpaceOf(object, p.position()));
}

// Goes by way of world space: out through from's matrix, back through the inverse of to's.
Vec2 LocalToLocal(const SceneObject* from, const SceneObject* to, Vec2 p) {
  const Vec3 world = from->WorldMatrix().transformPoint({p.x, p.y, 0});
  return CanvasToLocal(to, world.xy());
}

void ScrollView::Awake() {
  auto* handlers = object()->GetOrAdd<PointerHandlers>();
  handlers->Add(PointerEventType::BeginDrag, [this](const PointerEvent&) { dragging_ = true; });
  handlers->Add(PointerEventType::Drag, [this](const PointerEvent& e) {
    if (!enabled) return;
    Vec2 d = e.delta;
    // Turns the delta into the view's own units: at scale 2, a delta of 10 becomes 5. A zero scale
    // is skipped to avoid dividing by it.
    const Vec3 s = object()->LossyScale();
    if (s.x != 0) d.x /= s.x;
    if (s.y != 0) d.y /= s.y;
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    ScrollBy(d);
  });
  handlers->Add(PointerEventType::EndDrag, [this](const PointerEvent&) { dragging_ = false; });
}

Vec2 ScrollView::MinOffset() const {
  if (content == nullptr) return {};
  const Vec2 view = object()->Get<RectTransform>()->Size();
  const Vec2 c = content->Size();
  // Content 500 wide in a view of 300 may go to x = -200; content that fits stays at 0.
  return {-std::max(0.0f, c.x - view.x), 0};
}

Vec2 ScrollView::MaxOffset() const {
  if (content == nullptr) return {};
  const Vec2 view = object()->Get<RectTransform>()->Size();
  const Vec2 c = content->Size();
  return {0, std::max(0.0f, c.y - view.y)};
}

Vec2 ScrollView::clampedOffset(Vec2 o) const {
  const Vec2 lo = MinOffset(), hi = MaxOffset();
  return {std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
}

Vec2 ScrollView::Offset() const { return content != nullptr ? content->AnchoredPosition() : Vec2{}; }

void ScrollView::SetOffset(Vec2 offset) {
  if (content == nullptr) return;
  if (!horizontal) offset.x = Offset().x;
  if (!vertical) offset.y = Offset().y;
  if (clamped) offset = clampedOffset(offset);
  // Keeps onMoved silent when nothing moves, as when pushing against a clamped edge.
  if (offset == Offset()) return;
  content->SetAnchoredPosition(offset);
  if (onMoved) onMoved();
}

void ScrollView::LateUpdate(float dt) {
  if (content == nullptr || dragging_) return;
  // Springs back inside the edges after an elastic drag.
  const Vec2 o = Offset();
  const Vec2 target = clampedOffset(o);
  if (o == target) return;
  // At dt = 1/60 a fifth of the gap closes per frame; the cap at 1 keeps a long frame from
  // overshooting.
  const float k = std::min(1.0f, dt * 12);
  Vec2 next = o + (target - o) * k;
  // Each step only shortens the gap, so the snap ends the motion and the calls to onMoved.
  if (std::fabs(next.x - target.x) < 0.5f && std::fabs(next.y - target.y) < 0.5f) next = target;
  content->SetAnchoredPosition(next);
  if (onMoved) onMoved();
}

}  // namespace lumi
