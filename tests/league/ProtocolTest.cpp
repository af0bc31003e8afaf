#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "league/protocol/Daedalus.h"
#include "league/protocol/LeagueProtocol.h"

namespace lumi {
namespace {

uint64_t xorshift(uint64_t s) {
  s ^= s << 21;
  s ^= s >> 35;
  s ^= s << 4;
  return s;
}

TEST(Daedalus, RunningItTwiceRestoresTheBytes) {
  std::mt19937 random(5);
  for (size_t length : {0u, 1u, 2u, 17u, 300u}) {
    Bytes original(length);
    for (auto& b : original) b = static_cast<uint8_t>(random());
    Bytes bytes = original;
    Daedalus::encrypt(bytes, protocol::LOCAL_POINTS_KEY);
    if (length > 2) {
      EXPECT_NE(bytes, original);
    }
    Daedalus::decrypt(bytes, protocol::LOCAL_POINTS_KEY);
    EXPECT_EQ(bytes, original) << length;
  }
}

TEST(Daedalus, EachByteMeetsTwoValuesOfOneKeystream) {
  const int64_t key = 987654321;
  const uint64_t first = xorshift(key), second = xorshift(first), third = xorshift(second), fourth = xorshift(third);
  Bytes one = {0x5A};
  Daedalus::encrypt(one, key);
  EXPECT_EQ(one[0], 0x5A ^ (first & 0xFF) ^ (second & 0xFF));
  // Two bytes: forward pass first, second; backward pass third on the last, fourth on the first.
  Bytes two = {0x00, 0x00};
  Daedalus::encrypt(two, key);
  EXPECT_EQ(two[0], (first ^ fourth) & 0xFF);
  EXPECT_EQ(two[1], (second ^ third) & 0xFF);
}

TEST(Daedalus, KeyZeroActsAsOneAndNegativeKeysAreRefused) {
  Bytes a = {1, 2, 3, 4}, b = a;
  Daedalus::encrypt(a, 0);
  Daedalus::encrypt(b, 1);
  EXPECT_EQ(a, b);
  Bytes c = {1};
  try {
    Daedalus::encrypt(c, -1);
    FAIL() << "a negative key was used";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "KEY CANNOT BE NEGATIVE");
  }
  EXPECT_EQ(c, Bytes{1});
}

TEST(LeagueProtocol, PointsRecordsDecipherOnlyWithTheirKey) {
  const Bytes block = protocol::encodePointsRecord({"Alice", 123456789012LL}, 42);
  auto record = protocol::decodePointsRecord(block, 42);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->username, "Alice");
  EXPECT_EQ(record->total, 123456789012LL);
  EXPECT_FALSE(protocol::decodePointsRecord(block, 43));
  // No name yet: the record carries an empty string.
  auto anonymous = protocol::decodePointsRecord(protocol::encodePointsRecord({"", 5}, 42), 42);
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->username, "");
  EXPECT_FALSE(protocol::decodePointsRecord(Bytes(10, 0), 42));
}

TEST(LeagueProtocol, StandingsBlocksRoundTripAndCutShortBlocksThrow) {
  protocol::Standings s;
  s.title = "Pro\nLeague Mid";
  s.secondsLeft = 3600;
  s.basePoints = 1500;
  s.rows = {{0, "Marta77", 9000}, {0, "\xee\x80\x81Zed", 12}};
  s.frozen = true;
  const Bytes bytes = protocol::encodeStandings(s);
  Message m(bytes);
  const auto back = protocol::decodeStandings(m);
  EXPECT_EQ(back.title, s.title);
  EXPECT_EQ(back.secondsLeft, 3600);
  EXPECT_EQ(back.basePoints, 1500);
  ASSERT_EQ(back.rows.size(), 2u);
  EXPECT_EQ(back.rows[1].name, s.rows[1].name);
  EXPECT_EQ(back.rows[0].points, 9000);
  EXPECT_TRUE(back.frozen);
  Message cut(Bytes(bytes.begin(), bytes.begin() + 47));  // inside the first name
  EXPECT_THROW(protocol::decodeStandings(cut), std::out_of_range);
}

TEST(LeagueProtocol, FramesAndTitles) {
  EXPECT_EQ(protocol::requestFrame({0, 17}), (Bytes{0, 0, 0, 2, 0, 17}));
  EXPECT_EQ(protocol::replyFrame(99, {99}), (Bytes{99, 0, 0, 0, 1, 99}));
  EXPECT_EQ(protocol::leagueStep("Amateur\nLeague Low"), 1);
  EXPECT_EQ(protocol::leagueStep(protocol::DEFAULT_LEAGUE_TITLE), 2);
  EXPECT_EQ(protocol::leagueStep("Elite\nLeague High"), 15);
  EXPECT_EQ(protocol::leagueStep("Elite League High"), 0);
}

}  // namespace
}  // namespace lumi
