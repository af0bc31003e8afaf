// Networking's requests and shared handlers against the real league server on
// loopback (and a scripted peer where a reply must be a particular one).
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "FakePeer.h"
#include "WireBytes.h"
#include "LeagueTestSupport.h"
#include "league/protocol/LeagueProtocol.h"
#include "platform/Prefs.h"
#include "platform/Util.h"
#include "support/ServerTestSupport.h"

namespace lumi {
namespace {

namespace p = protocol;
using test::FakePeer;

// Every case runs against the server on each storage back end; PostgreSQL
// needs LUMI_TEST_POSTGRES_URL and skips otherwise.
class NetworkingTest : public test::LeagueWorldTest, public ::testing::WithParamInterface<std::string> {
 protected:
  // A skip returns from here before the database and server exist, yet TearDown still runs, so
  // there the pointers may be null and are only reset.
  void SetUp() override {
    LeagueWorldTest::SetUp();
    scratch = std::make_unique<test::ScratchDatabase>(GetParam());
    if (!scratch->available()) GTEST_SKIP() << "set " << test::POSTGRES_URL_VARIABLE << "=postgresql://... to test this back end";
    // Has to follow the base SetUp, which sets this bound to 400 ms; the real server gets more
    // time to answer.
    Settings::Override("league.read_timeout_ms", "3000");
    db = scratch->open();
    serverSettings.classic.experimentNum = 41;
    serverSettings.classic.initialRaiseAmount = 3;
    serverSettings.classic.androidDownloadMessage = "Play our tournaments";
    serverSettings.tournament.experimentNum = 7;
    server = std::make_unique<test::RunningServer>(*db, serverSettings);
    NetworkTools::SetServers({server->address()});
  }
  // The base class goes first because it waits for requests still in flight, and those need a live
  // server. The server is then dropped before the database it was given by reference, and the
  // scratch database last.
  void TearDown() override {
    LeagueWorldTest::TearDown();
    server.reset();
    db.reset();
    scratch.reset();
  }

  // Sends SYNC_STATS3 as the current username and returns the standings.
  std::optional<p::Standings> standings() {
    std::optional<p::Standings> out;
    bool done = false;
    Networking::SyncStats(
        [&](Message& reply) {
          done = true;
          if (reply.readByte() != Networking::SUCCESS) return;
          Message block(reply.readBytes());
          out = p::decodeStandings(block);
        },
        [&] { done = true; });
    EXPECT_TRUE(pumpUntil([&] { return done; }));
    return out;
  }
  std::map<std::string, int64_t> rowsOf(const std::string& user) {
    std::map<std::string, int64_t> rows;
    const auto s = server->service().standings(user, "0_0");
    for (const auto& r : s->rows) rows[r.name] = r.points;
    return rows;
  }
  void signUp(const std::string& name) {
    Networking::usernameBeforeSignup() = Networking::username();
    Networking::username() = name;
    Networking::CreateUser();
    settle();
  }

  // Declared in order of dependence, so that destruction in reverse order also ends the server
  // before its database.
  std::unique_ptr<test::ScratchDatabase> scratch;
  std::unique_ptr<server::Database> db;
  server::LeagueSettings serverSettings;
  std::unique_ptr<test::RunningServer> server;
};

TEST_P(NetworkingTest, ASignupStoresTheNameOnlyWhenTheServerTakesIt) {
  Networking::CreateUser();  // a waiter shows at once
  EXPECT_EQ(ui->signupWaiters, 1);
  settle();
  EXPECT_EQ(ui->signupWaiters, 0);
  EXPECT_EQ(ui->alerts, std::vector<std::string>{Networking::NETWORK_ERROR_TEXT});  // no name: refused

  ui->alerts.clear();
  signUp("Alice");
  EXPECT_TRUE(ui->alerts.empty());
  EXPECT_EQ(ui->usersCreated, 1);
  EXPECT_EQ(prefs->GetString("USERNAME"), "Alice");
  EXPECT_EQ(Networking::username(), "Alice");

  // Another device wants the same name: refused as taken, and the name the
  // server refused is not kept.
  prefs->DeleteKey("USERNAME");
  prefs->SetString("deviceID", "another-device-0001");
  Networking::username().clear();
  signUp("alice");
  EXPECT_EQ(ui->alerts, std::vector<std::string>{Networking::NAME_TAKEN_TEXT});
  EXPECT_EQ(Networking::username(), "");
  EXPECT_EQ(prefs->GetString("USERNAME"), "");
  EXPECT_EQ(ui->signupWaiters, 0);
}

TEST_P(NetworkingTest, ASignupThatFailsPutsTheEarlierNameBack) {
  FakePeer zero(FakePeer::Replying(p::ERROR));
  NetworkTools::SetServers({zero.address()});
  Networking::username() = "Old";
  signUp("Newer");
  EXPECT_EQ(ui->alerts, std::vector<std::string>{Networking::NETWORK_ERROR_TEXT});  // not the name-taken text
  EXPECT_EQ(Networking::username(), "Old");

  ui->alerts.clear();
  NetworkTools::SetServers({test::RefusingAddress()});
  signUp("Newest");
  EXPECT_EQ(ui->alerts, std::vector<std::string>{Networking::NETWORK_ERROR_TEXT});
  EXPECT_EQ(ui->signupWaiters, 0);
  EXPECT_EQ(Networking::username(), "Old");
  EXPECT_EQ(prefs->GetString("USERNAME"), "");
}

TEST_P(NetworkingTest, TheLeagueFromSignupToStandings) {
  std::vector<std::string> names;
  Networking::RequestUserNames(
      [&](Message& reply) {
        ASSERT_EQ(reply.readByte(), Networking::SUCCESS);
        // The reply is a status byte, a four-byte count and then that many strings, and has to be
        // read in this order.
        const int n = reply.read4Bytes();
        for (int i = 0; i < n; ++i) names.push_back(reply.readString());
      },
      nullptr);
  settle();
  ASSERT_GE(names.size(), 5u);
  signUp(names[0]);
  ASSERT_EQ(prefs->GetString("USERNAME"), names[0]);

  auto s = standings();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->title, p::DEFAULT_LEAGUE_TITLE);
  EXPECT_EQ(s->rows.size(), 24u);
  EXPECT_GT(s->secondsLeft, 0);

  // While the league runs, a new one of the same title is what the player has earned.
  int status = -1;
  Networking::CreateNewLeague("Amateur\nLeague High", [&](Message& reply) { status = reply.readByte(); }, nullptr);
  settle();
  EXPECT_NE(status, Networking::SUCCESS);
  // The refused request must leave the running league as it was.
  EXPECT_EQ(standings()->title, p::DEFAULT_LEAGUE_TITLE);
  // Here status still holds the refusal from above, so a SUCCESS afterwards can only come from
  // this request.
  Networking::CreateNewLeague(p::DEFAULT_LEAGUE_TITLE, [&](Message& reply) { status = reply.readByte(); }, nullptr);
  settle();
  EXPECT_EQ(status, Networking::SUCCESS);
}

TEST_P(NetworkingTest, OnlyTheDeviceHoldingTheSecretActsForTheAccount) {
  ASSERT_EQ(server->service().createUser("device-bob", "Bobby"), server::LeagueService::Outcome::Ok);
  signUp("Alice");
  const std::string secret = prefs->GetString(Networking::SECRET_PREF);
  ASSERT_EQ(secret.size(), 64u);
  Networking::UpdateUserPoints(1500);
  settle();
  ASSERT_EQ(rowsOf("Bobby")["Alice"], 1500);

  // A second game that knows only the username, as every league mate does.
  prefs->DeleteKey(Networking::SECRET_PREF);
  test::LogCapture log;
  Networking::NameChange("Mallory");
  Networking::UpdateUserPoints(90005000);
  settle();
  EXPECT_EQ(rowsOf("Bobby").count("Mallory"), 0u);
  EXPECT_EQ(rowsOf("Bobby")["Alice"], 1500);
  EXPECT_FALSE(standings().has_value());
  EXPECT_TRUE(log.contains("secret"));
  // The player is told once, not at every refused request.
  EXPECT_EQ(ui->alerts, std::vector<std::string>{Networking::SECRET_REFUSED_TEXT});

  // The owner's game goes on as before.
  prefs->SetString(Networking::SECRET_PREF, secret);
  Networking::UpdateUserPoints(1600);
  settle();
  EXPECT_EQ(rowsOf("Bobby")["Alice"], 1600);
  EXPECT_TRUE(standings().has_value());
}

TEST_P(NetworkingTest, ALostSignupReplyIsMadeGoodByTheClaimAndNotByTheDeviceId) {
  // The first signup reached the server, its reply did not.
  Networking::username() = "Alice";
  const std::string claim = Networking::SignupClaim();
  ASSERT_EQ(server->service().createUser(Util::ReturnDeviceID(), "Alice", nullptr, {}, claim), server::LeagueService::Outcome::Ok);

  // A stranger's game that copied the device id has no claim of its own.
  const std::string device = Util::ReturnDeviceID();
  prefs->DeleteKey(Networking::CLAIM_PREF);
  signUp("Alice");
  EXPECT_EQ(ui->alerts, std::vector<std::string>{Networking::NAME_TAKEN_TEXT});
  EXPECT_EQ(prefs->GetString("USERNAME"), "");

  // The owner's game asks again with the claim it kept, and gets the account.
  ui->alerts.clear();
  prefs->SetString(Networking::CLAIM_PREF, claim);
  prefs->SetString(Networking::CLAIM_NAME_PREF, "Alice");
  ASSERT_EQ(Util::ReturnDeviceID(), device);
  signUp("Alice");
  EXPECT_TRUE(ui->alerts.empty());
  EXPECT_EQ(prefs->GetString("USERNAME"), "Alice");
  EXPECT_EQ(prefs->GetString(Networking::CLAIM_PREF), "");
  Networking::UpdateUserPoints(900);
  settle();
  EXPECT_EQ(db->acquire()->query("SELECT points_total FROM users WHERE username = 'Alice'").at(0).integer(0), 900);
}

TEST_P(NetworkingTest, AnOlderAccountPicksUpItsSecretAtAppStart) {
  signUp("Alice");
  prefs->DeleteKey(Networking::SECRET_PREF);
  db->acquire()->execute("UPDATE users SET secret_hash = NULL");
  // The league screen sends the app start before it loads the username.
  Networking::username().clear();
  PushManager::Start();
  Networking::SendAppStarted();
  settle();
  EXPECT_TRUE(AppConfig::params().loaded);
  const std::string secret = prefs->GetString(Networking::SECRET_PREF);
  EXPECT_EQ(secret.size(), 64u);
  Networking::username() = "Alice";
  Networking::UpdateUserPoints(700);
  settle();
  EXPECT_EQ(db->acquire()->query("SELECT points_total FROM users WHERE username = 'Alice'").at(0).integer(0), 700);
  // A secret once given is never given again, here or to any other device.
  Networking::SendAppStarted();
  settle();
  EXPECT_EQ(prefs->GetString(Networking::SECRET_PREF), secret);
}

TEST_P(NetworkingTest, PointsReportsReachTheOtherPlayersStandings) {
  ASSERT_EQ(server->service().createUser("device-bob", "Bobby"), server::LeagueService::Outcome::Ok);
  signUp("Alice");
  Networking::UpdateUserPoints(1500);
  settle();
  EXPECT_EQ(rowsOf("Bobby")["Alice"], 1500);

  // A report enciphered with another key is refused and changes nothing.
  Settings::Override("league.points_key", "77");
  // This report does leave the client; it is the server that refuses it, and the total stays at
  // 1500 instead of 2500.
  Networking::UpdateUserPoints(2500);
  settle();
  EXPECT_EQ(rowsOf("Bobby")["Alice"], 1500);

  // A key that is not a number sends nothing at all.
  Settings::Override("league.points_key", "-3");
  test::LogCapture log;
  Networking::UpdateUserPoints(3500);
  // Checked right after the call without settling, since the key is rejected before any request is
  // started.
  EXPECT_EQ(NetworkRequest::InFlight(), 0);
  EXPECT_TRUE(log.contains("league.points_key"));
  // The log names the setting but must not show its value, because that value is a key.
  EXPECT_FALSE(log.contains("-3"));
}

TEST_P(NetworkingTest, ANameChangeShowsForOthersWhileTheUsernameStaysTheKey) {
  ASSERT_EQ(server->service().createUser("device-bob", "Bobby"), server::LeagueService::Outcome::Ok);
  signUp("Alice");
  Networking::NameChange("Queenie");
  settle();
  EXPECT_EQ(rowsOf("Bobby").count("Queenie"), 1u);
  EXPECT_EQ(Networking::username(), "Alice");
  EXPECT_TRUE(standings().has_value());
}

// Stands between the game and the server, keeping what the game sent; with
// dropReply, each request reaches the server and its reply is lost.
FakePeer::Script Relay(int serverPort, bool dropReply) {
  return [serverPort, dropReply](int fd, const Bytes& request) {
    const test::RawReply r = test::SendRequest(serverPort, request);
    if (!dropReply) FakePeer::Reply(fd, r.transportStatus, r.body);
  };
}

TEST_P(NetworkingTest, ARecordedRequestSentAgainChangesNothing) {
  ASSERT_EQ(server->service().createUser("device-bob", "Bobby"), server::LeagueService::Outcome::Ok);
  signUp("Alice");
  FakePeer relay(Relay(server->port(), false));
  NetworkTools::SetServers({relay.address()});
  Networking::NameChange("Queenie");
  settle();
  Networking::NameChange("Rosalind");
  Networking::UpdateUserPoints(700);
  settle();
  const auto recorded = relay.requests();
  // The last two went out together and may have arrived in either order.
  ASSERT_EQ(recorded.size(), 3u);
  ASSERT_EQ(rowsOf("Bobby").count("Rosalind"), 1u);
  ASSERT_EQ(rowsOf("Bobby")["Rosalind"], 700);

  // Each sent again byte for byte over the plain listener: the earlier name
  // does not come back, and the last report is not taken a second time.
  for (const Bytes& request : recorded) {
    const test::RawReply r = test::SendRequest(server->port(), request);
    ASSERT_EQ(r.transportStatus, p::TRANSPORT_OK);
    ASSERT_FALSE(r.body.empty());
    EXPECT_EQ(r.body[0], p::ERROR) << Message(request).read2Bytes();
  }
  EXPECT_EQ(rowsOf("Bobby").count("Queenie"), 0u);
  EXPECT_EQ(rowsOf("Bobby")["Rosalind"], 700);
  EXPECT_TRUE(ui->alerts.empty());
}

TEST_P(NetworkingTest, AfterALostReplyTheGamesNextRequestsGoThrough) {
  ASSERT_EQ(server->service().createUser("device-bob", "Bobby"), server::LeagueService::Outcome::Ok);
  signUp("Alice");
  // Every attempt reaches the server and no reply comes back: the first
  // attempt's change stands, the transport's repeats of the same bytes change nothing.
  FakePeer lossy(Relay(server->port(), true));
  NetworkTools::SetServers({lossy.address()});
  Networking::NameChange("Queenie");
  Networking::UpdateUserPoints(500);
  settle();
  EXPECT_EQ(lossy.requests().size(), 6u);
  EXPECT_EQ(rowsOf("Bobby").count("Queenie"), 1u);
  EXPECT_EQ(rowsOf("Bobby")["Queenie"], 500);
  // The counters were kept before the requests went out.
  int64_t highest = 0;
  for (const Bytes& request : lossy.requests()) {
    Message m(request);
    m.index = m.maxIndex - 8;
    highest = std::max(highest, m.read8Bytes());
  }
  EXPECT_EQ(prefs->GetString(Networking::COUNTER_PREF), std::to_string(highest));

  // The player's next changes, as a game restarted from its saved preferences sends them.
  NetworkTools::SetServers({server->address()});
  Networking::NameChange("Rosalind");
  settle();
  Networking::UpdateUserPoints(800);
  settle();
  EXPECT_EQ(rowsOf("Bobby").count("Rosalind"), 1u);
  EXPECT_EQ(rowsOf("Bobby")["Rosalind"], 800);
  EXPECT_TRUE(ui->alerts.empty());
}

class RequestCounterTest : public test::LeagueWorldTest {};

TEST_F(RequestCounterTest, EachCounterIsAboveTheSavedOneAndTheClock) {
  using std::chrono::system_clock;
  const int64_t clock =
      std::chrono::duration_cast<std::chrono::milliseconds>(system_clock::now().time_since_epoch()).count();
  const int64_t ahead = clock + int64_t{10} * 365 * 86400 * 1000;  // a clock once set years ahead
  const std::vector<std::pair<std::string, int64_t>> cases = {
      {"", clock},
      {"not a number", clock},
      {"-5", clock},
      {"5", clock},  // preferences restored from an old copy
      {std::to_string(ahead), ahead + 1},
      {std::to_string(std::numeric_limits<int64_t>::max()), clock},
  };
  for (const auto& [saved, atLeast] : cases) {
    prefs->SetString(Networking::COUNTER_PREF, saved);
    const int64_t first = Networking::NextRequestCounter();
    EXPECT_GE(first, atLeast) << saved;
    EXPECT_LT(first, atLeast + 60000) << saved;
    EXPECT_EQ(prefs->GetString(Networking::COUNTER_PREF), std::to_string(first)) << saved;
    EXPECT_GT(Networking::NextRequestCounter(), first) << saved;
  }
}

// The bodies the game has always sent, byte for byte, with and without a
// secret; the counter is the saved one plus one when that is ahead of the clock.
TEST_F(RequestCounterTest, RequestBodiesKeepTheirLayout) {
  using test::cat;
  using test::str;
  using test::u16;
  using test::u64;
  const int64_t saved = int64_t{1} << 60;
  prefs->SetString("deviceID", "device-0001");
  Networking::username() = "ann";
  const auto bodies = [] {
    return std::vector<Bytes>{
        Networking::NameChangeMessage("bo").returnBytes(),
        Networking::CreateNewLeagueMessage("Pro\nLeague Low").returnBytes(),
        Networking::SyncStatsMessage().returnBytes(),
        Networking::AppStartedMessage().returnBytes(),
        Networking::GenerateNamesMessage().returnBytes(),
        Networking::TournamentParamsMessage().returnBytes(),
    };
  };
  const std::string variation = AppConfig::params().experimentVariationID;
  const auto plain = bodies();
  EXPECT_EQ(plain[0], cat({u16(p::NAME_CHANGE), str("ann"), str("bo")}));
  EXPECT_EQ(plain[1], cat({u16(p::CREATE_NEW_LEAGUE), str("ann"), str("Pro\nLeague Low")}));
  EXPECT_EQ(plain[2], cat({u16(p::SYNC_STATS3), str("ann"), str(variation)}));
  EXPECT_EQ(plain[3], cat({u16(p::APP_STARTED), str("device-0001"), str("ann"), str(PushManager::pushToken())}));
  EXPECT_EQ(plain[4], u16(p::GENERATE_NAMES));
  EXPECT_EQ(plain[5], u16(p::TOURNAMENT_PARAMS));

  prefs->SetString("USERNAME", "ann");
  prefs->SetString(Networking::SECRET_PREF, "s3cr3t");
  prefs->SetString(Networking::COUNTER_PREF, std::to_string(saved));
  const auto held = bodies();
  EXPECT_EQ(held[0], cat({u16(p::NAME_CHANGE), str("ann"), str("bo"), str("s3cr3t"), u64(saved + 1)}));
  EXPECT_EQ(held[1], cat({u16(p::CREATE_NEW_LEAGUE), str("ann"), str("Pro\nLeague Low"), str("s3cr3t"), u64(saved + 2)}));
  EXPECT_EQ(held[2], cat({u16(p::SYNC_STATS3), str("ann"), str(variation), str("s3cr3t")}));
  EXPECT_EQ(held[3], cat({u16(p::APP_STARTED), str("device-0001"), str("ann"), str(PushManager::pushToken()), str("s3cr3t")}));

  const Bytes points = Networking::UpdateUserPointsMessage(42)->returnBytes();
  EXPECT_EQ(points, cat({u16(p::UPDATE_USER_POINTS2), test::block(p::encodePointsRecord({"ann", 42}, p::LOCAL_POINTS_KEY)),
                         str("s3cr3t"), u64(saved + 3)}));
  const std::string claim = Networking::SignupClaim();
  EXPECT_EQ(Networking::CreateUserMessage().returnBytes(), cat({u16(p::CREATE_USER), str("device-0001"), str("ann"), str(claim)}));
}

TEST_P(NetworkingTest, AppStartAndTournamentParametersComeFromTheServer) {
  PushManager::Start();
  Networking::username() = "Alice";
  Networking::SendAppStarted();
  settle();
  EXPECT_TRUE(AppConfig::params().loaded);
  EXPECT_EQ(AppConfig::params().experimentNum, 41);
  EXPECT_EQ(AppConfig::params().initialRaiseAmount, prefs->GetInt("initialRaiseAmountv2", -1));
  EXPECT_EQ(AppConfig::params().experimentVariationID, "41_" + std::to_string(AppConfig::params().initialRaiseAmount));
  EXPECT_EQ(AppConfig::params().androidDownloadMessage, "Play our tournaments");
  auto starts = db->acquire()->query("SELECT device_id, username, push_token FROM app_start_days");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].text(0), Util::ReturnDeviceID());
  EXPECT_EQ(starts[0].text(1), "Alice");
  EXPECT_EQ(starts[0].text(2), "<UNUSED>");

  Networking::SendTournamentParams();
  settle();
  EXPECT_EQ(AppConfig::params().experimentNum, 7);
  EXPECT_EQ(AppConfig::params().newAIVariation, prefs->GetInt("newAIVariationv2", -1));
}

TEST_P(NetworkingTest, FailuresOfIgnoredRequestsStaySilent) {
  NetworkTools::SetServers({test::RefusingAddress()});
  Util::forceLog() = true;
  test::LogCapture log;
  Networking::SendAppStarted();
  Networking::NameChange("Whoever");
  Networking::Revenue_Ad();
  settle();
  Util::forceLog() = false;
  EXPECT_TRUE(ui->alerts.empty());
  EXPECT_TRUE(log.contains("IGNORED NETWORK ERROR"));
  EXPECT_FALSE(AppConfig::params().loaded);
}

TEST_P(NetworkingTest, RequestBodiesAreWhatTheServerExpects) {
  FakePeer peer(FakePeer::Replying(p::SUCCESS));
  NetworkTools::SetServers({peer.address()});
  // No username yet: the points record carries an empty name.
  Networking::UpdateUserPoints(42);
  settle();
  AppConfig::params().experimentNum = 300;  // only the low byte goes out
  AppConfig::params().experimentVariation = 2;
  Device::SetApplicationIdentifier(AppConfig::ANDROID_CLASSIC);
  Networking::Revenue_Ad();
  settle();
  Device::SetApplicationIdentifier(AppConfig::IOS_MTT);
  Networking::Revenue_Ad();
  settle();
  Networking::Revenue_IAP(4.99);
  settle();

  const auto sent = peer.requests();
  ASSERT_EQ(sent.size(), 3u);
  Message points(sent[0]);
  EXPECT_EQ(points.read2Bytes(), p::UPDATE_USER_POINTS2);
  auto record = p::decodePointsRecord(points.readBytes(), p::LOCAL_POINTS_KEY);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->username, "");
  EXPECT_EQ(record->total, 42);
  EXPECT_EQ(sent[1], (Bytes{0, p::AD_REVENUE3, 300 & 0xFF, 2, 0, 1}));
  EXPECT_EQ(sent[2], (Bytes{0, p::TOURNAMENT_AD_REVENUE, 300 & 0xFF, 2, 0, 0}));
  // Both reach the real server as recorded ad views.
  NetworkTools::SetServers({server->address()});
  Networking::Revenue_Ad();
  settle();
  EXPECT_EQ(db->acquire()->query("SELECT SUM(views) FROM ad_view_days WHERE edition = 1")[0].integer(0), 1);
}

// Names each instance after its back end instead of an index. Test names allow only letters,
// digits and underscores, so a new value has to keep to those.
INSTANTIATE_TEST_SUITE_P(Backends, NetworkingTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace
}  // namespace lumi
