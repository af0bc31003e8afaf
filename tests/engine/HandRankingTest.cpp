/*
 * Pins the hand evaluator to known values and names, then checks its faster paths against slower
 * ones that try five-card subsets. The fixed values come first because two paths that agree could
 * still share an error. After them come an exhaustive walk over rank patterns and suited sets, and
 * then shuffled decks. Hands go in as integer codes, which cards makes from texts such as "Ah",
 * and a higher result is a better hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/Bits.h"
#include "engine/Deck.h"
#include "engine/HandRanking.h"

namespace lumi {
namespace {

std::vector<int> cards(std::initializer_list<const char*> texts) {
  std::vector<int> out;
  for (const char* t : texts) out.push_back(Deck::encodeCard(t));
  return out;
}

TEST(HandRanking, ValuesAndNames) {
  struct Case {
    std::vector<int> hand;
    int value;
    const char* name;
  };
  // In hexadecimal the values read as digits: the sixth from the right is the category, and the
  // ranks that decide follow below it. Aces and Kings with a Queen is 3149532, or 0x300EDC:
  // category 3, then 14, 13 and 12. The wheel is 0x550000, so its ace counts as low and it falls
  // below the six-high straight at 0x560000.
  const Case cases[] = {
      {cards({"As", "Ks", "Qs", "Js", "Ts"}), 10354688, "a Royal Flush"},
      {cards({"Ah", "2h", "3h", "4h", "5h"}), 9764864, "a Straight Flush, Five high"},
      {cards({"Ah", "2c", "3d", "4s", "5h"}), 5570560, "a Straight, Five high"},
      {cards({"2c", "3d", "4h", "5s", "6c"}), 5636096, "a Straight, Six high"},
      {cards({"9c", "9d", "9h", "9s", "Kc"}), 9031680, "Four Nines"},
      {cards({"Kc", "Kd", "Kh", "7s", "7c"}), 8220672, "a Full House, Kings over Sevens"},
      {cards({"Ah", "Jh", "9h", "6h", "2h"}), 7256418, "a Flush, Ace high"},
      {cards({"7c", "7d", "7h", "Ad", "3c"}), 4196323, "Three Sevens"},
      {cards({"Ac", "Ad", "Kc", "Kd", "Qh"}), 3149532, "Two Pair, Aces and Kings"},
      {cards({"2c", "2d", "Ac", "Kd", "Qh"}), 2109148, "A Pair of Twos"},
      {cards({"Ac", "Kd", "Qh", "Js", "9c"}), 2022585, "the High Card, Ace"},
  };
  for (const Case& c : cases) {
    // Both entry points must give the same number for five cards, as callers may compare results
    // from either.
    EXPECT_EQ(HandRanking::determineHandRank(c.hand.data()), c.value) << c.name;
    EXPECT_EQ(HandRanking::evaluate(c.hand.data(), 5), c.value) << c.name;
    EXPECT_EQ(HandRanking::getRankName(c.value), c.name);
  }
  EXPECT_LT(5570560, 5636096);  // the wheel is the lowest straight
  // Zero lies below the lowest category, so it has no name.
  EXPECT_EQ(HandRanking::getRankName(0), "");
  EXPECT_EQ(HandRanking::getRankValue(8220672), 7);

  const auto hole = cards({"Ah", "Kh"});
  const auto board = cards({"Qh", "Jh", "Th", "2c", "3d"});
  EXPECT_EQ(HandRanking::findBestHandRank(hole.data(), board.data()), 10354688);
}

TEST(HandRanking, KickerText) {
  const auto queen = cards({"Ac", "Ad", "Kc", "Kd", "Qh"});
  const auto jack = cards({"Ah", "As", "Kh", "Ks", "Jh"});
  const int q = HandRanking::determineHandRank(queen.data());
  const int j = HandRanking::determineHandRank(jack.data());
  // Both hands are Aces and Kings, so only the last digit differs, 12 against 11, and the better
  // hand's card is named.
  EXPECT_EQ(HandRanking::KickerString(q, j), "\nQueen Kicker");
  const auto flush = cards({"Ah", "Jh", "9h", "6h", "2h"});
  // No kicker is named when the categories differ, nor when the two values are equal.
  EXPECT_EQ(HandRanking::KickerString(HandRanking::determineHandRank(flush.data()), q), "");
  EXPECT_EQ(HandRanking::KickerString(q, q), "");
  // Positions count from the lowest digit: in 0x300EDC position 0 is the Queen, 1 the King and 2
  // the Ace.
  EXPECT_EQ(HandRanking::cardNameInRank(q, 2), "Ace");
  EXPECT_EQ(HandRanking::pluralNameInRank(q, 1), "Kings");
}

TEST(HandRanking, SortKeepsEqualRanksInOrderAndSubsetsFollowPositions) {
  const auto hand = cards({"Kd", "2c", "Kh", "2s", "9c"});
  const auto sorted = HandRanking::sort5Hand(hand.data());
  // Suits play no part in the order: Kd came in before Kh and stays before it.
  EXPECT_EQ(std::vector<int>(sorted.begin(), sorted.end()), cards({"2c", "2s", "9c", "Kd", "Kh"}));
  EXPECT_TRUE(HandRanking::isFlushed(cards({"2h", "5h", "9h", "Jh", "Ah"}).data()));

  const int seven[7] = {1, 2, 3, 4, 5, 6, 7};
  const auto subsets = HandRanking::createPermutations(seven);
  EXPECT_EQ(subsets[0], (std::array<int, 5>{3, 4, 5, 6, 7}));   // without positions 0 and 1
  EXPECT_EQ(subsets[1], (std::array<int, 5>{2, 4, 5, 6, 7}));   // without 0 and 2
  EXPECT_EQ(subsets[20], (std::array<int, 5>{1, 2, 3, 4, 5}));  // without 5 and 6
}

// Every rank pattern of seven cards with suits spread so that no flush forms,
// and every set of five to seven suited ranks with off-suit fillers: the fast
// path against the 21-subset rule, class by class.
TEST(HandRanking, FastPathEqualsBestSubsetForEveryClass) {
  int patterns = 0, mismatches = 0;
  int counts[13] = {};
  std::function<void(int, int)> visit = [&](int rank, int left) {
    if (rank == 13) {
      // Fewer than seven cards were handed out over the 13 ranks, so this is no hand.
      if (left != 0) return;
      int hand[7];
      int n = 0;
      for (int r = 0; r < 13; ++r) {
        // Suits go round by position: seven cards fill them 2, 2, 2 and 1, too few for a flush.
        // Copies of a rank sit next to each other, at most four of them, so no card appears twice.
        for (int k = 0; k < counts[r]; ++k, ++n) hand[n] = (r + 3) * 16 + n % 4;
      }
      ++patterns;
      if (HandRanking::evaluate7(hand) != HandRanking::bestHandRankBySubsets(hand)) ++mismatches;
      return;
    }
    for (int c = 0; c <= std::min(4, left); ++c) {
      counts[rank] = c;
      visit(rank + 1, left - c);
    }
    counts[rank] = 0;
  };
  visit(0, 7);
  // Seven cards over 13 ranks with repeats make 50388 patterns; 13 * 91 = 1183 of them hold five
  // or more of one rank, which leaves 49205.
  EXPECT_EQ(patterns, 49205);
  EXPECT_EQ(mismatches, 0);

  Bits bits;
  bits.setSeed(5);
  int flushes = 0;
  // Each of the 13 bits stands for one rank held in the flush suit.
  for (uint32_t mask = 0; mask < 8192; ++mask) {
    const int suited = __builtin_popcount(mask);
    if (suited < 5 || suited > 7) continue;
    int hand[7];
    int n = 0;
    for (int r = 0; r < 13; ++r) {
      if (mask & (1u << r)) hand[n++] = (r + 3) * 16 + 1;
    }
    while (n < 7) {
      // Fillers take suit 0 or 2, never the flush suit 1, so the suited count stays what the mask
      // says.
      const int filler = (bits.random0() < 0.5 ? 0 : 2) + 16 * (3 + static_cast<int>(bits.random0() * 13));
      // A filler already in the hand is dropped and drawn again, since a repeated card would make
      // a hand no deck can deal.
      if (std::find(hand, hand + n, filler) == hand + n) hand[n++] = filler;
    }
    // The same cards in a shuffled order.
    for (int i = 6; i > 0; --i) std::swap(hand[i], hand[static_cast<int>(bits.random0() * (i + 1))]);
    ++flushes;
    ASSERT_EQ(HandRanking::evaluate7(hand), HandRanking::bestHandRankBySubsets(hand)) << mask;
  }
  // The ways to choose 5, 6 and 7 ranks out of 13; a wrong total means the loop skipped masks.
  EXPECT_EQ(flushes, 1287 + 1716 + 1716);
}

TEST(HandRanking, RandomHandsOfFiveToSeven) {
  Bits bits;
  bits.setSeed(42);
  std::vector<int> deck(Deck::deck0.begin(), Deck::deck0.end());
  for (int trial = 0; trial < 20000; ++trial) {
    PokerUtils::ShufflePseudoRandom(bits, deck);
    ASSERT_EQ(HandRanking::evaluate7(deck.data()), HandRanking::bestHandRankBySubsets(deck.data()));
    ASSERT_EQ(HandRanking::evaluate(deck.data(), 5), HandRanking::determineHandRank(deck.data()));
    // Six cards have no subset function here, so the expected value is built by leaving out each
    // card in turn and keeping the best of the six results.
    int best6 = 0;
    for (int skip = 0; skip < 6; ++skip) {
      int five[5];
      for (int i = 0, k = 0; i < 6; ++i) {
        if (i != skip) five[k++] = deck[static_cast<size_t>(i)];
      }
      best6 = std::max(best6, HandRanking::determineHandRank(five));
    }
    ASSERT_EQ(HandRanking::evaluate(deck.data(), 6), best6);
  }
}

TEST(HandRanking, TheBestOfSevenWhicheverWayTheHoleCardsCome) {
  const auto a = cards({"Ah", "Kh", "Qh", "Jh", "Th", "2c", "3d"});
  const auto b = cards({"Kh", "Ah", "Qh", "Jh", "Th", "2c", "3d"});
  // The first two cards are the hole cards and the five after them the board, so one array serves
  // for both arguments.
  EXPECT_EQ(HandRanking::findBestHandRank(a.data(), a.data() + 2), 10354688);
  EXPECT_EQ(HandRanking::findBestHandRank(b.data(), b.data() + 2), 10354688);
}

}  // namespace
}  // namespace lumi
