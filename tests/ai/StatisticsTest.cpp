// Winning odds: pair indices, the preflop tables, the cache, the simulation
// against exact counts, ties, and the range-aware estimate.
#include <cmath>

#include "AiFixture.h"
#include "ai/DealSource.h"
#include "ai/Range.h"
#include "ai/Statistics.h"
#include "engine/Deck.h"
#include "engine/HandRanking.h"
#include "platform/Util.h"

namespace lumi::test {
namespace {

int card(const char* text) { return Deck::encodeCard(text); }

using Odds = AiTest;

TEST_F(Odds, PairIndices) {
  EXPECT_EQ(Statistics::getPairIndex(card("2c"), card("2h")), 0);
  EXPECT_EQ(Statistics::getPairIndex(card("2h"), card("2c")), 0);
  EXPECT_EQ(Statistics::getPairIndex(card("Ah"), card("As")), 1324);
  EXPECT_EQ(Statistics::getPairIndex(card("Ad"), card("As")), 1325);
  for (int j = 0; j < 52; ++j) {
    for (int k = j + 1; k < 52; ++k) {
      const int expected = j * (103 - j) / 2 + (k - j - 1);
      ASSERT_EQ(Statistics::getPairIndex(Deck::deck0[static_cast<size_t>(k)], Deck::deck0[static_cast<size_t>(j)]), expected);
    }
  }
  EXPECT_THROW(Statistics::getPairIndex(card("As"), card("As")), std::out_of_range);
  EXPECT_THROW(Statistics::getPairIndex(0, card("As")), std::out_of_range);
}

TEST_F(Odds, PreflopComesFromTheTablesUncached) {
  for (int k = 1; k <= 5; ++k) {
    auto bytes = *Util::LoadResourceBytes("hole_card_odds_" + std::to_string(k));
    Message m(std::move(bytes));
    // The file's own record for the pair, read field by field.
    for (int i = 0; i < 1326; ++i) {
      const int key = m.read4Bytes(), win = m.read4Bytes(), second = m.read4Bytes();
      if (key != Statistics::getPairIndex(card("Kh"), card("Qh"))) continue;
      const auto odds = Statistics::determineOdds(1000, {card("Qh"), card("Kh")}, {}, k);
      EXPECT_EQ(odds.win, win / 10000.0);
      EXPECT_EQ(odds.second, second / 10000.0);
    }
  }
  EXPECT_EQ(Statistics::oddsCache()->Count(), 0);
  EXPECT_THROW(Statistics::determineOdds(1000, {card("Qh"), card("Kh")}, {}, 6), std::invalid_argument);
  // Better hands win more, and more opponents beat every hand more often.
  const std::array<int, 5> none{};
  EXPECT_GT(Statistics::determineOdds(1, {card("As"), card("Ad")}, none, 1).win, 0.84);
  EXPECT_LT(Statistics::determineOdds(1, {card("7s"), card("2d")}, none, 1).win, 0.33);
  EXPECT_LT(Statistics::determineOdds(1, {card("As"), card("Ad")}, none, 5).win, 0.5);
}

TEST_F(Odds, FlopResultsAreCachedByTheExactCards) {
  const std::array<int, 2> hole{card("Ah"), card("Kh")};
  const std::array<int, 5> flop{card("Qh"), card("7c"), card("2d"), 0, 0};
  const auto first = Statistics::determineOdds(1000, hole, flop, 1);
  const int count = Statistics::oddsCache()->Count();
  EXPECT_EQ(Statistics::determineOdds(50, hole, flop, 4), first);  // trials and opponents are not in the key
  EXPECT_EQ(Statistics::oddsCache()->Count(), count);
  const std::array<int, 2> swapped{card("Kh"), card("Ah")};
  Statistics::determineOdds(1000, swapped, flop, 1);  // another order is another key
  EXPECT_EQ(Statistics::oddsCache()->Count(), count + 1);
  // What each test starts from: nothing cached, tables loaded again by Init.
  Statistics::Reset();
  EXPECT_FALSE(Statistics::initialized());
  Statistics::Init();
  EXPECT_EQ(Statistics::oddsCache()->Count(), 0);
  EXPECT_EQ(Statistics::getPairIndex(card("Ad"), card("As")), 1325);
}

TEST_F(Odds, TiesAreNotWins) {
  // Both players play the royal flush on the board.
  const auto odds = Statistics::determineOdds0(500, {card("2c"), card("3d")},
                                               {card("As"), card("Ks"), card("Qs"), card("Js"), card("Ts")}, 1);
  EXPECT_EQ(odds.win, 0.0);
  EXPECT_EQ(odds.second, 0.0);
}

// The exact chance on the turn against one opponent, by counting every river
// and opponent hand.
double exactOnTurn(const std::array<int, 2>& hole, const std::array<int, 4>& turn) {
  std::vector<int> rest;
  for (int c : Deck::deck0) {
    if (c != hole[0] && c != hole[1] && std::find(turn.begin(), turn.end(), c) == turn.end()) rest.push_back(c);
  }
  long wins = 0, deals = 0;
  for (size_t r = 0; r < rest.size(); ++r) {
    const int hero[7] = {hole[0], hole[1], turn[0], turn[1], turn[2], turn[3], rest[r]};
    const int heroRank = HandRanking::evaluate7(hero);
    for (size_t a = 0; a < rest.size(); ++a) {
      for (size_t b = a + 1; b < rest.size(); ++b) {
        if (a == r || b == r) continue;
        const int villain[7] = {rest[a], rest[b], turn[0], turn[1], turn[2], turn[3], rest[r]};
        ++deals;
        if (HandRanking::evaluate7(villain) < heroRank) ++wins;
      }
    }
  }
  return static_cast<double>(wins) / static_cast<double>(deals);
}

TEST_F(Odds, SimulationMatchesExactCounts) {
  // A flush draw against a paired board: the river and the opponent's cards
  // must come only from the 46 unseen cards, each equally likely.
  const std::array<int, 2> hole{card("Ah"), card("9h")};
  const std::array<int, 4> turn{card("Kh"), card("Kc"), card("4h"), card("7s")};
  const double exact = exactOnTurn(hole, turn);
  const auto odds = Statistics::determineOdds0(200000, hole, {turn[0], turn[1], turn[2], turn[3], 0}, 1);
  EXPECT_NEAR(odds.win, exact, 0.005) << "exact " << exact;
  // Against three opponents the chance falls.
  EXPECT_LT(Statistics::determineOdds0(20000, hole, {turn[0], turn[1], turn[2], turn[3], 0}, 3).win, odds.win);
}

// Two opponents on the river, by counting every pair of disjoint hands.
double exactOnRiverAgainstTwo(const std::array<int, 2>& hole, const std::array<int, 5>& board) {
  std::vector<int> rest;
  for (int c : Deck::deck0) {
    if (c != hole[0] && c != hole[1] && std::find(board.begin(), board.end(), c) == board.end()) rest.push_back(c);
  }
  const int hero = HandRanking::findBestHandRank(hole.data(), board.data());
  std::vector<std::pair<std::array<int, 2>, bool>> hands;  // every hand, and whether the hero beats it
  for (size_t a = 0; a < rest.size(); ++a) {
    for (size_t b = a + 1; b < rest.size(); ++b) {
      const std::array<int, 2> h{rest[a], rest[b]};
      hands.push_back({h, HandRanking::findBestHandRank(h.data(), board.data()) < hero});
    }
  }
  long wins = 0, deals = 0;
  for (const auto& [x, xBeaten] : hands) {
    for (const auto& [y, yBeaten] : hands) {
      if (x[0] == y[0] || x[0] == y[1] || x[1] == y[0] || x[1] == y[1]) continue;
      ++deals;
      wins += xBeaten && yBeaten;
    }
  }
  return static_cast<double>(wins) / static_cast<double>(deals);
}

TEST_F(Odds, SimulationMatchesExactCountsAgainstTwo) {
  // The second opponent's cards must never repeat the first's.
  const std::array<int, 2> hole{card("9h"), card("9d")};
  const std::array<int, 5> board{card("Kc"), card("7s"), card("4d"), card("2h"), card("Jc")};
  const double exact = exactOnRiverAgainstTwo(hole, board);
  const auto odds = Statistics::determineOdds0(400000, hole, board, 2);
  EXPECT_NEAR(odds.win, exact, 0.004) << "exact " << exact;
}

TEST(DealSource, DealsAreUniform) {
  // 45 unknown cards; the first and the second card dealt, and the pair of
  // them as a whole, against the 0.1% critical values of chi-square (44
  // degrees of freedom: 78.75; 989 for the 990 pairs: 1133).
  constexpr int COUNT = 45;
  std::array<int, COUNT> items;
  for (int i = 0; i < COUNT; ++i) items[static_cast<size_t>(i)] = i;
  DealSource deal(12345);
  std::array<long, COUNT> first{}, second{};
  std::vector<long> pairs(COUNT * COUNT, 0);
  const long perCard = 4000, deals = COUNT * perCard;
  for (long i = 0; i < deals; ++i) {
    deal.dealFront(items.data(), COUNT, 2);
    ASSERT_NE(items[0], items[1]);
    ++first[static_cast<size_t>(items[0])];
    ++second[static_cast<size_t>(items[1])];
    ++pairs[static_cast<size_t>(std::min(items[0], items[1]) * COUNT + std::max(items[0], items[1]))];
  }
  auto chiSquare = [](const auto& counts, double expected) {
    double chi = 0;
    for (long c : counts) chi += (static_cast<double>(c) - expected) * (static_cast<double>(c) - expected) / expected;
    return chi;
  };
  EXPECT_LT(chiSquare(first, perCard), 78.75);
  EXPECT_LT(chiSquare(second, perCard), 78.75);
  std::vector<long> unordered;
  for (int a = 0; a < COUNT; ++a) {
    for (int b = a + 1; b < COUNT; ++b) unordered.push_back(pairs[static_cast<size_t>(a * COUNT + b)]);
  }
  EXPECT_LT(chiSquare(unordered, static_cast<double>(deals) / static_cast<double>(unordered.size())), 1133);
  std::sort(items.begin(), items.end());
  for (int i = 0; i < COUNT; ++i) EXPECT_EQ(items[static_cast<size_t>(i)], i);  // still the same cards

  // below() is exact for any bound, the small ones included.
  std::array<long, 3> small{};
  for (int i = 0; i < 30000; ++i) ++small[deal.below(3)];
  for (long c : small) EXPECT_NEAR(c, 10000, 450);
  EXPECT_EQ(deal.below(1), 0u);
}

TEST_F(Odds, SimulationRefusesANegativeCount) {
  EXPECT_THROW(Statistics::determineOdds0(-1, {card("As"), card("Kd")}, {}, 1), std::invalid_argument);
}

TEST_F(Odds, RangesStandForTheOpponentsHands) {
  const std::array<int, 2> kings{card("Kc"), card("Kd")};
  const std::array<int, 5> board{card("2c"), card("7d"), card("9h"), card("Js"), card("4s")};
  Range aces(1);
  for (int i = 0; i < Range::MEMORY_LIMIT; ++i) aces.rememberHoleCards({card("Ah"), card("Ad")});
  EXPECT_EQ(Statistics::determineOddsWithRanges(kings, board, {&aces}), 0.0);
  // Unknown players hold random hands: kings win most of the time.
  EXPECT_GT(Statistics::determineOddsWithRanges(kings, board, {&Range::NO_RANGE}), 0.8);
  // A range whose hand the hero holds cannot be dealt; the opponent gets
  // random cards instead, never the hero's king.
  Range blocked(2);
  for (int i = 0; i < Range::MEMORY_LIMIT; ++i) blocked.rememberHoleCards({card("Kc"), card("Ks")});
  EXPECT_GT(Statistics::determineOddsWithRanges(kings, board, {&blocked}), 0.8);
  // A range of ten hands stands for the opponent a tenth of the time.
  Range few(3);
  for (int i = 0; i < 10; ++i) few.rememberHoleCards({card("Ah"), card("Ad")});
  const double w = Statistics::determineOddsWithRanges(kings, board, {&few});
  EXPECT_GT(w, 0.65);
  EXPECT_LT(w, 0.9);
}

TEST(OddsTables, DamagedTablesAbortTheirLoading) {
  Message duplicate;
  for (int i = 0; i < 1326; ++i) {
    duplicate.write4Bytes(i == 7 ? 3 : i);
    duplicate.write4Bytes(5000);
    duplicate.write4Bytes(10000);
  }
  Message m(duplicate.returnBytes());
  EXPECT_THROW(Statistics::readHoleCardOdds(m, "hole_card_odds_1"), std::runtime_error);
  Message shortFile;
  shortFile.write4Bytes(0);
  Message s(shortFile.returnBytes());
  EXPECT_THROW(Statistics::readHoleCardOdds(s, "hole_card_odds_1"), std::runtime_error);  // zeros repeat key 0

  ScratchResources scratch;
  Statistics::Reset();
  try {
    Statistics::Init();
    ADD_FAILURE() << "Init without tables";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("hole_card_odds_1"), std::string::npos);
  }
  EXPECT_FALSE(Statistics::initialized());
}

}  // namespace
}  // namespace lumi::test
