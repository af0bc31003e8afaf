// The statistics: what the hand history says of her play, the plot's bars
// from her chips over time, and the chips recorded as the table changes them.
#include <gtest/gtest.h>

#include <fstream>

#include "support/QuietLobby.h"
#include "ReviewFixture.h"
#include "engine/BankrollHistory.h"
#include "engine/Wallet.h"
#include "platform/DataFolder.h"
#include "review/StatisticsScreen.h"

namespace lumi {
namespace {

using review::HandStats;
using test::ReviewTest;

TEST_F(ReviewTest, TheFiguresComeFromTheHandsHerReplaysLeftOut) {
  writeDay("2026-12-23", test::foldedHand(5) + test::foldedHand(6));
  writeDay("2026-12-24", test::SIDE_POT_HAND + test::stolenHand(8) + test::stolenHand(9, true));
  const HandStats s = review::Compute(review::ReadHands(review::HistoryFolder()));
  EXPECT_EQ(s.hands, 4);
  EXPECT_EQ(s.wonAtShowdown, 1);
  EXPECT_EQ(s.wonWithout, 1);
  EXPECT_EQ(s.biggestPotText, "$1200");
  ASSERT_EQ(s.tables.size(), 2u);
  // Table 3 first played: two big blinds lost, the blinds stolen once.
  EXPECT_EQ(s.tables[0].table, "Table 3");
  EXPECT_EQ(s.tables[0].hands, 3);
  EXPECT_EQ(s.tables[0].resultText, "-$5");
  EXPECT_EQ(s.tables[1].table, "Table 1");
  EXPECT_EQ(s.tables[1].resultText, "+$100");
}

// Two sittings, both cut by a kill. At table 1 she was all in when the game
// was killed: that hand was never written and nothing came back. At table 3
// two hands were written (-$10 each), then a hand cut with $300 more of hers
// in; the lobby's next start took back what was left. Each table's result is
// what the bankroll lost there, and the lines of an older record, without a
// table, are read and left out.
TEST_F(ReviewTest, ASittingCutByAKillCountsWhatTheBankrollReallyLost) {
  writeDay("2026-12-23", test::foldedHand(5, "2026/12/23 20:00:00") + test::foldedHand(6, "2026/12/23 20:01:00"));
  {
    std::ofstream out(DataFolder::Path() / Wallet::MOVES_FILE);
    out << "50 buy-in -500 10000\n60 cash-out 700 10700\n";
  }
  prefs->SetString(Wallet::KEY, "10700");
  Wallet& wallet = Wallet::Current();
  clock->SetLocal(2026, 12, 23, 19, 0, 0);
  ASSERT_TRUE(wallet.buyIn(1));
  wallet.tableChips(0);
  clock->SetLocal(2026, 12, 23, 19, 59, 0);
  EXPECT_EQ(wallet.cashOut(), 0);  // the restart: nothing to take back
  ASSERT_TRUE(wallet.buyIn(3));
  wallet.tableChips(4980);  // the two hands written
  wallet.tableChips(4680);  // the hand cut short
  clock->SetLocal(2026, 12, 23, 21, 0, 0);
  EXPECT_EQ(wallet.cashOut(), 4680);
  EXPECT_EQ(wallet.bankroll(), 10700 - 500 - 320);

  const std::vector<Wallet::Move> moves = Wallet::Moves();
  ASSERT_EQ(moves.size(), 5u);
  EXPECT_EQ(moves[0].table, -1);
  EXPECT_EQ(moves[2].table, 1);
  EXPECT_EQ(moves[4].reason, ChipReason::CashOut);
  EXPECT_EQ(moves[4].table, 3);
  EXPECT_EQ(moves[4].utc, 1798059600);  // 2026-12-23 21:00:00 UTC

  build(1);
  review::StatisticsScreen* screen = review::StatisticsScreen::OpenOver();
  frames(2);
  ASSERT_EQ(screen->tableNames.size(), 2u);
  ASSERT_EQ(screen->tableLines.size(), 2u);
  EXPECT_EQ(screen->tableNames[0]->text, "Table 3  ·  2 hands, 1 cut short");
  EXPECT_EQ(screen->tableLines[0]->text, "-$320");
  EXPECT_EQ(screen->tableNames[1]->text, "Table 1  ·  0 hands, 1 cut short");
  EXPECT_EQ(screen->tableLines[1]->text, "-$500");
  EXPECT_EQ(screen->Figure("Hands played")->text, "2");

  // A sitting still open (chips on the table) is told by its hands alone.
  const review::HandList list = review::ReadHands(review::HistoryFolder());
  std::vector<Wallet::Move> open(moves.begin(), moves.begin() + 4);
  EXPECT_EQ(review::Compute(list, open, 4680).tables[0].resultText, "-$20");
  EXPECT_EQ(review::Compute(list, open, 0).tables[0].resultText, "-$5000");
}

// Before any hand: zeros, no pot, no tables and a plot that says why it is empty.
TEST_F(ReviewTest, BeforeAnyHandTheScreenSaysSo) {
  build(1);
  review::StatisticsScreen* screen = review::StatisticsScreen::OpenOver();
  frames(2);
  EXPECT_FALSE(root->activeSelf());
  EXPECT_EQ(screen->Figure("Hands played")->text, "0");
  EXPECT_EQ(screen->Figure("VPIP")->text, "-");
  EXPECT_EQ(screen->Figure("Biggest pot won")->text, "-");
  EXPECT_TRUE(screen->tableLines.empty());
  EXPECT_TRUE(screen->bars.empty());
  EXPECT_EQ(screen->plotNow->text, "Your chips show here once you play.");
  EXPECT_TRUE(KeyInput::Press(Key::Escape));
  frames(2);
  EXPECT_TRUE(root->activeSelf());
}

TEST(PlotHeights, BarsSpanTheChipsWithAFloorAndSampleLongHistories) {
  using P = BankrollHistory::Point;
  struct Case {
    std::vector<P> points;
    size_t columns;
    std::vector<float> heights;
  };
  const Case cases[] = {
      {{}, 10, {}},
      {{{1, 500}, {2, 500}}, 10, {0.5f, 0.5f}},                      // nothing changed: the middle
      {{{1, 0}, {2, 50}, {3, 100}}, 10, {0.1f, 0.55f, 1.0f}},        // the lowest keeps a tenth
      {{{1, 100}, {2, 0}, {3, 300}, {4, 200}}, 2, {0.1f, 1.0f}},      // each bar ends its stretch: 0, then 200
  };
  for (const Case& c : cases) {
    const std::vector<float> h = review::PlotHeights(c.points, c.columns);
    ASSERT_EQ(h.size(), c.heights.size());
    for (size_t i = 0; i < h.size(); ++i) EXPECT_NEAR(h[i], c.heights[i], 1e-5f) << i;
  }
}

// Her chips are recorded after each hand at a table with a host (bankroll
// and the stack she holds), a repeat is not, and a damaged line is skipped.
TEST_F(ReviewTest, HerChipsAreRecordedAsTheTableChangesThem) {
  clock->SetLocalTicks(Clock::TICKS_AT_UNIX_EPOCH + 1000 * Clock::TICKS_PER_SECOND);
  BankrollHistory::Record(700);
  clock->Advance(1);
  BankrollHistory::Record(700);
  {
    std::ofstream out(BankrollHistory::FilePath(), std::ios::app);
    out << "garbage line\n12 34 56\n";
  }
  BankrollHistory::Record(650);
  const std::vector<BankrollHistory::Point> points = BankrollHistory::Read();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].chips, 700);
  EXPECT_EQ(points[1].chips, 650);
  EXPECT_EQ(points[1].time, 1001);

  // A hand at a table: the bankroll beside the table and her stack on it.
  test::QuietLobby host{1000};
  Game::SetTableBlinds(1);
  TableSetup setup = tableSetup();
  setup.host = &host;
  Game::SeatCashTable(setup);
  buildFrom(setup);
  game->placeButton(2);
  startHand();
  heroCallsThrough();
  ASSERT_TRUE(untilHandEnd());
  frames(5);
  EXPECT_EQ(BankrollHistory::Read().back().chips, 1000 + game->stack(0));
}

}  // namespace
}  // namespace lumi
