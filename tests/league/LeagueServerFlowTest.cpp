// The league panel against the real league server on loopback: the start-up
// request and its parameters, the signup with suggestions and a taken name,
// standings as they come, the server going away and coming back, and a server
// that never answers at all.
#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "engine/AppConfig.h"
#include "platform/Prefs.h"

namespace lumi {
namespace {

class LeagueServerFlow : public test::PanelTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    settings.classic.experimentNum = 41;
    settings.classic.initialRaiseAmount = 3;
    settings.classic.looserPlay = 2;
    if (!startServer(GetParam(), settings)) GTEST_SKIP() << "set " << test::POSTGRES_URL_VARIABLE << " to test this back end";
  }
  server::LeagueSettings settings;
};

TEST_P(LeagueServerFlow, FromTheIntroductionThroughATakenNameToLiveStandings) {
  ASSERT_EQ(server->service().createUser("device-of-someone-else", "TakenName"), server::LeagueService::Outcome::Ok);
  openLobby();
  EXPECT_EQ(panel().StateName(), "introduction");
  settleAll();
  // The start-up request brought the server's parameters to the bots: experiment 41 draws this install's raise size.
  EXPECT_EQ(AppConfig::params().experimentNum, 41);
  EXPECT_EQ(AppConfig::params().looserPlay, 2);
  const int variation = prefs->GetInt("initialRaiseAmountv2", -1);
  EXPECT_GE(variation, 0);
  EXPECT_LT(variation, 4);
  EXPECT_EQ(AppConfig::params().initialRaiseAmount, variation);
  EXPECT_EQ(AppConfig::params().experimentVariationID, "41_" + std::to_string(variation));

  panel().OpenSignup();
  EXPECT_EQ(panel().StateName(), "signup");
  settleAll();
  // Eight suggestions for five labels: the first five show.
  ASSERT_EQ(signup().names.size(), 5U);
  EXPECT_TRUE(shown(signup().namesContainer));
  for (TextLabel* l : signup().names) EXPECT_GE(l->text.size(), 3U);
  signup().SelectName(2);
  EXPECT_EQ(signup().enteredUsername->EnteredText(), signup().names[2]->text);

  // A taken name: the server's refusal, and no request goes out under it.
  signup().enteredUsername->SetText("  takenname ");
  signup().AcceptName();
  EXPECT_EQ(ui->signupWaiters, 1);
  settleAll();
  EXPECT_EQ(ui->signupWaiters, 0);
  EXPECT_EQ(ui->alerts, std::vector<std::string>{Networking::NAME_TAKEN_TEXT});
  EXPECT_EQ(Networking::username(), "");
  EXPECT_EQ(prefs->GetString("USERNAME"), "");
  EXPECT_EQ(panel().StateName(), "signup");
  advance(30);
  frames(3);
  EXPECT_EQ(LeagueRanking::state().statsRequests, 0);

  const std::string name = "Rosa \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\xEE\x80\x81";  // right-to-left letters and an emoji
  signup().enteredUsername->SetText(" " + name + " ");
  signup().AcceptName();
  settleAll();
  EXPECT_EQ(ui->alerts.size(), 1U);
  EXPECT_EQ(Networking::username(), name);
  EXPECT_EQ(prefs->GetString("USERNAME"), name);
  ASSERT_TRUE(until("live"));
  EXPECT_FALSE(shown(panel().leagueOnboardingCanvas));
  EXPECT_FALSE(shown(panel().callToAction));
  // The server knows the name byte for byte, and the standings carry the variation drawn above.
  const auto standings = server->service().standings(name, AppConfig::params().experimentVariationID);
  ASSERT_TRUE(standings);
  EXPECT_EQ(panel().leagueTitle->text, standings->title);
  EXPECT_EQ(panel().heroPoints->text, "0 points");
  EXPECT_NE(panel().remainingTime->text, "");
  EXPECT_GT(prefs->GetInt("LEAGUE_END_TIME"), 0);
}

TEST_P(LeagueServerFlow, OfflineWhenTheServerGoesAndBackWhenItReturns) {
  skipIntroduction();
  accountOnThisDevice("Wanderer");
  openLobby();
  ASSERT_TRUE(until("live"));
  settleAll();
  const int port = server->port();
  server.reset();
  advance(11);
  ASSERT_TRUE(until("offline"));
  EXPECT_EQ(panel().offlineMessage->GetInChildren<TextLabel>()->text, LeagueRanking::OFFLINE_TEXT);
  EXPECT_FALSE(shown(panel().leagueInfoBar));
  // Tapping the message opens nothing.
  panel().ShowLeagueSummary();
  EXPECT_FALSE(shown(panel().leagueSummaryCanvas));
  server = std::make_unique<test::RunningServer>(*db, settings, std::vector<std::string>{"127.0.0.1:" + std::to_string(port)});
  server->now = 1700000000 + 11;
  advance(11);
  ASSERT_TRUE(until("live"));
  EXPECT_TRUE(shown(panel().leagueInfoBar));
  EXPECT_TRUE(ui->alerts.empty());
}

TEST_P(LeagueServerFlow, TheMenusChangeOfNameShowsForOthersWhileTheUsernameStaysTheKey) {
  skipIntroduction();
  ASSERT_EQ(server->service().createUser("device-2", "Rival"), server::LeagueService::Outcome::Ok);
  // No username: the menu's entry does nothing.
  EXPECT_EQ(LeagueSignup::OpenChangeNameForm(Scenes::CreateRoot("Elsewhere")), nullptr);
  accountOnThisDevice("Original");
  openLobby();
  LeagueSignup* form = LeagueSignup::OpenChangeNameForm(Scenes::FindRoot("Lobby"));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->enteredUsername->EnteredText(), "Original");
  settleAll();
  EXPECT_TRUE(shown(form->namesContainer));
  frames(10);
  EXPECT_EQ(TextEntryBox::activeBox(), form->enteredUsername);
  form->enteredUsername->SetText("  ab ");
  form->ChangeName();
  EXPECT_EQ(ui->alerts, std::vector<std::string>{LeagueSignup::TOO_SHORT_TEXT});
  EXPECT_EQ(prefs->GetString("NEW_USERNAME", "-"), "-");
  form->enteredUsername->SetText(" Queenie ");
  form->ChangeName();
  settleAll();
  EXPECT_EQ(prefs->GetString("NEW_USERNAME"), "Queenie");
  EXPECT_EQ(Networking::username(), "Original");
  EXPECT_EQ(LeagueSignup::changeLeagueNameCanvas(), nullptr);
  const auto seen = server->service().standings("Rival", "0_0");
  ASSERT_TRUE(seen);
  bool queenie = false;
  for (const auto& r : seen->rows) queenie = queenie || r.name == "Queenie";
  EXPECT_TRUE(queenie);
  // The next opening starts from the display name.
  form = LeagueSignup::OpenChangeNameForm(Scenes::FindRoot("Lobby"));
  EXPECT_EQ(form->enteredUsername->EnteredText(), "Queenie");
  // The hero's own row in the standings shows it.
  ASSERT_TRUE(until("live"));
  panel().ShowLeagueSummary();
  bool own = false;
  for (const auto& row : panel().summaryRows) own = own || (row.isUser && row.user == "Queenie (you)");
  EXPECT_TRUE(own);
}

INSTANTIATE_TEST_SUITE_P(Backends, LeagueServerFlow, ::testing::Values("sqlite", "postgresql"));

// No server ever answers: the game goes on, the bar says it is offline, the
// standings are asked for every 10 seconds and nobody is shown an alert.
class LeagueServerDown : public test::PanelTest {};

TEST_F(LeagueServerDown, TheWholeTimeOfflineWithoutAnAlertStorm) {
  NetworkTools::SetServers({"127.0.0.1:1", "127.0.0.2:1"});
  skipIntroduction();
  prefs->SetString("USERNAME", "Lonely");
  openLobby();
  ASSERT_TRUE(until("offline"));
  for (int second = 0; second < 120; ++second) {
    advance(1);
    frames(1);
  }
  settleAll();
  EXPECT_EQ(panel().StateName(), "offline");
  EXPECT_TRUE(ui->alerts.empty());
  // One request at once, then one per 10 seconds (strictly more than 10 apart).
  EXPECT_GE(LeagueRanking::state().statsRequests, 10);
  EXPECT_LE(LeagueRanking::state().statsRequests, 12);
  EXPECT_EQ(LeagueRanking::state().statsFailures, LeagueRanking::state().statsRequests);
  // The app's start-up request failed silently too, and the defaults hold.
  EXPECT_EQ(AppConfig::params().experimentNum, 0);
  EXPECT_EQ(AppConfig::params().experimentVariationID, "0_0");
}

}  // namespace
}  // namespace lumi
