// The referee must be able to fail: hands in which a player cheats or the
// table's own account is tampered with, each of which it has to fault.
#include <functional>
#include <optional>

#include "TableFixture.h"
#include "engine/TableAudit.h"
#include "support/EditHand.h"

namespace lumi::test {
namespace {

// Lets a test meddle with the table on a seat's turn: before the referee
// hears of the turn, in place of the seat's scripted action, or once the
// action is applied.
class Meddler : public OpponentBot {
 public:
  explicit Meddler(std::unique_ptr<OpponentBot> inner) : inner_(std::move(inner)) {}
  void handStarting(const HandState& hand) override { inner_->handStarting(hand); }
  Action decide(const HandState& hand, const SeatView& me) override {
    if (turn) {
      if (const std::optional<Action> a = turn(*game, me.seat)) return *a;
    }
    return inner_->decide(hand, me);
  }
  void seatActed(const HandState& hand, int seat) override {
    if (after) after(*game, seat);
    inner_->seatActed(hand, seat);
  }
  // The seat's action when it takes the turn itself.
  std::function<std::optional<Action>(Game&, int seat)> turn;
  std::function<void(Game&, int seat)> after;
  Game* game = nullptr;

 private:
  std::unique_ptr<OpponentBot> inner_;
};

class Referee : public TableTest {
 protected:
  void TearDown() override {
    audit.reset();
    TableTest::TearDown();
  }
  // Seats 0, 3 and 5; the button on 3, the blinds on 5 and the hero. Before
  // the flop seat 3 acts first, then 5, then the hero.
  void seatTable(int seat5Chips = 1000) {
    audit.reset();
    table.reset();
    table = std::make_unique<HeadlessTable>();
    table->view().recording = true;
    audit = std::make_unique<TableAudit>(game(), view());
    auto scripted = std::make_unique<ScriptedBot>();
    bot = scripted.get();
    auto inner = std::make_unique<Meddler>(std::move(scripted));
    inside = inner.get();
    auto outer = std::make_unique<Meddler>(std::make_unique<AuditingBot>(std::move(inner), *audit));
    outside = outer.get();
    game().setBot(std::move(outer));
    inside->game = outside->game = &game();
    open({1000, 0, 0, 1000, 0, seat5Chips}, 2);
  }
  // Plays the hand out with the hero checking or calling, or pushing the
  // chips of `pushes` on her turns; `beforePayout` runs in the pause before
  // the showdown pays the pot. Returns everything the referee said.
  std::string play(const std::vector<int>& pushes = {}, const std::function<void()>& beforePayout = nullptr) {
    size_t turn = 0;
    bool tampered = false;
    InstantQueue& cards = view().instantCardQueue();
    const auto recorder = cards.onPlayed;
    cards.onPlayed = [&, recorder](const InstantQueue& queue, float seconds, const std::string* sound) {
      if (recorder) recorder(queue, seconds, sound);
      if (sound == nullptr && game().showdownSeen && beforePayout && !tampered) {
        tampered = true;
        beforePayout();
      }
    };
    table->runUntil(
        [&] {
          if (game().waitingForHero()) {
            audit->actionStarting(0);
            if (turn < pushes.size() && pushes[turn] > 0) view().setHeroPush(pushes[turn]);
            ++turn;
            game().TakeAction();
            table->runUntil([&] { return !game().waitingForHero(); }, 30);
            audit->actionDone(0);
          }
          return game().handsCompleted() > handsAtStart_;
        },
        4000);
    cards.onPlayed = recorder;
    audit->handEnded();
    std::string said;
    for (const auto& f : audit->faults()) said += f + "\n";
    return said;
  }

  std::unique_ptr<TableAudit> audit;
  Meddler* inside = nullptr;
  Meddler* outside = nullptr;
};

// The deck: the hero, seat 3 and seat 5 (aces) get their cards, then a dry
// board. Hole cards go out seat 0 to 5.
const std::vector<std::string> SEAT_5_HOLDS_ACES = {"7c", "2d", "4s", "5s", "6s", "8s", "9h", "9d", "Js",
                                                    "Qh", "Ac", "Ad", "3c", "Kd", "Th", "8c", "4h"};

TEST_F(Referee, AnHonestHandPasses) {
  seatTable();
  startHand(SEAT_5_HOLDS_ACES);
  EXPECT_EQ(play(), "");
  EXPECT_EQ(audit->counts().hands, 1);
  EXPECT_EQ(audit->counts().showdowns, 1);
}

TEST_F(Referee, FaultsAPlayerWhoBreaksTheBettingRules) {
  using Turn = std::function<std::optional<Action>(Game&, int)>;
  struct Case {
    const char* what;
    Turn inside, outside;
    std::function<void(Game&, int)> after;  // inside, once the action is applied
    const char* fault;
  };
  const Case cases[] = {
      {"a raise of one chip",
       [](Game& g, int seat) -> std::optional<Action> {
         if (seat != 3) return std::nullopt;
         ++g.callLevel;  // calls a chip more than it owes
         return Action::call(seat);
       },
       nullptr, nullptr, "seat 3 raised by 1, below the minimum of 10"},
      {"an all-in turned into a call",
       [](Game& g, int seat) -> std::optional<Action> {
         if (seat != 3) return std::nullopt;
         editHand(g, [&](HandState& h) {
           h.acted[3] = true;  // as if it had acted already, so that the table refuses the raise
           h.levelWhenActed[3] = g.callLevel;
         });
         return Action::raiseTo(3, g.stack(3));
       },
       nullptr, nullptr, "seat 3 asked for a raise of 990 (all in) and kept 990 chips behind"},
      {"a street closed early",
       [](Game& g, int seat) -> std::optional<Action> {
         if (seat != 5 || g.determineActionsStage != Game::FLOP) return std::nullopt;
         return BotChoice::fromScores(g.hand(), seat, ScriptedBot::only(Game::RAISE_POT));
       },
       nullptr,
       [](Game& g, int seat) {
         if (seat != 5 || g.determineActionsStage != Game::FLOP) return;
         for (int other : {0, 3}) {  // as if both had called
           editHand(g, [&](HandState& h) {
             h.acted[static_cast<size_t>(other)] = true;
             h.bets[static_cast<size_t>(other)] = g.callLevel;
           });
         }
       },
       "street 1 closed while seat 0 still had to act"},
      {"the table's rule disagreeing", nullptr,
       [](Game& g, int seat) -> std::optional<Action> {
         if (seat == 3) g.lastRaiseAmount = 500;
         return std::nullopt;
       },
       nullptr, "seat 3: the table allows raises of 500 to 990, the rules raises of 10 to 990"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seatTable();
    inside->turn = c.inside;
    outside->turn = c.outside;
    inside->after = c.after;
    startHand(SEAT_5_HOLDS_ACES);
    const std::string said = play();
    EXPECT_NE(said.find(c.fault), std::string::npos) << said;
  }
}

TEST_F(Referee, FaultsAWrongPayout) {
  struct Case {
    const char* what;
    std::function<void(ScriptedBot&)> plan;
    int seat5Chips;
    std::vector<int> heroPushes;
    std::vector<std::string> deck;
    std::function<void(Game&)> tamper;
    const char* fault;
  };
  const Case cases[] = {
      // Seat 5 folds its small blind; at the showdown the table forgets it folded.
      {"a folded seat paid",
       [](ScriptedBot& b) { b.plan(5, {Game::FOLD}); },
       1000,
       {},
       SEAT_5_HOLDS_ACES,
       [](Game& g) { editHand(g, [](HandState& h) { h.folded[5] = false; }); },
       "seat 5 (folded) was paid 15 instead of 0"},
      // Seat 5 is all in for 100 and has the best hand; the hero bets 200 on
      // the flop and seat 3 calls: a main pot of 300 and a side pot of 400,
      // which the table lumps together.
      {"side pots merged",
       [](ScriptedBot& b) {
         b.plan(3, {Game::CALL, Game::CALL});
         b.plan(5, {Game::ALL_IN});
       },
       100,
       {0, 200},
       SEAT_5_HOLDS_ACES,
       [](Game& g) {
         editHand(g, [&](HandState& h) {
           h.committed[0] = 233;
           h.committed[3] = 233;
           h.committed[5] = 234;
         });
       },
       "seat 5 was paid 700 instead of 300"},
      // Everybody plays the royal flush on the board; seat 5 folds its small
      // blind, so the hero (first after the button) and seat 3 split 25: 13
      // and 12. The table pays out a chip more than the pot holds.
      {"split shares rounded up",
       [](ScriptedBot& b) { b.plan(5, {Game::FOLD}); },
       1000,
       {},
       {"7c", "2d", "4c", "5c", "6c", "8c", "9h", "9d", "2h", "3h", "Ac", "Ad", "Ks", "Qs", "Js", "Ts", "As"},
       [](Game& g) { ++g.investmentInHand[5]; },
       "seat 3 was paid 13 instead of 12"},
  };
  LogCapture quiet;  // the table's own chip count complains too
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seatTable(c.seat5Chips);
    c.plan(*bot);
    startHand(c.deck);
    Game& g = game();
    const std::string said = play(c.heroPushes, [&] { c.tamper(g); });
    EXPECT_NE(said.find(c.fault), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace lumi::test
