#pragma once
// Our stand-in for the engine's scroll view: a viewport (a RectTransform
// with a RectMask on the same object) whose content a drag moves, clamped
// to the content's edges or elastic (overshooting, then springing back).
// The content is anchored at the viewport's top left; its anchored position
// runs from -(content width - viewport width) to 0 across and from 0 to
// content height - viewport height down.
#include <functional>

#include "platform/Components.h"

namespace lumi {

class ScrollView : public ComponentOf<ScrollView> {
 public:
  RectTransform* content = nullptr;
  bool horizontal = true;
  bool vertical = true;
  // Clamped movement stops at the edges; elastic lets a drag go past them.
  bool clamped = false;
  // Told after every change of the content's position.
  std::function<void()> onMoved;

  void Awake() override;
  void LateUpdate(float dt) override;

  Vec2 Offset() const;
  // Moves the content to an anchored position (kept inside when clamped).
  void SetOffset(Vec2 offset);
  void ScrollBy(Vec2 delta) { SetOffset(Offset() + delta); }
  // The range of anchored positions that shows only content.
  Vec2 MinOffset() const;
  Vec2 MaxOffset() const;
  bool dragging() const { return dragging_; }

 private:
  Vec2 clampedOffset(Vec2 o) const;
  bool dragging_ = false;
};

// The pointer's place in an object's own units (through its canvas).
Vec2 PointerInLocal(const SceneObject* object);
// A canvas point (an event's worldPosition) in an object's own units.
Vec2 CanvasToLocal(const SceneObject* object, Vec2 canvasPoint);
// From one object's units into another's (both under the same canvas).
Vec2 LocalToLocal(const SceneObject* from, const SceneObject* to, Vec2 p);

}  // namespace lumi
