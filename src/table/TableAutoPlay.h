#pragma once
// A demo hero for screenshots and the frame benchmark: she starts the hands,
// calls and checks through the real controls with the pointer, now and then
// drags a raise, and closes alerts, so a whole table keeps playing. The
// first hand is scripted (a stacked deck and opponents that follow a plan)
// so that it always reaches a showdown; later hands use the table's bot.
#include <array>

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

  void Start() override;
  void Update(float dt) override;

  int decisions = 0;
  // The first hand's cards: the hero's two, seat 1's, ... seat 5's, then the board.
  static const char* const SCRIPTED_DECK[17];
  // With the setting "table.demo" at "sidepot" the first hand is everybody
  // all in from different stacks instead: a main pot, two side pots and a
  // bet nobody could call, each with another winner.
  static constexpr const char* DEMO_SETTING = "table.demo";
  static const char* const SIDE_POT_DECK[17];
  static const std::array<int, 6> SIDE_POT_STACKS;
  static bool SidePotDemo();

 private:
  // Presses and releases the pointer on an object; false when it is not drawn.
  bool tap(SceneObject* target);
  void act();
  void scriptFirstHand();
  bool deckStacked_ = false;
  bool botRestored_ = false;
  float waited_ = 0;
  int dragFrames_ = -1;
  Vec2 dragAt_;
};

}  // namespace lumi
