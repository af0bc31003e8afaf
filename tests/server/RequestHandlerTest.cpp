// Request bodies in, reply bodies out: every request code, the bodies the game
// would never send, and what a storage failure looks like to the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

#include "db/Schema.h"
#include "league/AccountSecret.h"
#include "league/RequestHandler.h"
#include "league/protocol/Daedalus.h"
#include "league/protocol/LeagueProtocol.h"
#include "support/ServerTestSupport.h"

namespace lumi::server {
namespace {

namespace p = protocol;
using test::Body;

// Plays the game's side against a request handler: bodies are built byte by byte, handed over, and
// the reply is read back field by field to its last byte. The fixture's tests share one migrated
// scratch SQLite database, a clock fixed at 1700000000 and a set of helpers that append a secret
// or a counter to a finished body. What a request changed is checked with SQL on the same
// database, not through a further request. The tests after the fixture bring their own parts: a
// session that throws on each statement, a running server on loopback, and both back ends in turn.
class RequestHandlerTest : public ::testing::Test {
 protected:
  // The order counts: the tables must exist and the settings be filled in before the service is
  // built from them, and the handler needs the finished service. The values differ from zero so
  // that ParameterRepliesCarryTheServersExperiments can tell them from fields left unset.
  void SetUp() override {
    db = scratch.open();
    MigrateSchema(*db);
    settings.classic.experimentNum = 41;
    settings.classic.initialRaiseAmount = 3;
    settings.classic.iosDownloadMessage = "Try our tournaments";
    settings.tournament.experimentNum = 7;
    settings.tournament.newAIVariation = 2;
    settings.tournament.androidDownloadLink = "https://example.com/app";
    service = std::make_unique<LeagueService>(*db, settings, [] { return int64_t{1700000000}; });
    handler = std::make_unique<RequestHandler>(*service, KEY);
  }

  Reply send(const Bytes& body) { return handler->handle(body, "test"); }
  // Reduces a reply to its first byte. An empty body gives -1, which no byte can equal, so it
  // fails a comparison instead of passing for some status. The transport status is checked on the
  // way, so a refused or malformed request must still arrive as a normal reply.
  int status(const Bytes& body) {
    Reply r = send(body);
    EXPECT_EQ(r.transportStatus, p::TRANSPORT_OK);
    return r.body.empty() ? -1 : r.body[0];
  }
  // The record is enciphered and the secret follows it in the clear. An empty secret leaves the
  // field out altogether, whereas withSecret() would write a string of length zero. A key other
  // than KEY makes a record the handler cannot decipher.
  Bytes points(const std::string& user, int64_t total, const std::string& secret = {}, int64_t key = KEY) {
    Message m;
    m.write2Bytes(p::UPDATE_USER_POINTS2);
    m.writeBytes(p::encodePointsRecord({user, total}, key));
    if (!secret.empty()) m.writeString(secret);
    return m.returnBytes();
  }
  // A body as the game sends it for an account that holds a secret.
  static Bytes withSecret(Bytes body, const std::string& secret) {
    // A string is three length bytes and then its text, so a secret of 64 characters makes the
    // body 67 bytes longer.
    Message m;
    m.writeString(secret);
    const Bytes tail = m.returnBytes();
    body.insert(body.end(), tail.begin(), tail.end());
    return body;
  }
  // The same with the request counter the game adds after the secret.
  static Bytes withCounter(Bytes body, const std::string& secret, int64_t counter) {
    // The counter is eight bytes and comes last; a reader finds it only after it has passed the
    // secret.
    Message m;
    m.writeString(secret);
    m.write8Bytes(counter);
    const Bytes tail = m.returnBytes();
    body.insert(body.end(), tail.begin(), tail.end());
    return body;
  }
  // Signs up and returns the secret that follows the status.
  std::string signUp(const std::string& device, const std::string& name, const std::string& claim = {}) {
    // Without a claim the third field is absent, not empty. The secret must be the last thing in
    // the reply.
    Reply r = send(claim.empty() ? Body(p::CREATE_USER, {device, name}) : Body(p::CREATE_USER, {device, name, claim}));
    Message m(r.body);
    EXPECT_EQ(m.readByte(), p::SUCCESS) << name;
    std::string secret = m.readString();
    EXPECT_EQ(m.index, m.maxIndex);
    return secret;
  }
  // For queries that must find a row: at(0) throws on an empty result, which fails the test
  // instead of yielding a made-up number.
  int64_t stored(const std::string& sql) { return db->acquire()->query(sql).at(0).integer(0); }

  static constexpr int64_t KEY = 123456789;
  // Members are destroyed in reverse order: the handler goes before the service it was given, the
  // service before the database, and the database before the scratch storage it was opened from.
  // Keep the declarations in this order.
  test::ScratchDatabase scratch{"sqlite"};
  std::unique_ptr<Database> db;
  LeagueSettings settings;
  std::unique_ptr<LeagueService> service;
  std::unique_ptr<RequestHandler> handler;
};

TEST_F(RequestHandlerTest, NameSuggestionsComeAsACountAndStrings) {
  Reply r = send(Body(p::GENERATE_NAMES));
  Message m(r.body);
  EXPECT_EQ(m.readByte(), p::SUCCESS);
  const int n = m.read4Bytes();
  EXPECT_EQ(n, 8);
  // Three characters is also what sign-up needs at least: the two letters "Al" are turned down
  // there.
  for (int i = 0; i < n; ++i) EXPECT_GE(m.readString().size(), 3u);
  EXPECT_EQ(m.index, m.maxIndex);
}

TEST_F(RequestHandlerTest, SignupLeagueStandingsAndPoints) {
  const std::string secret = signUp("device-1", "Alice");
  EXPECT_EQ(secret.size(), 64u);
  // Names are compared without regard to case, so "alice" counts as taken and gets SPECIAL_ERROR.
  // A name that is unfit in itself, like "Al", gets the plain ERROR.
  EXPECT_EQ(status(Body(p::CREATE_USER, {"device-2", "alice"})), p::SPECIAL_ERROR);
  EXPECT_EQ(status(Body(p::CREATE_USER, {"device-2", "Al"})), p::ERROR);
  // This total is in place when the league starts and so becomes its base points. The later 1300
  // must leave the base at 1234.
  EXPECT_EQ(status(points("Alice", 1234, secret)), p::SUCCESS);
  EXPECT_EQ(status(withSecret(Body(p::CREATE_NEW_LEAGUE, {"Alice", "Amateur\nLeague Mid"}), secret)), p::SUCCESS);
  EXPECT_EQ(status(points("Alice", 1300, secret)), p::SUCCESS);

  Reply r = send(withSecret(Body(p::SYNC_STATS3, {"Alice", "41_2"}), secret));
  Message m(r.body);
  ASSERT_EQ(m.readByte(), p::SUCCESS);
  // The standings travel as a block inside the reply. Both messages are read to their end, since
  // spare bytes in the inner one would not show in the outer.
  Message block(m.readBytes());
  EXPECT_EQ(m.index, m.maxIndex);
  const p::Standings s = p::decodeStandings(block);
  EXPECT_EQ(block.index, block.maxIndex);
  EXPECT_EQ(s.title, "Amateur\nLeague Mid");
  EXPECT_EQ(s.basePoints, 1234);
  EXPECT_EQ(s.rows.size(), 24u);
  EXPECT_FALSE(s.frozen);

  EXPECT_EQ(status(withSecret(Body(p::NAME_CHANGE, {"Alice", "Queenie"}), secret)), p::SUCCESS);
}

TEST_F(RequestHandlerTest, AnUnknownNameIsAnsweredAsAKnownOneWithoutItsSecret) {
  signUp("device-1", "Alice");
  // A missing secret and a well-formed wrong one must get the same answer for both names;
  // otherwise the reply would tell a caller which accounts exist.
  for (const std::string name : {"Alice", "Nobody"}) {
    for (const std::string& wrong : {std::string(), std::string(64, 'e')}) {
      auto asSent = [&](Bytes body) { return wrong.empty() ? body : withSecret(std::move(body), wrong); };
      EXPECT_EQ(status(asSent(Body(p::SYNC_STATS3, {name, "0_0"}))), p::REFUSED) << name;
      EXPECT_EQ(status(asSent(Body(p::NAME_CHANGE, {name, "Queenie"}))), p::REFUSED) << name;
      EXPECT_EQ(status(asSent(Body(p::CREATE_NEW_LEAGUE, {name, p::DEFAULT_LEAGUE_TITLE}))), p::REFUSED) << name;
      EXPECT_EQ(status(points(name, 5, wrong)), p::REFUSED) << name;
    }
  }
}

TEST_F(RequestHandlerTest, AClientThatKnowsOnlyTheUsernameCannotActForTheAccount) {
  const std::string secret = signUp("device-1", "Alice");
  const std::string other = signUp("device-2", "Bobby");
  ASSERT_EQ(status(points("Alice", 500, secret)), p::SUCCESS);
  // Noted before the refused league requests, to be compared with the account's league after them.
  const int64_t league = stored("SELECT league_id FROM users WHERE username = 'Alice'");
  // Only a hash of the secret is kept.
  const std::string hash = db->acquire()->query("SELECT secret_hash FROM users WHERE username = 'Alice'").at(0).text(0);
  EXPECT_EQ(hash, HashAccountSecret(secret));
  EXPECT_EQ(hash.find(secret), std::string::npos);

  test::LogCapture log;
  // An empty field, another account's valid secret, her own with the last digit changed, and one
  // far too short. The digit becomes 1 if it was 0 and otherwise 0, so the result differs from the
  // real secret on every run.
  for (const std::string& wrong : {std::string(), other, secret.substr(0, 63) + (secret.back() == '0' ? "1" : "0"), std::string("x")}) {
    EXPECT_EQ(status(withSecret(Body(p::NAME_CHANGE, {"Alice", "Mallory"}), wrong)), p::REFUSED) << wrong;
    // If this total were taken, Alice's own report of 600 further down would be a step backwards.
    EXPECT_EQ(status(points("Alice", 90005000, wrong)), p::REFUSED) << wrong;
    EXPECT_EQ(status(withSecret(Body(p::CREATE_NEW_LEAGUE, {"Alice", "Amateur\nLeague Mid"}), wrong)), p::REFUSED) << wrong;
    EXPECT_EQ(status(withSecret(Body(p::SYNC_STATS3, {"Alice", "0_0"}), wrong)), p::REFUSED) << wrong;
  }
  // The same request without any secret field at all, as a game of the plain layout sends it.
  EXPECT_EQ(status(Body(p::NAME_CHANGE, {"Alice", "Mallory"})), p::REFUSED);
  EXPECT_EQ(status(points("Alice", 90005000)), p::REFUSED);
  EXPECT_EQ(stored("SELECT points_total FROM users WHERE username = 'Alice'"), 500);
  EXPECT_EQ(db->acquire()->query("SELECT display_name FROM users WHERE username = 'Alice'").at(0).text(0), "Alice");
  EXPECT_EQ(stored("SELECT league_id FROM users WHERE username = 'Alice'"), league);
  // Refusals for one account are logged once, not once a request.
  const auto lines = log.lines();
  // Eighteen refusals stand behind this one line: four requests with each of four wrong secrets,
  // then two with no secret field.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("refused request") != std::string::npos; }), 1);
  // Her own reports still go through: nothing the stranger sent moved her total.
  EXPECT_EQ(status(points("Alice", 600, secret)), p::SUCCESS);
  EXPECT_EQ(status(withSecret(Body(p::NAME_CHANGE, {"Alice", "Queenie"}), secret)), p::SUCCESS);
}

TEST_F(RequestHandlerTest, ARequestThatChangesTheAccountIsTakenOncePerCounter) {
  const std::string secret = signUp("device-1", "Alice");
  // Builds the record by hand because points() has no place for a counter.
  auto pointsAt = [&](int64_t total, int64_t counter) {
    Message m;
    m.write2Bytes(p::UPDATE_USER_POINTS2);
    m.writeBytes(p::encodePointsRecord({"Alice", total}, KEY));
    return withCounter(m.returnBytes(), secret, counter);
  };
  // Puts everything the requests below could change into one string. The last number is not the
  // newest counter but the highest one no longer remembered singly.
  auto state = [&] {
    const DbRow r = db->acquire()->query("SELECT points_total, display_name, base_points, request_counter FROM users WHERE username = 'Alice'").at(0);
    return std::to_string(r.integer(0)) + " " + r.text(1) + " " + std::to_string(r.integer(2)) + " " + std::to_string(r.integer(3));
  };
  // Before any counter, a game older than counters is still served.
  EXPECT_EQ(status(points("Alice", 50, secret)), p::SUCCESS);
  test::LogCapture log;
  const Bytes first = pointsAt(100, 10);
  ASSERT_EQ(status(first), p::SUCCESS);
  const Bytes rename = withCounter(Body(p::NAME_CHANGE, {"Alice", "Queenie"}), secret, 11);
  ASSERT_EQ(status(rename), p::SUCCESS);
  ASSERT_EQ(status(pointsAt(200, 12)), p::SUCCESS);
  const Bytes league = withCounter(Body(p::CREATE_NEW_LEAGUE, {"Alice", p::DEFAULT_LEAGUE_TITLE}), secret, 13);
  ASSERT_EQ(status(league), p::SUCCESS);
  ASSERT_EQ(status(withCounter(Body(p::NAME_CHANGE, {"Alice", "Sabine"}), secret, 14)), p::SUCCESS);
  // Requests sent together may arrive in any order.
  ASSERT_EQ(status(pointsAt(300, 20)), p::SUCCESS);
  ASSERT_EQ(status(withCounter(Body(p::NAME_CHANGE, {"Alice", "Rosalind"}), secret, 19)), p::SUCCESS);
  // A counter at or below the latest few let go of is too old, even one never sent.
  for (int64_t c = 100; c < 116; ++c) ASSERT_EQ(status(pointsAt(300 + c, c)), p::SUCCESS);
  const std::string before = state();
  // Seven counters up to 20 and then 100 to 115 have been taken. The sixteen newest are
  // remembered, so the older seven were let go and the highest of them, 20, is stored. The base
  // points are the 200 that stood when counter 13 started the league.
  EXPECT_EQ(before, "415 Rosalind 200 20");

  // Each of these carries the right secret, so the answer is ERROR and not REFUSED. 115 and 104
  // are still remembered and count as repeats; 18 was never sent but lies below 20. The points
  // sent with 115 and 104 are higher than the stored 415, so only the counter can stop them.
  const std::vector<std::pair<const char*, Bytes>> refused = {
      {"points sent again", first},
      {"name change sent again", rename},
      {"new league sent again", league},
      {"the last counter again", pointsAt(500, 115)},
      {"one of the latest again", pointsAt(500, 104)},
      {"a counter never sent, too old", withCounter(Body(p::NAME_CHANGE, {"Alice", "Mallory"}), secret, 18)},
      {"no counter once the account has sent one", points("Alice", 400, secret)},
      {"name change without a counter", withSecret(Body(p::NAME_CHANGE, {"Alice", "Mallory"}), secret)},
  };
  for (const auto& [what, body] : refused) EXPECT_EQ(status(body), p::ERROR) << what;
  EXPECT_EQ(state(), before);
  // A raised counter is no way round the secret.
  EXPECT_EQ(status(withCounter(Body(p::NAME_CHANGE, {"Alice", "Mallory"}), std::string(64, 'e'), 99)), p::REFUSED);
  // 99 would have been a fresh counter, so the refusal came from the secret. Recording it all the
  // same would show here: as the lowest of seventeen it would be let go at once, and the last
  // number would turn from 20 to 99.
  EXPECT_EQ(state(), before);
  // Logged once per kind of request, not once per copy.
  for (int i = 0; i < 5; ++i) status(rename);
  const auto lines = log.lines();
  // The space after the code keeps a short code from matching the start of a longer one. Asking
  // for "counter" as well leaves out the line for the wrong secret, which was also a name change.
  auto logged = [&](int code) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find("refused request " + std::to_string(code) + " ") != std::string::npos && l.find("counter") != std::string::npos;
    });
  };
  EXPECT_EQ(logged(p::UPDATE_USER_POINTS2), 1);
  EXPECT_EQ(logged(p::NAME_CHANGE), 1);
  EXPECT_EQ(logged(p::CREATE_NEW_LEAGUE), 1);
  for (const auto& l : lines) EXPECT_EQ(l.find(secret), std::string::npos) << l;
  // The next counter is taken.
  EXPECT_EQ(status(pointsAt(500, 116)), p::SUCCESS);
  // Taking 116 pushes 100 out of the sixteen remembered, so the stored number moves from 20 to
  // 100.
  EXPECT_EQ(state(), "500 Rosalind 200 100");

  // A counter that is cut short or not positive is a malformed body.
  Bytes cut = withSecret(Body(p::NAME_CHANGE, {"Alice", "Mallory"}), secret);
  // Seven bytes where eight are due. Read as a number they would be 127, a fresh counter, so it is
  // the length alone that must get the body refused.
  cut.insert(cut.end(), {0, 0, 0, 0, 0, 0, 0x7F});
  for (const Bytes& bad : {cut, withCounter(Body(p::NAME_CHANGE, {"Alice", "Mallory"}), secret, 0),
                           withCounter(Body(p::NAME_CHANGE, {"Alice", "Mallory"}), secret, -20)}) {
    EXPECT_EQ(status(bad), p::ERROR);
  }
  EXPECT_EQ(state(), "500 Rosalind 200 100");
}

TEST_F(RequestHandlerTest, ANewSecretTakesTheOldOneOrTheUnusedSignupClaim) {
  const std::string claim(64, 'c');
  // The first reply is lost: the game asks again with the claim it sent before.
  const std::string lost = signUp("device-1", "Alice", claim);
  // The same device, name and claim give a new secret as long as the last one has not been used.
  // The new one replaces the old, so the lost secret stops working at once.
  const std::string second = signUp("device-1", "Alice", claim);
  EXPECT_NE(lost, second);
  EXPECT_EQ(status(points("Alice", 10, lost)), p::REFUSED);
  // A stranger who knows the device id, with a wrong claim or none, cannot re-mint it.
  for (const std::string& wrong : {std::string(), std::string(64, 'd'), lost}) {
    // The failed tries must not use up the claim or touch the account: the second secret still
    // works right after this loop.
    EXPECT_EQ(status(wrong.empty() ? Body(p::CREATE_USER, {"device-1", "Alice"}) : Body(p::CREATE_USER, {"device-1", "Alice", wrong})),
              p::SPECIAL_ERROR)
        << wrong;
  }
  // Once the secret has been used, the claim is spent.
  EXPECT_EQ(status(points("Alice", 10, second)), p::SUCCESS);
  EXPECT_EQ(status(Body(p::CREATE_USER, {"device-1", "Alice", claim})), p::SPECIAL_ERROR);
  // The secret itself renews the secret, from the account's own device only.
  EXPECT_EQ(status(Body(p::CREATE_USER, {"device-2", "Alice", second})), p::SPECIAL_ERROR);
  // Here the current secret goes in the field that held the claim. It renews itself as often as
  // needed, while a claim ends with the first use of the secret.
  const std::string third = signUp("device-1", "Alice", second);
  EXPECT_EQ(status(points("Alice", 20, second)), p::REFUSED);
  EXPECT_EQ(status(points("Alice", 20, third)), p::SUCCESS);
  // Standings spend a claim as well; a claim too short to be unguessable is refused.
  const std::string bob = signUp("device-2", "Bobby", claim);
  EXPECT_EQ(status(withSecret(Body(p::SYNC_STATS3, {"Bobby", "0_0"}), bob)), p::SUCCESS);
  EXPECT_EQ(status(Body(p::CREATE_USER, {"device-2", "Bobby", claim})), p::SPECIAL_ERROR);
  // Neither the device nor the name is in use, so the ERROR comes from the claim of 31 characters.
  EXPECT_EQ(status(Body(p::CREATE_USER, {"device-3", "Carol", std::string(31, 'c')})), p::ERROR);
}

TEST_F(RequestHandlerTest, AnOlderAccountGetsItsSecretAtItsFirstAppStartOnItsOwnDevice) {
  signUp("device-1", "Alice");
  db->acquire()->execute("UPDATE users SET secret_hash = NULL");  // as accounts made before secrets
  // Until then the account answers without one.
  EXPECT_EQ(status(points("Alice", 10)), p::SUCCESS);
  // Returns the secret at the end of an app start reply, or an empty string if there is none. It
  // steps over 39 two-byte numbers (78 bytes), four strings and four more two-byte numbers; a new
  // parameter in the reply means changing these counts.
  auto appStart = [&](const std::string& device) {
    Reply r = send(Body(p::APP_STARTED, {device, "Alice", "<UNUSED>"}));
    Message m(r.body);
    EXPECT_EQ(m.readByte(), p::SUCCESS);
    m.index += 2 * (1 + 34 + 4);
    for (int i = 0; i < 4; ++i) m.readString();
    m.index += 2 * 4;
    return m.index < m.maxIndex ? m.readString() : std::string();
  };
  // Asking from the wrong device must not use up the single issue either, as the next call shows.
  EXPECT_EQ(appStart("device-2"), "");  // never from another device
  const std::string secret = appStart("device-1");
  EXPECT_EQ(secret.size(), 64u);
  EXPECT_EQ(appStart("device-1"), "");  // once only
  // From the moment the secret is issued, the account no longer answers without one.
  EXPECT_EQ(status(points("Alice", 20)), p::REFUSED);
  EXPECT_EQ(status(points("Alice", 20, secret)), p::SUCCESS);
}

TEST_F(RequestHandlerTest, ParameterRepliesCarryTheServersExperiments) {
  Reply classic = send(Body(p::APP_STARTED, {"device-1", "", "<UNUSED>"}));
  Message c(classic.body);
  ASSERT_EQ(c.readByte(), p::SUCCESS);
  EXPECT_EQ(c.read2Bytes(), 41);
  // Settings the fixture leaves alone go out as zeros. They must still be sent, because the reader
  // finds each field by its position only.
  for (int i = 0; i < 34 + 4; ++i) EXPECT_EQ(c.read2Bytes(), 0);
  EXPECT_EQ(c.readString(), "Try our tournaments");
  for (int i = 0; i < 3; ++i) c.readString();
  EXPECT_EQ(c.read2Bytes(), 0);  // looserPlay
  EXPECT_EQ(c.read2Bytes(), 3);  // initialRaiseAmount
  c.read2Bytes();
  c.read2Bytes();
  // No username was sent, so no secret may follow the parameters.
  EXPECT_EQ(c.index, c.maxIndex);

  Reply tournament = send(Body(p::TOURNAMENT_PARAMS));
  Message t(tournament.body);
  ASSERT_EQ(t.readByte(), p::SUCCESS);
  for (int i = 0; i < 3; ++i) t.readString();
  EXPECT_EQ(t.readString(), "https://example.com/app");
  EXPECT_EQ(t.read2Bytes(), 7);
  for (int i = 0; i < 6; ++i) t.read2Bytes();
  EXPECT_EQ(t.read2Bytes(), 2);
  EXPECT_EQ(t.index, t.maxIndex);
}

TEST_F(RequestHandlerTest, AdViewsOfBothEditions) {
  for (int code : {p::AD_REVENUE3, p::TOURNAMENT_AD_REVENUE}) {
    Message m;
    m.write2Bytes(code);
    m.writeByte(41);
    m.writeByte(2);
    m.write2Bytes(1);
    EXPECT_EQ(status(m.returnBytes()), p::SUCCESS);
  }
  // One view from each edition: both request codes end up in the same table.
  EXPECT_EQ(db->acquire()->query("SELECT SUM(views) FROM ad_view_days")[0].integer(0), 2);
}

TEST_F(RequestHandlerTest, BodiesTheGameNeverSendsGetAnErrorStatus) {
  ASSERT_EQ(status(Body(p::CREATE_USER, {"device-1", "Alice"})), p::SUCCESS);
  auto withTrailer = Body(p::GENERATE_NAMES);
  withTrailer.push_back(0);
  auto hugeString = Body(p::CREATE_USER, {"device-2"});
  // The length field claims 16777215 bytes and nothing follows it. The reader must compare it with
  // what is left of the body.
  hugeString.insert(hugeString.end(), {0xFF, 0xFF, 0xFF});  // a 16 MB name in a 14-byte body
  auto shortAd = Body(p::AD_REVENUE3);
  shortAd.push_back(41);
  Message badBlock;
  badBlock.write2Bytes(p::UPDATE_USER_POINTS2);
  badBlock.write4Bytes(-1);
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"one byte", {0}},
      {"unknown code", Body(99)},
      {"reserved in-app code", Body(p::IAP_REVENUE)},
      {"reserved tournament in-app code", Body(p::TOURNAMENT_IAP_REVENUE)},
      {"trailing bytes", withTrailer},
      {"missing field", Body(p::CREATE_USER, {"device-2"})},
      {"string longer than the body", hugeString},
      {"name over the size limit", Body(p::CREATE_USER, {"device-2", std::string(200, 'a')})},
      {"ad body cut short", shortAd},
      {"bad variation", Body(p::SYNC_STATS3, {"Alice", "drop table"})},
      {"negative block length", badBlock.returnBytes()},
      {"points with the wrong key", points("Alice", 100, {}, KEY + 1)},
      {"points that go down", points("Alice", -5)},
      {"bad device id", Body(p::APP_STARTED, {"", "Alice", "<UNUSED>"})},
  };
  // The points and standings bodies here carry no secret and still expect ERROR, not REFUSED: a
  // body that makes no sense is turned down before the secret is looked at.
  for (const auto& [what, body] : cases) EXPECT_EQ(status(body), p::ERROR) << what;
  // Nothing of that reached the stored league.
  EXPECT_EQ(db->acquire()->query("SELECT points_total FROM users")[0].integer(0), 0);
}

TEST_F(RequestHandlerTest, APointsRecordMustDecipherIntoExactlyOneRecord) {
  const std::string secret = signUp("device-1", "Alice");
  auto framed = [](Bytes record) {
    Message m;
    m.write2Bytes(p::UPDATE_USER_POINTS2);
    m.writeBytes(record);
    return m.returnBytes();
  };
  // Enciphers with the right key, so the records below decipher properly and can fail only by
  // their layout.
  auto encipher = [](Message& m) {
    Bytes b = m.returnBytes();
    Daedalus::encrypt(b, KEY);
    return b;
  };
  // A whole record is the name, an eight-byte total and eight bytes of zero. This one ends in 7
  // instead; the next has one byte too many, and the last lacks the final eight.
  Message trailer;
  trailer.writeString("Alice");
  trailer.write8Bytes(100);
  trailer.write8Bytes(7);
  Message extra;
  extra.writeString("Alice");
  extra.write8Bytes(100);
  extra.write8Bytes(0);
  extra.writeByte(0);
  Message cut;
  cut.writeString("Alice");
  cut.write8Bytes(100);
  EXPECT_EQ(status(framed(encipher(trailer))), p::ERROR);
  EXPECT_EQ(status(framed(encipher(extra))), p::ERROR);
  EXPECT_EQ(status(framed(encipher(cut))), p::ERROR);
  EXPECT_EQ(status(framed({})), p::ERROR);
  EXPECT_EQ(status(points("Alice", 100, secret)), p::SUCCESS);
}

TEST_F(RequestHandlerTest, RandomBodiesAlwaysGetAnAnswer) {
  ASSERT_EQ(status(Body(p::CREATE_USER, {"device-1", "Alice"})), p::SUCCESS);
  // The seed is fixed and the generator's sequence is laid down by the C++ standard, so the round
  // number in a failure leads back to the same body.
  std::mt19937 random(99);
  const int codes[] = {0, 2, 5, 10, 13, 17, 18, 20, 21, 22, 23, 24, 77};
  for (int i = 0; i < 600; ++i) {
    Bytes body(2 + random() % 40);
    for (auto& b : body) b = static_cast<uint8_t>(random());
    const int code = codes[random() % std::size(codes)];
    body[0] = 0;
    body[1] = static_cast<uint8_t>(code);
    // Sometimes a plausible string length, so the readers get past the first field.
    if (body.size() > 5 && random() % 2 == 0) {
      body[2] = 0;
      body[3] = 0;
      // The text starts at byte 5, so the length may be at most size - 5. A body of 41 bytes gets
      // 0 to 36, which always fits.
      body[4] = static_cast<uint8_t>(random() % (body.size() - 4));
    }
    const Reply r = send(body);
    ASSERT_EQ(r.transportStatus, p::TRANSPORT_OK) << i;
    ASSERT_FALSE(r.body.empty()) << i;
  }
}

// Starting and ending a transaction work, so the failure comes from the first statement, in the
// middle of a request.
class FailingSession : public DbSession {
 public:
  std::vector<DbRow> query(const std::string&, const std::vector<DbValue>&) override { throw DbError("disk on fire"); }
  int64_t execute(const std::string&, const std::vector<DbValue>&) override { throw DbError("disk on fire"); }
  void begin(bool) override {}
  void commit() override {}
  void rollback() noexcept override {}
};

// Only the tournament parameters are answered on the network thread; a body
// the server cannot route never waits for the database.
TEST(RequestHandlerRoutes, OnlyRequestsThatReadOrWriteAccountsWaitForTheDatabase) {
  for (int code : {p::GENERATE_NAMES, p::CREATE_USER, p::CREATE_NEW_LEAGUE, p::APP_STARTED, p::SYNC_STATS3,
                   p::UPDATE_USER_POINTS2, p::NAME_CHANGE, p::AD_REVENUE3, p::TOURNAMENT_AD_REVENUE}) {
    // The body is cut off after one more byte. Routing goes by the two-byte code alone and must
    // not need a complete request.
    EXPECT_TRUE(RequestHandler::NeedsDatabase({0, static_cast<uint8_t>(code), 1})) << code;
  }
  // {1, 0} is code 256, which tells whether the high byte is looked at; the last two bodies are
  // too short to hold a code.
  for (const Bytes& body : {Bytes{0, p::TOURNAMENT_PARAMS}, Bytes{0, p::IAP_REVENUE}, Bytes{1, 0}, Bytes{0}, Bytes{}}) {
    EXPECT_FALSE(RequestHandler::NeedsDatabase(body)) << body.size();
  }
}

TEST(RequestHandlerStorage, AStorageFailureSendsTheGameToTheOtherServer) {
  Database broken(Dialect::Sqlite, [] { return std::make_unique<FailingSession>(); }, 1, "broken");
  LeagueService service(broken, {}, [] { return int64_t{0}; });
  RequestHandler handler(service, 1);
  test::LogCapture log;
  const Reply r = handler.handle(Body(p::SYNC_STATS3, {"Alice", "0_0"}), "peer");
  // The failure has to show in the transport status. An error byte in a normal reply would read as
  // a bad request, and the game would not turn to the other server.
  EXPECT_NE(r.transportStatus, p::TRANSPORT_OK);
  EXPECT_TRUE(log.contains("disk on fire"));
}

}  // namespace
}  // namespace lumi::server

namespace lumi::server {
namespace {

// The growth probe: every request a stranger's new device id, as fast as one
// address can send them. The database stops growing once the address has
// spent its share, and the server goes on answering.
TEST(RequestHandlerOverLoopback, AppStartsAndAdViewsFromOneAddressLevelOff) {
  for (const std::string kind : {"sqlite", "postgresql"}) {
    test::ScratchDatabase scratch(kind);
    if (!scratch.available()) continue;
    auto db = scratch.open();
    MigrateSchema(*db);
    test::RunningServer server(*db);
    auto rows = [&] {
      auto s = db->acquire();
      // SUM over no rows is NULL, and COALESCE makes it 0 so that it can be read as an integer.
      return s->query("SELECT COUNT(*) FROM app_start_days").at(0).integer(0) + s->query("SELECT COALESCE(SUM(views), 0) FROM ad_view_days").at(0).integer(0);
    };
    std::vector<int64_t> grown;
    int device = 0;
    for (int round = 0; round < 4; ++round) {
      for (int i = 0; i < 50; ++i) {
        const test::RawReply start = test::SendRequest(server.port(), Body(p::APP_STARTED, {"probe-" + std::to_string(++device), "", "<UNUSED>"}));
        ASSERT_EQ(start.transportStatus, p::TRANSPORT_OK) << kind;
        // Requests past the address's share are answered with SUCCESS as well; they are just not
        // stored.
        ASSERT_EQ(start.body.at(0), p::SUCCESS);
        Message ad;
        ad.write2Bytes(p::AD_REVENUE3);
        ad.writeByte(device & 0xFF);
        ad.writeByte(device >> 8);
        ad.write2Bytes(0);
        ASSERT_EQ(test::SendRequest(server.port(), ad.returnBytes()).body.at(0), p::SUCCESS);
      }
      grown.push_back(rows());
    }
    const LeagueSettings defaults;
    // App starts and ad views each have their own share, hence the factor of two. This works only
    // while the default is at most 50, the number of each sent in the first round.
    EXPECT_EQ(grown.front(), 2 * defaults.countsPerAddressPerHour) << kind;
    EXPECT_EQ(grown.back(), grown.front()) << kind;
  }
}

}  // namespace
}  // namespace lumi::server

namespace lumi::server {
namespace {

// PostgreSQL refuses text that is not UTF-8; the handler must see it first,
// so both back ends answer it as the bad request it is.
TEST(RequestHandlerBackends, TextThatIsNotUtf8IsABadRequestOnEveryBackEnd) {
  // The literal is split because a hex escape takes in all hex digits that follow, and "c" and "e"
  // are such digits.
  const std::string bad = "Al\xff\xfe" "ce";
  for (const std::string kind : {"sqlite", "postgresql"}) {
    test::ScratchDatabase scratch(kind);
    if (!scratch.available()) continue;
    auto db = scratch.open();
    MigrateSchema(*db);
    LeagueService service(*db, {}, [] { return int64_t{1700000000}; });
    RequestHandler handler(service, 99);
    Message points;
    points.write2Bytes(p::UPDATE_USER_POINTS2);
    // Enciphered with the handler's own key, so the record opens and the name inside is what gets
    // refused.
    points.writeBytes(p::encodePointsRecord({bad, 10}, 99));
    const std::vector<Bytes> bodies = {
        Body(p::CREATE_USER, {"device-1", bad}),
        Body(p::APP_STARTED, {"device-1", bad, "<UNUSED>"}),
        Body(p::APP_STARTED, {"device-1", "", "tok\xc0\xaf"}),
        Body(p::SYNC_STATS3, {bad, "0_0"}),
        Body(p::NAME_CHANGE, {bad, "Queenie"}),
        Body(p::CREATE_NEW_LEAGUE, {bad, p::DEFAULT_LEAGUE_TITLE}),
        points.returnBytes(),
    };
    for (const Bytes& body : bodies) {
      const Reply r = handler.handle(body, "peer:1");
      EXPECT_EQ(r.transportStatus, p::TRANSPORT_OK) << kind << " request " << ((body[0] << 8) | body[1]);
      EXPECT_EQ(r.body, Bytes{p::ERROR}) << kind << " request " << ((body[0] << 8) | body[1]);
    }
  }
}

}  // namespace
}  // namespace lumi::server
