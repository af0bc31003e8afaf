/*
 * Pins the seeded generator to known states and hashes, then checks the helpers that draw from it.
 * Exact values matter because a seed must reproduce the same sequence. The static tests seed the
 * shared singleton first, so their results repeat from run to run.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/Bits.h"
#include "platform/Util.h"

namespace lumi {
namespace {

TEST(Bits, SeededStatesAndDraws) {
  Bits b;
  b.setSeed(1);
  EXPECT_EQ(b.returnRandomSeed(), 1);
  const int64_t states[] = {4233432527353943186LL, 44930203847984455LL, 5922064885513073368LL};
  const double draws[] = {0.458990, 0.004871, 0.642072};
  for (int i = 0; i < 3; ++i) {
    // Each draw is the new state divided by 2^63: 4233432527353943186 / 2^63 is about 0.458990.
    EXPECT_NEAR(b.random0(), draws[i], 1e-6);
    EXPECT_EQ(b.nextRandom, states[i]);
  }
  Bits negative;
  negative.setSeed(-1);
  // The sign of a seed is dropped, so -1 and 1 give the same sequence.
  EXPECT_EQ(negative.returnRandomSeed(), 1);
  Bits again;
  again.setSeed(1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(negative.random0(), again.random0());
}

TEST(Bits, ZeroSeedDrawsZeroForever) {
  Bits b;
  b.setSeed(0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b.random0(), 0.0);
}

TEST(Bits, Hashes) {
  EXPECT_EQ(Bits::hash64(std::vector<uint8_t>{}), 1);
  EXPECT_EQ(Bits::hash64(std::string_view("")), 1);
  EXPECT_EQ(Bits::hash64(std::string_view("abc")), 238887065085432916LL);
  // The same scaling applied to the hash above: 238887065085432916 / 2^63 is about 0.0259.
  EXPECT_NEAR(Bits::hashFloat("abc"), 0.0259, 1e-4);
  EXPECT_EQ(Bits::hash64(int64_t{1}), 9204155794254196429LL);
  // A byte of 255 is mixed in as -1: one pass of "x ^= -1, step" three times.
  uint64_t x = 1;
  for (int i = 0; i < 3; ++i) x = Bits::step(x ^ ~uint64_t{0});
  const auto expected = static_cast<int64_t>(x);
  // Hashes are returned without their sign, so the expected value is negated when negative.
  EXPECT_EQ(Bits::hash64(std::vector<uint8_t>{255}), expected < 0 ? -expected : expected);
}

TEST(Bits, StaticDrawsStayInRange) {
  Bits::Singleton().setSeed(12345);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    EXPECT_EQ(Bits::random(0), 0);
    const int r = Bits::random(5);
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 5);
    seen.insert(r);
    const double d = Bits::random(2.0f, 3.0f);
    ASSERT_GE(d, 2.0);
    ASSERT_LT(d, 3.0);
    const float g = Bits::randomGaussian();
    ASSERT_TRUE(std::isfinite(g));
  }
  // The upper bound is included, so random(5) yields six values, 0 to 5.
  EXPECT_EQ(seen.size(), 6u);
}

TEST(Bits, ProportionalRandomIndex) {
  Bits::Singleton().setSeed(7);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Util::proportionalRandomIndex({0, 0, 5, 0}), 2);
  // With no positive weight there is nothing to choose, and the result is -1.
  EXPECT_EQ(Util::proportionalRandomIndex({-1, 0}), -1);
  EXPECT_EQ(Util::proportionalRandomIndex({}), -1);
  for (int i = 0; i < 200; ++i) {
    Bits probe = Bits::Singleton();  // the next draw, without consuming it
    const double r = probe.random0();
    // The weights total 2, so a draw below 0.5 lands in the first half and picks index 0.
    EXPECT_EQ(Util::proportionalRandomIndex({1, 1}), r < 0.5 ? 0 : 1);
  }
  // The invalid options of a bot decision are never drawn.
  for (int i = 0; i < 500; ++i) {
    const int k = Util::proportionalRandomIndex({-999999, 3, -999999, 1, 0, -999999, 10000});
    EXPECT_TRUE(k == 1 || k == 3 || k == 6) << k;
  }
}

TEST(PokerUtils, ShuffleUsesOneDrawPerElement) {
  Bits a, b;
  a.setSeed(99);
  b.setSeed(99);
  std::vector<int> one{42};
  PokerUtils::ShufflePseudoRandom(a, one);
  EXPECT_EQ(one, std::vector<int>{42});
  // Even a single element costs one draw, which b must match to stay in step.
  b.random0();
  EXPECT_EQ(a.nextRandom, b.nextRandom);

  std::vector<int> deck(52);
  for (int i = 0; i < 52; ++i) deck[static_cast<size_t>(i)] = i;
  PokerUtils::ShufflePseudoRandom(a, deck);
  for (int i = 0; i < 52; ++i) b.random0();
  EXPECT_EQ(a.nextRandom, b.nextRandom);
  // 52 distinct values show that the shuffle neither lost nor repeated a card.
  std::set<int> distinct(deck.begin(), deck.end());
  EXPECT_EQ(distinct.size(), 52u);
}

}  // namespace
}  // namespace lumi
