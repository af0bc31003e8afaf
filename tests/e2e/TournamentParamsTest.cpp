// The tournament edition asks the real league server for its parameters as
// its stats bar starts: on a first start, again on the next start, and with
// the server down it keeps what it had, silently.
#include <gtest/gtest.h>

#include "engine/AppConfig.h"
#include "league/PanelFixture.h"
#include "tournament/TournamentLobby.h"

namespace lumi {
namespace {

class TournamentParams : public test::PanelTest {
 protected:
  static server::LeagueSettings withSwitches() {
    server::LeagueSettings s;
    s.tournament.experimentNum = 0;
    s.tournament.newRulesBot = 1;
    s.tournament.looserPlay = 1;
    s.tournament.androidDownloadMessage = "The new tables are open";
    s.tournament.androidDownloadLink = "https://example.invalid/new";
    return s;
  }
  // A start of the tournament edition: its bar starts, then the replies land.
  void start() {
    TournamentHud::Ensure();
    settleAll();
  }
};

TEST_F(TournamentParams, TheStatsBarAsksTheServerAtEveryStartAndKeepsWhatItHadWhenItIsDown) {
  ASSERT_TRUE(startServer("sqlite", withSwitches()));
  EXPECT_EQ(AppConfig::ReturnConfigString(), "000000");
  start();
  EXPECT_EQ(AppConfig::params().newRulesBot, 1);
  EXPECT_EQ(AppConfig::params().looserPlay, 1);
  EXPECT_EQ(AppConfig::ReturnConfigString(), "100010");
  EXPECT_EQ(AppConfig::params().androidDownloadMessage, "The new tables are open");
  EXPECT_EQ(server->service().settings().tournament.newRulesBot, 1);

  // The next start (the bar made again) asks again and takes what is new.
  SceneObject::Destroy(Scenes::FindRoot(TournamentHud::ROOT));
  frames(2);
  ASSERT_EQ(TournamentHud::singleton(), nullptr);
  server.reset();
  db.reset();
  scratch.reset();
  server::LeagueSettings changed = withSwitches();
  changed.tournament.looserPlay = 0;
  ASSERT_TRUE(startServer("sqlite", changed));
  start();
  EXPECT_EQ(AppConfig::ReturnConfigString(), "100000");

  // The server down: nothing changes and nothing is said.
  SceneObject::Destroy(Scenes::FindRoot(TournamentHud::ROOT));
  frames(2);
  server.reset();
  start();
  EXPECT_EQ(AppConfig::ReturnConfigString(), "100000");
  EXPECT_EQ(AppConfig::params().androidDownloadMessage, "The new tables are open");
  EXPECT_TRUE(ui->alerts.empty());
}

}  // namespace
}  // namespace lumi
