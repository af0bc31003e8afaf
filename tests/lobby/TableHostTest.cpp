// The lobby's host under a table: a tournament's table opens with what the
// tournament tells it and takes no buy-in, and a replay without gems asks
// for an ad, saying so when there is none.
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "platform/DataFolder.h"
#include "platform/RewardedAds.h"
#include "support/StubTournament.h"
#include "table/Opponent.h"
#include "table/Player.h"

namespace lumi {
namespace {

class TableHostTest : public test::LobbyTest {};

TEST_F(TableHostTest, ATournamentTableOpensWithTheTournamentsBlindsAndPlayers) {
  Device::SetApplicationIdentifier(AppConfig::ANDROID_MTT);
  openLobby();
  // The tournament edition opens tables only for a tournament.
  clock->Advance(2);
  EXPECT_FALSE(Game::OpenTable(1, Tables::Setup()));

  test::StubTournament tournament;
  tournament.small = 25;
  tournament.big = 50;
  tournament.ante = 5;
  tournament.alive = tournament.remaining = 3;
  TableSetup setup = Tables::Setup();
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

  const int64_t bankroll = Bankroll::ReturnBankroll();
  clock->Advance(2);
  ASSERT_TRUE(Game::OpenTable(1, setup));
  frames(12);
  ASSERT_EQ(scene(), GameBoardScene::SCENE);
  TableView* view = TableView::singleton();
  if (Iris::alertVisible()) Iris::PressCloseBox();  // the tournament's prizes
  EXPECT_EQ(view->player->stackText->text, "Stack: 1500");
  EXPECT_EQ(view->opponents[0]->stackText->text, "2200");
  EXPECT_EQ(view->opponents[0]->name(), "Mittens 2");
  EXPECT_EQ(view->opponents[2]->name(), "Kenji");
  for (int s : {2, 4, 5}) EXPECT_FALSE(view->opponents[static_cast<size_t>(s - 1)]->object()->activeSelf()) << s;
  EXPECT_EQ(text("TableInfo"), "Table 1  ·  Blinds 25/50");
  EXPECT_EQ(prefs->GetInt("chips_on_table"), 0) << "a tournament table takes no buy-in";
  EXPECT_EQ(Bankroll::ReturnBankroll(), bankroll);
  leave();
  EXPECT_EQ(tournament.closings, 1);
  EXPECT_EQ(scene(), Tables::SCENE);
}

TEST_F(TableHostTest, AReplayWithoutGemsAndWithoutAnAdSaysThereAreNoAds) {
  prefs->SetInt("raise_help4", 1);
  // No ad ever loads.
  Settings::Override(LocalRewardedAds::FORCE_FAILURE, "load");
  openLobby();
  sitAt(1);
  ASSERT_EQ(scene(), GameBoardScene::SCENE);
  prefs->SetInt("REPLAY_GEMS", 0);
  Game* game = Game::singleton();
  TableView* view = TableView::singleton();
  game->NewHand();
  const int hands = game->handsCompleted();
  for (int i = 0; i < 6000 && !(game->handsCompleted() > hands && view->Idle()); ++i) {
    if (game->waitingForHero()) {
      if (!tap(view->player->foldButton)) tap(view->controls->actionButton);
    }
    frames(1);
  }
  ASSERT_GT(game->handsCompleted(), hands);
  // The hand went to the day's hand history in the data folder.
  const auto history = DataFolder::Path() / "hand_history";
  ASSERT_TRUE(std::filesystem::is_directory(history));
  EXPECT_FALSE(std::filesystem::is_empty(history));
  ASSERT_TRUE(view->controls->replayAdOffer->activeSelf());
  // The raise hint holds the action control until it has played, and a
  // control that just changed waits a moment before it takes a tap.
  for (int i = 0; i < 600 && view->player->raiseHelpShowing(); ++i) frames(1);
  frames(30);
  ASSERT_TRUE(tap(view->controls->actionButton));
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().title->text, "No Ads");
  EXPECT_EQ(Iris::Get().message->text, Tables::NO_ADS_TEXT);
  EXPECT_FALSE(game->replayingHand);
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

// The lobby's host, watching the file at the moment the bankroll is saved.
class WatchingHost : public TablesHost, public TableWallet {
 public:
  std::filesystem::path file;
  int64_t bankrollOnDisk = -1, onTableOnDisk = -1;
  TableWallet& wallet() override { return *this; }
  int64_t bankroll() const override { return Wallet::Current().bankroll(); }
  bool buyIn(int table) override {
    const bool taken = Wallet::Current().buyIn(table);
    Prefs disk(file);
    bankrollOnDisk = std::stoll(disk.GetString(Bankroll::KEY, "-1"));
    onTableOnDisk = disk.GetInt("chips_on_table", -1);
    return taken;
  }
  void tableChips(int64_t chips) override { Wallet::Current().tableChips(chips); }
  bool debit(ChipReason reason, int64_t chips, const Alongside& alongside) override {
    return Wallet::Current().debit(reason, chips, alongside);
  }
};

TEST_F(TableHostTest, TheBuyInLeavesTheBankrollAndLandsOnTheTableInOneSave) {
  WatchingHost host;
  host.file = dir->path() / "prefs";
  auto onDisk = std::make_shared<Prefs>(host.file);
  Prefs::Use(onDisk);
  openLobby();
  TableSetup setup = Tables::Setup();
  setup.host = &host;
  clock->Advance(2);
  ASSERT_TRUE(Game::OpenTable(2, setup));
  // Had the process died inside that save, the file would still add up.
  EXPECT_EQ(host.bankrollOnDisk, 0);
  EXPECT_EQ(host.onTableOnDisk, 1000);
  Scenes::Reset();
  Prefs::Use(prefs);
}

}  // namespace
}  // namespace lumi
