// The league's behaviour on each storage back end. The PostgreSQL cases run
// when LUMI_TEST_POSTGRES_URL names a server, and skip otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "db/Schema.h"
#include "league/LeagueService.h"
#include "support/ServerTestSupport.h"

namespace lumi::server {
namespace {

// Runs the same league cases against two storage back ends, SQLite and PostgreSQL, through one
// parameterised fixture. Set-up opens a scratch database, migrates it and builds a service on it.
// The cases then call the service and check both its answers and the stored rows. Time is a
// counter the fixture owns: adding to it ages leagues, refills the points bucket and expires
// sign-up limits without waiting. A case that changes the settings rebuilds the service
// afterwards, while the database keeps what was written before.
constexpr const char* MID = "Amateur\nLeague Mid";
constexpr const char* HIGH = "Amateur\nLeague High";

class LeagueServiceTest : public ::testing::TestWithParam<std::string> {
 protected:
  // The skip returns from here at once, leaving the database and service pointers null; the test
  // body is then not run either. The points setting is a bucket of 1000 refilled by 10 a second,
  // which the plausibility case counts on to the exact point.
  void SetUp() override {
    scratch = std::make_unique<test::ScratchDatabase>(GetParam());
    if (!scratch->available()) GTEST_SKIP() << "set " << test::POSTGRES_URL_VARIABLE << "=postgresql://... to test this back end";
    db = scratch->open();
    MigrateSchema(*db);
    settings.points = {1000, 10};
    restart();
  }

  // Builds a new service over the same database, so stored users and leagues survive it. The clock
  // is a callback that reads the counter when called, so advancing the counter also moves time for
  // a service that already exists.
  void restart() {
    service = std::make_unique<LeagueService>(*db, settings, [this] { return now.load(); });
  }

  // Flattens the standings into points by shown name. The user who asks is not among the rows, so
  // a league of 25 gives 24 entries. Two rows with one name would merge, which makes the map's
  // size a check on distinct names too. An unknown user fails the expectation and yields an empty
  // map.
  std::map<std::string, int64_t> rows(const std::string& user) {
    auto s = service->standings(user, "0_0");
    EXPECT_TRUE(s.has_value());
    std::map<std::string, int64_t> out;
    if (s) {
      for (const auto& r : s->rows) out[r.name] = r.points;
    }
    return out;
  }

  // Meant for aggregates without an outer GROUP BY, which return exactly one row even when nothing
  // matches, so row 0 exists. The borrowed connection is held only until the end of the statement.
  int64_t count(const std::string& sql) { return db->acquire()->query(sql).at(0).integer(0); }

  // Members are destroyed in reverse order: the service goes before the database it refers to, and
  // the database before the scratch storage it was opened from.
  std::unique_ptr<test::ScratchDatabase> scratch;
  std::unique_ptr<Database> db;
  LeagueSettings settings;
  std::unique_ptr<LeagueService> service;
  // Atomic because the two-server case has several threads calling services that read this clock.
  std::atomic<int64_t> now{1700000000};
};

using Outcome = LeagueService::Outcome;
using Points = LeagueService::PointsOutcome;

TEST_P(LeagueServiceTest, UsersAreBoundToTheirDeviceAndNamesCollideWithoutCase) {
  const std::string claim(64, 'c');
  EXPECT_EQ(service->createUser("device-1", "Alice", nullptr, {}, claim), Outcome::Ok);
  EXPECT_EQ(service->createUser("device-1", "Alice", nullptr, {}, claim), Outcome::Ok);  // a retry after a lost reply
  EXPECT_EQ(service->createUser("device-1", "Alice"), Outcome::Taken);  // the device id alone is no proof
  EXPECT_EQ(service->createUser("device-2", "Alice"), Outcome::Taken);
  EXPECT_EQ(service->createUser("device-2", "ALICE"), Outcome::Taken);
  EXPECT_EQ(service->createUser("device-2", "Al"), Outcome::Invalid);
  EXPECT_EQ(service->createUser("", "Bobby"), Outcome::Invalid);
  // Look-alikes of a taken name are taken too.
  EXPECT_EQ(service->createUser("device-2", "\xd0\x90lice"), Outcome::Taken);  // Cyrillic A
  EXPECT_EQ(service->createUser("device-2", "\xef\xbc\xa1lice"), Outcome::Taken);  // fullwidth A
  EXPECT_EQ(service->createUser("device-2", "Alice\xc2\xa0"), Outcome::Invalid);  // no-break space
  // A decomposed name is kept composed, and either form finds it.
  EXPECT_EQ(service->createUser("device-3", "Ze\xcc\x81" "e"), Outcome::Ok);
  EXPECT_EQ(service->createUser("device-4", "Z\xc3\xa9" "e"), Outcome::Taken);
  EXPECT_EQ(db->acquire()->query("SELECT username FROM users WHERE device_id = 'device-3'").at(0).text(0), "Z\xc3\xa9" "e");
  EXPECT_TRUE(service->standings("Ze\xcc\x81" "e", "0_0").has_value());
  EXPECT_EQ(service->updatePoints({"Ze\xcc\x81" "e", 5}), Points::Accepted);
  EXPECT_EQ(count("SELECT COUNT(*) FROM users"), 2);
}

TEST_P(LeagueServiceTest, NewAccountsAreLimitedPerDeviceAndPerAddress) {
  settings.signupsPerDevicePerDay = 2;
  settings.signupsPerAddressPerHour = 3;
  restart();
  const std::string claim(64, 'c');
  EXPECT_EQ(service->createUser("dev-1", "Alice", nullptr, "10.0.0.1", claim), Outcome::Ok);
  EXPECT_EQ(service->createUser("dev-1", "Alice", nullptr, "10.0.0.1", claim), Outcome::Ok);  // a retry is no new account
  EXPECT_EQ(service->createUser("dev-1", "Bobby", nullptr, "10.0.0.1"), Outcome::Ok);
  EXPECT_EQ(service->createUser("dev-1", "Carol", nullptr, "10.0.0.2"), Outcome::TooMany);  // the device's two a day
  EXPECT_EQ(service->createUser("dev-2", "Carol", nullptr, "10.0.0.1"), Outcome::Ok);
  EXPECT_EQ(service->createUser("dev-3", "Derek", nullptr, "10.0.0.1"), Outcome::TooMany);  // the address's three an hour
  EXPECT_EQ(service->createUser("dev-3", "Derek", nullptr, "10.0.0.3"), Outcome::Ok);
  now += 3600;
  EXPECT_EQ(service->createUser("dev-4", "Erica", nullptr, "10.0.0.1"), Outcome::Ok);
  now += 86400;
  EXPECT_EQ(service->createUser("dev-1", "Fiona", nullptr, "10.0.0.2"), Outcome::Ok);
  EXPECT_EQ(count("SELECT COUNT(*) FROM users"), 6);
}

TEST_P(LeagueServiceTest, SuggestionsAreReadableAndNeverTaken) {
  std::set<std::string> taken;
  int device = 0;
  for (const auto& name : service->suggestNames()) {
    // Registering the whole batch also proves that its names don't collide with one another, since
    // the second of two alike would come back as Taken.
    ASSERT_EQ(service->createUser("device-" + std::to_string(++device), name), Outcome::Ok) << name;
    taken.insert(NameKey(name));
  }
  ASSERT_EQ(taken.size(), 8u);
  // Twenty more batches are drawn after the first eight names are gone. They are compared by name
  // key, so a suggestion differing from a taken name only in case would fail as well.
  for (int round = 0; round < 20; ++round) {
    const auto names = service->suggestNames();
    EXPECT_EQ(names.size(), 8u);
    std::set<std::string> distinct;
    for (const auto& n : names) {
      EXPECT_TRUE(ValidName(n)) << n;
      EXPECT_EQ(taken.count(NameKey(n)), 0u) << n;
      distinct.insert(NameKey(n));
    }
    EXPECT_EQ(distinct.size(), names.size());
  }
}

TEST_P(LeagueServiceTest, ANewUserGetsAFullLeagueWhosePointsGrow) {
  ASSERT_EQ(service->createUser("device-1", "Alice"), Outcome::Ok);
  auto s = service->standings("Alice", "0_0");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->title, MID);
  EXPECT_EQ(s->secondsLeft, settings.lengthSeconds);
  EXPECT_EQ(s->basePoints, 0);
  EXPECT_FALSE(s->frozen);
  ASSERT_EQ(s->rows.size(), 24u);
  std::set<std::string> names;
  for (const auto& r : s->rows) names.insert(NameKey(r.name));
  EXPECT_EQ(names.size(), 24u);
  EXPECT_EQ(names.count(NameKey("Alice")), 0u);

  // Starting at zero makes the first day's check demand that some simulated player has scored by
  // then. After that single players may stand still, but the total must rise daily.
  int64_t previousSum = 0;
  std::map<std::string, int64_t> previous = rows("Alice");
  for (int day = 1; day <= 6; ++day) {
    now += 86400;
    auto current = rows("Alice");
    int64_t sum = 0;
    for (const auto& [name, points] : current) {
      EXPECT_GE(points, previous[name]) << name;
      sum += points;
    }
    EXPECT_GT(sum, previousSum);
    previousSum = sum;
    previous = current;
  }
  // Six days have passed and one is left, so this also pins the default league length at seven
  // days.
  EXPECT_EQ(service->standings("Alice", "0_0")->secondsLeft, 86400);
}

// With a size of 4, each player sees three others whether they are real or simulated. Row counts
// therefore stay at 3 while real names take the simulated places.
TEST_P(LeagueServiceTest, RealPlayersJoinDuringTheJoinWindowInPlaceOfSimulatedOnes) {
  settings.size = 4;
  restart();
  ASSERT_EQ(service->createUser("dev-1", "Alice"), Outcome::Ok);
  now += 60;
  ASSERT_EQ(service->createUser("dev-2", "Bobby"), Outcome::Ok);
  ASSERT_EQ(service->createUser("dev-3", "Carol"), Outcome::Ok);
  auto alice = rows("Alice");
  EXPECT_EQ(alice.size(), 3u);
  EXPECT_EQ(alice.count("Bobby"), 1u);
  EXPECT_EQ(alice.count("Carol"), 1u);
  ASSERT_EQ(service->createUser("dev-4", "Derek"), Outcome::Ok);
  ASSERT_EQ(service->createUser("dev-5", "Erica"), Outcome::Ok);  // the league is full of real players now
  alice = rows("Alice");
  EXPECT_EQ(alice.size(), 3u);
  EXPECT_EQ(alice.count("Derek"), 1u);
  EXPECT_EQ(alice.count("Erica"), 0u);
  EXPECT_EQ(rows("Erica").size(), 3u);

  // After the join window a newcomer starts a league of her own.
  now += settings.joinWindowSeconds;
  // Erica's league still has places, but it is now exactly as old as the join window, so that
  // moment already counts as closed.
  ASSERT_EQ(service->createUser("dev-6", "Fiona"), Outcome::Ok);
  EXPECT_EQ(rows("Erica").count("Fiona"), 0u);
  // Alice, Bobby, Carol and Derek share one league, and Erica and Fiona have one each: three
  // leagues whose real counts are 4 + 1 + 1 = 6.
  EXPECT_EQ(count("SELECT COUNT(*) FROM leagues"), 3);
  EXPECT_EQ(count("SELECT SUM(real_count) FROM leagues"), 6);
}

TEST_P(LeagueServiceTest, PointsCountFromTheBaseAndStopCountingWhenFrozen) {
  ASSERT_EQ(service->createUser("dev-1", "Alice"), Outcome::Ok);
  ASSERT_EQ(service->createUser("dev-2", "Bobby"), Outcome::Ok);
  EXPECT_EQ(service->updatePoints({"Alice", 800}), Points::Accepted);
  EXPECT_EQ(rows("Bobby")["Alice"], 800);

  // Lands on the first second of the freeze, which must already count as frozen.
  now += settings.lengthSeconds - settings.freezeSeconds;
  auto frozen = service->standings("Bobby", "0_0");
  ASSERT_TRUE(frozen);
  EXPECT_TRUE(frozen->frozen);
  EXPECT_EQ(frozen->secondsLeft, settings.freezeSeconds);
  // Reports are still accepted during the freeze and raise the stored total, which later becomes
  // the base of 1500. Only the standings that others see stand still.
  EXPECT_EQ(service->updatePoints({"Alice", 1500}), Points::Accepted);
  now += 600;
  auto later = service->standings("Bobby", "0_0");
  ASSERT_TRUE(later);
  // Compares by position, so a change of order between the two readings would fail too, unless the
  // points were equal.
  for (size_t i = 0; i < later->rows.size(); ++i) EXPECT_EQ(later->rows[i].points, frozen->rows[i].points) << later->rows[i].name;

  // The clock is now 600 seconds past the end; the time left must stop at zero and not go
  // negative.
  now += settings.freezeSeconds;
  EXPECT_EQ(service->standings("Bobby", "0_0")->secondsLeft, 0);

  // A new league under the title the player moved into starts from her total.
  const std::string earned = service->earnedTitle("Alice");
  ASSERT_EQ(service->createNewLeague("Alice", earned), Outcome::Ok);
  auto next = service->standings("Alice", "0_0");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->title, earned);
  EXPECT_EQ(next->basePoints, 1500);
  EXPECT_EQ(next->rows.size(), 24u);
  EXPECT_EQ(rows("Bobby").count("Alice"), 0u);
  EXPECT_EQ(service->updatePoints({"Alice", 1700}), Points::Accepted);
  // The base is fixed when the league is joined: a later report of 1700 leaves it at 1500.
  EXPECT_EQ(service->standings("Alice", "0_0")->basePoints, 1500);
}

// The first report empties the full bucket of 1000. A jump to 2001 needs 1001, one more than the
// bucket can hold, so it is refused even after 100 seconds of refilling. That refusal spends
// nothing, or the rise to 2000 straight after it could not pass.
TEST_P(LeagueServiceTest, PointsThatGoDownOrJumpAreRefusedAndChangeNothing) {
  ASSERT_EQ(service->createUser("dev-1", "Alice"), Outcome::Ok);
  ASSERT_EQ(service->createUser("dev-2", "Bobby"), Outcome::Ok);
  EXPECT_EQ(service->updatePoints({"Alice", 1000}), Points::Accepted);
  EXPECT_EQ(service->updatePoints({"Alice", 1000}), Points::Unchanged);
  EXPECT_EQ(service->updatePoints({"Alice", 999}), Points::WentDown);
  EXPECT_EQ(service->updatePoints({"Alice", 2001}), Points::Implausible);
  EXPECT_EQ(rows("Bobby")["Alice"], 1000);
  now += 100;  // 10 points per second refill the bucket, up to its size
  EXPECT_EQ(service->updatePoints({"Alice", 2001}), Points::Implausible);
  EXPECT_EQ(service->updatePoints({"Alice", 2000}), Points::Accepted);
  // Rises in quick succession spend one bucket: the limit is over time, not per report.
  EXPECT_EQ(service->updatePoints({"Alice", 2001}), Points::Implausible);
  now += 30;
  // Thirty seconds give back 300 points. This rise spends 200 and the next one 100, so a single
  // point more is refused.
  EXPECT_EQ(service->updatePoints({"Alice", 2200}), Points::Accepted);
  EXPECT_EQ(service->updatePoints({"Alice", 2300}), Points::Accepted);
  EXPECT_EQ(service->updatePoints({"Alice", 2301}), Points::Implausible);
  EXPECT_EQ(service->updatePoints({"Nobody", 5}), Points::UnknownUser);
}

TEST_P(LeagueServiceTest, DisplayNamesShowFromThenOnAndStayUnique) {
  ASSERT_EQ(service->createUser("dev-1", "Alice"), Outcome::Ok);
  ASSERT_EQ(service->createUser("dev-2", "Bobby"), Outcome::Ok);
  EXPECT_EQ(service->changeName("Alice", "Queenie"), Outcome::Ok);
  EXPECT_EQ(rows("Bobby").count("Queenie"), 1u);
  EXPECT_EQ(rows("Bobby").count("Alice"), 0u);
  EXPECT_EQ(service->changeName("Bobby", "QUEENIE"), Outcome::Taken);
  EXPECT_EQ(service->changeName("Bobby", "alice"), Outcome::Taken);  // a username stays its owner's
  EXPECT_EQ(service->createUser("dev-3", "queenie"), Outcome::Taken);
  EXPECT_EQ(service->changeName("Alice", "Zelda"), Outcome::Ok);
  EXPECT_EQ(service->changeName("Bobby", "ZeIda"), Outcome::Taken);  // a capital I for the l
  EXPECT_EQ(service->createUser("dev-4", "AIice"), Outcome::Taken);
  EXPECT_EQ(service->changeName("Bobby", "Queenie"), Outcome::Ok);  // freed by Alice's second change
  EXPECT_EQ(service->changeName("Alice", "Alice"), Outcome::Ok);    // back to her own name
  EXPECT_EQ(service->changeName("Alice", "x"), Outcome::Invalid);
  EXPECT_EQ(service->changeName("Nobody", "Whoever"), Outcome::UnknownUser);
  // The username stays the key: the standings are still asked for as Alice.
  EXPECT_TRUE(service->standings("Alice", "0_0").has_value());
}

TEST_P(LeagueServiceTest, UnknownUsersAndTitlesAreRefused) {
  ASSERT_EQ(service->createUser("dev-1", "Alice"), Outcome::Ok);
  EXPECT_FALSE(service->standings("Nobody", "0_0").has_value());
  EXPECT_EQ(service->createNewLeague("Nobody", MID), Outcome::UnknownUser);
  // A space in place of the line break makes this no title at all, hence Invalid. The next one is
  // a real title that she has not earned, hence WrongTitle.
  EXPECT_EQ(service->createNewLeague("Alice", "Amateur League Mid"), Outcome::Invalid);
  EXPECT_EQ(service->createNewLeague("Alice", "Elite\nLeague High"), Outcome::WrongTitle);
  // Asking for standings also stores the variation passed in, as the query below reads back.
  EXPECT_EQ(service->standings("Alice", "41_2")->title, MID);
  EXPECT_EQ(db->acquire()->query("SELECT variation FROM users")[0].text(0), "41_2");
}

TEST_P(LeagueServiceTest, ANewLeagueTakesOnlyTheTitleThePlayerEarned) {
  // A bucket this large lets Alice report a billion points at once, which puts her in first place
  // whatever the simulated players score.
  settings.points = {1000000000, 1000000};
  restart();
  ASSERT_EQ(service->createUser("dev-1", "Alice"), Outcome::Ok);
  ASSERT_EQ(service->createUser("dev-2", "Bobby"), Outcome::Ok);
  ASSERT_EQ(service->createUser("dev-3", "Carol"), Outcome::Ok);
  ASSERT_EQ(service->updatePoints({"Alice", 1000000000}), Points::Accepted);
  // While the league runs, only its own title: Carol cannot jump ahead.
  EXPECT_EQ(service->earnedTitle("Carol"), MID);
  // WrongTitle does not mean that nothing happened: Carol still leaves her league for a new one,
  // under the title she is entitled to. The row checks below depend on that move.
  EXPECT_EQ(service->createNewLeague("Carol", "Elite\nLeague High"), Outcome::WrongTitle);
  EXPECT_EQ(service->standings("Carol", "0_0")->title, MID);
  // The league she left keeps its 25 players: a simulated one took her place.
  EXPECT_EQ(rows("Alice").size(), 24u);
  EXPECT_EQ(rows("Alice").count("Carol"), 0u);

  now += settings.lengthSeconds;
  // First place moves up one, a place below 20th (no points at all) down one.
  EXPECT_EQ(service->earnedTitle("Alice"), HIGH);
  EXPECT_EQ(service->earnedTitle("Bobby"), "Amateur\nLeague Low");
  EXPECT_EQ(service->createNewLeague("Alice", "Elite\nLeague High"), Outcome::WrongTitle);
  EXPECT_EQ(service->standings("Alice", "0_0")->title, HIGH);  // placed where she earned, not where she asked
  EXPECT_EQ(service->createNewLeague("Bobby", "Amateur\nLeague Low"), Outcome::Ok);
  EXPECT_EQ(service->standings("Bobby", "0_0")->title, "Amateur\nLeague Low");
}

TEST_P(LeagueServiceTest, AppStartsAndAdViewsAreRecorded) {
  for (int i = 0; i < 3; ++i) service->appStarted("dev-1", "", "<UNUSED>");
  service->appStarted("dev-2", "", "<UNUSED>");
  now += 86400;
  service->appStarted("dev-1", "", "<UNUSED>");
  service->recordAd(0, 41, 2, 1);
  service->recordAd(1, 0, 15, 0);
  // A count per device and day, not a row per start.
  EXPECT_EQ(count("SELECT COUNT(*) FROM app_start_days"), 3);
  EXPECT_EQ(count("SELECT SUM(starts) FROM app_start_days WHERE device_id = 'dev-1'"), 4);
  EXPECT_EQ(count("SELECT MAX(starts) FROM app_start_days"), 3);
  EXPECT_EQ(count("SELECT SUM(views) FROM ad_view_days WHERE edition = 0 AND experiment = 41 AND variation = 2 AND android = 1"), 1);
  EXPECT_EQ(count("SELECT SUM(views) FROM ad_view_days WHERE edition = 1 AND variation = 15"), 1);
}

TEST_P(LeagueServiceTest, AppStartsAndAdViewsAreRecordedWithinLimitsPerAddressAndNetworkAndLetGoByAge) {
  settings.countsPerAddressPerHour = 5;
  settings.countsPerNetworkPerHour = 12;
  settings.keepCountsSeconds = 10 * 86400;
  restart();
  auto starts = [&] { return count("SELECT COALESCE(SUM(starts), 0) FROM app_start_days"); };
  auto views = [&] { return count("SELECT COALESCE(SUM(views), 0) FROM ad_view_days"); };
  int device = 0;
  auto from = [&](const std::string& address, int n) {
    for (int i = 0; i < n; ++i) {
      service->appStarted("dev-" + std::to_string(++device), "", "<UNUSED>", address);
      service->recordAd(0, 1, device % 200, 0, address);
    }
  };
  from("10.0.0.1", 9);
  EXPECT_EQ(starts(), 5);  // the address's share
  EXPECT_EQ(views(), 5);
  // Neighbours share their network's; another network and IPv6 /64s are apart.
  from("10.0.0.2", 5);
  from("10.0.0.3", 5);
  EXPECT_EQ(starts(), 12);
  from("10.0.1.1", 2);
  for (int i = 1; i <= 4; ++i) from("2001:db8:0:1::" + std::to_string(i), 5);
  from("2001:db8:0:2::1", 1);
  from("::ffff:10.0.0.4", 1);  // IPv4 seen through IPv6 is the same network
  EXPECT_EQ(starts(), 12 + 2 + 12 + 1);
  EXPECT_EQ(views(), 12 + 2 + 12 + 1);
  // The buckets refill with time, and old counts go once a day.
  now += 11 * 86400;
  from("10.0.0.1", 1);
  EXPECT_EQ(starts(), 1);
  EXPECT_EQ(views(), 1);
}

TEST_P(LeagueServiceTest, UpgradingKeepsTheLeagueAndGivesOlderNamesTheirLookAlikeKeys) {
  test::ScratchDatabase old(GetParam());
  auto v1 = old.open();
  MigrateSchema(*v1, 1);
  {
    auto s = v1->acquire();
    s->execute("INSERT INTO users (id, username, device_id, display_name, created_at, points_at) VALUES (7, 'Alice', 'dev-1', 'Queenie', 0, 0)");
    s->execute("INSERT INTO names (name_key, kind, owner_id) VALUES ('alice', 0, 7), ('queenie', 0, 7)");
    for (int64_t at : {100, 200, 86400 + 5}) s->execute("INSERT INTO app_starts (device_id, username, push_token, at) VALUES ('dev-1', 'Alice', 't', ?)", {at});
    for (int64_t at : {100, 300, 86400 + 5}) s->execute("INSERT INTO ad_views (edition, experiment, variation, android, at) VALUES (0, 4, 1, 0, ?)", {at});
    // A full league and, opened before it, one with room.
    for (int64_t real : {1, 25}) {
      s->execute("INSERT INTO leagues (id, title, started_at, ends_at, freezes_at, real_count) VALUES (?, ?, ?, ?, ?, ?)",
                 {real, std::string(protocol::DEFAULT_LEAGUE_TITLE), now.load() - 100 + real, now.load() + 600000, now.load() + 590000, real});
    }
  }
  MigrateSchema(*v1);
  EXPECT_EQ(SchemaVersion(*v1), SCHEMA_VERSION);
  LeagueService upgraded(*v1, settings, [this] { return now.load(); });
  EXPECT_EQ(upgraded.createUser("dev-2", "\xd0\x90lice"), Outcome::Taken);
  EXPECT_EQ(upgraded.createUser("dev-2", "QUEENIE"), Outcome::Taken);
  EXPECT_EQ(upgraded.authorise("Alice", ""), LeagueService::Access::Granted);  // no secret yet
  // No counter yet either: the account takes requests without one until it sends one.
  EXPECT_EQ(upgraded.changeName("Alice", "Queen"), Outcome::Ok);
  EXPECT_EQ(upgraded.changeName("Alice", "Queenie", int64_t{5}), Outcome::Ok);
  EXPECT_EQ(upgraded.changeName("Alice", "Mallory", int64_t{5}), Outcome::Replayed);
  EXPECT_EQ(upgraded.updatePoints({"Alice", 10}), Points::Replayed);
  EXPECT_EQ(upgraded.updatePoints({"Alice", 10}, int64_t{6}), Points::Accepted);
  EXPECT_EQ(upgraded.createUser("dev-3", "Carol"), Outcome::Ok);
  auto s = v1->acquire();
  EXPECT_EQ(s->query("SELECT league_id FROM users WHERE username = 'Carol'").at(0).integer(0), 1);
  EXPECT_EQ(s->query("SELECT room FROM leagues WHERE id = 25").at(0).integer(0), 0);
  EXPECT_EQ(s->query("SELECT COUNT(*) FROM app_start_days").at(0).integer(0), 2);
  EXPECT_EQ(s->query("SELECT SUM(starts) FROM app_start_days").at(0).integer(0), 3);
  EXPECT_EQ(s->query("SELECT COUNT(*) FROM ad_view_days").at(0).integer(0), 2);
  EXPECT_EQ(s->query("SELECT views FROM ad_view_days WHERE day = 0").at(0).integer(0), 2);
}

TEST_P(LeagueServiceTest, LongStatementsAndHeldLocksFailAfterTheirTimeOuts) {
  DatabaseOptions quick;
  // With a single connection in the pool, the later calls must reuse the one whose statement timed
  // out, so they also show that it still works.
  quick.poolSize = 1;
  quick.statementTimeoutMs = 200;
  quick.lockTimeoutMs = 200;
  auto timed = scratch->open(quick);
  // The recursive query counts without end, standing in for a sleep on SQLite. Only the time-out
  // can stop it.
  const std::string slow = GetParam() == "sqlite"
                               ? "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT COUNT(*) FROM n"
                               : "SELECT pg_sleep(30)";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(timed->acquire()->query(slow), DbError);

  ASSERT_EQ(service->createUser("dev-1", "Alice"), Outcome::Ok);
  LeagueService waiting(*timed, settings, [this] { return now.load(); });
  // The lock is held through a separate pool, so the service under test waits on another
  // connection's transaction and not for its own pool.
  auto holder = scratch->open(1);
  auto lock = holder->acquire();
  lock->begin(true);
  lock->execute("UPDATE users SET display_name = display_name WHERE username = 'Alice'");  // holds the row (and SQLite's write lock)
  EXPECT_THROW(waiting.updatePoints({"Alice", 10}), DbError);
  lock->rollback();
  // Bounded: a few time-outs, never the 30 s of the statement or a wait for ever.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // The same report now succeeds as a rise, which shows that the attempt that timed out stored
  // nothing.
  EXPECT_EQ(waiting.updatePoints({"Alice", 10}), Points::Accepted);
}

TEST_P(LeagueServiceTest, ATransactionThatFailsLeavesNothingBehind) {
  // The first statement of a transaction carries its BEGIN; what follows must still be undone.
  EXPECT_THROW(db->transaction(true, [](DbSession& s) {
    s.execute("INSERT INTO names (name_key, kind, owner_id) VALUES ('ghost', 0, 0)");
    s.execute("INSERT INTO names (name_key, kind, owner_id) VALUES ('ghost', 0, 0)");  // the key is taken
  }), DbError);
  EXPECT_EQ(count("SELECT COUNT(*) FROM names WHERE name_key = 'ghost'"), 0);
  EXPECT_THROW(db->transaction(true, [](DbSession& s) { s.execute("INSERT INTO no_such_table VALUES (1)"); }), DbError);
  db->transaction(true, [](DbSession& s) { s.execute("INSERT INTO names (name_key, kind, owner_id) VALUES ('ghost', 0, 0)"); });
  EXPECT_EQ(count("SELECT COUNT(*) FROM names WHERE name_key = 'ghost'"), 1);
  db->transaction(true, [](DbSession&) {});  // nothing at all
}

TEST_P(LeagueServiceTest, MigrationIsRepeatableAndRefusesANewerSchema) {
  // Set-up has already migrated this database, so this is the repeat run.
  MigrateSchema(*db);
  EXPECT_EQ(SchemaVersion(*db), SCHEMA_VERSION);
  db->acquire()->execute("UPDATE schema_version SET version = 99");
  EXPECT_THROW(MigrateSchema(*db), DbError);
}

TEST_P(LeagueServiceTest, TwoServersShareOneDatabase) {
  // A second pool and service, as a second server process on the other address.
  auto otherDb = scratch->open();
  LeagueService other(*otherDb, settings, [this] { return now.load(); });
  std::atomic<int> ok{0}, taken{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      LeagueService& s = t % 2 == 0 ? *service : other;
      // Everyone wants the same name once, and a name of their own.
      (s.createUser("dev-" + std::to_string(t), "Contested") == Outcome::Ok ? ok : taken)++;
      // Thread t uses the numbers from 10t to 10t + 4, so the names don't overlap: 30 players,
      // plus the one who won the contested name, make 31.
      for (int i = 0; i < 5; ++i) s.createUser("dev-" + std::to_string(t * 10 + i), "Player" + std::to_string(t * 10 + i));
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 1);
  EXPECT_EQ(taken.load(), 5);
  EXPECT_EQ(count("SELECT COUNT(*) FROM users"), 31);
  // Nobody was counted twice and no league overflowed.
  EXPECT_EQ(count("SELECT SUM(real_count) FROM leagues"), 31);
  EXPECT_EQ(count("SELECT COUNT(*) FROM leagues WHERE real_count > 25"), 0);
  // Real and simulated players together must fit in 25. The join leaves out leagues without
  // simulated players, which the check before this one covers.
  EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT l.id FROM leagues l JOIN bots b ON b.league_id = l.id "
                  "GROUP BY l.id, l.real_count HAVING COUNT(*) + l.real_count > 25) AS over"),
            0);
  // Player0 was created through the first service, so finding it here shows that the second reads
  // the shared data.
  EXPECT_TRUE(other.standings("Player0", "0_0").has_value());
}

TEST_P(LeagueServiceTest, CopiesOfARequestSentToTwoServersAtOnceAreTakenOnce) {
  ASSERT_EQ(service->createUser("dev-1", "Alice"), Outcome::Ok);
  auto otherDb = scratch->open();
  LeagueService other(*otherDb, settings, [this] { return now.load(); });
  std::atomic<int> ok{0}, replayed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      LeagueService& s = t % 2 == 0 ? *service : other;
      // Six copies of one request, then a request of each copy's own.
      for (int64_t counter : {int64_t{7}, int64_t{100 + t}}) {
        const Outcome o = s.changeName("Alice", "Name" + std::to_string(t), counter);
        if (o == Outcome::Ok) {
          ++ok;
        } else if (o == Outcome::Replayed) {
          ++replayed;
        } else {
          ADD_FAILURE() << static_cast<int>(o);
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 1 + 6);
  EXPECT_EQ(replayed.load(), 5);
  // None of the counters was lost to another's write.
  for (int64_t counter : {7, 100, 101, 102, 103, 104, 105}) {
    EXPECT_EQ(service->changeName("Alice", "Again", counter), Outcome::Replayed) << counter;
  }
}

// The parameter serves both as the back end's name for the scratch database and as the suffix of
// the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, LeagueServiceTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

// The standings kept in memory, read back as the network thread reads them.
class StandingsInMemoryTest : public LeagueServiceTest {
 protected:
  std::string signUp(const std::string& name) {
    std::string secret;
    EXPECT_EQ(service->createUser("device-" + name, name, &secret), Outcome::Ok);
    return secret;
  }
  // What the database says, read with the secret as the game's request is (which may keep it in memory).
  Bytes fromDatabase(const std::string& user, const std::string& secret) {
    LeagueService::Access access;
    auto s = service->standings(user, "0_0", &secret, &access);
    EXPECT_EQ(access, LeagueService::Access::Granted);
    return s ? protocol::encodeStandings(*s) : Bytes{};
  }
  std::optional<Bytes> fromMemory(const std::string& user, const std::string& secret) { return service->standingsFromMemory(user, "0_0", secret); }
  static int64_t pointsOf(const Bytes& block, const std::string& name) {
    Message m{Bytes(block)};
    for (const auto& r : protocol::decodeStandings(m).rows) {
      if (r.name == name) return r.points;
    }
    return -1;
  }
};

TEST_P(StandingsInMemoryTest, AnswersAsTheDatabaseDoesUntilAWriteChangesThem) {
  const std::string alice = signUp("Alice"), bobby = signUp("Bobby"), carol = signUp("Carol");
  EXPECT_FALSE(fromMemory("Alice", alice)) << "nothing read yet";
  // The first read records her variation, a write: the next one is kept.
  fromDatabase("Alice", alice);
  EXPECT_FALSE(fromMemory("Alice", alice));
  const Bytes first = fromDatabase("Alice", alice);
  ASSERT_EQ(fromMemory("Alice", alice), first);
  // Another member's own row is left out of hers and hers is in: her account is read first.
  EXPECT_FALSE(fromMemory("Bobby", bobby));
  fromDatabase("Bobby", bobby);
  const Bytes bobbys = fromDatabase("Bobby", bobby);
  EXPECT_NE(bobbys, first);
  ASSERT_EQ(fromMemory("Bobby", bobby), bobbys);
  // Only with the account's secret, and only for the variation already stored.
  EXPECT_FALSE(fromMemory("Alice", bobby));
  EXPECT_FALSE(fromMemory("Alice", ""));
  EXPECT_FALSE(service->standingsFromMemory("Alice", "3_1", alice));
  EXPECT_FALSE(fromMemory("Nobody", alice));
  // Time moves the simulated players and the seconds left: still the database's answer.
  now += 7200;
  EXPECT_EQ(fromMemory("Alice", alice), fromDatabase("Alice", alice));

  // Each write: the next answer from memory is the new one, or none.
  const std::vector<std::pair<const char*, std::function<void()>>> writes = {
      {"points", [&] { ASSERT_EQ(service->updatePoints({"Bobby", 900}), Points::Accepted); }},
      {"name", [&] { ASSERT_EQ(service->changeName("Bobby", "Robert"), Outcome::Ok); }},
      {"signup", [&] { signUp("Dylan"); }},
      {"new league", [&] { ASSERT_EQ(service->createNewLeague("Carol", MID), Outcome::Ok); }},
  };
  for (const auto& [what, write] : writes) {
    fromDatabase("Alice", alice);
    ASSERT_TRUE(fromMemory("Alice", alice)) << what;
    write();
    const auto after = fromMemory("Alice", alice);
    const Bytes truth = fromDatabase("Alice", alice);
    if (after) {
      EXPECT_EQ(*after, truth) << what;
    }
    EXPECT_EQ(fromMemory("Alice", alice), truth) << what;
  }
  EXPECT_EQ(pointsOf(fromDatabase("Alice", alice), "Robert"), 900);
  EXPECT_EQ(pointsOf(fromDatabase("Alice", alice), "Carol"), -1);
  (void)carol;
}

TEST_P(StandingsInMemoryTest, NothingIsKeptWithoutAnAge) {
  settings.standingsCacheMs = 0;
  restart();
  const std::string alice = signUp("Alice");
  fromDatabase("Alice", alice);
  fromDatabase("Alice", alice);
  EXPECT_FALSE(fromMemory("Alice", alice));
}

// Reads that fill the memory race writes: after each write returns, no
// answer from memory shows the points from before it.
TEST_P(StandingsInMemoryTest, NeverStaleAcrossAWrite) {
  const std::string alice = signUp("Alice"), bobby = signUp("Bobby");
  std::atomic<bool> done{false};
  std::thread reader([&] {
    for (int i = 0; i < 100000 && !done.load(); ++i) fromDatabase("Alice", alice);
  });
  int served = 0;
  for (int64_t total = 1; total <= 150; ++total) {
    now += 2;  // within the points' rate limit
    ASSERT_EQ(service->updatePoints({"Bobby", total * 10}), Points::Accepted);
    // Until the reader has filled the memory again, or a few milliseconds.
    for (int look = 0; look < 2000; ++look) {
      if (auto m = fromMemory("Alice", alice)) {
        ++served;
        ASSERT_GE(pointsOf(*m, "Bobby"), total * 10) << "after the write of " << total * 10;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(5));
    }
  }
  done = true;
  reader.join();
  EXPECT_GT(served, 0) << "the memory never answered: the race was not run";
  (void)bobby;
}

INSTANTIATE_TEST_SUITE_P(Backends, StandingsInMemoryTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace
}  // namespace lumi::server
