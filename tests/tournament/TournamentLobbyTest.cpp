// The tournament lobby as the player meets it: the five tournaments and
// their entries, the running one resumed and the others dimmed, a finished
// tournament's result shown and paid exactly once, and ended from its panel.
#include <gtest/gtest.h>

#include "league/NetworkRequest.h"
#include "support/MemoryWallet.h"
#include "support/TableBotsOf.h"
#include "lobby/Bankroll.h"
#include "lobby/GameStartup.h"
#include "lobby/Tables.h"
#include "engine/AppConfig.h"
#include "platform/Device.h"
#include "platform/FileUtil0.h"
#include "platform/Keys.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "table/TableFixture.h"
#include "tournament/Tournament.h"
#include "tournament/TournamentLobby.h"
#include "ui/Iris.h"
#include "ui/SceneStack.h"

namespace lumi {
namespace {

class TournamentLobbyTest : public test::BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Device::SetApplicationIdentifier(AppConfig::ANDROID_MTT);
    GameBoardScene::Register();
    Tables::Register();
    GameStartup::Register();
    TournamentLobby::Register();
    hook();
  }
  void TearDown() override {
    // The league requests of the lobbies and the stats bar end first.
    NetworkRequest::WaitForIdle(10000);
    Device::SetApplicationIdentifier(AppConfig::ANDROID_CLASSIC);
    BoardTest::TearDown();
  }
  // The tables' opponents follow the fixture's script (again after a restart).
  void hook() {
    Session::Current().provide<TableBots>(std::make_unique<test::TableBotsOf>(
        [this](int) -> std::unique_ptr<OpponentBot> { return std::make_unique<test::ForwardingBot>(&script); }));
  }
  // The process stops and starts again: only the store and the files stay.
  void restart() {
    Scenes::Reset();
    Session::Current().restart();
    Device::SetApplicationIdentifier(AppConfig::ANDROID_MTT);
    hook();
  }
  // The game's start: the start-up screen opens the tournament lobby.
  void openLobby() {
    ASSERT_TRUE(Scenes::LoadNow(GameStartup::SCENE));
    frames(4);
    ASSERT_EQ(Scenes::CurrentName(), TournamentLobby::SCENE);
    ASSERT_NE(TournamentLobby::singleton(), nullptr);
    me = TournamentLobby::singleton();
  }
  // A paid entry asks first: the question, then its ENTER pressed.
  void confirmEntry(int t) {
    ASSERT_TRUE(Iris::alertVisible());
    EXPECT_EQ(Iris::Get().message->text, TournamentLobby::EntryQuestion(t));
    EXPECT_EQ(Iris::ButtonLabels(), std::vector<std::string>{"ENTER"});
    ASSERT_TRUE(tap(Iris::Get().buttons[0]));
  }
  std::string alert() {
    if (!Iris::alertVisible()) return "<no alert>";
    const std::string text = Iris::Get().message->text;
    Iris::PressCloseBox();
    frames(1);
    return text;
  }
  std::string text(SceneObject* in, const std::string& name) {
    SceneObject* o = in != nullptr ? in->FindDeep(name) : nullptr;
    return o != nullptr && o->Get<TextLabel>() != nullptr ? o->Get<TextLabel>()->text : "<none>";
  }
  void attachTable() {
    view = TableView::singleton();
    game = Game::singleton();
    controls = view->controls;
    player = view->player;
  }
  std::vector<bool> dimmed() {
    std::vector<bool> d;
    for (SceneObject* f : me->faders) d.push_back(f->activeSelf());
    return d;
  }
  // The hero out of tournament t with `left` opponents sharing the chips,
  // or the winner holding them all when none is left.
  void finish(int t, int left) {
    Tournament::createTournament(t);
    const int all = (Tournament::numOpponents[static_cast<size_t>(t)] + 1) * Tournament::INITIAL_STACK;
    for (size_t k = 0; k < Tournament::opponentStacks().size(); ++k)
      Tournament::opponentStacks()[k] = static_cast<int>(k) < left ? all / left : 0;
    Tournament::playerStack() = left == 0 ? all : 0;
    Tournament::saveStacks();
    Tournament::markOver();
    restart();
  }

  TournamentLobby* me = nullptr;
};

TEST_F(TournamentLobbyTest, TheFiveTournamentsAndTheirEntries) {
  openLobby();
  const char* names[] = {"50-Player Freeroll", "100-Player Tournament", "250-Player Tournament",
                         "500-Player Tournament", "1000-Player Tournament"};
  const char* prizes[] = {"Top prize: 5000 chips", "Top prize: 50000 chips", "Top prize: 1000000 chips",
                          "Top prize: 10000000 chips", "Top prize: 100000000 chips"};
  const char* entries[] = {"Entry: watch an ad", "Entry: 1000 chips", "Entry: 10000 chips", "Entry: 100000 chips",
                           "Entry: 1000000 chips"};
  for (int t = 0; t < 5; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(text(me->tournamentControls[static_cast<size_t>(t)], "Name"), names[t]);
    EXPECT_EQ(text(me->tournamentControls[static_cast<size_t>(t)], "Prize"), prizes[t]);
    EXPECT_EQ(text(me->tournamentControls[static_cast<size_t>(t)], "Entry"), entries[t]);
  }
  EXPECT_EQ(dimmed(), std::vector<bool>(5, false));
  // A fresh install of the tournament edition.
  EXPECT_EQ(me->bankrollLabel->text, "Bankroll: 2000 chips");
  // The stats bar asks for a pick, centred in the gap above the main panel.
  TournamentHud& hud = TournamentHud::Ensure();
  EXPECT_TRUE(hud.stats.bar->activeSelf());
  EXPECT_TRUE(hud.stats.callToAction->activeSelf());
  EXPECT_FALSE(hud.stats.tournamentInfo->activeSelf());
  EXPECT_FLOAT_EQ(hud.stats.bar->Get<RectTransform>()->AnchoredPosition().y, -75);
  EXPECT_FLOAT_EQ(hud.stats.bar->localScale.x, 1.2f);

  // The freeroll without an ad: nothing starts.
  ASSERT_TRUE(tap(me->tournamentControls[0]));
  EXPECT_EQ(alert(), "No ads available at the moment.  Please try again later.");
  EXPECT_FALSE(Tournament::tournamentIsActive());

  // One chip short (from the keyboard's 2 on the desktop), then the exact fee.
  test::storeBankroll(9999);
  ASSERT_TRUE(KeyInput::Press(Key::Digit2));
  EXPECT_EQ(alert(),
            "Your bankroll is not large enough to enter this tournament.\n\nVisit the Cashier to add more chips "
            "instantly.");
  EXPECT_FALSE(Tournament::tournamentIsActive());
  test::storeBankroll(10000);
  frames(1);
  // The entry asks first; closing the question spends nothing.
  ASSERT_TRUE(tap(me->tournamentControls[2]));
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text,
            "Enter the 250-Player Tournament?\n\nIts entry of 10000 chips comes from your bankroll.");
  ASSERT_TRUE(tap(Iris::Get().closebox));
  frames(2);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 10000);
  EXPECT_FALSE(Tournament::tournamentIsActive());
  clock->Advance(2);
  ASSERT_TRUE(tap(me->tournamentControls[2]));
  confirmEntry(2);
  frames(12);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 0);
  EXPECT_EQ(Tournament::activeTournamentNum(), 2);
  ASSERT_EQ(Scenes::CurrentName(), GameBoardScene::SCENE);
  ASSERT_NE(Game::singleton(), nullptr);
  EXPECT_TRUE(Game::singleton()->tournamentTable());
  EXPECT_EQ(Game::singleton()->currentBigBlind(), 2);
  EXPECT_TRUE(Tournament::tableIsOpened());
  // The bar sits narrow at the table's top, with the new field's place.
  EXPECT_FLOAT_EQ(hud.stats.bar->localScale.x, 1.0f);
  EXPECT_EQ(hud.stats.rankLabel->text, "250 / 250");
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().title->text, "Prizes");
  ASSERT_TRUE(tap(Iris::Get().closebox));

  // Back in the lobby: only the running tournament can be entered.
  ASSERT_TRUE(SceneStack::PopTopScene());
  frames(3);
  ASSERT_EQ(Scenes::CurrentName(), TournamentLobby::SCENE);
  me = TournamentLobby::singleton();
  EXPECT_EQ(dimmed(), (std::vector<bool>{true, true, false, true, true}));
  EXPECT_EQ(text(me->tournamentControls[2], "Entry"), "You are playing: tap to resume");
  EXPECT_EQ(hud.stats.bar->localScale.x, 1.2f);
  EXPECT_TRUE(hud.stats.tournamentInfo->activeSelf());
  EXPECT_EQ(me->bankrollLabel->text, "Bankroll: 0 chips");
  test::storeBankroll(5000000);
  ASSERT_TRUE(tap(me->tournamentControls[3]));
  EXPECT_EQ(alert(), "You have already joined another tournament");
  clock->Advance(2);
  ASSERT_TRUE(tap(me->tournamentControls[2]));
  frames(12);
  EXPECT_EQ(Scenes::CurrentName(), GameBoardScene::SCENE);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 5000000);
  EXPECT_EQ(Tournament::activeTournamentNum(), 2);
}

TEST_F(TournamentLobbyTest, AFinishedTournamentIsShownPaidOnceAndEnded) {
  struct Case {
    int tournament, left;
    bool coins;
    const char* info1;
    const char* info2;
    int64_t paid;
  } cases[] = {
      {0, 2, true, "You wound up placing 3rd\nin the tournament!", "3000 chips have been added to your bankroll.", 3000},
      {2, 0, true, "You wound up placing 1st\nin the tournament!", "1000000 chips have been added to your bankroll.",
       1000000},
      {1, 11, false, "You wound up placing 12th\nin the tournament.",
       "In order to receive winnings from this tournament you would have had to rank at least 10th.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info1);
    test::storeBankroll(0);
    finish(c.tournament, c.left);
    openLobby();
    SceneObject* shown = c.coins ? me->results.tournamentEndedCoins : me->results.tournamentEndedNoCoins;
    SceneObject* other = c.coins ? me->results.tournamentEndedNoCoins : me->results.tournamentEndedCoins;
    ASSERT_TRUE(shown->activeSelf());
    EXPECT_FALSE(other->activeSelf());
    EXPECT_EQ(text(shown, "Info1"), c.info1);
    EXPECT_EQ(text(shown, "Info2"), c.info2);
    EXPECT_EQ(Bankroll::ReturnBankroll(), c.paid);
    frames(1);
    EXPECT_EQ(me->bankrollLabel->text, "Bankroll: " + std::to_string(c.paid) + " chips");

    // A restart before the panel is closed shows it again, unpaid; a tap on
    // the decided tournament shows nothing else.
    restart();
    openLobby();
    shown = c.coins ? me->results.tournamentEndedCoins : me->results.tournamentEndedNoCoins;
    ASSERT_TRUE(shown->activeSelf());
    EXPECT_EQ(text(shown, "Info1"), c.info1);
    EXPECT_EQ(Bankroll::ReturnBankroll(), c.paid);
    clock->Advance(2);
    me->SelectTournament(c.tournament);
    frames(3);
    EXPECT_EQ(Scenes::CurrentName(), TournamentLobby::SCENE);

    // Its close control ends the tournament: every tournament open again.
    ASSERT_TRUE(tap(shown->FindDeep("Close")));
    frames(2);
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_FALSE(Tournament::tournamentIsActive());
    EXPECT_FALSE(FileUtil0::Exists(Tournament::stacksPath()));
    EXPECT_EQ(prefs->GetInt("prizes_shown", 1), 0);
    EXPECT_EQ(dimmed(), std::vector<bool>(5, false));
    EXPECT_TRUE(TournamentHud::Ensure().stats.callToAction->activeSelf());
    EXPECT_EQ(Bankroll::ReturnBankroll(), c.paid);
    restart();
  }
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

TEST_F(TournamentLobbyTest, KnockedOutAtTheTableTheLobbyShowsThePlace) {
  openLobby();
  test::storeBankroll(1000);
  ASSERT_TRUE(tap(me->tournamentControls[1]));
  confirmEntry(1);
  frames(12);
  ASSERT_EQ(Scenes::CurrentName(), GameBoardScene::SCENE);
  attachTable();
  ASSERT_TRUE(Iris::alertVisible());
  ASSERT_TRUE(tap(Iris::Get().closebox));
  // Seat 1 shoves aces, the others fold, the hero calls with seven-deuce.
  script.plan(1, {Game::ALL_IN});
  for (int s = 2; s <= 5; ++s) script.plan(s, {Game::FOLD});
  startHand({"7c", "2d", "Ah", "Ad", "Kh", "Kd", "Qh", "Qd", "Jh", "Jd", "Th", "Td", "3s", "4s", "9c", "8h", "5c"});
  ASSERT_TRUE(until([] { return Iris::alertVisible(); }, 30));
  ASSERT_TRUE(tap(Iris::Get().closebox));
  frames(2);
  heroCallsThrough();
  ASSERT_TRUE(untilHandEnd());
  ASSERT_EQ(game->stack(0), 0);
  EXPECT_EQ(prefs->GetInt("tournamentOver", 0), 1);
  EXPECT_EQ(Tournament::numAlive(), 100);

  // Leaving goes back to the lobby, which tells the place.
  ASSERT_TRUE(until([&] { return controls->leaveButton->ActiveInHierarchy(); }, 400));
  ASSERT_TRUE(tap(controls->leaveButton));
  for (int i = 0; i < 5 && Scenes::CurrentName() != TournamentLobby::SCENE; ++i) {
    frames(2);
    if (Iris::alertVisible()) {
      ASSERT_TRUE(tap(Iris::Get().buttons.front()));
    }
  }
  frames(2);
  ASSERT_EQ(Scenes::CurrentName(), TournamentLobby::SCENE);
  me = TournamentLobby::singleton();
  EXPECT_FALSE(Tournament::tableIsOpened());
  ASSERT_TRUE(me->results.tournamentEndedNoCoins->activeSelf());
  EXPECT_EQ(text(me->results.tournamentEndedNoCoins, "Info1"), "You wound up placing 100th\nin the tournament.");
  EXPECT_EQ(text(me->results.tournamentEndedNoCoins, "Info2"),
            "In order to receive winnings from this tournament you would have had to rank at least 10th.");
  EXPECT_EQ(Bankroll::ReturnBankroll(), 0);
  EXPECT_EQ(TournamentHud::Ensure().stats.rankLabel->text, "100");
  ASSERT_TRUE(tap(me->results.tournamentEndedNoCoins->FindDeep("Close")));
  EXPECT_FALSE(Tournament::tournamentIsActive());
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

TEST_F(TournamentLobbyTest, TheMenuLeadsToTheTournamentsOptions) {
  openLobby();
  SceneObject* bar = TournamentHud::Ensure().stats.bar;
  ASSERT_TRUE(tap(Scenes::FindRoot(TournamentLobby::SCENE)->FindDeep("Menu")));
  frames(2);
  ASSERT_EQ(Scenes::CurrentName(), TournamentLobby::MENU_SCENE);
  EXPECT_FALSE(bar->activeSelf());
  SceneObject* menu = Scenes::Roots().back();
  ASSERT_TRUE(tap(menu->FindDeep("Options")));
  frames(2);
  ASSERT_EQ(Scenes::CurrentName(), TournamentLobby::OPTIONS_SCENE);
  SceneObject* options = Scenes::Roots().back();
  const char* rows[] = {"Animations", "Sounds", "Blinds rise every", "Name my hand", "Opponents play"};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(text(options, "Row" + std::to_string(r)), rows[r]);
  // The blinds row sets the tournament's clock.
  EXPECT_EQ(Tournament::secondsPerLevel(), 600);
  ASSERT_TRUE(tap(options->FindDeep("prefs_blinds_2")));
  EXPECT_EQ(Tournament::secondsPerLevel(), 300);
  ASSERT_TRUE(tap(options->FindDeep("prefs_blinds_3")));
  EXPECT_EQ(Tournament::secondsPerLevel(), 0);
  // Back down to the lobby, under its bar again.
  ASSERT_TRUE(SceneStack::PopTopScene());
  frames(2);
  ASSERT_TRUE(SceneStack::PopTopScene());
  frames(2);
  ASSERT_EQ(Scenes::CurrentName(), TournamentLobby::SCENE);
  EXPECT_TRUE(bar->activeSelf());
}

}  // namespace
}  // namespace lumi
