/*
 * Drives the ad flow from request to payout through the real screens, with the shared fixture
 * closing the ad as watched or abandoned. In the reward tests the economy is installed, the lobby
 * opened and a second run off so that an ad can load; then comes the request, the close and the
 * frame that pays. Results are read from stored values, the current alert and the tournament's
 * state. The fill setting at 0 leaves the same flow without an ad, which is how the refusals are
 * reached.
 */
#include <functional>
#include <string>
#include <vector>

#include "economy/EconomyFixture.h"
#include "engine/PlayerStats.h"
#include "platform/Util.h"
#include "platform/RewardedAdAdapter.h"
#include "platform/Session.h"
#include "tournament/Tournament.h"

namespace lumi {
namespace {

class AdRewardsTest : public test::EconomyTest {};

// Counts the tournament's moves to a new table.
void countNewTables(int& count) {
  // Holds a reference to the caller's counter, so that int must outlive the listener handed to the
  // session below.
  struct Counting final : NewTableListener {
    int& n;
    explicit Counting(int& c) : n(c) {}
    void newTable() override { ++n; }
  };
  Session::Current().provide<NewTableListener>(std::make_unique<Counting>(count));
}

// Every reason: nothing before the close, nothing in the frame that hears of
// it, the reward in the frame after.
TEST_F(AdRewardsTest, EachReasonPaysItsRewardOnTheFrameAfterTheWatchedAdCloses) {
  // One row per ad reason: arrange sets up the state before the ad is asked for, and paid is asked
  // twice, false right after the close and true one frame later. A row whose paid already holds
  // after arrange would fail the first check.
  struct Case {
    int reason;
    std::function<void()> arrange;
    std::function<bool()> paid;
  };
  // Declared outside the loop because the listener and the last row's check both refer to it. That
  // row is the only one to install the listener, so the count goes from 0 to 1.
  int newTables = 0;
  const std::vector<Case> cases = {
      {AdManager::AD_FOR_CHIPS, [] {}, [] { return Bankroll::ReturnBankroll() == 1200 && Iris::alertVisible(); }},
      {AdManager::DOUBLE_LEAGUE_POINTS,
       [] {
         Game::shared().tableNum = 1;
         Tables::leaguePointsToAward() = 1500;
       },
       [this] {
         // Doubling means the 1500 awarded points are added to the player's total a second time,
         // and the pending award is cleared so that it can't be paid again.
         return prefs->GetString("UserPointsLong") == "1500" && Tables::leaguePointsToAward() == 0 && shown("LeagueDoubled") &&
                find("LeagueDoubled")->FindDeep("Message")->Get<TextLabel>()->text == "Your recent 1500 league points have been successfully doubled.";
       }},
      {AdManager::AD_FOR_COOKIES, [this] {
         // The count starts at 0 with the time of running out set to now, so the 3 cookies checked
         // afterwards come from the ad and not from time passed.
         prefs->SetInt("NUM_COOKIES", 0);
         prefs->SetInt("cookies_gone_time", Util::NowInSeconds());
       }, [] { return Tables::NumCookies() == 3; }},
      {AdManager::AD_FOR_REPLAY, [this] { prefs->SetInt("REPLAY_GEMS", 0); }, [this] { return prefs->GetInt("REPLAY_GEMS") == 5; }},
      {AdManager::AD_FOR_FREEROLL, [] {}, [] { return Tournament::activeTournamentNum() == 0; }},
      {AdManager::TOURNAMENT_AD, [&] { countNewTables(newTables); }, [&] { return newTables == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("reason " + std::to_string(c.reason));
    // A fresh world per reason.
    TearDown();
    SetUp();
    // SetUp has just built a new world, so the economy is installed again for each row before the
    // lobby opens.
    Economy::Install();
    openLobby();
    seconds(1);
    ASSERT_TRUE(AdManager::AdExists());
    c.arrange();
    ASSERT_TRUE(AdManager::ViewAd(c.reason));
    watchAndClose(true);
    EXPECT_FALSE(c.paid()) << "paid inside the close";
    frames(1);
    EXPECT_EQ(AdManager::status(), AdManager::IDLE);
    EXPECT_TRUE(c.paid());
    // Closes the alert that some rewards raise, so that it isn't left open when the next row tears
    // the world down.
    Iris::PressCloseBox();
    frames(2);
  }
}

TEST_F(AdRewardsTest, AnAdClosedEarlyPaysNothing) {
  Economy::Install();
  openLobby();
  seconds(1);
  // With cookies at 0 and the bankroll at its starting 1000, a wrongly paid ad would show as 1200
  // chips or an alert.
  prefs->SetInt("NUM_COOKIES", 0);
  ASSERT_TRUE(AdManager::ViewAd(AdManager::AD_FOR_CHIPS));
  watchAndClose(false);
  seconds(2);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 1000);
  EXPECT_EQ(AdManager::status(), AdManager::IDLE);
  EXPECT_FALSE(Iris::alertVisible());
}

TEST_F(AdRewardsTest, WithoutAnAdTheShowIsTriedOnceMoreThenRefusedExceptForTheTableChange) {
  // Set before the economy is installed, so that no ad is filled from the start.
  Settings::Override(LocalRewardedAds::FILL_PERCENT, "0");
  Economy::Install();
  openLobby();
  seconds(1);
  ASSERT_FALSE(AdManager::AdExists());
  EXPECT_FALSE(AdManager::ViewAd(AdManager::TOURNAMENT_AD));
  frames(2);
  EXPECT_FALSE(Iris::alertVisible()) << "the table change asks nothing without an ad";

  // A show that finds no ad: the next frame tries again, then says so.
  AdManager::adReason() = AdManager::DOUBLE_LEAGUE_POINTS;
  Tables::leaguePointsToAward() = 40;
  // Goes to the adapter directly, so the reason has to be set by hand first. The status is
  // NO_ADS_AVAILABLE at once, while the alert appears only a frame later.
  RewardedAdAdapter::ShowAd();
  EXPECT_EQ(AdManager::status(), AdManager::NO_ADS_AVAILABLE);
  frames(1);
  EXPECT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text, "No ads are currently available. Please try again later.");
  // The 40 pending points are cleared by the refusal and not kept for a later ad.
  EXPECT_EQ(Tables::leaguePointsToAward(), 0);
  Iris::PressCloseBox();
  frames(2);

  // The listener is installed only now, so the count of 1 belongs to the show below and not to the
  // ViewAd call above.
  int newTables = 0;
  countNewTables(newTables);
  AdManager::adReason() = AdManager::TOURNAMENT_AD;
  RewardedAdAdapter::ShowAd();
  frames(1);
  EXPECT_EQ(newTables, 1) << "the table changes without the ad";
  EXPECT_FALSE(Iris::alertVisible());
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

TEST_F(AdRewardsTest, TheSdkKeyAndTheAdUnitAreTheEditionsSettings) {
  Device::SetApplicationIdentifier(AppConfig::IOS_CLASSIC);
  // Both overrides and the application identifier come before the install, so the adapter is
  // created with them in place.
  Settings::Override("ads.unit.ios_classic", "unit-from-settings");
  Settings::Override("ads.sdk_key", "key-from-settings");
  Economy::Install();
  openLobby();
  seconds(1);
  ASSERT_NE(RewardedAdAdapter::singleton(), nullptr);
  EXPECT_EQ(RewardedAdAdapter::singleton()->adUnitId, "unit-from-settings");
  EXPECT_EQ(RewardedAdAdapter::singleton()->sdkKey, "key-from-settings");
  EXPECT_TRUE(AdManager::AdExists()) << "the local service sells ads only for configured units";
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

TEST_F(AdRewardsTest, TheFreerollIsEnteredByWatchingItsAdFromTheTournamentList) {
  Economy::Install();
  openLobby();
  seconds(1);
  ASSERT_TRUE(AdManager::AdExists());
  // Selecting returns false because entry waits for the ad. The active tournament stays at -1
  // until the ad has been watched to its end.
  EXPECT_FALSE(Tournament::selectTournament(0, TablesHost::Instance())) << "the ad comes first";
  frames(1);
  ASSERT_NE(adPanel(), nullptr);
  EXPECT_EQ(Tournament::activeTournamentNum(), -1);
  watchAndClose(true);
  frames(2);
  EXPECT_EQ(Tournament::activeTournamentNum(), 0);
  EXPECT_EQ(scene(), GameBoardScene::SCENE);
}

TEST_F(AdRewardsTest, WithoutAnAdTheFreerollSaysSo) {
  Settings::Override(LocalRewardedAds::FILL_PERCENT, "0");
  Economy::Install();
  openLobby();
  seconds(1);
  EXPECT_FALSE(Tournament::selectTournament(0, TablesHost::Instance()));
  frames(1);
  EXPECT_EQ(adPanel(), nullptr);
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text, Tournament::NO_ADS);
  EXPECT_EQ(Tournament::activeTournamentNum(), -1);
}

}  // namespace
}  // namespace lumi
