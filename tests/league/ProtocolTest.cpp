/*
 * Pins the league's wire formats to exact bytes, without opening a socket: the Daedalus cipher
 * first, then the points records built on it, standings blocks, frames, requests and replies.
 * Expected bytes are mostly written out or assembled from small helpers such as str and u64, so an
 * encoder and decoder that are wrong in the same way still fail. Requests are decoded after their
 * two-byte code has been read, and replies after their status byte, so a test must consume that
 * prefix before it calls decode.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "league/protocol/Daedalus.h"
#include "league/protocol/LeagueProtocol.h"
#include "league/protocol/Replies.h"
#include "league/protocol/Requests.h"

#include "WireBytes.h"

namespace lumi {
namespace {

// The generator has a fixed seed, so a failing length fails again on the next run with the same
// bytes.
TEST(Daedalus, RunningItTwiceRestoresTheBytes) {
  std::mt19937 random(5);
  for (size_t length : {0u, 1u, 2u, 17u, 300u}) {
    Bytes original(length);
    for (auto& b : original) b = static_cast<uint8_t>(random());
    Bytes bytes = original;
    Daedalus::encrypt(bytes, protocol::LOCAL_POINTS_KEY);
    // A buffer of one or two bytes could by chance encipher to itself, so a visible change is
    // demanded only of the 17 and 300 byte buffers.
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
  // One known answer: encrypting in under key must give out, and what names the case in a failure.
  struct Case {
    const char* what;
    int64_t key;
    Bytes in, out;
  };
  const Bytes alice = {0x00, 0x00, 0x05, 'A', 'l', 'i', 'c', 'e', 0x00, 0x00, 0x00, 0x1C,
                       0xBE, 0x99, 0x1A, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  const Bytes aliceEnciphered = {0x50, 0xD3, 0x90, 0x55, 0x40, 0x29, 0x88, 0x70, 0xA3, 0x93, 0x94, 0x06,
                                 0x57, 0x90, 0xE3, 0x1C, 0xC5, 0xF4, 0x80, 0x56, 0x72, 0xD3, 0x7B, 0x9B};
  // The first two labels show the order of the passes. With two bytes, the forward pass uses
  // stream values one and two, then the backward pass starts at the last byte with value three and
  // ends at the first with value four. So the first byte meets values one and four, the second two
  // and three.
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
  // The same buffer goes through both directions, so decrypt is checked against the known output
  // and not just against whatever encrypt made.
  for (const auto& c : cases) {
    Bytes bytes = c.in;
    Daedalus::encrypt(bytes, c.key);
    EXPECT_EQ(bytes, c.out) << c.what;
    Daedalus::decrypt(bytes, c.key);
    EXPECT_EQ(bytes, c.in) << c.what;
  }
  // Ties the record encoder to the table: the layout of the record and the cipher over it must
  // both match, or this fails while the cases above still pass.
  EXPECT_EQ(protocol::encodePointsRecord({"Alice", 123456789012LL}, protocol::LOCAL_POINTS_KEY), aliceEnciphered);
}

// A xorshift generator started at zero stays at zero, so key 0 has to be replaced by another
// value; the known answers above show the same equality with fixed bytes.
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
  // The refusal comes before any byte is touched, so the caller's buffer is still what it was.
  EXPECT_EQ(c, Bytes{1});
}

// A wrong key is reported as an empty optional and not as an exception. Key 43 differs from 42 by
// one and still yields no record at all, rather than one with a garbled name or total.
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
  // A ten-byte block yields no record either, so callers can pass stored bytes of the wrong size
  // and test the result.
  EXPECT_FALSE(protocol::decodePointsRecord(Bytes(10, 0), 42));
}

TEST(LeagueProtocol, StandingsBlocksRoundTripAndCutShortBlocksThrow) {
  protocol::Standings s;
  s.title = "Pro\nLeague Mid";
  s.secondsLeft = 3600;
  s.basePoints = 1500;
  // The second name begins with bytes outside ASCII, so the round trip also shows that names are
  // carried byte for byte.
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
  // Unlike a points record, a standings block that ends early throws, so a caller gets no
  // half-filled table.
  Message cut(Bytes(bytes.begin(), bytes.begin() + 47));  // inside the first name
  EXPECT_THROW(protocol::decodeStandings(cut), std::out_of_range);
}

TEST(LeagueProtocol, FramesAndTitles) {
  // A request frame is a four-byte length, highest byte first, and then the body: the two bytes 0,
  // 17 travel behind 0, 0, 0, 2. A reply frame puts one status byte before that length.
  EXPECT_EQ(protocol::requestFrame({0, 17}), (Bytes{0, 0, 0, 2, 0, 17}));
  EXPECT_EQ(protocol::replyFrame(99, {99}), (Bytes{99, 0, 0, 0, 1, 99}));
  EXPECT_EQ(protocol::leagueStep("Amateur\nLeague Low"), 1);
  EXPECT_EQ(protocol::leagueStep(protocol::DEFAULT_LEAGUE_TITLE), 2);
  EXPECT_EQ(protocol::leagueStep("Elite\nLeague High"), 15);
  // The line break is part of the title. The same words with a space match no league and give step
  // 0, which therefore stands for an unknown title.
  EXPECT_EQ(protocol::leagueStep("Elite League High"), 0);
}

namespace p = protocol;
using test::cat;
using test::str;
using test::u16;
using test::u64;

// Kept small so that short literals can cross them: "ninechars" is 9 bytes against 8 for a name,
// and a 41-byte record exceeds 40. No validText is set, so text is checked for length alone until
// a test supplies a check.
const p::FieldLimits LIMITS = {.name = 8, .deviceId = 12, .title = 16, .pushToken = 8, .variation = 4, .secret = 8, .pointsRecord = 40};

// Decodes a whole body the way the server does: the code, then the request's own fields.
template <typename Request>
Request decoded(const Bytes& body) {
  Message m{Bytes(body)};
  // A mismatch here is recorded but does not stop the decode, so a wrong code may show up as a
  // second failure further on.
  EXPECT_EQ(m.read2Bytes(), Request::CODE);
  return Request::decode(m, LIMITS);
}

// Each struct writes the layout the game has always sent and reads it back to
// the same bytes; the tail (secret, then counter) is there only when sent.
TEST(Requests, EncodeToTheGamesLayoutAndDecodeBack) {
  const Bytes record = {1, 2, 3};
  // The left side is what the struct encodes and the right side the expected bytes. The checks
  // below pick rows by index (0, 1, 3, 4, 6, 7, 8 and 9), so a new row belongs at the end.
  const std::vector<std::pair<Bytes, Bytes>> cases = {
      {p::NameChangeRequest{"ann", "bo", {}}.encode().returnBytes(), cat({u16(p::NAME_CHANGE), str("ann"), str("bo")})},
      {p::NameChangeRequest{"ann", "bo", {"s", 7}}.encode().returnBytes(),
       cat({u16(p::NAME_CHANGE), str("ann"), str("bo"), str("s"), u64(7)})},
      // A counter without a secret is never sent.
      {p::NameChangeRequest{"ann", "bo", {"", 7}}.encode().returnBytes(), cat({u16(p::NAME_CHANGE), str("ann"), str("bo")})},
      {p::CreateNewLeagueRequest{"ann", "t", {"s", 9}}.encode().returnBytes(),
       cat({u16(p::CREATE_NEW_LEAGUE), str("ann"), str("t"), str("s"), u64(9)})},
      {p::UpdatePointsRequest{record, {"s", 1}}.encode().returnBytes(),
       cat({u16(p::UPDATE_USER_POINTS2), test::block(record), str("s"), u64(1)})},
      {p::UpdatePointsRequest{record, {}}.encode().returnBytes(), cat({u16(p::UPDATE_USER_POINTS2), test::block(record)})},
      {p::SyncStatsRequest{"ann", "1_2", "s"}.encode().returnBytes(), cat({u16(p::SYNC_STATS3), str("ann"), str("1_2"), str("s")})},
      {p::CreateUserRequest{"dev", "ann", "claim"}.encode().returnBytes(),
       cat({u16(p::CREATE_USER), str("dev"), str("ann"), str("claim")})},
      {p::AppStartedRequest{"dev", "ann", "tok", ""}.encode().returnBytes(),
       cat({u16(p::APP_STARTED), str("dev"), str("ann"), str("tok")})},
      {p::AdRevenueRequest{true, 300, 2, 1}.encode().returnBytes(), Bytes{0, p::TOURNAMENT_AD_REVENUE, 300 & 0xFF, 2, 0, 1}},
      {p::GenerateNamesRequest{}.encode().returnBytes(), u16(p::GENERATE_NAMES)},
      {p::TournamentParamsRequest{}.encode().returnBytes(), u16(p::TOURNAMENT_PARAMS)},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << i;

  // Decoding starts from the expected bytes, not from the encoder's output, so the two directions
  // are checked independently.
  const auto change = decoded<p::NameChangeRequest>(cases[1].second);
  EXPECT_EQ(change.username, "ann");
  EXPECT_EQ(change.newName, "bo");
  EXPECT_EQ(change.proof.secret, "s");
  EXPECT_EQ(change.proof.counter, 7);
  EXPECT_EQ(change.encode().returnBytes(), cases[1].second);
  const auto plain = decoded<p::NameChangeRequest>(cases[0].second);
  EXPECT_EQ(plain.proof.secret, "");
  // A missing counter is nullopt, distinct from any number, while a missing secret is the empty
  // string.
  EXPECT_EQ(plain.proof.counter, std::nullopt);
  EXPECT_EQ(decoded<p::CreateNewLeagueRequest>(cases[3].second).encode().returnBytes(), cases[3].second);
  const auto points = decoded<p::UpdatePointsRequest>(cases[4].second);
  EXPECT_EQ(points.record, record);
  EXPECT_EQ(points.encode().returnBytes(), cases[4].second);
  EXPECT_EQ(decoded<p::SyncStatsRequest>(cases[6].second).encode().returnBytes(), cases[6].second);
  EXPECT_EQ(decoded<p::CreateUserRequest>(cases[7].second).encode().returnBytes(), cases[7].second);
  EXPECT_EQ(decoded<p::AppStartedRequest>(cases[8].second).encode().returnBytes(), cases[8].second);
  // The code is handed to decode because it decides whether the revenue is for a tournament. The
  // amount 300 travels as its low byte, 300 - 256 = 44, so the original cannot be recovered and
  // the comparison is between encoded bytes.
  Message ad{Bytes(cases[9].second)};
  const int adCode = ad.read2Bytes();
  const auto adRequest = p::AdRevenueRequest::decode(adCode, ad, LIMITS);
  EXPECT_TRUE(adRequest.tournament);
  EXPECT_EQ(adRequest.encode().returnBytes(), cases[9].second);
}

TEST(Requests, BodiesTheGameNeverSendsAreRefused) {
  // Apart from the one fault named, the rows follow the valid layout. "string past the end"
  // announces five bytes and holds one; "counter cut short" has three of the eight counter bytes.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"name too long", cat({u16(p::NAME_CHANGE), str("ninechars"), str("bo")})},
      {"new name missing", cat({u16(p::NAME_CHANGE), str("ann")})},
      {"string past the end", cat({u16(p::NAME_CHANGE), str("ann"), Bytes{0, 0, 5, 'b'}})},
      {"counter cut short", cat({u16(p::NAME_CHANGE), str("ann"), str("bo"), str("s"), Bytes{0, 0, 1}})},
      {"counter not positive", cat({u16(p::NAME_CHANGE), str("ann"), str("bo"), str("s"), u64(0)})},
      {"secret too long", cat({u16(p::NAME_CHANGE), str("ann"), str("bo"), str("123456789")})},
      {"bytes after the counter", cat({u16(p::NAME_CHANGE), str("ann"), str("bo"), str("s"), u64(1), Bytes{0}})},
  };
  for (const auto& [what, body] : cases) EXPECT_THROW(decoded<p::NameChangeRequest>(body), p::Malformed) << what;
  EXPECT_THROW(decoded<p::UpdatePointsRequest>(cat({u16(p::UPDATE_USER_POINTS2), test::block(Bytes(41))})), p::Malformed);
  // A request without fields must still end right after its code; one extra byte makes it
  // malformed.
  EXPECT_THROW(decoded<p::GenerateNamesRequest>(cat({u16(p::GENERATE_NAMES), Bytes{0}})), p::Malformed);
  // This body has no code in front, because the code is passed to decode separately.
  Message ad{Bytes{2, 3, 0, 2}};
  EXPECT_THROW(p::AdRevenueRequest::decode(p::AD_REVENUE3, ad, LIMITS), p::Malformed);  // platform flag 2

  p::FieldLimits utf8 = LIMITS;
  // The byte 0xFF never occurs in UTF-8. The name "a\xff" is two bytes long, well within the limit
  // of 8, so its length cannot be the reason for the refusal.
  utf8.validText = [](std::string_view text) { return text.find('\xff') == std::string_view::npos; };
  Message bad{cat({u16(p::SYNC_STATS3), str("a\xff"), str("1_2")})};
  bad.read2Bytes();
  EXPECT_THROW(p::SyncStatsRequest::decode(bad, utf8), p::Malformed);
}

TEST(Replies, NamesAndTheSignupSecretInTheLayoutTheGameReads) {
  const Bytes names = cat({Bytes{p::SUCCESS, 0, 0, 0, 3}, str("ann"), str("bo"), str("cy")});
  EXPECT_EQ((p::SuggestedNamesReply{{"ann", "bo", "cy"}}.encode()), names);
  Message all{Bytes(names)};
  all.readByte();
  EXPECT_EQ(p::SuggestedNamesReply::decode(all, 5).names, (std::vector<std::string>{"ann", "bo", "cy"}));
  // Only as many as the game shows are read, so a cut list past them is no fault.
  Message cut{cat({Bytes{p::SUCCESS, 0, 0, 0, 9}, str("ann"), str("bo")})};
  cut.readByte();
  EXPECT_EQ(p::SuggestedNamesReply::decode(cut, 2).names, (std::vector<std::string>{"ann", "bo"}));
  // The count reads as -1, which gives an empty list instead of a loop over a huge number of
  // names.
  Message negative{Bytes{p::SUCCESS, 0xFF, 0xFF, 0xFF, 0xFF}};
  negative.readByte();
  EXPECT_TRUE(p::SuggestedNamesReply::decode(negative, 5).names.empty());

  const Bytes signup = cat({Bytes{p::SUCCESS}, str("abc")});
  EXPECT_EQ(p::CreateUserReply{"abc"}.encode(), signup);
  // A reply with no secret, or with one whose length is cut off, still counts as a signup and
  // gives an empty secret; decode does not throw.
  for (const auto& [body, secret] : std::vector<std::pair<Bytes, std::string>>{
           {signup, "abc"}, {Bytes{p::SUCCESS}, ""}, {Bytes{p::SUCCESS, 0, 0}, ""}}) {
    Message m{Bytes(body)};
    m.readByte();
    EXPECT_EQ(p::CreateUserReply::decode(m).secret, secret) << body.size();
  }
}

}  // namespace
}  // namespace lumi
