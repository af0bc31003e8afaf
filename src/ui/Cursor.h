#pragma once
// The blinking insertion point of the text box being edited, and the drag
// handle (Droplet) under it. The label of the box being edited always ends
// with END_HACK; the entered text is what comes before it, and every index
// here counts characters (code points) of the entered text.
#include <cstdint>
#include <string>

#include "platform/Components.h"

namespace lumi {

class Keyboard;
class Droplet;

class Cursor : public ComponentOf<Cursor> {
 public:
  // A space, a line break, 300 spaces and a full stop: the layout then
  // reports a place for the end of the text even after spaces or a break.
  static inline const std::string END_HACK = " \n" + std::string(300, ' ') + ".";
  static bool& alertShowingCursor();

  static Cursor*& singleton();
  static Vec3& dropletOffset();
  static bool& mouseWasDragged();
  static Vec2& lastMouseDownPosition();
  static bool& reprocessLastMouseDownPosition();

  Keyboard* keyboard = nullptr;
  Droplet* droplet = nullptr;
  float blinkSeconds = 0.5f;
  int64_t lastTime = 0;
  bool cursorShown = false;
  float dragThreshold = 5;
  bool mouseWasDown = false;
  Vec2 mouseDownPos;
  bool endChecked = false;
  bool isHidden = false;
  int lastCharIndex = 0;
  bool lastMovementWasHorizontal = false;
  bool initialMouseDownInKeyboard = false;
  int lastAutoMoveCharIndex = 0;

  // The bar drawn at the index; it lives under the edited label.
  SceneObject* bar() const { return bar_.get(); }

  ~Cursor() override;
  void Awake() override;
  void Update(float dt) override;

  // dots per inch / 100 x 5, rounded half to even.
  static float DragThresholdFor(float dotsPerInch);

  void MoveToLastCharIndex(bool adjustToFitCursor) { MoveToLastCharIndex(adjustToFitCursor, false); }
  void MoveToLastCharIndex(bool adjustToFitCursor, bool canMoveVertically);
  // The index nearest a point in the label's units.
  int FindCharIndex(Vec2 position) const;
  // Where the cursor stands for an index, in the label's units.
  Vec2 PositionOf(int index) const;
  void MoveCursorHorizontally(int deltaX) { MoveCursorHorizontally(deltaX, false); }
  void MoveCursorHorizontally(int deltaX, bool canMoveVertically);
  // 1 is up, -1 down.
  void MoveCursorVertically(int direction);
  void HideCursor();
  void ShowCursor();
  void ForceShowCursor();
  // A tap at a point in the label's units (a click on the focused box).
  void TapAt(Vec2 labelPoint);
  // The opacity the bar shows with.
  float Opacity() const;

  // The edited label and its entered text's length.
  TextLabel* label() const;
  int EnteredLength() const;

 private:
  friend class Droplet;
  void ensureBar();
  void setOpacity(float a);
  void placeHandle();
  Handle bar_;
  Handle barParent_;
};

class Droplet : public ComponentOf<Droplet> {
 public:
  Keyboard* keyboard = nullptr;
  Vec3 initialLocation;
  Vec2 mouse0;
  bool isBeingDragged = false;

  // The cursor forgets a handle that went with its label.
  ~Droplet() override;
  void Awake() override;
  void BeginDrag(Vec2 canvasPoint);
  void Drag(Vec2 canvasPoint);
  void EndDrag();
};

}  // namespace lumi
