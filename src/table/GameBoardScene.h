#pragma once
#include <functional>
// The table scene, "GameBoard": the felt with its seats, cards, chips and
// labels, the canvas of controls, the sound player, the table's
// presentation and the hand engine on top of it, all built from the setup
// the table was opened with. "DesktopTable" opens a table from the command
// line (and is where the hero lands after leaving) until the lobby exists.
#include "engine/TableSetup.h"
#include "platform/SceneObject.h"

namespace lumi {

class Game;
class TableView;

class GameBoardScene {
 public:
  static constexpr const char* SCENE = "GameBoard";
  static constexpr const char* DESKTOP_SCENE = "DesktopTable";

  // Builds the table for Game::tableNum into the current scene; returns its root.
  static SceneObject* Build(const TableSetup& setup);
  static void BuildDesktop();
  // The desktop's tables: the game's bots (their data loaded), the roster,
  // the desktop's host, and back to the sit-down screen on leaving.
  static TableSetup DesktopSetup();
  // Seats the hero at the running tournament's table in the tournament
  // edition (the tournament sets it); false when no table opened.
  static std::function<bool(TableSetup base)>& tournamentOpener();
  // Registers both scenes and offers the desktop table as the first scene.
  static void Register();

  // Settings: the table the desktop opens, and whether a demo hero plays
  // every hand by herself (screenshots, the frame benchmark).
  static constexpr const char* TABLE_SETTING = "table.number";
  static constexpr const char* AUTOPLAY_SETTING = "table.autoplay";
  static bool AutoPlay();
  // The desktop opens the table at once only on its first visit in a
  // process; tests start over.
  static void ResetDesktop();
};

}  // namespace lumi
