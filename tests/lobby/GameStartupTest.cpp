/*
 * Runs the game's start-up step and checks two things around it: statistics saved earlier are
 * loaded back into memory, and league points added afterwards reach a server, played by a fake
 * peer, only once a username is set. Requests finish in the background, so each check of what the
 * peer received comes after a wait for them to be idle.
 */
#include <gtest/gtest.h>

#include "engine/Game.h"
#include "engine/PlayerStats.h"
#include "league/FakePeer.h"
#include "league/NetworkRequest.h"
#include "league/NetworkTools.h"
#include "league/Networking.h"
#include "league/protocol/LeagueProtocol.h"
#include "lobby/GameStartup.h"
#include "platform/AppServices.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

namespace lumi {
namespace {

class GameStartupTest : public test::WorldTest {
 protected:
  void TearDown() override {
    // Requests still running must end while the world they use is there, so the wait comes before
    // the base class takes it down.
    NetworkRequest::WaitForIdle(10000);
    WorldTest::TearDown();
  }
};

TEST_F(GameStartupTest, StatisticsFromTheLastRunAreBack) {
  PlayerStats::state().preflopActions = {"1", "2", "0"};
  PlayerStats::Save();
  // With the list emptied in memory, the values below can only come from what Save stored.
  PlayerStats::state().preflopActions.clear();
  GameStartup::Start0();
  EXPECT_EQ(PlayerStats::state().preflopActions, (std::vector<std::string>{"1", "2", "0"}));
}

TEST_F(GameStartupTest, WonPointsGoToTheLeagueOnlyWithALeagueName) {
  test::FakePeer peer(test::FakePeer::Replying(protocol::SUCCESS));
  NetworkTools::SetServers({peer.address()});
  // Another key than the local default, so the record must use the configured one.
  Settings::Override("league.points_key", "271828182845904523");
  GameStartup::Start0();
  Game::shared().tableNum = 3;
  PlayerStats::AddToLeaguePoints(250);
  EXPECT_EQ(prefs->GetString("UserPointsLong"), "250");
  // A report sent for the nameless 250 would have arrived by the end of this wait, and the count
  // of requests below would be 2.
  ASSERT_TRUE(NetworkRequest::WaitForIdle(10000));

  Networking::username() = "heroine";
  PlayerStats::AddToLeaguePoints(50);
  EXPECT_EQ(prefs->GetString("UserPointsLong"), "300");
  ASSERT_TRUE(NetworkRequest::WaitForIdle(10000));
  frames(2);

  // Only the total won with a name went out: nothing for the first 250.
  const auto requests = peer.requests();
  ASSERT_EQ(requests.size(), 1u);
  Message request(requests[0]);
  EXPECT_EQ(request.read2Bytes(), protocol::UPDATE_USER_POINTS2);
  const auto record = protocol::decodePointsRecord(request.readBytes(), 271828182845904523LL);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->username, "heroine");
  EXPECT_EQ(record->total, 300);
}

}  // namespace
}  // namespace lumi
