#pragma once
// The table scene, "GameBoard": the felt with its seats, cards, chips and
// labels, the canvas of controls, the sound player, the table's
// presentation and the hand engine on top of it, all built from the setup
// the table was opened with (the lobby or a tournament opens it).
#include <array>
#include <functional>

#include "engine/TableSetup.h"
#include "platform/SceneId.h"
#include "platform/SceneObject.h"

namespace lumi {

class Game;
class TableView;

// Opens the last hands over the table (its HANDS control and key H); the
// screen's library offers one to the session. Without one the table has
// neither.
class LastHandsOpener {
 public:
  virtual ~LastHandsOpener() = default;
  virtual void openLastHands() = 0;
};

class GameBoardScene {
 public:
  static constexpr SceneId SCENE{"GameBoard"};

  // Builds the table for Game::shared().tableNum into the current scene; returns its root.
  static SceneObject* Build(const TableSetup& setup);
  // The table's view alone under root (which holds the view, its turn queue
  // set): felt, seats, cards, chips and the canvas of controls, seated from
  // seats. With no game nothing plays on it but what drives the view.
  static TableView* BuildView(SceneObject* root, TableView* view, Game* game, int tableNum,
                              const std::array<SeatSetup, 6>& seats);
  // Registers the scene.
  static void Register();

  // Setting: whether a demo hero plays every hand by herself (screenshots,
  // the frame benchmark).
  static constexpr const char* AUTOPLAY_SETTING = "table.autoplay";
  static bool AutoPlay();
  // Seeds the table's generators for a demo (no-op otherwise), before its
  // seats are drawn and again when its scene is built.
  static void SeedDemo();
};

}  // namespace lumi
