// The terminal game driven by keys and frames, read back from the grid it draws.
#include <gtest/gtest.h>

#include <string>

#include "engine/Game.h"
#include "platform/Prefs.h"
#include "support/QuietLobby.h"
#include "support/TestSupport.h"
#include "terminal/TerminalGame.h"

namespace lumi::test {
namespace {

using terminal::TerminalGame;
namespace keys = terminal::keys;

class FakeLobby : public test::QuietLobby {
 public:
  FakeLobby() : QuietLobby(10000) {}
  bool useCookie() override { return cookies-- > 0; }
  int cookies = 3;
};

class TerminalGameTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    game = std::make_unique<TerminalGame>(lobby);
    game->bankroll = [this] { return lobby.chips; };
    game->tableLeft = [this] {
      const int64_t back = Wallet::Current().chipsOnTable();
      lobby.chips += back;
      Wallet::Current().tableChips(0);
      return back;
    };
  }
  void TearDown() override {
    game.reset();
    WorldTest::TearDown();
  }
  std::string screen(int cols = 100, int rows = 30) const { return game->render(cols, rows).text(); }
  void run(int count) {
    for (int i = 0; i < count; ++i) {
      clock->Advance(1.0f / 30.0f);
      game->frame(1.0f / 30.0f);
    }
  }
  bool until(const std::function<bool()>& done, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames && !done(); ++i) run(1);
    return done();
  }
  bool heroToAct() const { return game->atTable() && game->game()->waitingForHero() && !Game::handOver; }

  FakeLobby lobby;
  std::unique_ptr<TerminalGame> game;
};

TEST_F(TerminalGameTest, ATerminalTooSmallSaysTheSizeItNeeds) {
  const std::string text = screen(60, 20);
  EXPECT_NE(text.find("The table needs a terminal of at least 80 × 24."), std::string::npos) << text;
  EXPECT_NE(text.find("This one is 60 × 20: make it larger."), std::string::npos) << text;
  EXPECT_EQ(text.find("Blinds"), std::string::npos);
}

TEST_F(TerminalGameTest, TheLobbyListsTheTablesAndSittingDownChargesTheBuyIn) {
  const std::string lobbyText = screen();
  EXPECT_NE(lobbyText.find("Bankroll: 10000 chips"), std::string::npos) << lobbyText;
  EXPECT_NE(lobbyText.find("0  Grandma's Table"), std::string::npos);
  EXPECT_NE(lobbyText.find("7  Table 7"), std::string::npos);
  EXPECT_NE(lobbyText.find("$100k/$200k"), std::string::npos);

  game->key('2');
  ASSERT_TRUE(game->atTable()) << game->notice();
  EXPECT_EQ(lobby.chips, 10000 - 1000);
  run(2);
  EXPECT_NE(screen().find("Table 2  ·  Blinds $10/$20"), std::string::npos) << screen();
}

TEST_F(TerminalGameTest, ABankrollTooSmallIsRefusedWithTheTablesAlertAndTheAlertHoldsTheKeys) {
  lobby.chips = 100;
  game->key('3');
  EXPECT_FALSE(game->atTable());
  EXPECT_EQ(lobby.chips, 100);
  const std::string text = screen();
  EXPECT_NE(text.find("Your bankroll is not large enough to join this table."), std::string::npos) << text;
  game->key('1');  // swallowed by the alert
  EXPECT_FALSE(game->atTable());
  game->key(keys::Enter);
  EXPECT_EQ(screen().find("Your bankroll is not large enough"), std::string::npos);
}

TEST_F(TerminalGameTest, AHandPlaysToTheEndByKeysAndKeysOutOfTurnAreIgnored) {
  game->key('1');
  ASSERT_TRUE(game->atTable());
  run(5);
  game->key('n');
  // Out of turn: the bots act first pre-flop from seat 3 on; a raise key does nothing.
  ASSERT_TRUE(until([&] { return !Game::handOver && game->game()->determineActionsN != 0; }));
  ASSERT_FALSE(heroToAct());
  {
    game->key('c');
    game->key('r');
    game->key('5');
    EXPECT_EQ(screen().find("RAISE TO"), std::string::npos);
    EXPECT_EQ(screen().find("Raise to:"), std::string::npos);
  }
  ASSERT_TRUE(until([&] { return heroToAct() || Game::handOver; }));
  ASSERT_TRUE(heroToAct()) << "her first decision of the first hand";
  // The C pressed before her turn was not kept for it.
  run(60);
  ASSERT_TRUE(heroToAct());
  ASSERT_EQ(game->game()->determineActionsStage, Game::PRE_FLOP);
  ASSERT_EQ(game->game()->playerPreflopActions, "");
  ASSERT_TRUE(game->game()->raiseOptions(0).open);
  {
    // A typed amount past her stack is all in; Esc takes it back.
    for (char c : std::string("999999")) game->key(c);
    EXPECT_NE(screen().find("Raise to: 999999"), std::string::npos);
    game->key(keys::Enter);
    const int allIn = game->game()->investmentInStage[0] + game->game()->stack(0);
    EXPECT_NE(screen().find("RAISE TO $" + std::to_string(allIn)), std::string::npos) << screen();
    game->key(keys::Escape);
    EXPECT_EQ(screen().find("RAISE TO"), std::string::npos);
    EXPECT_TRUE(game->atTable()) << "Esc with a raise staged only takes the raise back";
  }
  // Check or call to the end of the hand.
  const int handsBefore = game->game()->handsCompleted();
  ASSERT_TRUE(until([&] {
    if (heroToAct()) game->key('c');
    return game->game()->handsCompleted() > handsBefore;
  }, 6000));
  // A hand to the end leaves its result on the board.
  const std::string text = screen();
  EXPECT_TRUE(text.find(" win") != std::string::npos || text.find(" take") != std::string::npos) << text;
}

TEST_F(TerminalGameTest, LeavingBetweenHandsGoesBackToTheLobbyWithTheChips) {
  game->key('1');
  ASSERT_TRUE(game->atTable());
  run(5);
  EXPECT_EQ(lobby.chips, 9500);
  game->key(keys::Escape);
  ASSERT_TRUE(until([&] { return !game->atTable(); }, 100));
  EXPECT_EQ(lobby.chips, 10000);
  EXPECT_NE(screen().find("You left Table 1 with $500."), std::string::npos) << screen();
}

}  // namespace
}  // namespace lumi::test
