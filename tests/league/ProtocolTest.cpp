/*
 * Pins the points cipher and the league wire format to exact bytes. The cipher works in place, so
 * the tests keep a copy of the input and compare after enciphering and again after deciphering.
 * The known answers come first in trust: a round trip alone would also pass if both directions
 * were wrong in the same way. The record, standings and frame tests then build on byte layouts
 * that client and server must share.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>

#include "league/protocol/Daedalus.h"
#include "league/protocol/LeagueProtocol.h"

namespace lumi {
namespace {

// The fixed seed gives the same bytes in each run, so a failure can be repeated. The lengths cover
// nothing, a single byte, a pair and longer blocks.
TEST(Daedalus, RunningItTwiceRestoresTheBytes) {
  std::mt19937 random(5);
  for (size_t length : {0u, 1u, 2u, 17u, 300u}) {
    Bytes original(length);
    for (auto& b : original) b = static_cast<uint8_t>(random());
    Bytes bytes = original;
    Daedalus::encrypt(bytes, protocol::LOCAL_POINTS_KEY);
    // No bytes cannot differ from no bytes, and one or two could by chance encipher to themselves,
    // so a change is demanded only from 17 bytes up.
    if (length > 2) {
      EXPECT_NE(bytes, original);
    }
    Daedalus::decrypt(bytes, protocol::LOCAL_POINTS_KEY);
    EXPECT_EQ(bytes, original) << length;
  }
}

// Worked out apart from this code, from the keystream's definition: xorshift
// 21/35/4 from the key, a forward pass over the bytes, then a backward pass
// continuing the same stream.
TEST(Daedalus, KnownAnswers) {
  struct Case {
    const char* what;
    int64_t key;
    Bytes in, out;
  };
  // The plain record laid out by hand: a count of 5 before the letters, then the total in eight
  // bytes, high byte first. 0x1CBE991A14 is 123456789012. Eight zero bytes close it.
  const Bytes alice = {0x00, 0x00, 0x05, 'A', 'l', 'i', 'c', 'e', 0x00, 0x00, 0x00, 0x1C,
                       0xBE, 0x99, 0x1A, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  const Bytes aliceEnciphered = {0x50, 0xD3, 0x90, 0x55, 0x40, 0x29, 0x88, 0x70, 0xA3, 0x93, 0x94, 0x06,
                                 0x57, 0x90, 0xE3, 0x1C, 0xC5, 0xF4, 0x80, 0x56, 0x72, 0xD3, 0x7B, 0x9B};
  // With two bytes the forward pass uses values one and two, and the backward pass starts at the
  // last byte, so byte 1 gets value three and byte 0 value four.
  const Case cases[] = {
      {"one byte meets the first and second values", 987654321, {0x5A}, {0xF3}},
      {"two bytes: first+fourth, second+third", 987654321, {0x00, 0x00}, {0x0F, 0x8F}},
      {"key 1", 1, {0, 0, 0, 0}, {0x0D, 0x18, 0xB6, 0x76}},
      {"key 0 acts as 1", 0, {0, 0, 0, 0}, {0x0D, 0x18, 0xB6, 0x76}},
      {"largest key", INT64_MAX, Bytes(8, 0), {0xEB, 0x08, 0x52, 0x18, 0x00, 0x16, 0xF9, 0x75}},
      {"text, local key", protocol::LOCAL_POINTS_KEY, {'L', 'u', 'm', 'i', 'v', 'a', 'l', 'e'},
       {0x9E, 0xF3, 0x5C, 0xF0, 0x89, 0x20, 0xCD, 0x2D}},
      {"points record of Alice, local key", protocol::LOCAL_POINTS_KEY, alice, aliceEnciphered},
  };
  for (const auto& c : cases) {
    Bytes bytes = c.in;
    Daedalus::encrypt(bytes, c.key);
    EXPECT_EQ(bytes, c.out) << c.what;
    Daedalus::decrypt(bytes, c.key);
    EXPECT_EQ(bytes, c.in) << c.what;
  }
  EXPECT_EQ(protocol::encodePointsRecord({"Alice", 123456789012LL}, protocol::LOCAL_POINTS_KEY), aliceEnciphered);
}

TEST(Daedalus, KeyZeroActsAsOneAndNegativeKeysAreRefused) {
  Bytes a = {1, 2, 3, 4}, b = a;
  Daedalus::encrypt(a, 0);
  Daedalus::encrypt(b, 1);
  EXPECT_EQ(a, b);
  Bytes c = {1};
  // Caught by hand because the text of the exception is checked too, not just its type.
  try {
    Daedalus::encrypt(c, -1);
    FAIL() << "a negative key was used";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "KEY CANNOT BE NEGATIVE");
  }
  // The refusal comes before the buffer is touched.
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
  // The second name starts with bytes outside ASCII, which must come back unchanged. The Z ends
  // the last hex escape; a letter from A to F there would be read as part of it.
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
  // Where this cut falls depends on the encoded size of the fields before the name, so a longer
  // title moves it.
  Message cut(Bytes(bytes.begin(), bytes.begin() + 47));  // inside the first name
  EXPECT_THROW(protocol::decodeStandings(cut), std::out_of_range);
}

TEST(LeagueProtocol, FramesAndTitles) {
  // A request is a four-byte length, high byte first, then the body. A reply has its status byte
  // ahead of that.
  EXPECT_EQ(protocol::requestFrame({0, 17}), (Bytes{0, 0, 0, 2, 0, 17}));
  EXPECT_EQ(protocol::replyFrame(99, {99}), (Bytes{99, 0, 0, 0, 1, 99}));
  EXPECT_EQ(protocol::leagueStep("Amateur\nLeague Low"), 1);
  EXPECT_EQ(protocol::leagueStep(protocol::DEFAULT_LEAGUE_TITLE), 2);
  EXPECT_EQ(protocol::leagueStep("Elite\nLeague High"), 15);
  // The line break is part of the title: the same words with a space match no league and give 0.
  EXPECT_EQ(protocol::leagueStep("Elite League High"), 0);
}

}  // namespace
}  // namespace lumi
