// The desktop's way to a table until the lobby exists: the table from the
// command line opens at once with its buy-in given as table chips, the hero
// lands on a sit-down screen when she leaves, and what the desktop cannot
// do (bankroll, ads) it says instead of pretending. And a tournament's
// table opens with what the tournament tells it.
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
    GameBoardScene::Register();
    GameBoardScene::ResetDesktop();
  }
  void TearDown() override {
    Device::SetApplicationIdentifier(AppConfig::ANDROID_CLASSIC);
    Game::host = nullptr;
    BoardTest::TearDown();
  }
  SceneObject* tableRoot() { return TableView::singleton->object(); }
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
  EXPECT_EQ(Game::singleton->stack(0), 5000);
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

TEST_F(Desktop, ATournamentTableOpensWithTheTournamentsBlindsAndPlayers) {
  Device::SetApplicationIdentifier(AppConfig::ANDROID_MTT);
  ASSERT_TRUE(Scenes::LoadNow(GameBoardScene::DESKTOP_SCENE));
  frames(2);
  // No tournament: no table, and the screen says why.
  EXPECT_EQ(Scenes::CurrentName(), GameBoardScene::DESKTOP_SCENE);
  EXPECT_EQ(find("Notice")->Get<TextLabel>()->text.rfind("The tournament edition seats you only", 0), 0u);
  EXPECT_FALSE(Game::OpenTable(1, GameBoardScene::DesktopSetup()));

  test::StubTournament tournament;
  tournament.small = 25;
  tournament.big = 50;
  tournament.ante = 5;
  tournament.alive = tournament.remaining = 3;
  TableSetup setup = GameBoardScene::DesktopSetup();
  setup.makeBot = makeBot;
  setup.tournament = &tournament;
  setup.seats[0] = {true, 1500, -1, "", ""};
  setup.seats[1] = {true, 2200, 3, "Mittens 2", "cat_03"};
  setup.seats[3] = {true, 800, 40, "Kenji", "man_02"};
  setup.seats[4] = {false, 0, 41, "Gone", "man_03"};
  // An empty table is not opened: the tournament moves the hero on.
  TableSetup empty = setup;
  empty.seats[1].occupied = empty.seats[3].occupied = false;
  clock->Advance(2);
  EXPECT_FALSE(Game::OpenTable(1, empty));
  EXPECT_EQ(tournament.tablesJoined, 1);

  clock->Advance(2);
  ASSERT_TRUE(Game::OpenTable(1, setup));
  frames(12);
  ASSERT_EQ(Scenes::CurrentName(), GameBoardScene::SCENE);
  view = TableView::singleton;
  game = Game::singleton;
  player = view->player;
  // The tournament's prizes come first, over the table.
  ASSERT_TRUE(Iris::alertVisible);
  EXPECT_EQ(Iris::Get().title->text, "Prizes");
  ASSERT_TRUE(tap(Iris::Get().closebox));
  EXPECT_EQ(player->stackText->text, "Stack: 1500");
  EXPECT_EQ(seat(1)->stackText->text, "2200");
  EXPECT_EQ(seat(1)->name(), "Mittens 2");
  EXPECT_EQ(seat(3)->name(), "Kenji");
  EXPECT_EQ(seat(1)->picture->Get<Sprite>()->pictureName, "portraits/cat_03");
  for (int s : {2, 4, 5}) EXPECT_FALSE(seat(s)->object()->activeSelf()) << s;
  EXPECT_EQ(tableRoot()->FindDeep("TableInfo")->Get<TextLabel>()->text, "Table 1  ·  Blinds 25/50");
  EXPECT_EQ(prefs->GetInt("chips_on_table"), 0) << "no buy-in leaves a bankroll for a tournament table";

  game->NewHand();
  ASSERT_TRUE(Iris::alertVisible);
  EXPECT_EQ(Iris::Get().title->text, "Tournament");  // the first hand's introduction
  ASSERT_TRUE(tap(Iris::Get().closebox));
  ASSERT_TRUE(until([&] { return game->waitingForHero(); }, 600));
  EXPECT_EQ(game->currentBigBlind(), 50);
  EXPECT_GT(game->currentPot, 75) << "the antes went in with the blinds";
  controls = view->controls;
  ASSERT_TRUE(tap(controls->leaveButton));
  if (Iris::alertVisible) {
    ASSERT_EQ(Iris::Get().message->text, Game::LEAVE_WARNING);
    ASSERT_TRUE(tap(Iris::Get().buttons[0]));
  }
  frames(2);
  EXPECT_EQ(tournament.closings, 1);
  EXPECT_EQ(Scenes::CurrentName(), GameBoardScene::DESKTOP_SCENE);
}

}  // namespace
}  // namespace lumi
