// The tournament edition's table screen: the hero is seated at the running
// tournament's table with its players, blinds and stats bar, her hands are
// reported to the field, and leaving, the app's focus and coming back stop
// and resume the clock on the same tournament.
#include <gtest/gtest.h>

#include "league/NetworkRequest.h"
#include "engine/AppConfig.h"
#include "platform/AppFocus.h"
#include "platform/Device.h"
#include "platform/FileUtil0.h"
#include "platform/Prefs.h"
#include "lobby/Bankroll.h"
#include "lobby/GameStartup.h"
#include "lobby/Tables.h"
#include "table/TableFixture.h"
#include "tournament/Tournament.h"
#include "tournament/TournamentLobby.h"
#include "ui/Iris.h"
#include "ui/SceneStack.h"

namespace lumi {
namespace {

class TournamentTable : public test::BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    GameBoardScene::Register();
    GameStartup::Register();
    Tables::Register();
    TournamentLobby::Register();
    Device::SetApplicationIdentifier(AppConfig::ANDROID_MTT);
  }
  void TearDown() override {
    // The league requests of the lobbies and the stats bar end first.
    NetworkRequest::WaitForIdle(10000);
    Device::SetApplicationIdentifier(AppConfig::ANDROID_CLASSIC);
    BoardTest::TearDown();
  }
  void attach() {
    view = TableView::singleton();
    game = Game::singleton();
    controls = view->controls;
    player = view->player;
  }
  TextLabel* hudLabel(const std::string& name) {
    SceneObject* root = Scenes::FindRoot("TournamentUI");
    SceneObject* o = root != nullptr ? root->FindDeep(name) : nullptr;
    return o != nullptr ? o->Get<TextLabel>() : nullptr;
  }
};

TEST_F(TournamentTable, TheHeroSitsAtHerTournamentAndComesBackToIt) {
  // Start-up opens the tournament lobby, whose second control enters the
  // 100-player tournament from the bankroll.
  ASSERT_TRUE(Scenes::LoadNow(GameStartup::SCENE));
  frames(4);
  ASSERT_EQ(Scenes::CurrentName(), TournamentLobby::SCENE);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 2000);
  ASSERT_TRUE(tap(TournamentLobby::singleton()->tournamentControls[1]));
  frames(1);
  ASSERT_TRUE(Iris::alertVisible());  // the paid entry asks first
  ASSERT_TRUE(tap(Iris::Get().buttons[0]));
  frames(12);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 1000);
  ASSERT_EQ(Scenes::CurrentName(), GameBoardScene::SCENE) << (Iris::alertVisible() ? Iris::Get().message->text : "") ;
  attach();
  ASSERT_TRUE(game->tournamentTable());
  EXPECT_EQ(Tournament::activeTournamentNum(), 1);
  EXPECT_EQ(game->currentBigBlind(), 2);
  // The stats bar says the blinds where a cash table has its title.
  SceneObject* title = Scenes::FindRoot(GameBoardScene::SCENE)->FindDeep("TableInfo");
  ASSERT_NE(title, nullptr);
  EXPECT_FALSE(title->activeSelf());
  // The first table announces the prizes, once.
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().title->text, "Prizes");
  EXPECT_EQ(Iris::Get().message->text,
            "The top prize for the tournament you are in is 50000 chips.\n\nThe other top 10 positions will be "
            "awarded prizes as well.");
  EXPECT_EQ(prefs->GetInt("prizes_shown", 0), 1);
  ASSERT_TRUE(tap(Iris::Get().closebox));
  // The seats are the tournament's players.
  for (int i = 0; i < 5; ++i) {
    const int k = Tournament::opponentsAtTheTable()[static_cast<size_t>(i)];
    ASSERT_NE(k, Tournament::NO_OPPONENT_AT_TABLE);
    EXPECT_EQ(seat(i + 1)->name(), Tournament::opponentNames()[static_cast<size_t>(k)]);
    EXPECT_EQ(seat(i + 1)->stackText->text, "1000");
  }
  frames(1);
  ASSERT_NE(hudLabel("Rank"), nullptr);
  EXPECT_EQ(hudLabel("Rank")->text, "100 / 100");
  EXPECT_EQ(hudLabel("Blinds")->text, "Blinds: 1 / 2");
  EXPECT_EQ(hudLabel("BlindsIncrease")->text, "Blinds Increase In: 10:00");

  // A hand played to its end is in the field's files.
  startHand();
  // The tournament's introduction, the first time.
  ASSERT_TRUE(until([] { return Iris::alertVisible(); }, 30));
  EXPECT_EQ(Iris::Get().title->text, "Tournament");
  ASSERT_TRUE(tap(Iris::Get().closebox));
  frames(2);
  heroCallsThrough();
  ASSERT_TRUE(untilHandEnd());
  Tournament::loadStacks();
  EXPECT_EQ(Tournament::totalChips(), 100000);
  EXPECT_EQ(Tournament::playerStack(), game->stack(0));

  // A table change replaces the table screen by the new table's.
  const size_t depth = SceneStack::scenes().size();
  ASSERT_EQ(game->handsCompleted(), 1);
  clock->Advance(2);
  Tournament::joinNewTable();
  frames(12);
  ASSERT_EQ(Scenes::CurrentName(), GameBoardScene::SCENE);
  EXPECT_EQ(SceneStack::scenes().size(), depth);
  attach();
  // A new table (the old one had played a hand).
  EXPECT_EQ(game->handsCompleted(), 0);
  for (int i = 0; i < 5; ++i) {
    const int k = Tournament::opponentsAtTheTable()[static_cast<size_t>(i)];
    ASSERT_NE(k, Tournament::NO_OPPONENT_AT_TABLE);
    EXPECT_EQ(seat(i + 1)->name(), Tournament::opponentNames()[static_cast<size_t>(k)]);
    EXPECT_EQ(game->stack(i + 1), Tournament::opponentStacks()[static_cast<size_t>(k)]);
  }
  EXPECT_EQ(game->stack(0), Tournament::playerStack());
  EXPECT_FALSE(Iris::alertVisible());

  // Away from the app, the clock stands still.
  const int left = Tournament::secondsUntilNewBlind();
  AppFocus::Changed(false);
  EXPECT_EQ(prefs->GetInt("blindsRemaining", 0), left);
  clock->Advance(3600);
  AppFocus::Changed(true);
  EXPECT_EQ(Tournament::secondsUntilNewBlind(), left);

  // Leaving stops the clock; sitting down again resumes the same tournament
  // at the same table, paying nothing.
  const auto seats = Tournament::opponentsAtTheTable();
  ASSERT_TRUE(until([&] { return controls->leaveButton->ActiveInHierarchy(); }, 400));
  ASSERT_TRUE(tap(controls->leaveButton));
  frames(2);
  if (Iris::alertVisible()) {
    ASSERT_TRUE(tap(Iris::Get().buttons.front()));
    frames(2);
  }
  ASSERT_EQ(Scenes::CurrentName(), TournamentLobby::SCENE);
  EXPECT_FALSE(Tournament::tableIsOpened());
  clock->Advance(500);
  ASSERT_TRUE(tap(TournamentLobby::singleton()->tournamentControls[1]));
  EXPECT_FALSE(Iris::alertVisible()) << "a resumed tournament asks nothing";
  frames(12);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 1000);
  ASSERT_EQ(Scenes::CurrentName(), GameBoardScene::SCENE);
  attach();
  EXPECT_TRUE(Tournament::tableIsOpened());
  EXPECT_EQ(Tournament::activeTournamentNum(), 1);
  EXPECT_EQ(Tournament::opponentsAtTheTable(), seats);
  EXPECT_FALSE(Iris::alertVisible());
  EXPECT_EQ(game->stack(0), Tournament::playerStack());
}

}  // namespace
}  // namespace lumi
