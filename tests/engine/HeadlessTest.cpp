// The instant queues' contract, and random hands checked at every step.
#include "TableFixture.h"
#include "engine/TableAudit.h"

namespace lumi::test {
namespace {

TEST(InstantQueue, CallbacksRunOnALaterPumpInOrder) {
  InstantQueue q("turn");
  std::vector<std::string> seen;
  q.AddDelay(1.5f);
  q.AddEndMethod(
      [&](const std::string& arg) {
        seen.push_back("a" + arg);
        // Queued while the queue is being pumped, to show that a callback can add work without it
        // running in the same pass.
        q.AddEndMethod([&](const std::string&) { seen.push_back("c"); });
      },
      "1");
  q.AddSound("chips");
  q.AddEndMethod([&](const std::string&) { seen.push_back("b"); });
  EXPECT_TRUE(seen.empty());  // never inside the call that queued it
  EXPECT_FALSE(q.Idle());
  // The delay, the sound and both callbacks count; the callback added during the pump does not.
  EXPECT_EQ(q.Pump(), 4u);
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b"}));
  EXPECT_FALSE(q.Idle());  // what a callback queued waits for the next pump
  q.Pump();
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b", "c"}));
  EXPECT_TRUE(q.Idle());
  // The delay alone adds to the paused time; the sound and the callbacks add none.
  EXPECT_DOUBLE_EQ(q.pausedSeconds(), 1.5);
}

// Like the simulation: bots of several temperaments at every seat, the hero
// acting through her controls, and the referee judging every step.
class RandomHands : public TableTest, public ::testing::WithParamInterface<int> {};

class Temperaments : public OpponentBot {
 public:
  Action decide(const HandState& hand, const SeatView& me) override {
    static constexpr FixedVectorBot::Scores KINDS[] = {
        {0, 10, 0, 0, 0, 0, 0}, {0, 2, 5, 3, 3, 2, 0.3}, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1}};
    // Drawn anew for each decision, so one seat may change temperament within a hand. The rows
    // come up with chances of 0.4, 0.25, 0.32 and 0.03.
    const double r = Bits::random();
    return BotChoice::fromScores(hand, me.seat, KINDS[r < 0.4 ? 0 : r < 0.65 ? 1 : r < 0.97 ? 2 : 3]);
  }
};

TEST_P(RandomHands, TheRefereeFindsNothingToFault) {
  // The suite's values 1, 3 and 5 select the settings 1, 2 and 0.
  prefs->SetInt("prefs_opponents", GetParam() == 5 ? 0 : GetParam() == 1 ? 1 : 2);
  TableAudit audit(game(), view());
  // The wrapper reports the bots' turns to the referee. The hero does not play through a bot, so
  // the loop below reports hers itself.
  game().setBot(std::make_unique<AuditingBot>(std::make_unique<Temperaments>(), audit));
  const auto start = Game::classicStartingStacks();
  open(start, 0);
  int showdowns = 0, folds = 0;
  for (int hand = 0; hand < 150; ++hand) {
    for (int seat = 0; seat < Game::SEATS; ++seat) {
      // Seats that went broke get their starting stack back, so the table keeps its players for
      // all the hands; seats that began empty stay empty.
      if (start[static_cast<size_t>(seat)] > 0 && view().stacks[static_cast<size_t>(seat)] == 0)
        game().addChips(seat, start[static_cast<size_t>(seat)]);
    }
    startHand();
    // `pressed` stops a second press while the same turn is still open; `pending` marks an action
    // whose end the referee has not been told of.
    bool pressed = false, pending = false;
    ASSERT_TRUE(table->runUntil(
        [&] {
          // Checked before a new turn is looked for, so that one action is closed before the next
          // is announced.
          if (pending && !game().waitingForHero()) {
            pending = false;
            audit.actionDone(0);
          }
          if (game().waitingForHero() && !pressed) {
            pressed = pending = true;
            audit.actionStarting(0);
            const int owed = game().callLevel - game().investmentInStage[0];
            const double r = Bits::random();
            if (owed > 0 && r < 0.2) {
              // A fold is reported as done at once, without waiting for a later step as the other
              // actions do.
              game().FoldHand();
              pending = false;
              audit.actionDone(0);
            } else {
              // Two big blinds more, whether or not that is a legal raise.
              if (r > 0.7 && view().stacks[0] > owed)
                view().setHeroPush(std::min(owed + 2 * game().currentBigBlind(), view().stacks[0]));
              game().TakeAction();
            }
          } else if (!game().waitingForHero()) {
            pressed = false;
          }
          return game().handsCompleted() > handsAtStart_;
        },
        5000, 0.25f))
        << "hand " << hand << " stalled";
    audit.handEnded();
    // The message is built only when the check fails, so `front()` is not called on an empty list.
    ASSERT_EQ(audit.faultCount(), 0) << "hand " << hand << ": " << audit.faults().front();
    ASSERT_EQ(game().conservationFaults(), 0);
    showdowns += game().showdownSeen ? 1 : 0;
    folds += game().chipsCollectedForSoloWinner ? 1 : 0;
    if (!game().waitingForNextHand()) {
      ASSERT_TRUE(table->runUntil([&] { return !Game::shared().handOver; }, 20, 0.25f));
    }
  }
  EXPECT_EQ(audit.counts().hands, 150);
  // Without enough hands of both endings, a faultless run would say little about payouts at the
  // showdown or to a sole winner.
  EXPECT_GT(showdowns, 10);
  EXPECT_GT(folds, 10);
}

INSTANTIATE_TEST_SUITE_P(Opponents, RandomHands, ::testing::Values(1, 3, 5));

}  // namespace
}  // namespace lumi::test
