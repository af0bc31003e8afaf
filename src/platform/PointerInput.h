#pragma once
// The finger (or the mouse standing in for it): presses, moves and releases
// in screen pixels become pointer events on the scene objects under them,
// found by hit testing what is drawn. Tests press, drag and release through
// here without any window.
//
// Delivery follows the usual interface rules: an event goes to the nearest
// object, from the hit one up through its parents, that handles its type.
// Down and Up go to the object that took the press; Click when the release
// lands on the same click handler and no drag began; BeginDrag once the
// finger has moved past the drag threshold, then Drag per move and EndDrag at
// the release; Hold once when the press stays put for HOLD_SECONDS; Enter and
// Exit as the pointer moves onto and off an object.
#include "platform/DrawList.h"
#include "platform/SceneObject.h"

namespace lumi {

class PointerInput {
 public:
  static constexpr float HOLD_SECONDS = 0.5f;
  // Movement, in points (pixels at density 1), before a press becomes a drag.
  static constexpr float DRAG_THRESHOLD_POINTS = 10;
  // A click on a guarded control (PointerHandlers::guardSecondTap) this soon
  // after the last one, and this near it, is the second tap of a double tap:
  // it is dropped, whichever control took the first one's place.
  static constexpr double SECOND_TAP_SECONDS = 0.4;
  static constexpr float SECOND_TAP_POINTS = 24;

  static PointerInput& Main();

  // The screen the pointer moves on, in pixels, and its density.
  void SetScreen(int widthPixels, int heightPixels, float density = 1);
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  float DragThresholdPixels() const;

  void Press(Vec2 pixels, int pointerId = 0);
  void Move(Vec2 pixels, int pointerId = 0);
  void Release(Vec2 pixels, int pointerId = 0);
  // Once per frame: delivers Hold when its time has come.
  void Tick();

  // The frontmost object taking hits at a screen point.
  SceneObject* HitTest(Vec2 pixels) const;
  // Where the centre of an object is on the screen (tests aim with it).
  Vec2 ScreenPositionOf(const SceneObject* object) const;

  bool pressed() const { return pressed_; }
  // Where the pointer is (or was last), in pixels.
  Vec2 position() const { return lastPosition_; }
  bool dragging() const { return dragging_; }
  SceneObject* hovered() const { return hovered_.get(); }

  // Forgets the press and hover state (scene changes, tests).
  void Reset();
  // Forgets the last guarded click, as time passing would (tests' taps that
  // stand for a deliberate press, not a double tap).
  void ForgetLastTap() { guardedClickSeen_ = false; }

 private:
  ScreenView view() const;
  void send(SceneObject* target, PointerEventType type, Vec2 pixels, Vec2 delta);
  void hover(Vec2 pixels);

  int width_ = 720, height_ = 1280;
  float density_ = 1;
  bool pressed_ = false;
  bool dragging_ = false;
  bool holdSent_ = false;
  int pointerId_ = 0;
  double pressTime_ = 0;
  Vec2 pressPosition_;
  Vec2 lastPosition_;
  Handle pressTarget_, clickTarget_, dragTarget_, holdTarget_, hovered_;
  bool guardedClickSeen_ = false;
  double guardedClickTime_ = 0;
  Vec2 guardedClickPosition_;
};

}  // namespace lumi
