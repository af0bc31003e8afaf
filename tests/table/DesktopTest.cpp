// The desktop's way to a table until the lobby exists: the table from the
// command line opens at once with its buy-in given as table chips, the hero
// lands on a sit-down screen when she leaves, and what the desktop cannot
// do (bankroll, ads) it says instead of pretending. And a tournament's
// table seats what the tournament tells it.
#include <gtest/gtest.h>

#include "TableFixture.h"
#include "engine/AppConfig.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "table/DesktopTableHost.h"

namespace lumi {
namespace {

class Desktop : public test::BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    TableView::closeHandler = nullptr;
    GameBoardScene::Register();
    GameBoardScene::ResetDesktop();
    DesktopTableHost::Install();
  }
  void TearDown() override {
    Game::host = nullptr;
    TableView::closeHandler = nullptr;
    BoardTest::TearDown();
  }
  SceneObject* find(const std::string& name) {
    for (SceneObject* root : Scenes::Roots()) {
      if (SceneObject* o = root->FindDeep(name)) return o;
    }
    return nullptr;
  }
};

TEST_F(Desktop, TheTableOpensLeavesAndOpensAgain) {
  test::LogCapture log;
  Settings::Override(GameBoardScene::TABLE_SETTING, "3");
  ASSERT_TRUE(Scenes::LoadNow(GameBoardScene::DESKTOP_SCENE));
  frames(12);
  ASSERT_EQ(Scenes::CurrentName(), GameBoardScene::SCENE);
  EXPECT_EQ(Game::tableNum, 3);
  EXPECT_EQ(Game::bigBlind, 100);
  EXPECT_EQ(TableView::singleton->stack(0), 5000);
  EXPECT_EQ(prefs->GetInt("chips_on_table"), 5000);
  EXPECT_TRUE(log.contains("the buy-in of 5000 is given as table chips"));

  // Leaving before a hand is played asks nothing.
  controls = TableView::singleton->controls;
  ASSERT_TRUE(tap(controls->leaveButton));
  frames(2);
  ASSERT_EQ(Scenes::CurrentName(), GameBoardScene::DESKTOP_SCENE);
  EXPECT_TRUE(log.contains("left table 3 with 5000 chips"));
  EXPECT_EQ(prefs->GetInt("chips_on_table"), 0);  // no bankroll paid for them
  SceneObject* notice = find("Notice");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->Get<TextLabel>()->text.rfind("You left the table with $5000.", 0), 0u);

  // The next table up; a second opening within a second is refused and said so.
  ASSERT_TRUE(tap(find("Next")));
  EXPECT_EQ(find("Table")->Get<TextLabel>()->text, "Table 4\nBlinds $100/$200");
  ASSERT_TRUE(tap(find("SitDown")));
  frames(1);
  EXPECT_EQ(Scenes::CurrentName(), GameBoardScene::DESKTOP_SCENE);
  EXPECT_EQ(notice->Get<TextLabel>()->text, "The table is not ready yet. Try again in a moment.");
  clock->Advance(2);
  ASSERT_TRUE(tap(find("SitDown")));
  frames(2);
  EXPECT_EQ(Scenes::CurrentName(), GameBoardScene::SCENE);
  EXPECT_EQ(Game::tableNum, 4);
}

TEST_F(Desktop, AReplayWithoutGemsSaysThereAreNoAds) {
  prefs->SetInt("raise_help4", 1);
  ASSERT_TRUE(Scenes::LoadNow(GameBoardScene::DESKTOP_SCENE));
  frames(12);
  prefs->SetInt("REPLAY_GEMS", 0);
  view = TableView::singleton;
  game = Game::singleton;
  controls = view->controls;
  player = view->player;
  game->NewHand();
  hands = game->handsCompleted();
  ASSERT_TRUE(until([&] { return game->waitingForHero(); }, 600));
  ASSERT_TRUE(tap(player->foldButton) || tap(controls->actionButton));
  ASSERT_TRUE(until([&] { return game->handsCompleted() > hands && view->Idle(); }, 6000));
  ASSERT_TRUE(controls->replayAdOffer->activeSelf());
  ASSERT_TRUE(tap(controls->actionButton));
  ASSERT_TRUE(Iris::alertVisible);
  EXPECT_EQ(Iris::Get().message->text, "Your replays are used up, and rewarded ads are not available here yet.");
  EXPECT_FALSE(game->replayingHand);
}

TEST_F(Desktop, ATournamentTableSeatsTheTournamentsPlayers) {
  Device::SetApplicationIdentifier(AppConfig::ANDROID_MTT);
  GameBoard::tournamentSeats = [] {
    std::array<TournamentSeat, 6> seats{};
    seats[0] = {true, 1500, 0, ""};
    seats[1] = {true, 2200, 3, "Mittens 2"};
    seats[3] = {true, 800, 40, "Kenji"};
    seats[4] = {true, 0, 41, "Gone"};
    return seats;
  };
  build(1);
  GameBoard::tournamentSeats = nullptr;
  Device::SetApplicationIdentifier(AppConfig::ANDROID_CLASSIC);
  EXPECT_EQ(player->stackText->text, "Stack: 1500");
  EXPECT_EQ(seat(1)->stackText->text, "2200");
  EXPECT_EQ(seat(1)->name(), "Mittens 2");
  EXPECT_EQ(seat(3)->name(), "Kenji");
  for (int s : {2, 4, 5}) EXPECT_FALSE(seat(s)->object()->activeSelf()) << s;
  EXPECT_TRUE(seat(3)->object()->activeSelf());
}

}  // namespace
}  // namespace lumi
