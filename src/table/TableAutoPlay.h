#pragma once
// A demo hero for screenshots and the frame benchmark: she starts the hands,
// calls and checks through the real controls with the pointer, now and then
// drags a raise, and closes panels, so a whole table keeps playing.
#include "platform/SceneObject.h"

namespace lumi {

class Game;
class RaiseButton;
class TableControls;

class TableAutoPlay : public ComponentOf<TableAutoPlay> {
 public:
  Game* game = nullptr;
  TableControls* controls = nullptr;
  RaiseButton* raise = nullptr;

  void Update(float dt) override;

  int decisions = 0;

 private:
  // Presses and releases the pointer on an object; false when it is not drawn.
  bool tap(SceneObject* target);
  void act();
  float waited_ = 0;
  int dragFrames_ = -1;
  Vec2 dragAt_;
};

}  // namespace lumi
