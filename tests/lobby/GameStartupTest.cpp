#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/Game.h"
#include "engine/PlayerStats.h"
#include "league/Networking.h"
#include "lobby/GameStartup.h"
#include "platform/AppServices.h"
#include "platform/FrameLoop.h"
#include "platform/Scenes.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

namespace lumi {
namespace {

class GameStartupTest : public test::WorldTest {
 protected:
  void TearDown() override {
    PlayerStats::sendLeaguePoints = nullptr;
    PlayerStats::preflopActions.clear();
    Networking::username.clear();
    WorldTest::TearDown();
  }
};

TEST_F(GameStartupTest, StatisticsFromTheLastRunAreBackAndServicesStart) {
  PlayerStats::preflopActions = {"1", "2", "0"};
  PlayerStats::Save();
  PlayerStats::preflopActions.clear();
  AppServices::Reset();
  GameStartup::Start();
  EXPECT_EQ(PlayerStats::preflopActions, (std::vector<std::string>{"1", "2", "0"}));
  frames(1);
  EXPECT_EQ(AppServices::state(), AppServices::State::Initialized);
}

TEST_F(GameStartupTest, WonPointsGoToTheLeagueOnlyWithALeagueName) {
  // Nothing listens on port 1: the request fails fast and quietly.
  Settings::Override("league.servers", "127.0.0.1:1");
  GameStartup::Start();
  Game::tableNum = 3;
  const size_t roots = Scenes::Roots().size();
  PlayerStats::AddToLeaguePoints(250);
  EXPECT_EQ(prefs->GetString("UserPointsLong"), "250");
  EXPECT_EQ(Scenes::Roots().size(), roots);  // no request without a name

  Networking::username = "heroine";
  PlayerStats::AddToLeaguePoints(50);
  EXPECT_EQ(prefs->GetString("UserPointsLong"), "300");
  EXPECT_EQ(Scenes::Roots().size(), roots + 1);  // the request in flight
  for (int i = 0; i < 600 && Scenes::Roots().size() > roots; ++i) {
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(Scenes::Roots().size(), roots);
  Settings::Reset();
}

}  // namespace
}  // namespace lumi
