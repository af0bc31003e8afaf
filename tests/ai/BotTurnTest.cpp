// The opponents' turn on a table: who decides (charts or rules), the engine
// queries behind it, the ranges a seat's action puts it in, and whole
// self-played hands with every invariant checked.
#include <functional>
#include <memory>

#include "AiFixture.h"
#include "support/EditHand.h"
#include "ai/BotTurn.h"
#include "ai/Charts.h"
#include "ai/Range.h"
#include "ai/SelfPlay.h"
#include "ai/StateBot.h"
#include "engine/Deck.h"
#include "engine/HeadlessTable.h"
#include "engine/TableHooks.h"
#include "support/StubTournament.h"

namespace lumi::test {
namespace {

constexpr std::array<int, 6> SIX = {1000, 1000, 1000, 1000, 1000, 1000};

// Lets a test look at the table before each bot turn.
class ProbeBot : public OpponentBot {
 public:
  void handStarting(const HandState& hand) override { bots.handStarting(hand); }
  Action decide(const HandState& hand, const SeatView& me) override {
    turns.push_back(me.seat);
    if (beforeTurn) beforeTurn(*game, me.seat);
    return bots.decide(hand, me);
  }
  Game* game = nullptr;
  BotTurn bots;
  std::function<void(Game&, int)> beforeTurn;
  std::vector<int> turns;
};

class BotTable : public AiTest {
 protected:
  void open(TournamentLink* tournament = nullptr, int buttonBefore = 1, const std::array<int, 6>& stacks = SIX) {
    auto probe = std::make_unique<ProbeBot>();
    bot = probe.get();
    table = std::make_unique<HeadlessTable>(std::move(probe), tournament);
    bot->game = &game();
    table->seat(stacks);
    table->frames(1);
    game().placeButton(buttonBefore);
  }
  void TearDown() override {
    table.reset();
    Charts::init();
    AppConfig::ResetToDefaults();
    AiTest::TearDown();
  }
  // Starts a hand whose deck begins with the given cards (seat 0's two,
  // then seat 1's, ...), and runs to the first bot turn.
  void startHand(const std::vector<std::string>& top) {
    game().NewHand();
    ASSERT_TRUE(table->runUntil([&] { return !game().newHandBeingStarted; }, 20));
    std::vector<int> order;
    for (const auto& t : top) order.push_back(Deck::encodeCard(t));
    for (int c : Deck::deck0) {
      if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
    }
    game().deck->possibleCards = order;
    ASSERT_TRUE(table->runUntil([&] { return !bot->turns.empty(); }, 50));
  }
  void setCharts(double value) {
    for (auto& chart : Charts::charts) {
      for (auto& row : chart) row.fill(value);
    }
  }
  Game& game() { return table->game(); }

  ProbeBot* bot = nullptr;
  std::unique_ptr<HeadlessTable> table;
};

// Seat 5 first to act (dealer 2) holds aces.
const std::vector<std::string> ACES_FOR_SEAT_5 = {"2c", "7d", "3c", "8d", "4c", "9d", "5c", "Td", "6c", "Jd", "Ah", "As"};

TEST_F(BotTable, CashTablesUseTheChartsOnlyWhenSwitchedOn) {
  struct Case {
    int variation;
    double chart;
    int invested;  // by seat 5, first in
  };
  // Off: the rules raise aces to 3 big blinds whatever the chart says. On:
  // the chart decides, entering by calling the big blind, or folding.
  const Case cases[] = {{0, 0.0, 40}, {1, 1.0, 10}, {1, 0.0, 0}};
  for (const auto& c : cases) {
    AppConfig::params().newAIVariation2 = c.variation;
    setCharts(c.chart);
    open();
    startHand(ACES_FOR_SEAT_5);
    EXPECT_EQ(bot->turns.front(), 5);
    EXPECT_EQ(game().investmentInStage[5], c.invested) << c.variation << " " << c.chart;
    EXPECT_EQ(game().folded[5], c.invested == 0);
  }
}

TEST_F(BotTable, AntesKeepTournamentTablesOffTheCharts) {
  test::StubTournament tournament;
  tournament.ante = 5;
  tournament.alive = tournament.remaining = 6;
  setCharts(0.0);  // a chart would fold the aces
  open(&tournament);
  std::vector<bool> fromChart;
  bot->beforeTurn = [&](Game& g, int seat) {
    EXPECT_NE(g.currentPot * 2, 3 * g.currentBigBlind());
    fromChart.push_back(BotTurn::weigh(g.hand(), SeatView{seat, g.holeCards[static_cast<size_t>(seat)], true}).fromChart);
  };
  startHand(ACES_FOR_SEAT_5);
  ASSERT_FALSE(fromChart.empty());
  EXPECT_FALSE(fromChart.front());
  EXPECT_GT(game().callLevel, 20);  // the aces raised
}

TEST_F(BotTable, TournamentChartsRaiseHalfTheHandsTheyPlay) {
  test::StubTournament tournament;
  tournament.alive = tournament.remaining = 6;
  open(&tournament);
  setCharts(1.0);
  game().holeCards[3] = {Deck::encodeCard("9c"), Deck::encodeCard("8c")};
  int calls = 0, raises = 0;
  for (int i = 0; i < 2000; ++i) {
    const auto evs = StateBot::chartEVs(game().holeCards[3], true, 0);
    calls += evs[Game::PRE_CALL] == StateBot::CHOSEN;
    raises += evs[Game::PRE_RAISE_3X] == StateBot::CHOSEN;
  }
  EXPECT_EQ(calls + raises, 2000);
  EXPECT_NEAR(raises / 2000.0, 0.5, 0.05);
  AppConfig::params().newAIVariation2 = 1;
  EXPECT_EQ(StateBot::chartEVs(game().holeCards[3], true, 0)[Game::PRE_CALL], StateBot::CHOSEN);
  setCharts(0.0);
  EXPECT_EQ(StateBot::chartEVs(game().holeCards[3], true, 0), StateBot::PreflopEVs{});
}

TEST_F(BotTable, SeatQueries) {
  open();
  startHand(ACES_FOR_SEAT_5);  // dealer 2: blinds 3 and 4, seat 5 opened
  Game& g = game();
  // Chart slots by the players still to act after the seat.
  const int slots[6] = {4, 5, 0, 1, -1, 3};  // HJ, CO, BTN, SB, none (big blind), LJ
  for (int seat = 0; seat < 6; ++seat) EXPECT_EQ(g.preflopChartIndex(seat), slots[seat]) << seat;
  // Positions walk from seat 3 and count the seats not folded.
  EXPECT_EQ(g.preflopPositionInRemaining(3, 6), 1);
  EXPECT_EQ(g.preflopPositionInRemaining(2, 6), 6);
  EXPECT_EQ(g.preflopPositionInRemaining(1, 0), 0);
  editHand(g, [](HandState& h) { h.folded[4] = true; });
  EXPECT_EQ(g.preflopPositionInRemaining(5, 6), 2);
  editHand(g, [](HandState& h) { h.folded[4] = false; });
  // Seat 0 owes 40 into a pot of 55; capped at a stack of 11.
  EXPECT_DOUBLE_EQ(g.callToPotRatio(0), 40.0 / 55.0);
  table->game().setStack(0, 11);
  EXPECT_DOUBLE_EQ(g.callToPotRatio(0), 11.0 / 55.0);
  EXPECT_FALSE(g.isLastPostFlop(Game::FLOP, 0));
  EXPECT_TRUE(g.isLastPostFlop(Game::FLOP, 2));  // the button acts last after the flop
  // The raise put seat 5 in the range of first raises by the first of six.
  const Range& expected = Range::preflopRange(Game::PRE_RAISE_3X, 3, 6, 10.0 / 15.0);
  EXPECT_EQ(bot->bots.lastPlayerRanges[5], &expected);
  EXPECT_EQ(bot->bots.lastPlayerRanges[0], &Range::NO_RANGE);
  const auto ranges = bot->bots.opponentRanges(g.hand(), 0);
  ASSERT_EQ(ranges.size(), 5u);
  EXPECT_EQ(ranges.back(), &expected);
}

TEST_F(BotTable, HeadsUpChartSlots) {
  open(nullptr, 1, {1000, 0, 0, 1000, 0, 0});
  startHand({});
  Game& g = game();
  ASSERT_TRUE(g.headsUp);
  EXPECT_EQ(g.preflopChartIndex(g.dealerIndex), 1);
  EXPECT_EQ(g.preflopChartIndex(g.dealerIndex == 0 ? 3 : 0), -1);
}

TEST(SelfPlayTable, WholeHandsKeepEveryInvariant) {
  loadShippedData();
  struct Case {
    std::array<SelfPlay::Player, 6> players;
    int opponents, charts;
  };
  using P = SelfPlay::Player;
  const Case cases[] = {{{P::Bot, P::Bot, P::Bot, P::Bot, P::Bot, P::Bot}, 5, 0},
                        {{P::Caller, P::Bot, P::Bot, P::Caller, P::Bot, P::Bot}, 3, 1},
                        {{P::Random, P::Random, P::Bot, P::Random, P::Bot, P::Random}, 5, 1},
                        {{P::Bot, P::Bot, P::Bot, P::Bot, P::Bot, P::Bot}, 1, 0}};
  for (const auto& c : cases) {
    AppConfig::ResetToDefaults();
    AppConfig::params().newAIVariation2 = c.charts;
    std::array<int64_t, 6> first{};
    for (int run = 0; run < 2; ++run) {
      SelfPlay::Options o;
      o.seed = 31;
      o.table = 3;
      o.opponents = c.opponents;
      o.players = c.players;
      SelfPlay play(o);
      long actions = 0;
      play.setListener([&](const Game&, const BotTurn::Situation&, int) { ++actions; });
      for (int h = 0; h < 250; ++h) ASSERT_TRUE(play.playHand()) << play.why();
      EXPECT_EQ(play.audit().faultCount(), 0);
      EXPECT_EQ(play.audit().counts().hands, 250);
      const auto net = play.net();
      int64_t sum = 0;
      for (auto v : net) sum += v;
      EXPECT_EQ(sum, 0);
      EXPECT_GT(actions, 250);
      if (run == 0) first = net;
      EXPECT_EQ(net, first) << "a seeded run repeats";
    }
  }
  AppConfig::ResetToDefaults();
}

}  // namespace
}  // namespace lumi::test
