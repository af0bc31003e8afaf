// Until the tournament lobby exists, the desktop's table screen seats the
// hero at the running tournament's table (entering tournament 1 from the
// bankroll when none runs), resuming it from its files.
#include "engine/AppConfig.h"
#include "engine/Game.h"
#include "platform/AppFocus.h"
#include "platform/Components.h"
#include "platform/Prefs.h"
#include "platform/ProcessState.h"
#include "platform/Scenes.h"
#include "tournament/TournamentDesktop.h"

#include "table/GameBoardScene.h"
#include "table/TableControls.h"
#include "tournament/Tournament.h"
#include "tournament/TournamentPanels.h"
#include "ui/SceneStack.h"

namespace lumi {
namespace {

// The stats bar over every screen while the tournament edition runs.
class TournamentHud : public ComponentOf<TournamentHud> {
 public:
  TournamentStats stats;
  void Update(float) override { stats.refresh(Game::handOver); }
};

constexpr const char* HUD_ROOT = "TournamentUI";

void ensureHud() {
  if (Scenes::FindRoot(HUD_ROOT) != nullptr) return;
  SceneObject* root = Scenes::CreateRoot(HUD_ROOT);
  root->Add<Canvas>()->sortingOrder = 500;
  auto* hud = root->Add<TournamentHud>();
  hud->stats.build(root, true);
  Scenes::DontDestroyOnLoad(root);
}

bool objectStarted = false;
const bool resetRegistered = ProcessState::Register(ProcessState::STATE, [] { objectStarted = false; });

bool openForDesktop(TableSetup base) {
  (void)resetRegistered;
  TableHost* host = base.host;
  if (host == nullptr) return false;
  if (!objectStarted) {
    // The tournament object's start: no table is open yet, and the running
    // tournament comes back from its files.
    objectStarted = true;
    Tournament::tableClosed();
    if (Tournament::tournamentIsActive()) {
      Tournament::loadTournament();
      Tournament::finishIfDecided();
    }
  }
  ensureHud();
  // The first table of a tournament announces its prizes once.
  TableControls::panelText = [](TablePanel panel) -> std::string {
    if (panel != TablePanel::TournamentPrizes || !Tournament::tournamentIsActive()) return {};
    Prefs::Current().SetInt("prizes_shown", 1);
    Prefs::Current().Save();
    return Tournament::prizesText();
  };
  base.tournament = nullptr;
  Tournament::tableBase = std::move(base);
  // A table change replaces the table screen by the new table's.
  Tournament::onNewTable = [host] {
    SceneStack::PopTopScene();
    Tournament::openTable(*host);
  };
  const int active = Tournament::activeTournamentNum();
  if (active != -1 && (TournamentMain::tournamentOver || Prefs::Current().GetInt("tournamentOver", 0) == 1)) {
    // The result and its prize wait for the tournament lobby, which shows
    // and pays them; until then the finished tournament is only reported.
    Tournament::updateStats();
    const int place = Tournament::numAlive;
    const int prize = Tournament::chipsForPlace(place);
    host->showLobbyAlert(prize != 0 ? TournamentMain::coinsInfo1(place)
                                    : TournamentMain::noCoinsInfo1(place) + "\n\n" +
                                          TournamentMain::noCoinsInfo2(Tournament::minRankForWinnings()),
                         false);
    return false;
  }
  return Tournament::selectTournament(active == -1 ? 1 : active, *host);
}

const bool wired = [] {
  TournamentDesktop::Install();
  return true;
}();

}  // namespace

void TournamentDesktop::Install() {
  (void)wired;
  static bool installed = false;
  if (installed) return;
  installed = true;
  GameBoardScene::tournamentOpener() = &openForDesktop;
  AppFocus::Listen([](bool inFocus) {
    if (AppConfig::usingMTT()) Tournament::appFocusChanged(inFocus);
  });
}

}  // namespace lumi
