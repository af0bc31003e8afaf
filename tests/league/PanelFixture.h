#pragma once
// The league panel on a screen of its own, with the real league server on
// loopback (either storage back end), the game's and the server's clocks
// moved together, and a stand-in for the alert that counts what it is asked
// to show while the panel still hears of a signup.
#include <memory>
#include <string>

#include "LeagueTestSupport.h"
#include "league/LeagueNames.h"
#include "league/LeagueRanking.h"
#include "league/LeagueSignup.h"
#include "league/LeagueSummary.h"
#include "platform/Audio.h"
#include "platform/PointerInput.h"
#include "platform/Scenes.h"
#include "platform/Util.h"
#include "support/ServerTestSupport.h"
#include "ui/TextEntryBox.h"

namespace lumi::test {

class PanelUi : public RecordingNetworkingUi {
 public:
  void UserCreated() override {
    RecordingNetworkingUi::UserCreated();
    real.UserCreated();
  }
  void AddSignupWaiter() override {
    RecordingNetworkingUi::AddSignupWaiter();
    real.AddSignupWaiter();
  }
  void RemoveSignupWaiter() override {
    RecordingNetworkingUi::RemoveSignupWaiter();
    real.RemoveSignupWaiter();
  }
  AlertNetworkingUi real;
};

class PanelTest : public LeagueWorldTest {
 protected:
  static constexpr SceneId LOBBY{"Lobby"};

  void SetUp() override {
    LeagueWorldTest::SetUp();
    panelUi = std::make_shared<PanelUi>();
    ui = panelUi;
    Networking::SetUi(panelUi);
    Settings::Override("league.read_timeout_ms", "3000");
    PointerInput::Main().SetScreen(720, 1280, 1);
    audio = std::make_shared<SilentAudio>();
    previousAudio = Audio::Set(audio);
    Scenes::Register(LOBBY, [] {
      SceneObject* root = Scenes::CreateRoot("Lobby");
      root->Add<Canvas>();
      LeagueRanking::Build(root);
    });
  }
  void TearDown() override {
    LeagueWorldTest::TearDown();
    Scenes::Reset();
    Audio::Set(previousAudio);
    server.reset();
    db.reset();
    scratch.reset();
  }

  // A server on a database of the given kind; false when the kind is not available.
  bool startServer(const std::string& kind, server::LeagueSettings settings = {}) {
    scratch = std::make_unique<ScratchDatabase>(kind);
    if (!scratch->available()) return false;
    db = scratch->open();
    server = std::make_unique<RunningServer>(*db, std::move(settings));
    server->now = 1700000000;
    NetworkTools::SetServers({server->address()});
    return true;
  }
  // Both clocks forward.
  void advance(int seconds) {
    clock->Advance(seconds);
    if (server) server->now += seconds;
  }
  // Opens the lobby's screen with the panel, as a start of the app does.
  void openLobby() {
    Scenes::LoadNow(LOBBY);
    frames(1);
  }
  LeagueRanking& panel() { return *LeagueRanking::singleton(); }
  LeagueSignup& signup() { return *panel().signup; }
  // Frames (with short waits) until the panel is in the named state.
  bool until(const std::string& stateName, int maxFrames = 2000) {
    return pumpUntil([&] { return LeagueRanking::singleton() != nullptr && panel().StateName() == stateName; }, maxFrames);
  }
  // Frames until every request sent so far has been answered.
  void settleAll() {
    settle();
    frames(2);
  }
  // A first start with the introduction already seen.
  void skipIntroduction() {
    Util::VariableSeenFirstTime("LEAGUE_INTRO");
    Util::VariableSeenFirstTime("new poker servers_7");
  }
  // An account made on this device earlier: its name and secret stored as a signup stores them.
  void accountOnThisDevice(const std::string& name) {
    std::string secret;
    ASSERT_EQ(server->service().createUser(Util::ReturnDeviceID(), name, &secret), server::LeagueService::Outcome::Ok);
    prefs->SetString("USERNAME", name);
    prefs->SetString(Networking::SECRET_PREF, secret);
  }
  bool shown(const SceneObject* o) const { return o != nullptr && o->activeSelf(); }

  std::shared_ptr<PanelUi> panelUi;
  std::shared_ptr<SilentAudio> audio;
  std::shared_ptr<Audio> previousAudio;
  std::unique_ptr<ScratchDatabase> scratch;
  std::unique_ptr<server::Database> db;
  std::unique_ptr<RunningServer> server;
};

}  // namespace lumi::test
