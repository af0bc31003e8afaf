// Seats, blinds, streets and turn order.
#include <algorithm>

#include "TableFixture.h"
#include "support/EditHand.h"

namespace lumi::test {
namespace {

constexpr std::array<int, 6> SIX = {1000, 1000, 1000, 1000, 1000, 1000};

using HandEngine = TableTest;

TEST_F(HandEngine, BlindsAndFirstToActAtSixSeats) {
  open(SIX, 1);
  startHand();
  EXPECT_EQ(game().dealerIndex, 2);
  const std::vector<std::string> pushes = requestsStarting("push");
  ASSERT_GE(pushes.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(pushes.end() - 2, pushes.end()), (std::vector<std::string>{"push 3 5 POST", "push 4 10 POST"}));
  EXPECT_EQ(game().whoGoesFirst(Game::PRE_FLOP), 5);
  EXPECT_EQ(game().whoGoesFirst(Game::FLOP), 3);
  EXPECT_FALSE(game().headsUp);

  heroCallsThrough();
  // Pre-flop from the seat after the big blind, the hero in her place; after
  // the flop from the seat after the button.
  const std::vector<int> preflop(bot->turns.begin(), bot->turns.begin() + 5);
  EXPECT_EQ(preflop, (std::vector<int>{5, 1, 2, 3, 4}));
  const std::vector<int> flop(bot->turns.begin() + 5, bot->turns.begin() + 10);
  EXPECT_EQ(flop, (std::vector<int>{3, 4, 5, 1, 2}));
  EXPECT_EQ(game().handsCompleted(), 1);
}

TEST_F(HandEngine, HeadsUpTheDealerPostsTheSmallBlindAndActsFirstPreFlop) {
  open({1000, 0, 0, 1000, 0, 0}, 3);
  startHand();
  EXPECT_EQ(game().dealerIndex, 0);
  EXPECT_TRUE(game().headsUp);
  EXPECT_EQ(requestsStarting("push"), (std::vector<std::string>{"push 0 5 POST", "push 3 10 POST"}));
  EXPECT_EQ(game().whoGoesFirst(Game::PRE_FLOP), 0);
  EXPECT_EQ(game().whoGoesFirst(Game::FLOP), 3);
  ASSERT_TRUE(untilHeroOrEnd());
  EXPECT_TRUE(game().waitingForHero());
  EXPECT_TRUE(bot->turns.empty());
  // Empty seats are dealt no cards on the felt.
  EXPECT_EQ(countRequests("deal"), 4);
}

TEST_F(HandEngine, EmptySeatsAreSkippedByBlindsButtonAndTurns) {
  open({1000, 1000, 1000, 0, 1000, 1000}, 1);
  startHand();
  EXPECT_EQ(game().dealerIndex, 2);
  EXPECT_TRUE(game().playerGone[3]);
  EXPECT_FALSE(view().seatShown[3]);
  EXPECT_EQ(requestsStarting("push"), (std::vector<std::string>{"push 4 5 POST", "push 5 10 POST"}));
  heroCallsThrough();
  EXPECT_EQ(std::count(bot->turns.begin(), bot->turns.end(), 3), 0);
  view().requests.clear();
  startHand();
  EXPECT_EQ(game().dealerIndex, 4);  // the button skips the empty seat
  EXPECT_EQ(requestsStarting("push"), (std::vector<std::string>{"push 5 5 POST", "push 0 10 POST"}));
}

TEST_F(HandEngine, ASeatThatLosesEverythingIsGoneFromTheNextHand) {
  open(SIX, 0);
  startHand();
  heroCallsThrough();
  ASSERT_TRUE(untilHandEnd());
  EXPECT_FALSE(game().playerGone[2]);
  game().setStack(2, 0);  // as if it had lost its last chip
  game().placeButton(1);
  bot->turns.clear();
  startHand();
  EXPECT_TRUE(game().playerGone[2]);
  EXPECT_FALSE(view().seatShown[2]);
  // The last hand's small blind has gone: the button stays dead on its
  // seat, the last big blind posts the small one and seat 4 the big one.
  EXPECT_EQ(game().dealerIndex, 2);
  const std::vector<std::string> pushes = requestsStarting("push");
  ASSERT_GE(pushes.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(pushes.end() - 2, pushes.end()), (std::vector<std::string>{"push 3 5 POST", "push 4 10 POST"}));
  heroCallsThrough();
  EXPECT_EQ(std::count(bot->turns.begin(), bot->turns.end(), 2), 0);
}

TEST_F(HandEngine, WhenStreetsAreDone) {
  open(SIX, 1);
  startHand();
  auto& g = game();
  // Pre-flop, everybody has called the big blind, and the big blind has not acted.
  editHand(g, [&](HandState& h) {
    h.folded = {};
    h.callLevel = 10;
    h.bets = {10, 10, 10, 10, 10, 10};
    h.acted = {true, true, true, true, false, true};
  });
  EXPECT_FALSE(g.isStageDone());
  editHand(g, [&](HandState& h) { h.acted[4] = true; });
  EXPECT_TRUE(g.isStageDone());
  // One bet not yet called.
  editHand(g, [&](HandState& h) {
    h.bets[2] = 40;
    h.callLevel = 40;
  });
  EXPECT_FALSE(g.isStageDone());
  // Those who have not matched it are all in.
  for (int seat : {0, 1, 3, 4, 5}) game().setStack(seat, 0);
  EXPECT_TRUE(g.isStageDone());
  // A new street where only one seat still has chips: nothing to bet.
  g.newStage();
  EXPECT_TRUE(g.isStageDone());
  // Everybody but one has folded.
  for (int seat = 0; seat < Game::SEATS; ++seat) game().setStack(seat, 1000);
  g.newStage();
  editHand(g, [&](HandState& h) { h.folded = {true, true, false, true, true, true}; });
  EXPECT_TRUE(g.isStageDone());
}

TEST_F(HandEngine, AllInBeforeTheFlopRunsTheBoardOutWithItsPauses) {
  open({1000, 40, 40, 0, 0, 0}, 2);  // dealer 0, blinds 1 and 2
  bot->plan(1, {Game::ALL_IN});
  bot->plan(2, {Game::ALL_IN});
  startHand();
  heroCallsThrough();  // the hero limps first, then calls the all-ins
  ASSERT_EQ(game().handsCompleted(), 1);
  EXPECT_TRUE(game().showdownSeen);
  EXPECT_TRUE(game().opponentHandsRevealed);
  // Card queue: 1 s after the hole cards, 3 s with the cards shown before
  // the flop, then the flop's own 1 s; before the turn and the river 1 s
  // each, and each street's own 1 s; a quarter second before the payout.
  EXPECT_EQ(requestsStarting("card: pause"),
            (std::vector<std::string>{"card: pause 1", "card: pause 3", "card: pause 1", "card: pause 1",
                                      "card: pause 1", "card: pause 1", "card: pause 1", "card: pause 0.25"}));
  EXPECT_EQ(countRequests("show 1"), 1);
  EXPECT_EQ(countRequests("show 2"), 1);
  // No seat acted after the flop.
  EXPECT_EQ(bot->turns.size(), 2u);
}

TEST_F(HandEngine, AHeroWhoFoldsOutOfTurnIsSkipped) {
  open(SIX, 1);  // dealer 2: seat 5 acts first, then the hero
  startHand();
  ASSERT_TRUE(table->runUntil([&] { return !Game::shared().foldDisabled && game().determineActionsN == 0; }, 50));
  ASSERT_FALSE(game().waitingForHero());
  game().FoldHand();  // while seat 5's action is still playing out
  EXPECT_TRUE(game().folded[0]);
  EXPECT_EQ(view().control(TableControl::FastForward), ControlState::Shown);
  bool heroWaitedFor = false;
  ASSERT_TRUE(table->runUntil(
      [&] {
        heroWaitedFor = heroWaitedFor || game().waitingForHero();
        return game().handsCompleted() == 1;
      },
      4000));
  EXPECT_FALSE(heroWaitedFor);
  EXPECT_EQ(std::count(bot->turns.begin(), bot->turns.end(), 1), 4);  // the others played on to the river
}

TEST_F(HandEngine, AHeroWhoFoldsOnHerTurnPassesItTenFramesLater) {
  open(SIX, 1);
  startHand();
  ASSERT_TRUE(untilHeroOrEnd());
  ASSERT_TRUE(game().waitingForHero());
  const size_t turns = bot->turns.size();
  game().FoldHand();
  table->frames(9);
  EXPECT_TRUE(game().waitingForHero());
  table->frames(1);
  EXPECT_FALSE(game().waitingForHero());
  EXPECT_EQ(game().determineActionsN, 1);
  table->frames(1);
  EXPECT_EQ(bot->turns.size(), turns + 1);
}

TEST_F(HandEngine, AnEarlyFoldDoesNotMoveUnderTheGun) {
  open(SIX, 4);  // dealer 5: the hero posts the small blind, seat 1 the big
  startHand();
  ASSERT_TRUE(table->runUntil([&] { return !Game::shared().foldDisabled; }, 20));
  ASSERT_EQ(game().determineActionsN, 0);  // the betting has not begun
  game().FoldHand();
  ASSERT_TRUE(table->runUntil([&] { return !bot->turns.empty(); }, 20));
  EXPECT_EQ(bot->turns.front(), 2);
}

TEST_F(HandEngine, NothingIsOwedSoTheFoldButtonDoesNothing) {
  open({1000, 0, 0, 1000, 0, 0}, 0);  // heads-up, the hero is the big blind
  bot->plan(3, {Game::CALL});
  startHand();
  ASSERT_TRUE(untilHeroOrEnd());
  ASSERT_TRUE(game().waitingForHero());
  EXPECT_TRUE(view().hero.checkMarkShowing);
  game().FoldHand();
  EXPECT_FALSE(game().folded[0]);
}

}  // namespace
}  // namespace lumi::test
