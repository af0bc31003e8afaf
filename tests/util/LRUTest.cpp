/*
 * Checks that a full LRU cache drops the entry touched longest ago, where both a successful lookup
 * and a Put count as a touch. The small cases work out the eviction order by hand, while the churn
 * case checks the size bound and that the listed keys can be found.
 */
#include <gtest/gtest.h>

#include <string>

#include "util/LRU.h"
#include "util/Pair.h"

namespace lumi {
namespace {

TEST(LRU, ForgetsTheLeastRecentlyUsed) {
  LRU<std::string, int> cache(2);
  cache.Put("a", 1);
  cache.Put("b", 2);
  int v = 0;
  ASSERT_TRUE(cache.TryGetValue("a", v));
  cache.Put("c", 3);
  EXPECT_FALSE(cache.TryGetValue("b", v));
  // The hit on "a" left 1 in v, so 0 here shows that a miss overwrites the output.
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(cache.TryGetValue("a", v));
  EXPECT_EQ(v, 1);
  EXPECT_TRUE(cache.TryGetValue("c", v));
  EXPECT_EQ(v, 3);
  EXPECT_EQ(cache.Count(), 2);
}

TEST(LRU, PutOfAnExistingKeyReplacesAndRefreshes) {
  LRU<int, Pair<double, double>> cache(3);
  cache.Put(1, {0.1, 0.2});
  cache.Put(2, {0.3, 0.4});
  cache.Put(3, {0.5, 0.6});
  cache.Put(1, {0.7, 0.8});
  EXPECT_EQ(cache.Count(), 3);
  EXPECT_EQ(cache.KeysByRecency(), (std::vector<int>{1, 3, 2}));
  cache.Put(4, {0, 0});  // 2 is now the oldest
  Pair<double, double> v;
  EXPECT_FALSE(cache.TryGetValue(2, v));
  ASSERT_TRUE(cache.TryGetValue(1, v));
  EXPECT_EQ(v, (Pair<double, double>{0.7, 0.8}));
}

TEST(LRU, StaysConsistentUnderChurn) {
  LRU<int, int> cache(50);
  for (int i = 0; i < 5000; ++i) {
    // Stepping by 7 looks keys up in another order than they are put, which mixes hits, misses and
    // evictions.
    cache.Put(i % 97, i);
    int v;
    cache.TryGetValue((i * 7) % 97, v);
    ASSERT_LE(cache.Count(), 50);
  }
  const auto keys = cache.KeysByRecency();
  EXPECT_EQ(keys.size(), 50u);
  for (int k : keys) EXPECT_TRUE(cache.Contains(k));
}

TEST(LRU, RefusesATinyCapacity) { EXPECT_THROW((LRU<int, int>(1)), std::invalid_argument); }

}  // namespace
}  // namespace lumi
