#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "league/LeagueRules.h"

namespace lumi::server {
namespace {

TEST(LeagueRules, NamesAreCheckedForLengthEncodingAndControls) {
  struct Case {
    std::string name;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"Bob", true},
      {"Al", false},                      // too short
      {"  Al  ", false},                  // padding does not count, and spaces at the ends are refused
      {"Ana Maria", true},                // inner spaces are fine
      {"\xc3\xa9\xc3\xa9\xc3\xa9", true},  // three two-byte characters
      {"\xee\x80\x80" "ab", true},         // an emoji of the game's keyboard (private use) counts as one
      {std::string(24, 'x'), true},
      {std::string(25, 'x'), false},
      {"ab\n", false},
      {"a\tbc", false},
      {"abc\xc3", false},                 // cut-off sequence
      {"ab\xc0\xaf", false},              // overlong form
      {"ab\xed\xa0\x80", false},          // surrogate
      {std::string("ab\0c", 4), false},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidName(c.name), c.valid) << c.name;
}

TEST(LeagueRules, NameKeysFoldAsciiCaseOnly) {
  EXPECT_EQ(NameKey("LuckyOtter42"), "luckyotter42");
  EXPECT_EQ(NameKey("\xc3\x89mile"), "\xc3\x89mile");
}

TEST(LeagueRules, VariationIdsAreExperimentUnderscoreVariation) {
  for (const char* good : {"0_0", "41_2", "8_15"}) EXPECT_TRUE(ValidVariationId(good)) << good;
  for (const char* bad : {"", "0", "_1", "1_", "1_2_3", "a_1", "12345678_123456789"}) EXPECT_FALSE(ValidVariationId(bad)) << bad;
}

TEST(LeagueRules, SimulatedPointsGrowMonotonicallyAndDeterministically) {
  std::mt19937_64 random(7);
  for (int bot = 0; bot < 40; ++bot) {
    const uint64_t seed = random();
    const int step = 1 + bot % 15;
    int64_t previous = 0;
    for (int64_t t = 0; t <= 7 * 86400; t += 1800 + bot * 7) {
      const int64_t p = BotPoints(seed, step, t);
      ASSERT_GE(p, previous) << "seed " << seed << " at " << t;
      previous = p;
    }
    EXPECT_EQ(BotPoints(seed, step, 3 * 86400 + 17), BotPoints(seed, step, 3 * 86400 + 17));
  }
  EXPECT_EQ(BotPoints(1, 1, 0), 0);
  EXPECT_EQ(BotPoints(1, 1, -5), 0);
}

TEST(LeagueRules, SimulatedPointsLookLikeAFieldOfPlayers) {
  // A league's worth of simulated players after a week: most have played,
  // their totals spread widely, and higher leagues earn more.
  auto weekTotals = [](int step) {
    std::vector<int64_t> totals;
    for (uint64_t seed = 1; seed <= 400; ++seed) totals.push_back(BotPoints(seed * 0x9E3779B97F4A7C15ULL, step, 7 * 86400));
    std::sort(totals.begin(), totals.end());
    return totals;
  };
  const auto low = weekTotals(1);
  const auto high = weekTotals(15);
  const int64_t median = low[low.size() / 2];
  EXPECT_GT(median, 2000);
  EXPECT_LT(median, 1000000);
  EXPECT_GT(low[low.size() * 9 / 10], 3 * median);
  EXPECT_GT(high[high.size() / 2], 100 * median);
  EXPECT_LT(std::count(low.begin(), low.end(), 0), 40);
}

TEST(LeagueRules, PointsReportsThatGoDownOrJumpAreRefused) {
  const PointsLimits limits{1000, 10};
  struct Case {
    int64_t stored, storedAt, reported, now;
    PointsVerdict verdict;
  };
  const std::vector<Case> cases = {
      {500, 0, 500, 10, PointsVerdict::Unchanged},
      {500, 0, 499, 10, PointsVerdict::WentDown},
      {500, 0, 1500, 0, PointsVerdict::Accept},         // exactly the jump allowance
      {500, 0, 1501, 0, PointsVerdict::Implausible},
      {500, 0, 1600, 10, PointsVerdict::Accept},        // plus 10 per second for 10 s
      {500, 100, 1600, 50, PointsVerdict::Implausible},  // a clock that went back allows no time
      {0, 0, INT64_MAX, INT64_MAX / 2, PointsVerdict::Accept},  // the allowance saturates instead of wrapping
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JudgePoints(c.stored, c.storedAt, c.reported, c.now, limits), c.verdict)
        << c.stored << " -> " << c.reported << " after " << (c.now - c.storedAt) << " s";
  }
}

TEST(LeagueRules, GeneratedNamesAreValid) {
  std::mt19937_64 random(3);
  for (int i = 0; i < 500; ++i) {
    const std::string a = SuggestedName(random), b = SimulatedPlayerName(random);
    EXPECT_TRUE(ValidName(a)) << a;
    EXPECT_TRUE(ValidName(b)) << b;
  }
}

}  // namespace
}  // namespace lumi::server
