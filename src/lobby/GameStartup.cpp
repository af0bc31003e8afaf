// What the game does once at start-up before its first screen: the platform's
// app services, the hero's statistics, and the link from the table's league
// points to the league servers.
#include "lobby/GameStartup.h"

#include "engine/PlayerStats.h"
#include "league/Networking.h"
#include "platform/AppServices.h"
#include "platform/Startup.h"
#include "util/Log.h"

namespace lumi {

void GameStartup::Start() {
  AppServices::Initialize("production", [](bool ok, const std::string& error) {
    // The game goes on either way; the services are not used yet.
    if (!ok) logging::warning("app services did not start: " + error);
  });
  PlayerStats::Load();
  PlayerStats::sendLeaguePoints = [](int64_t total) {
    // Only a hero with a league name has a total the servers can take.
    if (Networking::username.size() >= 3) Networking::UpdateUserPoints(total);
  };
}

namespace {
// Registered when lumi_lobby is linked whole into the game.
const bool registered = (Startup::Add("game", &GameStartup::Start), true);
}  // namespace

}  // namespace lumi
