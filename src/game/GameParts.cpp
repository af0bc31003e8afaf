#include "game/GameParts.h"

#include "economy/Cashier.h"
#include "economy/Economy.h"
#include "league/LeagueScene.h"
#include "lobby/GameStartup.h"
#include "lobby/Menus.h"
#include "lobby/Tables.h"
#include "lobby/VideoScene.h"
#include "platform/Startup.h"
#include "review/LastHandsScreen.h"
#include "review/StatisticsScreen.h"
#include "table/GameBoardScene.h"
#include "tournament/TournamentLobby.h"

namespace lumi {

void RegisterGameParts() {
  // The scenes, lowest library first: the tournament edition's menu and
  // options take the lobby's screens unless one is registered in their place.
  GameBoardScene::Register();
  review::LastHandsScreen::Register();
  review::StatisticsScreen::Register();
  LeagueScene::Register();
  Tables::Register();
  Menus::Register();
  VideoScene::Register();
  TournamentLobby::Register();
  Cashier::Register();
  // The first scene: the start-up screen, offered above any stand-in.
  GameStartup::Register();

  // Before the first scene, in this order: the statistics and the league
  // points' way to the server; then an ad loading and the store delivering
  // what was paid while the game was closed.
  Startup::Add("game", &GameStartup::Start0);
  Startup::Add("economy", [] { Economy::Install(); });
}

}  // namespace lumi
