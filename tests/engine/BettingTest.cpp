// Chips into the pot, raise sizes and refusals, the hero's actions.
#include "TableFixture.h"
#include "support/EditHand.h"

namespace lumi::test {
namespace {

constexpr std::array<int, 6> SIX = {1000, 1000, 1000, 1000, 1000, 1000};

using Betting = TableTest;

// Dealer 2 at table 1 (5/10): blinds 3 and 4, seat 5 opens the betting.
TEST_F(Betting, OpeningRaiseOfThreeBigBlinds) {
  open(SIX, 1);
  bot->plan(5, {Game::RAISE_3BB});
  startHand();
  ASSERT_TRUE(table->runUntil([&] { return !bot->turns.empty(); }, 20));
  EXPECT_EQ(game().investmentInStage[5], 40);  // 30 above the big blind
  EXPECT_EQ(game().callLevel, 40);
  EXPECT_EQ(game().lastRaiseAmount, 30);
  EXPECT_EQ(requestsStarting("push 5"), std::vector<std::string>{"push 5 40 RAISE"});
}

TEST_F(Betting, PotSizedRaisesAreBlockedInAnUnopenedPot) {
  for (int action : {Game::RAISE_1_2_POT, Game::RAISE_3_4_POT}) {
    open(SIX, 1);
    bot->scripts.clear();
    bot->turns.clear();
    bot->plan(5, {action});
    startHand();
    ASSERT_TRUE(table->runUntil([&] { return !bot->turns.empty(); }, 20));
    EXPECT_TRUE(game().folded[5]) << action;  // nothing left with a positive weight
    EXPECT_EQ(game().investmentInStage[5], 0);
    editHand(game(), [&](HandState& h) {
      h.folded[0] = true;  // let the rest of the hand go
    });
    ASSERT_TRUE(untilHandEnd());
  }
}

TEST_F(Betting, RaiseSizesAfterTheBlindsDouble) {
  open(SIX, 1);
  startHand();
  EXPECT_EQ(game().raiseSizeFor(77.5), 80);  // half of a 155 pot, in units of 5
  Game::shared().smallBlind = 10;
  Game::shared().bigBlind = 20;
  EXPECT_EQ(Game::initialRaiseMultiple() * game().currentBigBlind(), 60);
  EXPECT_EQ(game().raiseSizeFor(60), 60);
  EXPECT_EQ(game().raiseSizeFor(62), 65);  // still the opening small blind's unit
  EXPECT_EQ(game().raiseSizeFor(3), 20);   // at least one big blind
  AppConfig::params().initialRaiseAmount = 1;
  EXPECT_EQ(Game::initialRaiseMultiple(), 2);
  AppConfig::params().initialRaiseAmount = 2;
  EXPECT_EQ(Game::initialRaiseMultiple(), 1);
  AppConfig::params().initialRaiseAmount = 3;
  for (int i = 0; i < 50; ++i) {
    const int m = Game::initialRaiseMultiple();
    EXPECT_TRUE(m >= 1 && m <= 3) << m;
  }
}

TEST_F(Betting, RaiseRules) {
  open(SIX, 1);
  startHand();
  auto& g = game();
  editHand(g, [&](HandState& h) {
    h.callLevel = 60;
    h.lastRaise = 40;
    h.bets[2] = 20;
  });
  // To 90 is 30 over the call, below the last full raise of 40 and not all in.
  EXPECT_EQ(g.act(Action::raiseTo(2, 90)), "seat 2 may not raise to 90, less than 100");
  EXPECT_EQ(g.callLevel, 60);
  EXPECT_EQ(view().stacks[2], 1000);
  // Exactly all in is always allowed, even below the minimum; being short
  // it leaves the size a full raise must reach where it was.
  game().setStack(2, 70);
  EXPECT_EQ(g.act(Action::raiseTo(2, 90)), "");
  EXPECT_EQ(view().stacks[2], 0);
  EXPECT_EQ(g.callLevel, 90);
  EXPECT_EQ(g.lastRaiseAmount, 40);
  // Matching the biggest other stack is no way round the minimum.
  for (int seat : {0, 1, 3, 4, 5}) g.setStack(seat, seat == 4 ? 25 : 500);
  EXPECT_NE(g.act(Action::raiseTo(1, 115)), "");
  // A request for more than the stack holds is all in.
  EXPECT_EQ(g.act(g.actionFor(1, Game::Ask::Raise, 5000)), "");
  EXPECT_EQ(view().stacks[1], 0);
  EXPECT_EQ(g.investmentInStage[1], 500);
  EXPECT_EQ(g.lastRaiseAmount, 500 - 90);
}

TEST_F(Betting, ARefusedRaiseBecomesACallAndAShortCallGoesAllIn) {
  open(SIX, 1);
  startHand();
  auto& g = game();
  editHand(g, [&](HandState& h) {
    h.callLevel = 60;
    h.lastRaise = 40;
    h.bets[0] = 20;
    h.toAct = 0;
  });
  g.requestAction(0, Game::Ask::Raise, 30);
  EXPECT_EQ(g.investmentInStage[0], 60);
  EXPECT_EQ(requestsStarting("push 0").back(), "push 0 40 CALL");
  EXPECT_TRUE(g.acted[0]);

  // 25 chips facing 40.
  game().setStack(3, 25);
  const int before = g.investmentInStage[3];
  editHand(g, [&](HandState& h) { h.callLevel = before + 40; });
  g.takeAction(Game::PRE_FLOP, 3, ScriptedBot::only(Game::CALL));
  EXPECT_EQ(view().stacks[3], 0);
  EXPECT_EQ(g.investmentInStage[3], before + 25);
  EXPECT_EQ(g.callLevel, before + 40);
}

TEST_F(Betting, NoPositiveScoreFoldsWhenOwingAndChecksOtherwise) {
  open(SIX, 1);
  startHand();
  auto& g = game();
  const ScriptedBot::Scores nothing = {5, 0, -1, 0, -999999, 0, 0};  // the fold weight is ignored
  g.takeAction(Game::FLOP, 5, nothing);
  EXPECT_TRUE(g.folded[5]);
  EXPECT_EQ(requestsStarting("fold"), std::vector<std::string>{"fold 5"});
  editHand(g, [&](HandState& h) { h.callLevel = g.investmentInStage[1]; });
  g.takeAction(Game::FLOP, 1, nothing);
  EXPECT_FALSE(g.folded[1]);
  EXPECT_TRUE(g.acted[1]);
  EXPECT_EQ(view().actionTexts[1], "CHECK");
}

TEST_F(Betting, ForcedAllInWhenARaiseIsBeyondTheStack) {
  open(SIX, 1);
  startHand();
  auto& g = game();
  game().setStack(5, 20);  // less than three big blinds
  g.takeAction(Game::PRE_FLOP, 5, ScriptedBot::only(Game::RAISE_3BB));
  EXPECT_EQ(view().stacks[5], 0);
  EXPECT_EQ(g.investmentInStage[5], 20);
  EXPECT_EQ(requestsStarting("push 5").back(), "push 5 20 RAISE");
}

TEST_F(Betting, StateBotResolutions) {
  Game::SetTableBlinds(2);  // 10/20, unit 10
  open(SIX, 1);
  startHand();
  auto& g = game();
  EXPECT_EQ(g.raiseSizeFor(61), 70);
  EXPECT_EQ(g.raiseSizeFor(60), 60);
  // 2.5 big blinds cannot make a raise of three: it goes all in instead.
  game().setStack(5, 50);
  std::array<double, 5> chart{};
  chart[Game::PRE_RAISE_3X] = 999999;
  EXPECT_EQ(g.takePreflopActionForStateBot(5, chart), Game::PRE_ALL_IN);
  EXPECT_EQ(view().stacks[5], 0);
  EXPECT_TRUE(g.acted[5]);
  // All in is the whole stack, however far below the last raise.
  g.newStage();
  editHand(g, [&](HandState& h) { h.lastRaise = 500; });
  std::array<double, 6> post{};
  post[Game::POST_ALL_IN] = 1;
  game().setStack(1, 105);
  EXPECT_EQ(g.takePostflopActionForStateBot(1, post), Game::POST_ALL_IN);
  EXPECT_EQ(view().stacks[1], 0);
  EXPECT_EQ(view().actionTexts[1], "BET");
  // Nothing positive while owing: a fold.
  editHand(g, [&](HandState& h) { h.callLevel = 40; });
  EXPECT_EQ(g.takePostflopActionForStateBot(2, std::array<double, 6>{}), Game::POST_FOLD);
  EXPECT_TRUE(g.folded[2]);
}

// Dealer 3 at table 2 (10/20): the hero is first to act, owing 20.
TEST_F(Betting, TheHeroRaisesWithTheChipsSheHasSet) {
  Game::SetTableBlinds(2);
  open(SIX, 2);
  startHand();
  ASSERT_TRUE(untilHeroOrEnd());
  ASSERT_TRUE(game().waitingForHero());
  EXPECT_EQ(view().hero.amountToPush, 20);  // the call is staged
  EXPECT_FALSE(view().hero.checkMarkShowing);
  view().setHeroPush(50);
  game().TakeAction();
  game().TakeAction();  // a second tap before the first is applied
  ASSERT_TRUE(table->runUntil([&] { return game().acted[0]; }, 30));
  EXPECT_EQ(game().investmentInStage[0], 50);
  EXPECT_EQ(game().lastRaiseAmount, 30);
  EXPECT_EQ(requestsStarting("push 0"), std::vector<std::string>{"push 0 50 RAISE"});
  EXPECT_EQ(game().playerPreflopActions, "2");
  // The second tap did not act for her on her next turn.
  ASSERT_TRUE(untilHeroOrEnd());
  ASSERT_TRUE(game().waitingForHero());
  table->frames(20);
  EXPECT_TRUE(game().waitingForHero());
}

TEST_F(Betting, TheHeroChecksWithTheCheckMarkShowing) {
  open({1000, 0, 0, 1000, 0, 0}, 0);  // heads-up, the hero is the big blind
  startHand();
  ASSERT_TRUE(untilHeroOrEnd());
  ASSERT_TRUE(view().hero.checkMarkShowing);
  EXPECT_EQ(view().actionTexts[0], "CHECK");
  game().TakeAction();
  ASSERT_TRUE(table->runUntil([&] { return game().acted[0] || game().flopDealt; }, 30));
  EXPECT_EQ(game().investmentInHand[0], 10);
  EXPECT_EQ(game().playerPreflopActions, "0");
  ASSERT_TRUE(table->runUntil([&] { return game().flopDealt; }, 30));
  EXPECT_EQ(countRequests("turn: sound check_hero"), 1);
}

TEST_F(Betting, EveryActionIsHeardAndShown) {
  open(SIX, 1);
  startHand();
  auto& g = game();
  editHand(g, [&](HandState& h) { h.toAct = 5; });
  g.takeAction(Game::PRE_FLOP, 5, ScriptedBot::only(Game::FOLD));
  EXPECT_EQ(countRequests("fold 5"), 1);
  editHand(g, [&](HandState& h) { h.callLevel = g.investmentInStage[1]; });
  g.takeAction(Game::PRE_FLOP, 1, ScriptedBot::only(Game::CALL));
  table->frames(2);
  EXPECT_EQ(countRequests("turn: sound fold_opponent"), 1);
  EXPECT_EQ(countRequests("turn: sound check_opponent"), 1);
}

}  // namespace
}  // namespace lumi::test
