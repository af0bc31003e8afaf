#pragma once
// The drag-to-raise control: dragged up from its home it picks a raise from
// the minimum to all in; below home it means no raise. Releasing stages the
// raise's chips beside the hero's stack.
#include <string>

#include "platform/Components.h"

namespace lumi {

class Game;
class Player;
class TableControls;

class RaiseButton : public ComponentOf<RaiseButton> {
 public:

  // The amount box shown while dragging.
  SceneObject* amount = nullptr;
  TextLabel* amountText = nullptr;
  TextLabel* buttonText = nullptr;
  Game* game = nullptr;
  Player* player = nullptr;
  TableControls* controls = nullptr;
  // Home position of the control (canvas units), known once recorded.
  Vec3 position0;
  bool homeKnown = false;
  float offset = 0;
  // The chosen raise above the call; 0 means no raise.
  int raiseAmount = 0;
  SceneObject* raiseHelp = nullptr;
  Vec2 downLoc;
  bool dragging = false;

  RaiseButton() = default;
  RaiseButton(const RaiseButton& other) = default;
  ~RaiseButton() override;

  void Awake() override;
  void Update(float dt) override;

  void ResetPosition();
  void AdjustChips(bool updateChips);

  void HandlePointerDown(const PointerEvent& e);
  void HandleDragStart(const PointerEvent& e);
  void HandleDrag(const PointerEvent& e);
  void HandleDragEnd(const PointerEvent& e);
  void HandlePointerUp(const PointerEvent& e);

  // The raise for a height of the control (canvas units from the bottom),
  // as a drag to it would choose it.
  int RaiseForHeight(float y) const;
  // What her bet in the round will be with a raise of that size: the figure
  // the control and the action message show, and the bet label afterwards.
  int BetTotal(int raise) const;
  // A decision begins or ends: no raise is chosen (unless she is dragging).
  void NewDecision();
  // The keyboard's raise: the minimum first, then one minimum more per press.
  void StepRaise();
  // Stages a raise of this size over the call as a drag ending there would.
  void Stage(int raise);
  // Heights the control moves between, from the bottom of the canvas.
  float HomeHeight() const;
  float TopHeight() const;
  float BottomHeight() const;
  float CanvasHeight() const;

  struct Range {
    int min = 0, max = 0, allIn = 0;
  };
  Range RaiseRange() const;

 private:
  bool ignoresTouches() const;
  void recordHome();
  void setHeight(float fromBottom);
};

}  // namespace lumi
