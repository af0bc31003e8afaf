// The betting rules as players know them, each played through a hand with
// the referee watching: all-ins, the minimum raise, short all-ins that do or
// do not reopen the betting, when a street ends, short blinds, antes, going
// heads-up, and requests for sizes the table does not allow.
#include "TableFixture.h"
#include "engine/TableAudit.h"

namespace lumi::test {
namespace {

constexpr std::array<int, 6> SIX = {1000, 1000, 1000, 1000, 1000, 1000};

class Rules : public TableTest {
 protected:
  void TearDown() override {
    audit.reset();
    TableTest::TearDown();
  }
  // A fresh table with the referee watching and scripted opponents (or the
  // given bot), seated with stacks; the first hand's button moves on from
  // buttonBefore.
  void seatTable(const std::array<int, Game::SEATS>& stacks, int buttonBefore,
                 std::unique_ptr<OpponentBot> opponents = nullptr, TournamentLink* tournament = nullptr) {
    audit.reset();
    table.reset();
    table = std::make_unique<HeadlessTable>(nullptr, tournament);
    table->view().recording = true;
    audit = std::make_unique<TableAudit>(game(), view());
    if (!opponents) {
      auto scripted = std::make_unique<ScriptedBot>();
      bot = scripted.get();
      opponents = std::move(scripted);
    }
    game().setBot(std::make_unique<AuditingBot>(std::move(opponents), *audit));
    open(stacks, buttonBefore);
  }
  // Runs to the hero's turn.
  void toHero() {
    ASSERT_TRUE(untilHeroOrEnd());
    ASSERT_TRUE(game().waitingForHero());
  }
  // The hero presses her action control, with `push` chips set first (a
  // raise: call plus raise) or what the table staged (check or call).
  void heroPlays(int push = -1) {
    toHero();
    audit->actionStarting(0);
    if (push >= 0) view().setHeroPush(push);
    game().TakeAction();
    ASSERT_TRUE(table->runUntil([&] { return !game().waitingForHero(); }, 30));
    audit->actionDone(0);
  }
  void heroFolds() {
    toHero();
    audit->actionStarting(0);
    game().FoldHand();
    audit->actionDone(0);
  }
  // The hero checks or calls to the end; the referee agrees with the hand.
  void finish() {
    while (untilHeroOrEnd() && game().waitingForHero()) heroPlays();
    ASSERT_TRUE(untilHandEnd());
    audit->handEnded();
    EXPECT_EQ(audit->faultCount(), 0) << faults();
  }
  std::string faults() const {
    std::string all;
    for (const auto& f : audit->faults()) all += f + "\n";
    return all;
  }
  bool raiseControlOffered() { return view().control(TableControl::Raise) == ControlState::Shown; }

  std::unique_ptr<TableAudit> audit;
};

// Seat 5 shoves 500 and everyone else folds to the big blind, who has 505:
// nobody could call a raise of hers, so her all-in is a call of 490.
TEST_F(Rules, NoRaiseWhenNobodyIsLeftToCallIt) {
  seatTable({1000, 1000, 1000, 1000, 505, 500}, 1);
  bot->plan(5, {Game::ALL_IN});
  for (int seat : {1, 2, 3}) bot->plan(seat, {Game::FOLD});
  bot->plan(4, {Game::ALL_IN});
  startHand();
  heroFolds();
  ASSERT_TRUE(table->runUntil([&] { return game().investmentInStage[4] > 10; }, 200));
  EXPECT_EQ(game().investmentInStage[4], 500);
  EXPECT_EQ(view().stacks[4], 5);
  EXPECT_EQ(requestsStarting("push 4").back(), "push 4 490 CALL");
  finish();
}

// Table 1 (5/10) with the button on 2: blinds 3 and 4, seat 5 first, then
// the hero, 1, 2, 3, 4.
TEST_F(Rules, AnAllInPutsTheWholeStackIn) {
  // Seat 5 shoves 500, a raise of 490, and seat 3 calls; the big blind has
  // 495 behind its 10 and shoves too: a short raise of 5, all of it in.
  seatTable({1000, 1000, 1000, 1000, 505, 500}, 1);
  bot->plan(5, {Game::ALL_IN});
  bot->plan(1, {Game::FOLD});
  bot->plan(2, {Game::FOLD});
  bot->plan(3, {Game::CALL, Game::CALL});
  bot->plan(4, {Game::ALL_IN});
  startHand();
  heroFolds();
  ASSERT_TRUE(table->runUntil([&] { return game().investmentInStage[4] > 10; }, 200));
  EXPECT_EQ(view().stacks[4], 0);
  EXPECT_EQ(game().investmentInStage[4], 505);
  EXPECT_EQ(game().lastRaiseAmount, 490);  // the raise made, not the shover's stack
  finish();
  EXPECT_EQ(audit->counts().shortAllIns, 1);

  // The hero shoves with less than a full raise more than she owes: all of
  // it goes in, whatever the minimum.
  seatTable({515, 1000, 1000, 1000, 1000, 1000}, 1);
  bot->plan(5, {Game::RAISE_3BB});  // to 40
  startHand();
  toHero();
  EXPECT_EQ(game().raiseOptions(0).minRaise, 30);
  heroPlays(515);
  EXPECT_EQ(view().stacks[0], 0);
  EXPECT_EQ(game().investmentInStage[0], 515);
  finish();
}

TEST_F(Rules, TheMinimumRaiseIsTheBigBlindOrTheLargestFullRaise) {
  seatTable(SIX, 1);
  bot->plan(5, {Game::CALL});
  startHand();
  toHero();
  // Unopened pre-flop: the big blind is the bet, a raise at least another.
  Game::RaiseOptions o = game().raiseOptions(0);
  EXPECT_TRUE(o.open);
  EXPECT_EQ(o.toCall, 10);
  EXPECT_EQ(o.minRaise, 10);
  EXPECT_EQ(o.maxRaise, 990);
  EXPECT_EQ(o.unit, 5);
  EXPECT_EQ(o.allIn, 1000);
  heroPlays(20);
  EXPECT_EQ(game().callLevel, 20);
  EXPECT_EQ(game().lastRaiseAmount, 10);
  // Seat 1 re-raises the pot (a raise of 45 to 65): the next raise is at
  // least 45 more.
  bot->plan(1, {Game::RAISE_POT});
  ASSERT_TRUE(table->runUntil([&] { return game().investmentInStage[1] > 0; }, 50));
  EXPECT_EQ(game().callLevel, 65);
  EXPECT_EQ(game().lastRaiseAmount, 45);
  EXPECT_EQ(game().raiseOptions(2).minRaise, 45);
  finish();

  // After the flop the first bet is at least the big blind: a bet of 5 is
  // refused and is a check.
  seatTable(SIX, 1);
  startHand();
  heroPlays();
  ASSERT_TRUE(untilHeroOrEnd());
  ASSERT_EQ(game().determineActionsStage, Game::FLOP);
  EXPECT_EQ(game().raiseOptions(0).minRaise, 10);
  heroPlays(5);
  EXPECT_EQ(game().investmentInStage[0], 0);
  EXPECT_EQ(audit->counts().belowMinimum, 1);
  finish();
}

TEST_F(Rules, AShortAllInDoesNotReopenTheBetting) {
  // Seat 5 raises to 40 and the hero calls; seat 1 shoves 55, a raise of 15
  // where a full one is 30. Seat 5 and the hero may then only call or fold.
  seatTable({1000, 55, 1000, 1000, 1000, 1000}, 1);
  bot->plan(5, {Game::RAISE_3BB, Game::RAISE_POT});
  bot->plan(1, {Game::ALL_IN});
  bot->plan(2, {Game::FOLD});
  bot->plan(3, {Game::FOLD});
  startHand();
  heroPlays();
  toHero();
  EXPECT_EQ(game().callLevel, 55);
  EXPECT_EQ(game().investmentInStage[5], 55);  // its pot-sized raise became a call
  EXPECT_FALSE(game().raiseOptions(0).open);
  EXPECT_FALSE(raiseControlOffered());
  EXPECT_TRUE(Game::shared().raiseDisabled);
  heroPlays(200);  // pushed past the control anyway: a call
  EXPECT_EQ(game().investmentInStage[0], 55);
  finish();
  EXPECT_EQ(audit->counts().notReopened, 2);
  EXPECT_EQ(audit->counts().notOpen, 1);
}

TEST_F(Rules, ShortAllInsThatMakeAFullRaiseTogetherReopenIt) {
  // Over seat 5's 40 (a raise of 30), seat 1 shoves 55 and seat 2 shoves 75:
  // 35 more than the hero called, a full raise between them.
  seatTable({1000, 55, 75, 1000, 1000, 1000}, 1);
  bot->plan(5, {Game::RAISE_3BB, Game::CALL});
  bot->plan(1, {Game::ALL_IN});
  bot->plan(2, {Game::ALL_IN});
  bot->plan(3, {Game::FOLD});
  startHand();
  heroPlays();
  toHero();
  EXPECT_EQ(game().callLevel, 75);
  Game::RaiseOptions o = game().raiseOptions(0);
  EXPECT_TRUE(o.open);
  EXPECT_EQ(o.minRaise, 30);
  EXPECT_TRUE(raiseControlOffered());
  heroPlays(75 - 40 + 30);
  EXPECT_EQ(game().investmentInStage[0], 105);
  finish();
  EXPECT_GE(audit->counts().reopened, 1);
}

TEST_F(Rules, ABigBlindAllInOnItsPostStillLetsTheButtonAct) {
  // Heads-up, the hero on the button; seat 3 is all in posting the big blind.
  seatTable({1000, 0, 0, 10, 0, 0}, 3);
  startHand();
  toHero();
  EXPECT_EQ(game().raiseOptions(0).toCall, 5);
  heroPlays();
  EXPECT_EQ(game().investmentInHand[0], 10);
  finish();
  EXPECT_TRUE(game().showdownSeen);

  // With less than the small blind posted there is nothing left to match.
  seatTable({1000, 0, 0, 3, 0, 0}, 3);
  startHand();
  ASSERT_TRUE(untilHandEnd());
  EXPECT_FALSE(game().waitingForHero());
  audit->handEnded();
  EXPECT_EQ(audit->faultCount(), 0) << audit->faults().front();
}

TEST_F(Rules, AShortBigBlindDoesNotLowerThePrice) {
  seatTable({1000, 1000, 1000, 1000, 4, 1000}, 1);  // the big blind at seat 4 has 4 chips
  startHand();
  toHero();
  EXPECT_EQ(game().investmentInStage[5], 10);  // seat 5 called the whole big blind
  EXPECT_EQ(game().callLevel, 10);
  EXPECT_EQ(game().raiseOptions(0).toCall, 10);
  EXPECT_EQ(game().raiseOptions(0).minRaise, 10);
  finish();  // the referee checks the 6 a caller is owed back of the big blind's pot
}

TEST_F(Rules, EverySeatDealtInAntesHeadsUpToo) {
  StubTournament tournament;
  tournament.ante = 5;
  seatTable({1000, 0, 0, 1000, 0, 0}, 3, nullptr, &tournament);  // the hero on the button
  startHand();
  toHero();
  EXPECT_EQ(requestsStarting("push"),
            (std::vector<std::string>{"push 3 5 ANTES", "push 0 5 ANTES", "push 0 10 POST", "push 3 20 POST"}));
  EXPECT_EQ(game().currentPot, 40);
  EXPECT_EQ(game().raiseOptions(0).toCall, 10);
  finish();

  // Three-handed, the big blind at seat 3 can post only 10 after its ante:
  // the hero on the button still owes the whole 20, her ante no part of it.
  seatTable({1000, 1000, 0, 15, 0, 0}, 3, nullptr, &tournament);
  startHand();
  toHero();
  EXPECT_EQ(game().raiseOptions(0).toCall, 20);
  heroPlays();
  EXPECT_EQ(game().investmentInHand[0], 25);
  finish();
}

// Seats 0, 2 and 4; the first hand has the button on 2, the blinds on 4 and
// the hero. When one of the others busts, the hero, who just posted the big
// blind, takes the button and posts the small blind.
TEST_F(Rules, GoingHeadsUpNobodyPostsTheBigBlindTwice) {
  for (const int busted : {2, 4}) {
    SCOPED_TRACE(busted);
    seatTable({1000, 0, 1000, 0, 1000, 0}, 1);
    startHand();
    EXPECT_EQ(game().dealerIndex, 2);
    finish();
    const int other = 6 - busted;
    game().setStack(other, game().stack(other) + game().stack(busted));
    game().setStack(busted, 0);
    view().requests.clear();
    startHand();
    EXPECT_EQ(game().dealerIndex, 0);
    EXPECT_EQ(requestsStarting("push"),
              (std::vector<std::string>{"push 0 5 POST", "push " + std::to_string(other) + " 10 POST"}));
    finish();
    startHand();  // from then on the button goes back and forth
    EXPECT_EQ(game().dealerIndex, other);
    finish();
  }
}

// A player that asks the table for raises of given sizes, through the same
// entry the hero's controls use, and notes what it ended up with.
class AsksForSizes : public OpponentBot {
 public:
  Action decide(const HandState& hand, const SeatView& me) override {
    const int size = sizes.empty() ? 0 : sizes.front();
    if (!sizes.empty()) sizes.pop_front();
    // Asked as it is: the table makes it the nearest legal action.
    return size != 0 ? Action::raiseTo(me.seat, hand.callLevel + size) : Action::call(me.seat);
  }
  void seatActed(const HandState& hand, int seat) override {
    if (answers.size() < 6) answers.emplace_back(seat, hand.bets[static_cast<size_t>(seat)]);
  }
  std::deque<int> sizes;
  std::vector<std::pair<int, int>> answers;
};

TEST_F(Rules, IllegalSizesGetTheNearestLegalAction) {
  auto asks = std::make_unique<AsksForSizes>();
  AsksForSizes* player = asks.get();
  seatTable(SIX, 1, std::move(asks));
  // Seat 5 asks for a raise of 4, below the big blind: a call. Seat 1 for
  // 30: a raise to 40. Seat 2 for 10, below the 30 just made: a call. Seat 3
  // for 5000: all of its 995 more. Seat 4 calls all in; seat 5, without the
  // chips to raise any more, asks for 20: a call of what it has.
  player->sizes = {4, 30, 10, 5000, 0, 20};
  startHand();
  finish();
  using A = std::pair<int, int>;
  EXPECT_EQ(player->answers, (std::vector<A>{{5, 10}, {1, 40}, {2, 40}, {3, 1000}, {4, 1000}, {5, 1000}}));
  const auto& c = audit->counts();
  EXPECT_EQ(c.belowMinimum, 2);
  EXPECT_EQ(c.beyondStack, 1);
  EXPECT_EQ(c.notOpen, 1);
}

}  // namespace
}  // namespace lumi::test
