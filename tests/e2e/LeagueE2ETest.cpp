// A whole league, headless, against the real league server on loopback (and
// PostgreSQL when LUMI_TEST_POSTGRES_URL is set): the introduction and the
// signup with a taken name, points won in hands played at a table, the
// standings as they move, the freeze, the end with its reward paid once, the
// promotion and the next league.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/QuietLobby.h"
#include "engine/TableFixture.h"
#include "engine/Deck.h"
#include "engine/Game.h"
#include "engine/HeadlessTable.h"
#include "engine/PlayerStats.h"
#include "league/PanelFixture.h"
#include "league/protocol/LeagueProtocol.h"
#include "lobby/Bankroll.h"
#include "lobby/GameStartup.h"
#include "platform/Prefs.h"
#include "util/StringUtils.h"

namespace lumi {
namespace {

// The lobby's side of the table, as far as a league needs it.
class LeagueHost : public test::QuietLobby {
 public:
  std::optional<std::string> leagueUsername() const override { return Networking::username(); }
};

class LeagueE2E : public test::PanelTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    if (!startServer(GetParam())) GTEST_SKIP() << "set " << test::POSTGRES_URL_VARIABLE << " to run against PostgreSQL";
    GameStartup::Start0();
  }
  void TearDown() override {
    table.reset();
    PanelTest::TearDown();
  }

  // Hands at table 1 in which the hero's aces beat the one opponent who calls her down.
  void playWinningHands(int hands) {
    Game::SetTableBlinds(1);
    auto bot = std::make_unique<test::ScriptedBot>();
    table = std::make_unique<HeadlessTable>(std::move(bot));
    Game& game = table->game();
    game.setup().host = &host;
    table->seat({1000, 0, 0, 1000, 0, 0});
    table->frames(1);
    game.placeButton(0);
    for (int h = 0; h < hands; ++h) {
      const int before = game.handsCompleted();
      game.NewHand();
      ASSERT_TRUE(table->runUntil([&] { return !game.newHandBeingStarted; }, 20));
      std::vector<int> top;
      for (const char* c : {"Ac", "Ad", "4s", "5s", "6s", "8s", "7c", "2d", "9h", "9d", "Js", "Qh", "3c", "Kd", "Th", "8c", "4h"})
        top.push_back(Deck::encodeCard(c));
      game.stackDeck(top);
      auto over = [&] { return game.handsCompleted() > before; };
      while (table->runUntil([&] { return game.waitingForHero() || over(); }, 2000) && game.waitingForHero()) {
        game.TakeAction();
        ASSERT_TRUE(table->runUntil([&] { return !game.waitingForHero(); }, 30));
      }
      ASSERT_TRUE(over());
      ASSERT_TRUE(game.playerJustWon);
      wonChips += game.nonHeroChipsOnTable;
    }
  }
  // Frames with the clocks moved on by a step until done (bounded).
  bool wait(const std::function<bool()>& done, int steps = 40, int secondsPerStep = 11) {
    for (int i = 0; i < steps; ++i) {
      if (done()) return true;
      advance(secondsPerStep);
      settleAll();
    }
    return done();
  }
  std::map<std::string, int64_t> rowsSeenBy(const std::string& user) {
    std::map<std::string, int64_t> rows;
    const auto standings = server->service().standings(user, "0_0");
    if (!standings) return rows;
    for (const auto& r : standings->rows) rows[r.name] = r.points;
    return rows;
  }

  LeagueHost host;
  std::unique_ptr<HeadlessTable> table;
  int64_t wonChips = 0;
};

TEST_P(LeagueE2E, AWholeLeagueFromSignupToTheNextLeague) {
  const int64_t bankrollAtStart = Bankroll::ReturnBankroll();
  ASSERT_EQ(server->service().createUser("device-rival", "Rival"), server::LeagueService::Outcome::Ok);

  // The introduction, the signup and a taken name.
  openLobby();
  ASSERT_EQ(panel().StateName(), "introduction");
  panel().OpenSignup();
  settleAll();
  ASSERT_TRUE(shown(signup().namesContainer));
  signup().enteredUsername->SetText("RIVAL");
  signup().AcceptName();
  settleAll();
  EXPECT_EQ(ui->alerts, std::vector<std::string>{Networking::NAME_TAKEN_TEXT});
  EXPECT_EQ(Networking::username(), "");
  signup().enteredUsername->SetText("Hero Player");
  signup().AcceptName();
  settleAll();
  ASSERT_EQ(prefs->GetString("USERNAME"), "Hero Player");
  ASSERT_TRUE(wait([&] { return panel().StateName() == "live"; }));
  const std::string firstTitle = prefs->GetString("LEAGUE");
  EXPECT_EQ(panel().heroPoints->text, "0 points");

  // Points from hands played at a table reach the server in the points record.
  playWinningHands(3);
  settleAll();
  ASSERT_GT(wonChips, 0);
  EXPECT_EQ(LeagueRanking::ReturnUserPoints(), wonChips);
  EXPECT_EQ(rowsSeenBy("Rival")["Hero Player"], wonChips);
  table.reset();
  ASSERT_TRUE(wait([&] { return panel().heroPoints->text == StringUtils::NumericAbbreviation(wonChips) + " points"; }));

  // A big night at the tables puts her on top of the standings.
  Game::SetTableBlinds(1);
  PlayerStats::AddToLeaguePoints(5000000);
  settleAll();
  ASSERT_TRUE(wait([&] { return panel().rankText->text == "1st"; }));
  EXPECT_EQ(panel().heroPoints->text, StringUtils::NumericAbbreviation(wonChips + 5000000));
  EXPECT_EQ(rowsSeenBy("Rival")["Hero Player"], wonChips + 5000000);

  // The last hour the standings freeze and are no longer asked for.
  const int32_t end = prefs->GetInt("LEAGUE_END_TIME");
  ASSERT_GT(end, 0);
  advance(end - Util::NowInSeconds() - 1800);
  ASSERT_TRUE(wait([&] { return panel().StateName() == "frozen"; }, 5));
  const int requests = LeagueRanking::state().statsRequests;
  advance(600);
  settleAll();
  EXPECT_EQ(LeagueRanking::state().statsRequests, requests);

  // The end: first place, its reward paid once, one step up and a new league under the new title.
  advance(1300);
  settleAll();
  ASSERT_EQ(panel().StateName(), "ended");
  const int reward = LeagueSummary::Reward(firstTitle, 1);
  EXPECT_EQ(panel().leagueEndedInfo2->text, "You wound up ranking 1st in the League!");
  EXPECT_EQ(panel().leagueEndedInfo3->text,
            "You've won " + StringUtils::NumericAbbreviation(reward) + " chips and moved up to the next League!");
  panel().LeagueEndedButton();
  panel().LeagueEndedButton();
  // Into the bankroll once, saved with the cleared reward.
  EXPECT_EQ(Bankroll::ReturnBankroll(), bankrollAtStart + reward);
  EXPECT_EQ(prefs->GetInt("LEAGUE_CHIPS_WON"), 0);
  const std::string nextTitle = LeagueNames::TITLES[static_cast<size_t>(LeagueNames::IndexOf(firstTitle) + 1)];
  EXPECT_EQ(prefs->GetString("LEAGUE"), nextTitle);
  ASSERT_TRUE(wait([&] { return panel().StateName() == "live"; }));
  EXPECT_EQ(panel().leagueTitle->text, nextTitle);
  EXPECT_GT(prefs->GetInt("LEAGUE_END_TIME"), Util::NowInSeconds() + 86400);
  // The new league starts her from nothing again.
  EXPECT_EQ(panel().heroPoints->text, "0 points");
  EXPECT_EQ(ui->alerts.size(), 1U);

  // Another game that knows her username, as every league mate does, but not her secret:
  // it can neither rename her nor post points for her; it goes offline and says why, once.
  const std::string secret = prefs->GetString(Networking::SECRET_PREF);
  ASSERT_FALSE(secret.empty());
  prefs->DeleteKey(Networking::SECRET_PREF);
  auto account = [&] {
    const auto rows = db->acquire()->query("SELECT display_name, points_total FROM users WHERE username = 'Hero Player'");
    return std::make_pair(rows.at(0).text(0), rows.at(0).integer(1));
  };
  const auto before = account();
  EXPECT_EQ(before.second, wonChips + 5000000);
  LeagueSignup* form = LeagueSignup::OpenChangeNameForm(Scenes::FindRoot("Lobby"));
  ASSERT_NE(form, nullptr);
  form->enteredUsername->SetText("Mallory");
  form->ChangeName();
  Game::SetTableBlinds(1);
  PlayerStats::AddToLeaguePoints(90000000);
  settleAll();
  EXPECT_EQ(account(), before);
  ASSERT_TRUE(wait([&] { return panel().StateName() == "offline"; }, 3));
  ASSERT_EQ(ui->alerts.size(), 2U);
  EXPECT_EQ(ui->alerts.back(), Networking::SECRET_REFUSED_TEXT);
  // Her own game, with the secret, goes on.
  prefs->SetString(Networking::SECRET_PREF, secret);
  ASSERT_TRUE(wait([&] { return panel().StateName() == "live"; }, 3));
}

INSTANTIATE_TEST_SUITE_P(Backends, LeagueE2E, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace lumi
