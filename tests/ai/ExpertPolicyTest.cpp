// The expert level's guarantees, asked of its policy on hands built as
// values: what it never folds, what it plays short, and that every answer
// is a legal action with probabilities that add up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AiFixture.h"
#include "ai/ExpertBot.h"
#include "engine/Deck.h"

namespace lumi::test {
namespace {

int c(const char* text) { return Deck::encodeCard(text); }

// Six seats of `stacks` big blinds (20 chips each), the button on 0, the
// blinds posted by 1 and 2; the actions then follow in order.
HandState preflop(int stacksInBigBlinds, const std::vector<Action>& actions, int dealt = 6) {
  HandState h;
  h.bigBlind = 20;
  h.unit = 10;
  for (int s = 0; s < HandState::SEATS; ++s) {
    h.stacks[static_cast<size_t>(s)] = stacksInBigBlinds * 20;
    h.gone[static_cast<size_t>(s)] = s >= dealt;
  }
  h.button = 0;
  const int sb = dealt == 2 ? 0 : 1, bb = dealt == 2 ? 1 : 2;
  h.bigBlindSeat = bb;
  h.post(sb, 10, ChipKind::Post, true);
  h.post(bb, 20, ChipKind::Post, true);
  h.toAct = h.firstToAct(HandState::PRE_FLOP);
  for (const Action& a : actions) {
    h.toAct = a.seat;
    EXPECT_TRUE(h.apply(a).ok()) << describe(a);
  }
  return h;
}

class ExpertPolicy : public AiTest {};

TEST_F(ExpertPolicy, AcesAndKingsAreNeverFoldedBeforeTheFlop) {
  struct Spot {
    const char* what;
    int depth;
    std::vector<Action> actions;
    int seat;
  };
  const std::vector<Spot> spots = {
      {"first in under the gun", 100, {}, 3},
      {"first in on the button", 100, {Action::fold(3), Action::fold(4), Action::fold(5)}, 0},
      {"facing an open", 100, {Action::raiseTo(3, 60)}, 0},
      {"facing a large open", 100, {Action::raiseTo(3, 200)}, 1},
      {"facing an open and a call", 100, {Action::raiseTo(3, 60), Action::call(4)}, 0},
      {"short, first in", 10, {}, 3},
      {"short, facing a push", 10, {Action::raiseTo(3, 200)}, 2},
  };
  for (const Spot& spot : spots) {
    for (const char* hole : {"AsAh", "KdKc"}) {
      SCOPED_TRACE(std::string(spot.what) + " with " + hole);
      ExpertBot bot;
      HandState h = preflop(spot.depth, spot.actions);
      bot.handStarting(h);
      // The bot hears the actions as the table would tell it.
      HandState replay = preflop(spot.depth, {});
      for (const Action& a : spot.actions) {
        replay.toAct = a.seat;
        const int by = a.kind == Action::Kind::Raise ? a.to - replay.callLevel : 0;
        bot.seatActing(replay, a.seat, a.kind == Action::Kind::Fold ? 0 : by > 0 ? 2 : 1, by);
        replay.apply(a);
      }
      h.toAct = spot.seat;
      const std::string text(hole);
      const ExpertBot::Policy p = bot.policy(h, SeatView{spot.seat, {c(text.substr(0, 2).c_str()), c(text.substr(2).c_str())}, false});
      EXPECT_EQ(p.probabilityOf(Action::Kind::Fold), 0.0);
    }
  }
}

TEST_F(ExpertPolicy, TheNutsAreNeverFoldedToABet) {
  HandState h = preflop(100, {Action::raiseTo(3, 60), Action::fold(4), Action::fold(5), Action::fold(0),
                              Action::fold(1), Action::call(2)});
  h.newStreet();
  h.street = HandState::RIVER;
  h.board = {c("Ah"), c("Kh"), c("7h"), c("2c"), c("3d")};
  ExpertBot bot;
  bot.handStarting(h);
  h.toAct = 2;
  h.apply(Action::raiseTo(2, 120));
  bot.seatActing(h, 2, 2, 120);
  // The nut flush, facing a bet that is larger than the pot.
  h.toAct = 3;
  const ExpertBot::Policy p = bot.policy(h, SeatView{3, {c("Qh"), c("Jh")}, false});
  EXPECT_EQ(p.probabilityOf(Action::Kind::Fold), 0.0);
  // A hand it should give up still may.
  const ExpertBot::Policy weak = bot.policy(h, SeatView{3, {c("9s"), c("8s")}, false});
  EXPECT_GT(weak.probabilityOf(Action::Kind::Fold), 0.5);
}

// A river where seat 2, the only one left against seat 3, bets the pot.
struct RiverBet {
  HandState h;
  explicit RiverBet(std::vector<int> board) {
    h = preflop(100, {Action::raiseTo(3, 60), Action::fold(4), Action::fold(5), Action::fold(0), Action::fold(1),
                      Action::call(2)});
    h.newStreet();
    h.street = HandState::RIVER;
    for (size_t i = 0; i < 5; ++i) h.board[i] = board[i];
  }
  // The bet as the bot hears it, then applied; seat 3 to act.
  HandState bet(ExpertBot& bot) const {
    HandState now = h;
    bot.handStarting(now);
    now.toAct = 2;
    bot.seatActing(now, 2, 2, 120);
    EXPECT_TRUE(now.apply(Action::raiseTo(2, 120)).ok());
    now.toAct = 3;
    return now;
  }
};

TEST_F(ExpertPolicy, RiverDefenceFollowsWhatTheBettorShowedDown) {
  const RiverBet river({c("Ah"), c("Kh"), c("7h"), c("2c"), c("3d")});
  // Third pair: it beats the bluffs and nothing else.
  const SeatView catcher{3, {c("7d"), c("6c")}, false};
  auto foldsAfter = [&](const char* shown, int times) {
    ExpertBot bot;
    for (int i = 0; i < times; ++i) {
      const HandState h = river.bet(bot);
      if (shown == nullptr) continue;
      const std::string t(shown);
      bot.handShown(h, 2, {c(t.substr(0, 2).c_str()), c(t.substr(2).c_str())});
      // Only the river's bettor is read: the caller's hand tells nothing of bluffs.
      bot.handShown(h, 3, {c("Qs"), c("Qc")});
    }
    const HandState h = river.bet(bot);
    return bot.policy(h, catcher).probabilityOf(Action::Kind::Fold);
  };
  // The same bets without a showdown: only the shown hands differ.
  const double fresh = foldsAfter(nullptr, 40);
  const double honest = foldsAfter("AsAd", 40);
  const double bluffer = foldsAfter("9c8d", 40);
  EXPECT_GT(honest, fresh + 0.05) << fresh << " " << honest;
  EXPECT_LT(bluffer, fresh - 0.2) << fresh << " " << bluffer;
}

TEST_F(ExpertPolicy, AcesAndKingsAreNeverFoldedToOneBetAfterTheFlop) {
  // Four to a straight flush on the board, and a bet over the pot.
  const RiverBet river({c("Qh"), c("Jh"), c("Th"), c("9h"), c("2c")});
  for (const char* hole : {"AsAc", "KsKc"}) {
    SCOPED_TRACE(hole);
    ExpertBot bot;
    const HandState h = river.bet(bot);
    const std::string t(hole);
    const ExpertBot::Policy p = bot.policy(h, SeatView{3, {c(t.substr(0, 2).c_str()), c(t.substr(2).c_str())}, false});
    EXPECT_EQ(p.probabilityOf(Action::Kind::Fold), 0.0);
  }
}

// Facing a push from a far deeper stack, the price is the seat's stack
// against the pot it can win, not against every chip the pusher put in.
TEST_F(ExpertPolicy, ADeeperStacksPushIsPricedByWhatCanBeWon) {
  HandState h = preflop(100, {});
  h.stacks[3] = 100000;
  h.toAct = 3;
  ExpertBot bot;
  bot.handStarting(h);
  // As the table does: the bots hear of an action before it is applied.
  bot.seatActing(h, 3, 3, 100000 - 20);
  ASSERT_TRUE(h.apply(Action::raiseTo(3, 100000)).ok());
  h.toAct = 0;
  for (const char* hole : {"7h2d", "9c6d", "Js4s"}) {
    SCOPED_TRACE(hole);
    const std::string t(hole);
    const ExpertBot::Policy p = bot.policy(h, SeatView{0, {c(t.substr(0, 2).c_str()), c(t.substr(2).c_str())}, false});
    EXPECT_GT(p.probabilityOf(Action::Kind::Fold), 0.95);
  }
}

TEST_F(ExpertPolicy, ShortStacksPushOrFold) {
  for (int depth : {6, 10, 12}) {
    SCOPED_TRACE(depth);
    ExpertBot bot;
    HandState h = preflop(depth, {}, 2);
    bot.handStarting(h);
    h.toAct = 0;
    int pushes = 0;
    for (const char* hole : {"AsKd", "9c8c", "7h2d", "QsJs", "5d5c", "Th4c"}) {
      const std::string t(hole);
      const ExpertBot::Policy p = bot.policy(h, SeatView{0, {c(t.substr(0, 2).c_str()), c(t.substr(2).c_str())}, false});
      for (int i = 0; i < p.count; ++i) {
        const Action& a = p.choices[static_cast<size_t>(i)].action;
        EXPECT_TRUE(a.kind == Action::Kind::Fold || (a.kind == Action::Kind::Raise && a.to == depth * 20)) << describe(a);
      }
      pushes += p.probabilityOf(Action::Kind::Raise) > 0.5;
    }
    // The small blind heads-up pushes most hands this short, not the worst.
    EXPECT_GE(pushes, 4);
    EXPECT_LE(pushes, 5);
  }
}

// Any hand in any of these spots: the shares add to one and each action is
// one the rules take.
TEST_F(ExpertPolicy, EveryAnswerIsLegalAndWhole) {
  ExpertBot bot;
  HandState base = preflop(100, {Action::raiseTo(3, 60), Action::call(0)});
  bot.handStarting(base);
  uint64_t x = 99;
  for (int i = 0; i < 300; ++i) {
    x = Bits::step(x);
    const int a = Deck::deck0[x % 52], b = Deck::deck0[(x >> 8) % 52];
    if (a == b) continue;
    HandState h = base;
    h.toAct = 1;
    const ExpertBot::Policy p = bot.policy(h, SeatView{1, {a, b}, false});
    double total = 0;
    for (int k = 0; k < p.count; ++k) {
      total += p.choices[static_cast<size_t>(k)].p;
      HandState copy = h;
      EXPECT_TRUE(copy.apply(p.choices[static_cast<size_t>(k)].action).ok()) << describe(p.choices[static_cast<size_t>(k)].action);
    }
    EXPECT_NEAR(total, 1.0, 1e-9);
  }
}

}  // namespace
}  // namespace lumi::test
