// Opening a table, blind doubling, what follows a hand, replays, leaving.
#include "TableFixture.h"
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "support/MemoryWallet.h"
#include "support/EditHand.h"

namespace lumi::test {
namespace {

// Plays whole hands on a headless table and checks what the game leaves behind between them:
// stacks, controls, saved preferences and calls to its host. A cash test seats stacks with open,
// starts a hand, acts for the hero and runs frames until the hand is counted as completed. A
// replay is entered through the action control, then waits until ReplayStarted lets it play. The
// tests read the game both through the table and through Game::shared(). The tournament fixture at
// the end builds its table around a stub that counts the calls it gets.
constexpr std::array<int, 6> SIX = {1000, 1000, 1000, 1000, 1000, 1000};

// Host and wallet are one object, so a buy-in shows up directly in lobby.chips. The calls a test
// asks about are counted or listed, and cookies and username are set by the test beforehand.
class Lobby : public TableHost, public MemoryWallet {
 public:
  bool hasInitialScene() const override { return true; }
  TableWallet& wallet() override { return *this; }
  // A successful call spends one cookie. At zero it returns false and leaves the count alone, so
  // the number can't go negative.
  bool useCookie() override { return cookies > 0 ? (--cookies, true) : false; }
  void offerCookieAd() override { ++cookieAdOffers; }
  void showLobbyAlert(const std::string& text, bool reload) override {
    // The reload flag is folded into the text, so one string comparison checks both.
    alerts.push_back(text + (reload ? " [reload]" : ""));
  }
  void pushGameBoard() override { ++boardsPushed; }
  void hideLeagueRanking() override {}
  void viewAd(int reason) override { ads.push_back(reason); }
  void promptToDoubleLeaguePoints() override { ++doublePrompts; }
  std::optional<std::string> leagueUsername() const override { return username; }

  int cookies = 0, cookieAdOffers = 0, boardsPushed = 0, doublePrompts = 0;
  std::vector<std::string> alerts;
  std::vector<int> ads;
  std::optional<std::string> username;
};

class TableLife : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    // The base SetUp has to run first, because it creates the table whose game is given the host
    // here. The game keeps a plain pointer to lobby; TearDown drops the table before the fixture's
    // members are destroyed.
    game().setup().host = &lobby;
  }
  TableSetup fromLobby() {
    TableSetup setup;
    setup.host = &lobby;
    return setup;
  }
  // Hands where the hero calls down to a showdown.
  void playToShowdown() {
    // startHand notes the number of completed hands, and both waits below compare against it. With
    // empty scripts the bots call every turn, so nobody folds and the cards are shown. If the hand
    // has already ended in heroCallsThrough, untilHandEnd succeeds at once.
    startHand();
    heroCallsThrough();
    ASSERT_TRUE(untilHandEnd());
  }
  Lobby lobby;
};

TEST_F(TableLife, OpeningATableTakesTheBuyIn) {
  // One chip short of table 3's buy-in of 5000: the request is refused with an alert and no board
  // is pushed. With exactly 5000 it succeeds and the whole bankroll moves to chips_on_table.
  lobby.chips = 4999;
  EXPECT_FALSE(Game::OpenTable(3, fromLobby()));
  EXPECT_EQ(lobby.alerts, std::vector<std::string>{std::string(Game::BANKROLL_TOO_SMALL) + " [reload]"});
  EXPECT_EQ(lobby.boardsPushed, 0);
  // Moves past the one second in which a further request is ignored, so the next result depends on
  // the chips alone.
  clock->Advance(2);
  lobby.chips = 5000;
  EXPECT_TRUE(Game::OpenTable(3, fromLobby()));
  EXPECT_EQ(lobby.chips, 0);
  EXPECT_EQ(prefs->GetInt("chips_on_table"), 5000);
  EXPECT_EQ(lobby.boardsPushed, 1);
  EXPECT_EQ(Game::shared().smallBlind, 50);
  EXPECT_EQ(Game::shared().bigBlind0, 100);
  // A second request within a second is ignored.
  clock->Advance(0.5);
  lobby.chips = 1000000;
  EXPECT_FALSE(Game::OpenTable(1, fromLobby()));
  EXPECT_EQ(Game::shared().tableNum, 3);
  // Grandma's table wants a cookie.
  clock->Advance(2);
  EXPECT_FALSE(Game::OpenTable(0, fromLobby()));
  EXPECT_EQ(lobby.cookieAdOffers, 1);
  clock->Advance(2);
  lobby.cookies = 1;
  EXPECT_TRUE(Game::OpenTable(0, fromLobby()));
  EXPECT_EQ(lobby.cookies, 0);
  // The cookie pays for this table: the bankroll is the same million as before the request.
  EXPECT_EQ(lobby.chips, 1000000);
}

TEST_F(TableLife, BlindsDoubleOnTheClockAtMostSixTimes) {
  prefs->SetInt("prefs_blinds", 2);
  lobby.chips = 100000;
  ASSERT_TRUE(Game::OpenTable(1, fromLobby()));
  open(SIX, 1);
  // At 599 seconds the hand still leaves the blinds at 5/10. One more second makes 600, and the
  // next hand brings 10/20.
  clock->Advance(599);
  playToShowdown();
  EXPECT_EQ(Game::shared().bigBlind, 10);
  clock->Advance(1);
  playToShowdown();
  EXPECT_EQ(Game::shared().smallBlind, 10);
  EXPECT_EQ(Game::shared().bigBlind, 20);
  EXPECT_EQ(view().alerts, std::vector<std::string>{"Blinds increasing to 10/20"});
  // smallBlind0 keeps the blind the table opened with, while smallBlind follows the doublings.
  EXPECT_EQ(Game::shared().smallBlind0, 5);
  // Sets the counter straight to its limit instead of playing through six doublings. Another
  // interval then passes, and the big blind has to stay at 20.
  Game::shared().blindIncreases = 6;
  clock->Advance(601);
  playToShowdown();
  EXPECT_EQ(Game::shared().bigBlind, 20);
}

TEST_F(TableLife, AfterAShowdownTheTableWaitsForTheHero) {
  open(SIX, 1);
  playToShowdown();
  EXPECT_TRUE(game().waitingToContinue);
  EXPECT_TRUE(game().waitingForNextHand());
  EXPECT_EQ(view().control(TableControl::NewHand), ControlState::Shown);
  EXPECT_EQ(view().control(TableControl::TableOverlay), ControlState::Hidden);
  EXPECT_FLOAT_EQ(view().tapHintOpacity, 0.49019608f);
  EXPECT_TRUE(game().replayOfferShowing());
  // Gives an automatic start ample time to happen; the count of completed hands must still be 1
  // afterwards.
  table->frames(300);
  EXPECT_EQ(game().handsCompleted(), 1);
}

TEST_F(TableLife, AFastForwardedFoldStartsTheNextHandByItself) {
  open(SIX, 1);
  // Dealer 2: seat 3 bets the flop and the others fold to it.
  for (int seat = 1; seat < Game::SEATS; ++seat)
    bot->plan(seat, {Game::CALL, seat == 3 ? Game::RAISE_POT : Game::FOLD});
  startHand();
  ASSERT_TRUE(untilHeroOrEnd());
  // Seat 5 has called by now and the hero folds. Seats 1 to 4 then use up their first script
  // entry, CALL, so the second entries fall on the flop: seat 3 bets, and 4, 5, 1 and 2 fold. The
  // hand ends without a showdown, which is why the table doesn't wait for a tap.
  game().FoldHand();
  game().FastForward();
  EXPECT_FALSE(view().animations);
  ASSERT_TRUE(untilHandEnd());
  EXPECT_FALSE(game().showdownSeen);
  EXPECT_FALSE(game().waitingToContinue);
  EXPECT_FALSE(game().waitingForNextHand());
  // Taken once the hand counts as completed, so the difference below covers just the pause and the
  // start of the next hand.
  const double paidAt = FrameLoop::Main().time();
  ASSERT_TRUE(table->runUntil([&] { return !Game::shared().handOver; }, 400));
  EXPECT_NEAR(FrameLoop::Main().time() - paidAt, 2.1, 0.05);  // 2 s, then the hand start's 0.1 s
  EXPECT_TRUE(view().animations);
}

TEST_F(TableLife, ReplaysCostAGemAndDealTheSameHandAgain) {
  prefs->SetInt("REPLAY_GEMS", 3);
  prefs->SetInt("REPLAY GEM INIT", 1);
  open(SIX, 1);
  playToShowdown();
  // These are copies, not references; the replay overwrites the game's own fields, and the
  // comparisons need the values of the real hand. The stacks are kept from both ends of it,
  // because the replay starts from before and the next real hand from after.
  const auto hole = game().holeCards;
  const auto board = game().publicCards;
  const int dealer = game().dealerIndex;
  const auto before = game().stacksBeforeLastHand;
  const auto after = view().stacks;
  ASSERT_TRUE(game().replayOfferShowing());
  // A replay doesn't go through startHand, so the mark is set by hand. Without it the count of 1
  // would already exceed the old mark of 0, and heroCallsThrough would take the replay for
  // finished before it began.
  markHandStart();
  game().TakeAction();  // the action control carries the replay offer
  EXPECT_EQ(prefs->GetInt("REPLAY_GEMS"), 2);
  EXPECT_TRUE(game().replayingHand);
  EXPECT_EQ(view().stacks, before);
  // The replay stops here with its cards in place, so hole cards and dealer can be compared before
  // anyone acts. The board can be compared only once the hand has been played out.
  ASSERT_TRUE(table->runUntil([&] { return view().control(TableControl::StartReplay) == ControlState::Shown; }, 50));
  EXPECT_EQ(game().holeCards, hole);
  EXPECT_EQ(game().dealerIndex, dealer);
  game().ReplayStarted();
  heroCallsThrough();
  EXPECT_EQ(game().publicCards, board);
  // The next hand puts the real stacks back.
  startHand();
  EXPECT_FALSE(game().replayingHand);
  for (int seat = 0; seat < Game::SEATS; ++seat)
    EXPECT_EQ(game().stacksBeforeLastHand[static_cast<size_t>(seat)], after[static_cast<size_t>(seat)]);

  // Without gems a replay asks for an ad first.
  heroCallsThrough();
  prefs->SetInt("REPLAY_GEMS", 0);
  // The offer is made anew so that it reflects the empty gem count: the ad version appears in
  // place of the plain one.
  game().offerReplay();
  EXPECT_EQ(view().control(TableControl::ReplayAdOffer), ControlState::Shown);
  game().TakeAction();
  EXPECT_EQ(lobby.ads, std::vector<int>{Game::AD_FOR_REPLAY});
  EXPECT_FALSE(game().replayingHand);
  // The reward lifts the count from 0 to 5 and turns the ad offer back into a replay offer; it
  // doesn't start the replay itself.
  game().replayAdRewarded();
  EXPECT_EQ(prefs->GetInt("REPLAY_GEMS"), 5);
  EXPECT_EQ(view().control(TableControl::ReplayOffer), ControlState::Shown);
}

TEST_F(TableLife, LosingAReplayLeadsBackToTheRealStacks) {
  prefs->SetInt("REPLAY_GEMS", 3);
  // With two stacks the button moves from seat 3 to seat 0, so the hero posts the small blind and
  // acts first. Her fold ends the real hand before seat 3 has a turn, which leaves its ALL_IN for
  // the replay.
  open({1000, 0, 0, 1000, 0, 0}, 3);
  bot->plan(3, {Game::ALL_IN, Game::ALL_IN});
  // The opponent holds aces; the hero's deuce-seven loses whatever she does.
  startHand({"7c", "2d", "4s", "5s", "6s", "8s", "Ac", "Ad", "9h", "9d", "Js", "Qh", "3c", "Kd", "Th", "8c", "4h"});
  ASSERT_TRUE(untilHeroOrEnd());
  game().FoldHand();  // the real hand: she folds her blind
  ASSERT_TRUE(untilHandEnd());
  const auto real = view().stacks;
  ASSERT_GT(real[0], 0);
  markHandStart();
  game().TakeAction();  // replay
  ASSERT_TRUE(table->runUntil([&] { return view().control(TableControl::StartReplay) == ControlState::Shown; }, 50));
  game().ReplayStarted();
  heroCallsThrough();  // this time she calls it off and loses everything
  // The replay's bust is said, and the table is back to what is really hers.
  EXPECT_EQ(game().leaveText(), Game::LOST_REPLAY_TEXT);
  EXPECT_EQ(view().stacks, real);
  EXPECT_EQ(view().handSummary, Game::ReplayOverText(real[0]));
  EXPECT_EQ(prefs->GetInt("chips_on_table"), real[0]);
  // After a lost replay this leads on to the next real hand instead of closing the table; the wait
  // below sees that hand begin.
  game().LeaveTableImmediately();
  EXPECT_FALSE(view().closed);
  ASSERT_TRUE(table->runUntil([&] { return !Game::shared().handOver; }, 30));
  EXPECT_EQ(game().stacksBeforeLastHand, real);
}

// Heads-up, the hero on the button against seat 3's aces. Really she folds
// her small blind; replayed, she calls it down and loses 10.
TEST_F(TableLife, AReplayOfAReplayKeepsTheRealStacks) {
  prefs->SetInt("REPLAY_GEMS", 3);
  open({1000, 0, 0, 1000, 0, 0}, 3);
  startHand({"7c", "2d", "4s", "5s", "6s", "8s", "Ac", "Ad", "9h", "9d", "Js", "Qh", "3c", "Kd", "Th", "8c", "4h"});
  ASSERT_TRUE(untilHeroOrEnd());
  game().FoldHand();
  ASSERT_TRUE(untilHandEnd());
  const auto real = view().stacks;
  ASSERT_EQ(real[0], 995);
  // The second round is the real check. Each replay costs the hero 10, from 1000 to 990; if the
  // first had stored its own result as the real one, the stacks after it would no longer show 995.
  for (int replay = 1; replay <= 2; ++replay) {
    SCOPED_TRACE(replay);
    markHandStart();
    game().TakeAction();  // the replay offer
    ASSERT_TRUE(
        table->runUntil([&] { return view().control(TableControl::StartReplay) == ControlState::Shown; }, 50));
    game().ReplayStarted();
    heroCallsThrough();
    EXPECT_EQ(view().boardMessage, "Player 3 wins $20 with\nA Pair of Aces");  // the replay: she called and lost
    EXPECT_EQ(view().stacks, real);
    EXPECT_EQ(prefs->GetInt("chips_on_table"), 995);  // a replay's chips are not hers
  }
  startHand();  // the next real hand
  EXPECT_FALSE(game().replayingHand);
  EXPECT_EQ(game().stacksBeforeLastHand, real);
  EXPECT_EQ(prefs->GetInt("chips_on_table"), view().stacks[0]);  // her big blind has gone in
}

TEST_F(TableLife, AReplayEndsEvenWhenReplaysAreSwitchedOffMeanwhile) {
  prefs->SetInt("REPLAY_GEMS", 3);
  open(SIX, 1);
  playToShowdown();
  markHandStart();
  game().TakeAction();
  ASSERT_TRUE(table->runUntil([&] { return view().control(TableControl::StartReplay) == ControlState::Shown; }, 50));
  AppConfig::params().allowReplays = false;  // a parameter reply arrives during the replay
  game().ReplayStarted();
  heroCallsThrough();
  EXPECT_FALSE(game().replayingHand);
  // Keeps the replay's card order. If the replay state survived its end, the next hand would use
  // this order again.
  const auto shuffled = game().deck->possibleCards0;
  startHand();
  EXPECT_NE(game().deck->possibleCards0, shuffled);  // a fresh shuffle, not the replay's again
}

TEST_F(TableLife, ChangingTheNumberOfOpponentsMidTableMovesNoChips) {
  open(SIX, 1);
  playToShowdown();
  prefs->SetInt("prefs_opponents", 1);  // the options screen, between hands
  playToShowdown();
  int total = 0;
  for (int chips : view().stacks) total += chips;
  EXPECT_EQ(total, 6000);
  EXPECT_EQ(game().conservationFaults(), 0);
}

// What the lobby would find in the preference file if the process were
// killed now.
TEST_F(TableLife, TheHerosTableChipsAreSavedAsTheyMove) {
  const auto file = dir->path() / "prefs";
  Prefs::Use(std::make_shared<Prefs>(file));
  Prefs::Current().SetInt("REPLAY_GEMS", 3);
  // Opens the file afresh on each call, so it sees what has been written and not what the running
  // game holds in memory. The default of -1 tells a missing key from a stack of 0.
  const auto onDisk = [&] { return Prefs(file).GetInt("chips_on_table", -1); };
  open(SIX, 2);  // dealer 3: the hero opens
  startHand();
  ASSERT_TRUE(untilHeroOrEnd());
  view().setHeroPush(40);
  game().TakeAction();
  ASSERT_TRUE(table->runUntil([&] { return game().acted[0]; }, 30));
  // The raise of 40 has left her stack of 1000 and is saved in the middle of the hand, before the
  // pot is decided.
  EXPECT_EQ(onDisk(), 960);
  heroCallsThrough();
  ASSERT_TRUE(untilHandEnd());
  const int real = view().stacks[0];
  EXPECT_EQ(onDisk(), real);
  // A replay's chips are never written.
  game().TakeAction();
  ASSERT_TRUE(table->runUntil([&] { return view().control(TableControl::StartReplay) == ControlState::Shown; }, 50));
  game().ReplayStarted();
  heroCallsThrough();
  EXPECT_EQ(onDisk(), real);
}

TEST_F(TableLife, LeavingWithChipsInPlayAsksFirst) {
  lobby.username = "hero";
  open(SIX, 2);  // dealer 3: the hero opens
  startHand();
  ASSERT_TRUE(untilHeroOrEnd());
  view().setHeroPush(40);
  game().TakeAction();
  ASSERT_TRUE(table->runUntil([&] { return game().acted[0]; }, 30));
  // She has 40 in the pot and hasn't folded, so this only raises the question; the table closes
  // when the confirmation is pressed.
  game().LeaveTable();
  ASSERT_EQ(view().confirmations.size(), 1u);
  EXPECT_EQ(view().confirmations[0].text, Game::LEAVE_WARNING);
  EXPECT_EQ(view().confirmations[0].button, "Leave Anyways");
  EXPECT_FALSE(view().closed);
  view().pressConfirmation();
  EXPECT_TRUE(view().closed);
  EXPECT_EQ(lobby.doublePrompts, 1);
}

// The hero opens from outside the blinds and folds, so she has no stake left in the hand and the
// table closes at once.
TEST_F(TableLife, LeavingAfterFoldingDoesNotAsk) {
  open(SIX, 2);
  startHand();
  ASSERT_TRUE(untilHeroOrEnd());
  game().FoldHand();
  game().LeaveTable();
  EXPECT_TRUE(view().confirmations.empty());
  EXPECT_TRUE(view().closed);
}

TEST_F(TableLife, WinningEveryChipEndsTheTable) {
  // The button moves to seat 3, which shoves its 100 first; the hero calls with aces and ends on
  // 1000 + 100 = 1100. No opponent has chips left, so the table offers to leave rather than to
  // continue.
  open({1000, 0, 0, 100, 0, 0}, 0);
  bot->plan(3, {Game::ALL_IN});
  startHand({"Ac", "Ad", "4s", "5s", "6s", "8s", "7c", "2d", "9h", "9d", "Js", "Qh", "3c", "Kd", "Th", "8c", "4h"});
  heroCallsThrough();
  EXPECT_EQ(view().stacks[0], 1100);
  EXPECT_EQ(game().leaveText(), Game::WON_TEXT);
  EXPECT_EQ(view().control(TableControl::Leave), ControlState::Shown);
  EXPECT_FALSE(game().waitingToContinue);
  EXPECT_EQ(prefs->GetInt("chips_on_table"), 1100);
}

TEST_F(TableLife, LeaguePointsForAWinWithAUsername) {
  lobby.username = "hero";
  // Starts at a value no total here can have, so a missing call stands out.
  int64_t sent = -1;
  struct Sender final : LeaguePointsSender {
    int64_t* sent;
    explicit Sender(int64_t* s) : sent(s) {}
    void sendLeaguePoints(int64_t total) override { *sent = total; }
  };
  Session::Current().provide<LeaguePointsSender>(std::make_unique<Sender>(&sent));
  prefs->SetString("UserPointsLong", "1000");
  open({1000, 0, 0, 1000, 0, 0}, 0);
  bot->plan(3, {Game::CALL});
  startHand({"Ac", "Ad", "4s", "5s", "6s", "8s", "7c", "2d", "9h", "9d", "Js", "Qh", "3c", "Kd", "Th", "8c", "4h"});
  heroCallsThrough();
  ASSERT_TRUE(game().playerJustWon);
  EXPECT_EQ(prefs->GetString("UserPointsLong"), std::to_string(1000 + game().nonHeroChipsOnTable));
  // The new total is sent, not the gain: the stored 1000 plus the chips the opponents had on the
  // table.
  EXPECT_EQ(sent, 1000 + game().nonHeroChipsOnTable);

  // At grandma's table a win adds nothing.
  Game::SetTableBlinds(0);
  sent = -1;
  PlayerStats::AddToLeaguePoints(500);
  EXPECT_EQ(sent, -1);
}

}  // namespace
}  // namespace lumi::test

namespace lumi::test {
namespace {

class TournamentTable : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::shared().handOver = false;
    auto scripted = std::make_unique<ScriptedBot>();
    bot = scripted.get();
    table = std::make_unique<HeadlessTable>(std::move(scripted), &tournament);
    table->view().recording = true;
  }
  void TearDown() override {
    table.reset();
    WorldTest::TearDown();
  }
  // Initialized before SetUp hands its address to the table, which TearDown destroys first. With
  // due set, NewHand raises the level straight away, before a frame has run.
  StubTournament tournament = [] {
    StubTournament t;
    t.ante = 2;
    t.due = true;
    return t;
  }();
  ScriptedBot* bot = nullptr;
  std::unique_ptr<HeadlessTable> table;
};

TEST_F(TournamentTable, BlindsAntesAndReports) {
  table->seat({1000, 1000, 1000, 1000, 1000, 1000});
  table->frames(1);
  Game& game = table->game();
  game.placeButton(1);
  game.NewHand();
  EXPECT_EQ(tournament.levelsRaised, 1);
  EXPECT_EQ(tournament.simulations, 1);
  ASSERT_TRUE(table->runUntil([&] { return game.waitingForHero(); }, 200));
  // Keeps just the chip movements, in order. Antes start at seat 5, left of the big blind, and go
  // round to seat 4; the blinds follow.
  std::vector<std::string> pushes;
  for (const auto& r : table->view().requests) {
    if (r.rfind("push", 0) == 0) pushes.push_back(r);
  }
  // Button on 2: every seat antes, the blinds at 3 and 4 too. The ante is
  // dead money, so seat 5 calls the whole big blind.
  EXPECT_EQ(pushes, (std::vector<std::string>{"push 5 2 ANTES", "push 0 2 ANTES", "push 1 2 ANTES", "push 2 2 ANTES",
                                              "push 3 2 ANTES", "push 4 2 ANTES", "push 3 10 POST", "push 4 20 POST",
                                              "push 5 20 CALL"}));
  game.TakeAction();
  ASSERT_TRUE(table->runUntil([&] { return game.acted[0]; }, 30));
  EXPECT_EQ(tournament.stackReports, 1);
  // The hero busts: everybody shoves over her.
  for (int seat = 1; seat < Game::SEATS; ++seat) bot->plan(seat, {Game::ALL_IN});
  editHand(game, [&](HandState& h) {
    h.folded[0] = true;  // she is out of this hand; the next one decides
  });
  ASSERT_TRUE(table->runUntil([&] { return game.handsCompleted() == 1; }, 2000));
  EXPECT_EQ(tournament.statReports, 1);
  EXPECT_EQ(game.expectedTableTotal(), 6000);
  EXPECT_EQ(game.conservationFaults(), 0);
  // The hero folded and still has chips, so her bust is set directly. It comes after the checks on
  // the total, since it takes chips off the table.
  table->game().setStack(0, 0);
  game.EnableTapToStart();
  EXPECT_EQ(tournament.overs, 1);
  EXPECT_EQ(prefs->GetInt("tournamentOver"), 1);
  EXPECT_EQ(game.leaveText(), Game::LOST_TEXT);
}

}  // namespace
}  // namespace lumi::test
