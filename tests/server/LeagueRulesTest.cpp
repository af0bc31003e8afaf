#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <random>
#include <vector>

#include "league/LeagueRules.h"
#include "league/LogThrottle.h"
#include "league/RateLimit.h"
#include "support/TestSupport.h"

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
      {"Bob\xc2\xa0", false},                  // trailing no-break space
      {"Bo\xe2\x80\x8b" "b", false},           // zero-width space
      {"\xe2\x80\x8b\xe2\x80\x8b\xe2\x80\x8b", false},  // nothing but zero-width spaces
      {"abc\xe2\x80\xae", false},              // right-to-left override
      {"ab\xe2\x81\xa6" "c", false},           // left-to-right isolate
      {"ab\xc2\x85" "c", false},                // next line (C1 control)
      {"ab\xe2\x80\xa8" "c", false},           // line separator
      {"\xcc\x81\xcc\x81\xcc\x81\xcc\x81", false},  // combining marks alone
      {"Ze\xcc\x81" "e", false},                // decomposed: the server stores NFC, the game may send either
      {"Z\xc3\xa9" "e", true},                  // the same name composed
      {"\xd0\x90\xd0\xbd\xd1\x8f", true},  // Cyrillic is welcome; it only may not pass for Latin
      {"\xe2\xa0\x80\xe2\xa0\x80\xe2\xa0\x80", false},  // braille blanks alone
      {"Bo\xe2\xa0\x80" "b", false},           // a braille blank inside
      {"ab\xef\xa3\xbf", false},               // private use outside the game's emoji
      {"ab\xf3\xb0\x80\x80", false},          // supplementary private use
      {"abc\xcd\xb8", false},                  // unassigned
      {"Ana  Maria", false},                    // two spaces pass for one
      {"x\xcc\x81\xcc\x82\xcc\x83yz", true},     // three marks on one letter
      {"x\xcc\x81\xcc\x82\xcc\x83\xcc\x84yz", false},  // four
  };
  for (const auto& c : cases) EXPECT_EQ(ValidName(c.name), c.valid) << c.name;
  std::string stacked = "abc";
  for (int i = 0; i < 21; ++i) stacked += "\xcc\x81";
  EXPECT_FALSE(ValidName(stacked));
}

TEST(LeagueRules, NamesThatLookAlikeShareAKey) {
  const std::string alice = NameKey("Alice");
  for (const char* same : {"ALICE", "alice",
                           "\xd0\x90lice",                      // Cyrillic capital A
                           "Alic\xd0\xb5",                      // Cyrillic small ie
                           "\xef\xbc\xa1\xef\xbd\x8c\xef\xbd\x89\xef\xbd\x83\xef\xbd\x85"}) {  // fullwidth
    EXPECT_EQ(NameKey(same), alice) << same;
  }
  EXPECT_EQ(NameKey("Ze\xcc\x81" "e"), NameKey("Z\xc3\xa9" "e"));  // decomposed and composed
  EXPECT_EQ(NormalName("Ze\xcc\x81" "e"), "Z\xc3\xa9" "e");
  for (const char* other : {"Alina", "Alice2", "Zee"}) EXPECT_NE(NameKey(other), alice) << other;
}

TEST(LeagueRules, LookAlikesMeetInAKeyWhateverTheirCaseAndForm) {
  auto meet = [](const std::string& a, const std::string& b) {
    for (const auto& x : NameKeys(a)) {
      for (const auto& y : NameKeys(b)) {
        if (x == y) return true;
      }
    }
    return false;
  };
  const std::vector<std::pair<std::string, std::string>> alike = {
      {"ALICE", "\xce\x91L\xce\x99" "C\xce\x95"},                  // Greek capitals
      {"ALICE", "\xd0\x90L\xd0\x86\xd0\xa1\xd0\x95"},              // Cyrillic capitals
      {"Alice", "\xf0\x9d\x90\x80\xf0\x9d\x90\xa5\xf0\x9d\x90\xa2\xf0\x9d\x90\x9c\xf0\x9d\x90\x9e"},  // mathematical bold
      {"\xe3\x82\xa2\xe3\x82\xa4\xe3\x82\xa6", "\xef\xbd\xb1\xef\xbd\xb2\xef\xbd\xb3"},  // halfwidth katakana
      {"Bob2", "Bob\xc2\xb2"},                                      // superscript digit
      {"Alice", "AIice"},                                            // capital I for l
      {"Bill", "BiII"},
      {"BOB", "B0B"},                                                // zero for O
      {"bob", "B0b"},
  };
  for (const auto& [a, b] : alike) EXPECT_TRUE(meet(a, b)) << a << " / " << b;
  for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{{"Alice", "Alina"}, {"Bob2", "Bob3"}, {"Bill", "Ball"}}) {
    EXPECT_FALSE(meet(a, b)) << a << " / " << b;
  }
}

TEST(LeagueRules, LogTextEscapesWhatDoesNotPrint) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Plain name", "Plain name"},
      {"a\nb", "a\\u{000A}b"},
      {"a\xc2\x85" "b", "a\\u{0085}b"},
      {"a\xe2\x80\xa8" "b", "a\\u{2028}b"},
      {"a\xe2\x80\xae" "b", "a\\u{202E}b"},
      {"a\xe2\x80\x8b" "b", "a\\u{200B}b"},
      {"\"q\"", "\\x22q\\x22"},
      {"bad\xff", "bad\\xff"},
      {"Z\xc3\xa9" "e", "Z\xc3\xa9" "e"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(EscapeForLog(in), out) << in;
  EXPECT_EQ(EscapeForLog(std::string(100, 'x'), 10), std::string(10, 'x') + "...");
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
    int64_t stored, tokens, at, reported, now;
    PointsVerdict verdict;
    int64_t left;
  };
  const std::vector<Case> cases = {
      {500, -1, 0, 500, 10, PointsVerdict::Unchanged, 0},
      {500, -1, 0, 499, 10, PointsVerdict::WentDown, 0},
      {500, -1, 0, 1500, 0, PointsVerdict::Accept, 0},  // a full bucket: exactly its size at once
      {500, -1, 0, 1501, 0, PointsVerdict::Implausible, 0},
      {500, 0, 0, 600, 10, PointsVerdict::Accept, 0},      // an empty bucket refills 10 a second
      {500, 0, 0, 601, 10, PointsVerdict::Implausible, 0},
      {500, 0, 0, 1500, 1000, PointsVerdict::Accept, 0},   // and holds no more than its size
      {500, 0, 0, 1501, 1000, PointsVerdict::Implausible, 0},
      {500, 300, 100, 700, 50, PointsVerdict::Accept, 100},  // a clock that went back adds nothing
      {0, 0, 0, 1000, INT64_MAX / 2, PointsVerdict::Accept, 0},  // a long silence fills it without wrapping
  };
  for (const auto& c : cases) {
    int64_t left = -7;
    EXPECT_EQ(JudgePoints(c.stored, c.tokens, c.at, c.reported, c.now, limits, &left), c.verdict)
        << c.stored << " -> " << c.reported << " after " << (c.now - c.at) << " s";
    if (c.verdict == PointsVerdict::Accept) {
      EXPECT_EQ(left, c.left) << c.stored << " -> " << c.reported;
    }
  }
}

TEST(LeagueRules, ManySmallReportsSpendOneBucket) {
  // Thirty rises of a third of the bucket in one second: three pass, the rest wait for the refill.
  const PointsLimits limits{3000, 10};
  int64_t total = 0, tokens = -1, at = 0;
  int accepted = 0;
  for (int i = 0; i < 30; ++i) {
    int64_t left = 0;
    if (JudgePoints(total, tokens, at, total + 1000, 1, limits, &left) == PointsVerdict::Accept) {
      total += 1000;
      tokens = left;
      at = 1;
      ++accepted;
    }
  }
  EXPECT_EQ(accepted, 3);
  EXPECT_EQ(total, 3000);
}

TEST(LeagueRules, RepeatedLogLinesAreHeldBackAndCounted) {
  test::LogCapture log;
  LogThrottle throttle(2, std::chrono::milliseconds(200));
  int written = 0;
  for (int i = 0; i < 10; ++i) written += throttle.write(logging::Level::Warning, "bad", "bad request " + std::to_string(i)) ? 1 : 0;
  EXPECT_EQ(written, 2);
  EXPECT_TRUE(throttle.write(logging::Level::Warning, "other", "another kind"));  // each kind has its own share
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_TRUE(throttle.write(logging::Level::Warning, "bad", "bad request again"));
  EXPECT_TRUE(log.contains("bad request again (8 like it not logged)"));
  EXPECT_FALSE(log.contains("bad request 2"));
}

TEST(LeagueRules, AFloodOfKindsIsStillLoggedAndCounted) {
  test::LogCapture log;
  auto clock = std::chrono::steady_clock::now();
  // One line an hour per kind, three kinds remembered, two lines an hour for the rest.
  LogThrottle throttle(1, std::chrono::hours(1), 3, 2);
  throttle.setClock([&] { return clock; });
  for (int i = 0; i < 10; ++i) throttle.write(logging::Level::Warning, "k" + std::to_string(i), "refused k" + std::to_string(i) + ";");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(log.contains("refused k" + std::to_string(i) + ";"), i < 5) << i;
  EXPECT_FALSE(throttle.write(logging::Level::Warning, "k0", "refused k0 twice"));
  // An hour on, the kinds are let go and what was held back is reported.
  clock += std::chrono::minutes(61);
  EXPECT_TRUE(throttle.write(logging::Level::Warning, "k7", "refused k7 again"));
  EXPECT_TRUE(log.contains("refused k7 again (5 lines of other kinds not logged)"));
  EXPECT_TRUE(throttle.write(logging::Level::Warning, "k0", "refused k0 again"));
  EXPECT_TRUE(log.contains("refused k0 again (1 like it not logged)"));
}

TEST(LeagueRules, RateLimitsRefillAndForgetIdleKeys) {
  RateLimiter limit(2, 1, 2);
  EXPECT_TRUE(limit.take("a", 0));
  EXPECT_TRUE(limit.take("a", 0));
  EXPECT_FALSE(limit.take("a", 0.5));
  EXPECT_TRUE(limit.take("a", 1.5));
  EXPECT_TRUE(limit.take("b", 1.5));
  // A third key while both others are still spending: the table starts afresh instead of growing.
  EXPECT_TRUE(limit.take("c", 1.6));
  EXPECT_TRUE(limit.take("a", 1.6));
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
