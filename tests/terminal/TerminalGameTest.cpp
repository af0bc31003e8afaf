// The terminal game driven by keys and frames, read back from the grid it draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/AppConfig.h"
#include "engine/Game.h"
#include "platform/Device.h"
#include "tournament/Tournament.h"
#include "tournament/TournamentLobby.h"
#include "economy/Cashier.h"
#include "economy/Economy.h"
#include "lobby/AdManager.h"
#include "lobby/Bankroll.h"
#include "lobby/Tables.h"
#include "platform/Prefs.h"
#include "platform/Purchases.h"
#include "platform/RewardedAds.h"
#include "platform/Settings.h"
#include "ui/SceneStack.h"
#include "review/HandList.h"
#include "support/HandHistoryText.h"
#include "support/QuietLobby.h"
#include "support/TestSupport.h"
#include "table/GameBoardScene.h"
#include "terminal/TerminalGame.h"

namespace lumi::test {
namespace {

using terminal::TerminalGame;
namespace keys = terminal::keys;

// Stands in for the lobby behind the terminal game, with 10000 chips, three cookies and a log of
// the ads asked for. The cases change and read these members directly, so a purse or a cookie jar
// can be emptied between two keys and the game's next question gets the new value.
class FakeLobby : public test::QuietLobby {
 public:
  FakeLobby() : QuietLobby(10000) {}
  // The test sees the count before the decrement: from 3 the first three calls succeed and the
  // fourth fails. With cookies set to 0 the very first call is refused.
  bool useCookie() override { return cookies-- > 0; }
  // The ads asked for; with realAds the game's own lobby shows them.
  void viewAd(int reason) override {
    // Recorded before the flag is looked at, so a case can check the request even when no ad is
    // shown.
    ads.push_back(reason);
    if (realAds) TablesHost::Instance().viewAd(reason);
  }
  int cookies = 3;
  std::vector<int> ads;
  bool realAds = false;
};

// Drives the game without a window or real time: keys go in through key(), time moves only in
// run(), and screen() turns the result into text to search. A key's effect that needs frames is
// not visible until run() or until() has been called.
class TerminalGameTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The seats and cards from a seed of the fixture's own, whatever drew from
    // the clock's generator before: the cases walk a deal where the bots open.
    Game::random().setSeed(2);
    // The scenes the terminal opens, as the game registers them.
    GameBoardScene::Register();
    Cashier::Register();
    TournamentLobby::Register();
    game = std::make_unique<TerminalGame>(lobby);
    // Reads the chips at each call rather than once, so a case that sets lobby.chips after SetUp
    // is judged by its own figure.
    game->bankroll = [this] { return lobby.chips; };
    // Pays the chips still on the table back to the lobby and returns the amount. The wallet's
    // table chips are zeroed in the same step, or a second call would pay them again. Leaving with
    // $500 takes a lobby of 9500 back to 10000.
    game->tableLeft = [this] {
      const int64_t back = Wallet::Current().chipsOnTable();
      lobby.chips += back;
      Wallet::Current().tableChips(0);
      return back;
    };
  }
  void TearDown() override {
    // The game goes before the base fixture takes down the world it ran in.
    game.reset();
    WorldTest::TearDown();
  }
  std::string screen(int cols = 100, int rows = 30) const { return game->render(cols, rows).text(); }
  // Steps a thirtieth of a second per frame, so 30 frames make one second. The clock is advanced
  // by the same step before the frame runs, which keeps waits measured on the clock in line with
  // those that add up frame times.
  void run(int count) {
    for (int i = 0; i < count; ++i) {
      clock->Advance(1.0f / 30.0f);
      game->frame(1.0f / 30.0f);
    }
  }
  // Tests the condition before each frame, so one that already holds costs no time. The default
  // limit of 3000 frames is 100 seconds of game time. On success done() is called twice with no
  // frame between, so a condition that also presses keys must still hold the second time.
  bool until(const std::function<bool()>& done, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames && !done(); ++i) run(1);
    return done();
  }
  // Replaces the history file of one day, creating the folder when needed. Binary mode keeps the
  // line ends as given, and the unnamed stream closes at the end of its statement, so the file is
  // complete before the game reads it.
  void writeDay(const std::string& day, const std::string& text) {
    std::filesystem::create_directories(review::HistoryFolder());
    std::ofstream(review::HistoryFolder() / ("hands-" + day + ".txt"), std::ios::binary) << text;
  }
  // Matches the plain text of a 100 by 30 grid. A sentence that wraps onto a second row is not
  // found whole, so callers look for a piece that stays on one row.
  bool has(const std::string& text) const { return screen().find(text) != std::string::npos; }
  // The screen's row that holds text; "" when none does.
  std::string rowWith(const std::string& text) const {
    const std::string all = screen();
    const size_t at = all.find(text);
    if (at == std::string::npos) return "";
    // When the text is on the first row, rfind gives npos and adding 1 wraps it to 0, the start of
    // the string. A last row without a line end works too: the length then runs past the end and
    // substr stops there.
    const size_t start = all.rfind('\n', at) + 1;
    return all.substr(start, all.find('\n', at) - start);
  }
  // No message waits to be read at the table.
  bool alertsClear() const { return screen().find("Enter OK") == std::string::npos; }
  // The order matters: the table's game is asked only once there is a table. A finished hand does
  // not count as her turn, even if the game still reports that it waits for her.
  bool heroToAct() const { return game->atTable() && game->game()->waitingForHero() && !Game::shared().handOver; }

  // Declared before the game that is built on it, so it is destroyed after it.
  FakeLobby lobby;
  std::unique_ptr<TerminalGame> game;
};

TEST_F(TerminalGameTest, ATerminalTooSmallSaysTheSizeItNeeds) {
  const std::string text = screen(60, 20);
  EXPECT_NE(text.find("The table needs a terminal of at least 80 × 24."), std::string::npos) << text;
  EXPECT_NE(text.find("This one is 60 × 20: make it larger."), std::string::npos) << text;
  // The message replaces the whole picture, and nothing of the lobby's list is drawn around it.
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
  // Too little for table 3, and set after SetUp to show that the check uses the current bankroll.
  // A refusal must leave the chips untouched.
  lobby.chips = 100;
  game->key('3');
  EXPECT_FALSE(game->atTable());
  EXPECT_EQ(lobby.chips, 100);
  const std::string text = screen();
  EXPECT_NE(text.find("Your bankroll is not large enough to join this table."), std::string::npos) << text;
  EXPECT_NE(text.find("Visit the Cashier (C in the lobby) to add"), std::string::npos) << text;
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
  ASSERT_TRUE(until([&] { return !Game::shared().handOver && game->game()->determineActionsN != 0; }));
  ASSERT_FALSE(heroToAct());
  {
    // All three keys come while a bot is to act: C must not be stored, R must not stage a raise
    // and 5 must not start an amount.
    game->key('c');
    game->key('r');
    game->key('5');
    EXPECT_EQ(screen().find("RAISE TO"), std::string::npos);
    EXPECT_EQ(screen().find("Raise to:"), std::string::npos);
  }
  // Stops at the end of the hand as well, so a hand that ends without her fails at the next line
  // instead of running out the frames.
  ASSERT_TRUE(until([&] { return heroToAct() || Game::shared().handOver; }));
  ASSERT_TRUE(heroToAct()) << "her first decision of the first hand";
  // The C pressed before her turn was not kept for it.
  run(60);
  // Two seconds later she is still to act and her pre-flop actions are still empty. A stored C
  // would have been played by now.
  ASSERT_TRUE(heroToAct());
  ASSERT_EQ(game->game()->determineActionsStage, Game::PRE_FLOP);
  ASSERT_EQ(game->game()->playerPreflopActions, "");
  // The raise keys that follow need raising to be open to her, so this is checked before they are
  // pressed.
  ASSERT_TRUE(game->game()->raiseOptions(0).open);
  {
    // A typed amount past her stack is all in; Esc takes it back.
    game->key('a');
    for (char c : std::string("999999")) game->key(c);
    EXPECT_NE(screen().find("Raise to: 999999"), std::string::npos);
    game->key(keys::Enter);
    // A raise is named by her total for the betting round, not by the chips added. With $10
    // already in and $490 behind, all in would read $500.
    const int allIn = game->game()->investmentInStage[0] + game->game()->stack(0);
    EXPECT_NE(screen().find("RAISE TO $" + std::to_string(allIn)), std::string::npos) << screen();
    game->key(keys::Escape);
    EXPECT_EQ(screen().find("RAISE TO"), std::string::npos);
    EXPECT_TRUE(game->atTable()) << "Esc with a raise staged only takes the raise back";
  }
  // Check or call to the end of the hand.
  const int handsBefore = game->game()->handsCompleted();
  // Answers each of her turns with C until the count of finished hands rises. The limit is 200
  // seconds of game time, since the bots' turns take frames as well.
  ASSERT_TRUE(until([&] {
    if (heroToAct()) game->key('c');
    return game->game()->handsCompleted() > handsBefore;
  }, 6000));
  // A hand to the end leaves its result on the board.
  const std::string text = screen();
  // The short forms match both "You win" and a bot's "wins", and likewise for "take", so it does
  // not matter who gets the pot.
  EXPECT_TRUE(text.find(" win") != std::string::npos || text.find(" take") != std::string::npos) << text;
}

// The help line's first entry: what C does now.
std::string helpLine(const std::string& screen) { return screen.substr(screen.rfind('\n', screen.size() - 2) + 1); }

TEST_F(TerminalGameTest, ARaiseBelongsToItsDecisionAndTheTableShowsThePotAndWhoseTurnItIs) {
  game->key('1');
  ASSERT_TRUE(game->atTable());
  run(5);
  game->key('n');
  ASSERT_TRUE(until([&] { return heroToAct(); }));
  const std::string first = screen();
  EXPECT_NE(first.find("▶ You"), std::string::npos) << first;
  EXPECT_NE(first.find("YOUR TURN"), std::string::npos);
  const Game& table = *game->game();
  ASSERT_GE(table.currentPot, 15);
  EXPECT_NE(first.find("Pot $" + std::to_string(table.currentPot)), std::string::npos) << "the bets so far are in the pot";
  game->key('r');
  // minRaise is the step above the call level, not the total. A call level of 10 and a step of 10
  // would read "C raise to $20".
  const std::string staged = "C raise to $" + std::to_string(table.callLevel + table.raiseOptions(0).minRaise);
  EXPECT_NE(helpLine(screen()).find(staged), std::string::npos) << screen();
  game->key('c');
  // Every later decision, on later streets and hands, starts from a check or a call.
  const int handsBefore = game->game()->handsCompleted();
  int decisions = 0;
  bool sawThinking = false;
  ASSERT_TRUE(until([&] {
    // One picture is taken before any key, so the checks below see the decision as it was offered
    // and not what C made of it.
    const std::string now = screen();
    sawThinking = sawThinking || now.find("thinking…") != std::string::npos;
    if (heroToAct()) {
      ++decisions;
      EXPECT_EQ(now.find("RAISE TO"), std::string::npos) << now;
      // Searching backwards from position 0 can match only at the start, so this asks that the
      // help line begins with the C entry. The next check makes sure that the entry is not a raise
      // left over from an earlier decision.
      EXPECT_EQ(helpLine(now).rfind(" C ", 0), 0u) << now;
      EXPECT_EQ(helpLine(now).find("C raise to"), std::string::npos) << now;
      game->key('c');
    }
    if (game->game()->handsCompleted() > handsBefore && Game::shared().handOver) game->key('n');
    // Asks for two decisions besides the two hands, so the loop cannot pass without having checked
    // any help line.
    return game->game()->handsCompleted() >= handsBefore + 2 && decisions >= 2;
  }, 12000));
  EXPECT_TRUE(sawThinking) << "a bot's turn is marked in its seat";
}

TEST_F(TerminalGameTest, PresetsStageTheWindowsSizes) {
  game->key('1');
  ASSERT_TRUE(game->atTable());
  run(5);
  game->key('n');
  ASSERT_TRUE(until([&] { return heroToAct(); }));
  const Game& table = *game->game();
  const std::string min = "C raise to $" + std::to_string(table.callLevel + table.raiseOptions(0).minRaise);
  // All in is what lies behind plus what she has already bet in this round, the same total that
  // the help line names.
  const std::string allIn = "C raise to $" + std::to_string(table.stack(0) + table.investmentInStage[0]);
  struct Case {
    int key;
    std::string staged;
  } cases[] = {{'1', min}, {'4', allIn}, {'1', min}};
  // Key 1 comes again after 4 to show that a preset replaces the staged amount: the minimum must
  // return in full, neither added to the all-in nor held back by it.
  for (const Case& c : cases) {
    game->key(c.key);
    EXPECT_NE(helpLine(screen()).find(c.staged), std::string::npos) << char(c.key) << "\n" << screen();
  }
  // Digits are presets, not an amount, until A.
  EXPECT_EQ(screen().find("Raise to:"), std::string::npos);
  // The row of presets tells what each would bet.
  EXPECT_NE(screen().find("4 ALL IN " + allIn.substr(std::string("C raise to ").size())), std::string::npos) << screen();
  // Cutting the 11 characters of "C raise to " leaves only the amount, "$20" from "C raise to
  // $20", because the preset row names the bet without the verb.
  EXPECT_NE(screen().find("1 MIN " + min.substr(std::string("C raise to ").size())), std::string::npos);
}

TEST_F(TerminalGameTest, ABustedHeroSeesWhoWonAndHowToLeave) {
  game->key('1');
  ASSERT_TRUE(game->atTable());
  run(5);
  // Set before the deal, so that the hand starts with a stack small enough to be lost soon.
  game->game()->setStack(0, 10);
  game->key('n');
  // She may win with her last chips, so one hand is not enough. N deals again as long as she has
  // any, and the loop ends only when the hand is over, her stack is 0 and no new hand is being
  // started.
  ASSERT_TRUE(until([&] {
    if (heroToAct()) game->key('c');
    if (Game::shared().handOver && game->game()->stack(0) > 0 && game->game()->waitingForHero() == false) game->key('n');
    return Game::shared().handOver && game->game()->stack(0) == 0 && !game->game()->newHandBeingStarted;
  }, 20000));
  // Nearly seven seconds for the closing messages to reach the board after the last chips have
  // moved.
  run(200);
  const std::string text = screen();
  // Three wordings are accepted because the cards decide whether the pot is won, taken or divided
  // into a main and side pots.
  EXPECT_TRUE(text.find(" wins ") != std::string::npos || text.find(" takes ") != std::string::npos ||
              text.find("Main pot") != std::string::npos)
      << text;
  EXPECT_NE(text.find("Press N to leave the table."), std::string::npos) << text;
}

TEST_F(TerminalGameTest, TheLastHandsListTheFilesHandsAndReplayOneStreetByStreet) {
  writeDay("2026-12-24", test::sidePotHand(7));
  // Only the first 300 characters of a hand, so this file ends in the middle of it. The list must
  // still show the other day's hand and say where this one stopped.
  writeDay("2026-12-23", test::sidePotHand(5).substr(0, 300));
  game->key('h');
  ASSERT_NE(game->page(), nullptr);
  const std::string row = rowWith("#7");
  // All the parts are looked for in the one row of hand 7, so a figure that stands elsewhere on
  // the screen does not count.
  for (const char* part : {"Table 1", "+$100", "K♠ K♦", "pot $1200"}) EXPECT_NE(row.find(part), std::string::npos) << row;
  EXPECT_TRUE(has("hands-2026-12-23.txt stopped at line")) << screen();

  game->key(keys::Enter);
  EXPECT_TRUE(has("Replay of hand #7")) << screen();
  // What the replay must show at each stop: the street in its heading, the cards on the board, and
  // a line of the action. The turn expects the pre-flop heading, as earlier streets stay in the
  // log.
  struct Step {
    std::string street, board, line;
  } steps[] = {
      {"PRE-FLOP", "[  ] [  ] [  ] [  ] [  ]", "Player 1 raises $190 to $200 (all in)"},
      {"FLOP", "[9♥] [8♦] [2♣] [  ] [  ]", "You call $490"},
      {"TURN", "[9♥] [8♦] [2♣] [J♣] [  ]", "— PRE-FLOP —"},
      {"RIVER", "[9♥] [8♦] [2♣] [J♣] [4♠]", "Player 2 raises $300 to $500 (all in)"},
      {"SHOWDOWN", "[9♥] [8♦] [2♣] [J♣] [4♠]", "You collect $600 from side pot 1"},
  };
  // The checks run before N, so the first pass sees the replay as it opens. The last N is pressed
  // at the showdown, where no street is left, and the showdown must stay on screen.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.street);
    EXPECT_NE(rowWith("Replay of hand #7").find(step.street), std::string::npos) << screen();
    EXPECT_TRUE(has(step.board)) << screen();
    EXPECT_TRUE(has(step.line)) << screen();
    // The others' cards stay face down until the showdown shows them.
    EXPECT_EQ(rowWith("Player 1 ").find("[A♠][A♥]") != std::string::npos, step.street == "SHOWDOWN") << screen();
    // Compares two truths, so it fails both ways: when a collect line shows before the showdown
    // and when it is missing at it.
    EXPECT_EQ(has("collect"), step.street == "SHOWDOWN") << screen();
    game->key('n');
  }
  EXPECT_TRUE(has("Player 1 collects $600 from the main pot"));
  // Esc goes back one level at a time: from the replay to the list, then from the list to the
  // lobby, where page() is null.
  game->key(keys::Escape);
  EXPECT_TRUE(has("Last Hands"));
  game->key(keys::Escape);
  EXPECT_EQ(game->page(), nullptr);
  EXPECT_TRUE(has("Enter or 0-7 sit down"));

  // At the table H opens the same list, and Esc comes back to the table.
  game->key('1');
  ASSERT_TRUE(game->atTable());
  run(5);
  game->key('h');
  EXPECT_TRUE(has("Last Hands")) << screen();
  game->key(keys::Escape);
  EXPECT_TRUE(has("Table 1  ·  Blinds"));
  EXPECT_TRUE(game->atTable());
}

TEST_F(TerminalGameTest, TheStatisticsShowTheFiguresOfTheHandsPlayed) {
  game->key('s');
  EXPECT_TRUE(has("No hands played yet.")) << screen();
  EXPECT_TRUE(has("Your chips show here once you play."));
  game->key(keys::Escape);

  writeDay("2026-12-24", test::sidePotHand(7));
  // The page was closed while the file was written, and opening it again must bring in the new
  // hand.
  game->key('s');
  const std::pair<const char*, const char*> figures[] = {
      {"Hands played", "1"}, {"Won at showdown", "1"}, {"Won without showdown", "0"}, {"Biggest pot won", "$1200"},
      {"Table 1  ·  1 hand", "+$100"}, {"VPIP", "-"}};
  for (const auto& [name, value] : figures) {
    const std::string row = rowWith(name);
    // The figures stand at the left, so the rest of the row is cut off to keep a number printed
    // there from passing for the value. The cut counts bytes, not columns, and a sign such as "·"
    // takes two.
    const std::string left = row.substr(0, std::min<size_t>(row.size(), 38));
    // The space before the value keeps "1" from matching the end of a longer number such as 21.
    EXPECT_NE(left.find(std::string(" ") + value), std::string::npos) << name << ": " << row;
  }
}

// The cashier is the game's own: a pack through the local store's
// confirmation, and the dice after the local ad has played to its end.
TEST_F(TerminalGameTest, TheCashierSellsAPackThroughTheStoreAndRollsTheDiceAfterTheAd) {
  Settings::Override(LocalRewardedAds::LOAD_SECONDS, "0");
  Settings::Override(LocalRewardedAds::AD_SECONDS, "3");
  Settings::Override(LocalPurchases::PROCESSING_SECONDS, "1");
  // Turns seconds into frames with one to spare, so that a deadline is passed and not just
  // reached: 0.5 gives 16 frames and 3.5 gives 106.
  const auto seconds = [&](float s) { run(static_cast<int>(s * 30) + 1); };
  // The cashier pays into the game's own bankroll, not the fake lobby's chips, so all the sums
  // here are measured from this figure.
  const int64_t before = Bankroll::ReturnBankroll();
  game->key('c');
  seconds(1);
  EXPECT_TRUE(has("Bankroll: " + std::to_string(before) + " chips")) << screen();
  EXPECT_NE(rowWith("1  15K CHIPS").find("2  150K CHIPS"), std::string::npos) << screen();

  // Esc at the store's confirmation cancels; Enter buys.
  game->key('1');
  seconds(0.5f);
  EXPECT_TRUE(has("Confirm purchase")) << screen();
  EXPECT_TRUE(has("Test purchase: nothing is charged."));
  game->key(keys::Escape);
  seconds(0.5f);
  EXPECT_FALSE(has("Confirm purchase")) << screen();
  // A cancelled purchase must leave the bankroll as it was, so the sum checked after the second
  // try holds one pack only.
  EXPECT_EQ(Bankroll::ReturnBankroll(), before);
  game->key('1');
  seconds(0.5f);
  game->key(keys::Enter);
  EXPECT_TRUE(has("Processing…")) << screen();
  // The chips come only after the processing time, set to one second above. Ten seconds are
  // allowed for it.
  ASSERT_TRUE(until([&] { return has("15000 chips have been added to your bankroll."); }, 300)) << screen();
  EXPECT_EQ(Bankroll::ReturnBankroll(), before + 15000);
  game->key(keys::Enter);
  seconds(1);
  EXPECT_FALSE(has("have been added")) << screen();
  EXPECT_NE(game->page(), nullptr) << "the alert's key stays with the alert";

  // The ad, to its end; the first roll comes with its intro.
  game->key('d');
  seconds(0.5f);
  EXPECT_TRUE(has("Local test ad")) << screen();
  game->key('1');  // the ad holds the keys
  EXPECT_FALSE(has("Confirm purchase"));
  // With the half second already played this passes the three seconds of the ad, so the reward is
  // earned before Esc closes it.
  seconds(3.5f);
  EXPECT_TRUE(has("Reward earned")) << screen();
  game->key(keys::Escape);
  seconds(0.5f);
  EXPECT_TRUE(has("Roll the Dice")) << screen();
  game->key(keys::Enter);
  ASSERT_TRUE(until([&] { return has("You rolled "); }, 30 * 30)) << screen();
  const std::string rolled = rowWith("You rolled ");
  // The number starts two characters after the colon, and stoi stops at the first character that
  // is not a digit.
  const size_t at = rolled.find(": ") + 2;
  const int pips = std::stoi(rolled.substr(at));
  EXPECT_GE(pips, 2);
  EXPECT_LE(pips, 12);
  // Each pip is worth 100 chips, so a roll of 7 must announce 700.
  EXPECT_NE(rolled.find(std::to_string(pips * 100) + " chips"), std::string::npos) << rolled;
  // The roll is announced before the chips have to be there, so the bankroll is waited for. A roll
  // of 7 must bring it to 15700 above the start.
  ASSERT_TRUE(until([&] { return Bankroll::ReturnBankroll() == before + 15000 + pips * 100; }, 30 * 30))
      << Bankroll::ReturnBankroll();

  game->key(keys::Escape);
  seconds(0.5f);
  EXPECT_EQ(game->page(), nullptr);
  EXPECT_TRUE(has("Enter or 0-7 sit down")) << screen();
}

// The tournament edition: the game's tournament lobby, a tournament's table
// here with its stats bar, and after a bust the place in the lobby.
TEST_F(TerminalGameTest, TheTournamentEditionEntersATournamentAndShowsThePlaceAfterABust) {
  Device::SetApplicationIdentifier(AppConfig::ANDROID_MTT);
  // The identifier is shared by the whole program. Restoring it in a destructor also works when an
  // ASSERT leaves the case early, and later cases get the classic edition again.
  struct Restore {
    ~Restore() { Device::SetApplicationIdentifier(AppConfig::ANDROID_CLASSIC); }
  } restore;
  run(3);
  EXPECT_TRUE(has("Tournaments")) << screen();
  EXPECT_NE(rowWith("1  100-Player Tournament").find("1  100-Player Tournament"), std::string::npos) << screen();
  EXPECT_TRUE(has("Entry: 1000 chips"));
  EXPECT_FALSE(has("Grandma")) << "no cash tables in this edition";

  // The entry asks first, and Enter answers it.
  game->key('1');
  run(2);
  EXPECT_TRUE(has("Enter the 100-Player Tournament?")) << screen();
  // The key alone costs nothing. The entry of 1000 is taken when Enter confirms.
  EXPECT_EQ(lobby.chips, 10000);
  game->key(keys::Enter);
  run(2);
  ASSERT_TRUE(game->atTable()) << screen();
  EXPECT_EQ(lobby.chips, 10000 - 1000);
  run(5);
  const std::string table = screen();
  EXPECT_NE(table.find("Blinds: 1 / 2"), std::string::npos) << table;
  EXPECT_NE(table.find("Blinds Increase In: "), std::string::npos) << table;
  EXPECT_NE(rowWith("You ").find("│ You "), std::string::npos);
  EXPECT_EQ(table.find('$'), std::string::npos) << "tournament chips are not dollars\n" << table;

  // A move to another table replaces this one once it has gone.
  const std::string before = table.substr(0, table.find("│ You "));
  run(40);  // a table opens at most once a second
  Tournament::joinNewTable();
  run(3);
  ASSERT_TRUE(game->atTable());
  const std::string after = screen();
  // The text above her own seat holds the opponents, so the same text after the move would mean
  // that the old table is still shown.
  EXPECT_NE(after.substr(0, after.find("│ You ")), before) << "other opponents sit at the new table\n" << after;
  EXPECT_TRUE(has("Blinds Increase In: ")) << screen();

  // She goes out: the table says so, and the lobby gives her place.
  game->game()->setStack(0, 2);
  // Her stack is held by the table and by the tournament. Both are set to 2, one big blind at 1 /
  // 2, so that they agree when the next hand begins.
  Tournament::playerStack() = 2;
  game->key('n');
  // Alerts are closed first because they hold the keys. On her turn 4 stages all in and C plays
  // it, and N is pressed only while the help line offers the next hand. This repeats for as long
  // as she survives.
  ASSERT_TRUE(until([&] {
    if (!alertsClear()) game->key(keys::Enter);
    if (heroToAct()) game->key('4'), game->key('c');
    if (helpLine(screen()).find("N next hand") != std::string::npos) game->key('n');
    return Game::shared().handOver && game->game()->stack(0) == 0 && has("Press N to leave");
  }, 30000)) << screen();
  game->key('n');
  ASSERT_TRUE(until([&] { return !game->atTable(); }, 300));
  run(5);
  // Either heading will do, since how far she gets is up to the cards, but the line with her place
  // is required under both.
  EXPECT_TRUE(has("Tournament Over") || has("Congratulations!")) << screen();
  EXPECT_TRUE(has("You wound up placing ")) << screen();
  game->key('2');  // the result holds the keys
  EXPECT_FALSE(game->atTable());
  game->key(keys::Enter);
  run(3);
  EXPECT_FALSE(has("You wound up placing")) << screen();
  EXPECT_FALSE(Tournament::tournamentIsActive());
  EXPECT_FALSE(has("You are playing"));
}

TEST_F(TerminalGameTest, GrandmaWithoutCookiesOffersTheAdForThem) {
  lobby.cookies = 0;
  game->key('0');
  EXPECT_FALSE(game->atTable());
  EXPECT_TRUE(has("Grandma has no cookies left.")) << screen();
  EXPECT_TRUE(has("Enter WATCH AN AD"));
  game->key(keys::Enter);
  // The whole list is compared, so exactly one ad may be asked for, and for this reason. realAds
  // is off here, so the request is recorded and nothing plays.
  EXPECT_EQ(lobby.ads, std::vector<int>{AdManager::AD_FOR_COOKIES});
}

TEST_F(TerminalGameTest, TheFreerollIsEnteredByWatchingTheLocalAd) {
  Device::SetApplicationIdentifier(AppConfig::ANDROID_MTT);
  struct Restore {
    ~Restore() { Device::SetApplicationIdentifier(AppConfig::ANDROID_CLASSIC); }
  } restore;
  Settings::Override(LocalRewardedAds::LOAD_SECONDS, "0");
  Settings::Override(LocalRewardedAds::AD_SECONDS, "3");
  Economy::Install();
  // Sends the request on to the game's own lobby, so that the ad really plays and its reward can
  // open the table.
  lobby.realAds = true;
  run(30);
  game->key('0');
  run(5);
  EXPECT_TRUE(has("Local test ad")) << screen();
  game->key(keys::Escape);  // closed early: no reward, no table
  run(5);
  EXPECT_FALSE(game->atTable());
  EXPECT_FALSE(Tournament::tournamentIsActive());
  // Another second goes by before the second try, as a table opens at most once a second.
  run(30);
  game->key('0');
  run(5);
  ASSERT_TRUE(has("Reward in ")) << screen();
  // Four seconds, longer than the three of the ad. The table still waits for Esc to close the ad.
  run(4 * 30);
  EXPECT_TRUE(has("Reward earned")) << screen();
  game->key(keys::Escape);
  ASSERT_TRUE(until([&] { return game->atTable(); }, 60)) << screen();
  EXPECT_EQ(Tournament::activeTournamentNum(), 0);
  run(3);
  EXPECT_TRUE(has("Place 50 / 50")) << screen();
}

// An alert closing or a reward paid reloads the scene under the terminal;
// the table it shows is not part of it.
TEST_F(TerminalGameTest, TheTableStaysThroughASceneReload) {
  // Makes sure that there is a scene for the reload below to work on.
  terminal::TerminalGame::EnsureLobbyScene();
  game->key('1');
  ASSERT_TRUE(game->atTable());
  run(5);
  SceneStack::ReloadScene();
  run(5);
  ASSERT_TRUE(game->atTable());
  // Dealing a hand and reaching her turn shows that the table still runs after the reload and is
  // not merely drawn.
  game->key('n');
  ASSERT_TRUE(until([&] { return heroToAct(); }));
  EXPECT_TRUE(has("YOUR TURN")) << screen();
}

TEST_F(TerminalGameTest, LeavingBetweenHandsGoesBackToTheLobbyWithTheChips) {
  game->key('1');
  ASSERT_TRUE(game->atTable());
  run(5);
  EXPECT_EQ(lobby.chips, 9500);
  game->key(keys::Escape);
  // Leaving takes some frames, so the table is waited for. Only then have the $500 gone through
  // tableLeft back to the lobby.
  ASSERT_TRUE(until([&] { return !game->atTable(); }, 100));
  EXPECT_EQ(lobby.chips, 10000);
  EXPECT_NE(screen().find("You left Table 1 with $500."), std::string::npos) << screen();
}

}  // namespace
}  // namespace lumi::test
