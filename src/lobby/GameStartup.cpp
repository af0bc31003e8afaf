#include "lobby/GameStartup.h"

#include <memory>

#include "ai/AIData.h"
#include "engine/AppConfig.h"
#include "engine/PlayerStats.h"
#include "league/LeagueSummary.h"
#include "league/Networking.h"
#include "lobby/Bankroll.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/Tables.h"
#include "platform/AppServices.h"
#include "platform/EntryScene.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "platform/Startup.h"
#include "review/LastHandsScreen.h"
#include "table/GameBoardScene.h"
#include "ui/Iris.h"
#include "ui/SceneStack.h"
#include "ui/Widgets.h"
#include "util/Log.h"

namespace lumi {

namespace {
struct GameStartupState {
  bool ran = false;
  bool waitForData = true;
};

GameStartupState& gameStartupState() { return Session::Current().state<GameStartupState>(); }
}  // namespace

bool& GameStartup::ran() { return gameStartupState().ran; }
bool& GameStartup::waitForData() { return gameStartupState().waitForData; }

namespace {

class PulseTheBankroll final : public LeagueRewardPaid {
 public:
  void rewardPaid() override { Bankroll::AnimateBankroll(); }
};

}  // namespace

namespace {

// The hero's league points go to the league servers.
class LeaguePoints final : public LeaguePointsSender {
 public:
  void sendLeaguePoints(int64_t total) override {
    // Only a hero with a league name has a total the servers can take.
    if (!Networking::username().empty()) Networking::UpdateUserPoints(total);
  }
};

}  // namespace

void GameStartup::Start0() {
  // The opponents' data loads meanwhile; the start-up screen waits for it
  // only if it is not done by the time the app's services are.
  AIData::loadInBackground();
  PlayerStats::Load();
  PushManager::Start();
  // A league's reward is paid by the wallet; the label pulses when it lands.
  Session::Current().provide<LeagueRewardPaid>(std::make_unique<PulseTheBankroll>());
  Session::Current().provide<LeaguePointsSender>(std::make_unique<LeaguePoints>());
  review::LastHandsScreen::OfferAtTables();
}

SceneId GameStartup::LobbyScene() { return AppConfig::usingClassic() ? Tables::SCENE : Tables::MTT_SCENE; }

void GameStartup::Start() {
  if (ran()) {
    // Popped back to: the launch's work is done.
    finished_ = true;
    return;
  }
  ran() = true;
  // The scene stack starts with this scene at the bottom.
  SceneStack::EnsureInitialised();
  // The interface's persistent root (the alert, the buttons' sound player).
  Iris::Get();
  auto* self = this;
  Handle alive(object());
  AppServices::Initialize("production", [self, alive](bool ok, const std::string& error) {
    if (!ok) logging::warning("app services did not start: " + error);
    if (alive.get() != nullptr) self->servicesDone_ = true;
  });
}

void GameStartup::Update(float /*dt*/) {
  if (finished_ || !servicesDone_) return;
  if (!waitForData() && AIData::stillLoading()) return;
  finished_ = true;
  std::string error;
  if (!AIData::loaded() && !AIData::tryLoad(error)) {
    if (status != nullptr) status->text = "The game's data could not be loaded, so no table can open:\n" + error;
    return;
  }
  if (!SceneStack::PushScene(LobbyScene()) && status != nullptr) status->text = NO_LOBBY;
}

void GameStartup::Build() {
  SceneObject* canvas = lobbyui::Screen(SCENE.str());
  auto* startup = canvas->parent()->Add<GameStartup>();
  widgets::Label(canvas, "Title", {0.5f, 0.5f}, {0, 120}, {640, 90}, "Lumivale Poker", 60, widgets::GOLD, true);
  startup->status = widgets::Label(canvas, "Status", {0.5f, 0.5f}, {0, -60}, {620, 220}, "Shuffling the cards...", 28,
                                   {1, 1, 1, 0.8f});
}

void GameStartup::Register() {
  Scenes::Register(SCENE, &GameStartup::Build);
  // Above the stand-in scenes: the game opens here.
  EntryScene::Offer(SCENE, 10);
}

}  // namespace lumi
