// Until the tournament lobby exists, the desktop's table screen seats the
// hero at the running tournament's table (entering tournament 1 from the
// bankroll when none runs), resuming it from its files.
#include "table/GameBoardScene.h"
#include "tournament/Tournament.h"
#include "ui/SceneStack.h"

namespace lumi {
namespace {

bool openForDesktop(TableSetup base) {
  TableHost* host = base.host;
  if (host == nullptr) return false;
  static bool objectStarted = false;
  if (!objectStarted) {
    // The tournament object's start: no table is open yet, and the running
    // tournament comes back from its files.
    objectStarted = true;
    Tournament::tableClosed();
    if (Tournament::tournamentIsActive()) Tournament::loadTournament();
  }
  base.tournament = nullptr;
  Tournament::tableBase = std::move(base);
  // A table change replaces the table screen by the new table's.
  Tournament::onNewTable = [host] {
    SceneStack::PopTopScene();
    Tournament::openTable(*host);
  };
  const int active = Tournament::activeTournamentNum();
  return Tournament::selectTournament(active == -1 ? 1 : active, *host);
}

const bool wired = [] {
  GameBoardScene::tournamentOpener = &openForDesktop;
  return true;
}();

}  // namespace
}  // namespace lumi
