// The real server on loopback: frames, deadlines, and clients that misbehave.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "league/protocol/LeagueProtocol.h"
#include "support/ServerTestSupport.h"

namespace lumi::server {
namespace {

namespace p = protocol;
using test::Body;
using test::SendRequest;

class ListenerTest : public ::testing::Test {
 protected:
  void start(int timeoutMs = 5000, std::vector<std::string> listen = {"127.0.0.1:0"}) {
    db = scratch.open();
    server = std::make_unique<test::RunningServer>(*db, LeagueSettings{}, std::move(listen), timeoutMs);
  }
  test::ScratchDatabase scratch{"sqlite"};
  std::unique_ptr<Database> db;
  std::unique_ptr<test::RunningServer> server;
};

TEST_F(ListenerTest, OneRequestAndOneReplyPerConnection) {
  start();
  auto created = SendRequest(server->port(), Body(p::CREATE_USER, {"device-1", "Alice"}));
  EXPECT_EQ(created.transportStatus, p::TRANSPORT_OK);
  EXPECT_FALSE(created.closedEarly);
  ASSERT_FALSE(created.body.empty());
  EXPECT_EQ(created.body[0], p::SUCCESS);
  Message reply(created.body);
  reply.readByte();
  const std::string secret = reply.readString();
  auto standings = SendRequest(server->port(), Body(p::SYNC_STATS3, {"Alice", "0_0", secret}));
  ASSERT_EQ(standings.transportStatus, p::TRANSPORT_OK);
  ASSERT_FALSE(standings.body.empty());
  EXPECT_EQ(standings.body[0], p::SUCCESS);
  // An empty frame is answered, with an error status.
  EXPECT_EQ(SendRequest(server->port(), {}).body, Bytes{p::ERROR});
  // The SQLite file runs in WAL mode.
  EXPECT_EQ(db->acquire()->query("PRAGMA journal_mode")[0].text(0), "wal");
}

TEST_F(ListenerTest, AnOversizedFrameIsClosedWithoutAllocatingOrAnswering) {
  start();
  test::LogCapture log;
  const Bytes header = {0x7F, 0xFF, 0xFF, 0xFF, 0, 1};
  auto reply = test::SendRaw(server->port(), header);
  EXPECT_TRUE(reply.closedEarly);
  EXPECT_EQ(reply.transportStatus, -1);
  EXPECT_EQ(server->listener().stats().refusedFrames, 1u);
  server->listener().Stop();  // the log is written on the server's threads
  EXPECT_TRUE(log.contains("over the limit"));
}

TEST_F(ListenerTest, ClientsThatSendTooLittleAreClosedAfterTheDeadline) {
  start(300);
  // Half a length, and a frame whose body never fully arrives.
  const int a = test::ConnectLoopback(server->port());
  const int b = test::ConnectLoopback(server->port());
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  const uint8_t half[2] = {0, 0};
  const uint8_t partial[6] = {0, 0, 0, 10, 0, 17};
  ::send(a, half, sizeof half, MSG_NOSIGNAL);
  ::send(b, partial, sizeof partial, MSG_NOSIGNAL);
  EXPECT_TRUE(test::WaitForClose(a, 5000));
  EXPECT_TRUE(test::WaitForClose(b, 5000));
  ::close(a);
  ::close(b);
  EXPECT_EQ(server->listener().stats().timedOut, 2u);
  // A client that gives up half way does no harm either.
  const int c = test::ConnectLoopback(server->port());
  ::send(c, partial, sizeof partial, MSG_NOSIGNAL);
  ::close(c);
  EXPECT_EQ(SendRequest(server->port(), Body(p::GENERATE_NAMES)).transportStatus, p::TRANSPORT_OK);
}

TEST_F(ListenerTest, SilentClientsDoNotStallTheOthers) {
  start(10000);
  std::vector<int> silent;
  for (int i = 0; i < 64; ++i) {
    const int fd = test::ConnectLoopback(server->port());
    ASSERT_GE(fd, 0);
    silent.push_back(fd);
  }
  // Each of these is answered while every silent connection is still open and
  // long before their deadline.
  for (int i = 0; i < 20; ++i) {
    auto reply = SendRequest(server->port(), Body(p::TOURNAMENT_PARAMS), 2000);
    ASSERT_EQ(reply.transportStatus, p::TRANSPORT_OK) << i;
  }
  EXPECT_GE(server->listener().stats().open, 64);
  EXPECT_EQ(server->listener().stats().timedOut, 0u);
  for (int fd : silent) ::close(fd);
}

TEST_F(ListenerTest, OneAddressMayHoldOnlyItsShareOfConnections) {
  db = scratch.open();
  ListenerOptions options;
  options.listen = {"127.0.0.1:0"};
  options.threads = 2;
  options.maxConnectionsPerAddress = 4;
  server = std::make_unique<test::RunningServer>(*db, options);
  std::vector<int> idle;
  for (int i = 0; i < 4; ++i) idle.push_back(test::ConnectLoopback(server->port()));
  // Each loop accepts from a queue of its own: the four are counted before
  // the fifth comes, so it is the fifth that is over the limit.
  for (int i = 0; i < 200 && server->listener().stats().open < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The fifth is closed at once, long before any deadline.
  const int fifth = test::ConnectLoopback(server->port());
  EXPECT_TRUE(test::WaitForClose(fifth, 1500));
  ::close(fifth);
  EXPECT_TRUE(SendRequest(server->port(), Body(p::TOURNAMENT_PARAMS)).closedEarly);
  EXPECT_GE(server->listener().stats().overAddressLimit, 2u);
  // Once one goes, the address may connect again.
  ::close(idle.back());
  idle.pop_back();
  bool answered = false;
  for (int attempt = 0; attempt < 50 && !answered; ++attempt) {
    answered = SendRequest(server->port(), Body(p::TOURNAMENT_PARAMS)).transportStatus == p::TRANSPORT_OK;
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(answered);
  for (int fd : idle) ::close(fd);
}

TEST_F(ListenerTest, AConnectionWithoutAWholeFirstFrameIsClosedLongBeforeTheRequestDeadline) {
  db = scratch.open();
  ListenerOptions options;
  options.listen = {"127.0.0.1:0"};
  options.threads = 1;
  options.firstFrameTimeoutMs = 200;
  options.requestTimeoutMs = 60000;
  server = std::make_unique<test::RunningServer>(*db, options);
  const int silent = test::ConnectLoopback(server->port());
  const int partial = test::ConnectLoopback(server->port());
  const uint8_t some[6] = {0, 0, 0, 10, 0, 17};
  ::send(partial, some, sizeof some, MSG_NOSIGNAL);
  EXPECT_TRUE(test::WaitForClose(silent, 5000));
  EXPECT_TRUE(test::WaitForClose(partial, 5000));
  ::close(silent);
  ::close(partial);
  EXPECT_EQ(server->listener().stats().timedOut, 2u);
}

TEST_F(ListenerTest, AStalledDatabaseHoldsOnlyTheRequestsThatNeedIt) {
  DatabaseOptions stalls;
  stalls.poolSize = 2;
  stalls.lockTimeoutMs = 1500;
  db = scratch.open(stalls);
  ListenerOptions options;
  options.listen = {"127.0.0.1:0"};
  options.threads = 1;
  options.databaseThreads = 2;
  options.databaseQueue = 4;
  // Shorter than the lock time-out: the deadline closes the ones still with the database.
  options.requestTimeoutMs = 1000;
  server = std::make_unique<test::RunningServer>(*db, options);
  // Another writer holds the database.
  auto holder = scratch.open(1);
  auto lock = holder->acquire();
  lock->begin(true);
  // Signups wait for the lock: more of them than database threads and queue places.
  std::vector<std::thread> signups;
  std::atomic<int> failedOver{0};
  for (int i = 0; i < 8; ++i) {
    signups.emplace_back([&, i] {
      auto r = SendRequest(server->port(), Body(p::CREATE_USER, {"device-" + std::to_string(i), "Player" + std::to_string(i)}), 20000);
      if (r.transportStatus != p::TRANSPORT_OK) ++failedOver;
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // A request that needs no database is answered meanwhile, well before the lock time-out.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SendRequest(server->port(), Body(p::TOURNAMENT_PARAMS), 1200).transportStatus, p::TRANSPORT_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
  for (auto& t : signups) t.join();
  // Those past the queue were sent to the other server at once; the rest were
  // closed at their deadline or failed at the lock time-out.
  EXPECT_EQ(failedOver.load(), 8);
  EXPECT_GE(server->listener().stats().databaseBusy, 2u);
  EXPECT_GE(server->listener().stats().timedOut, 1u);
  lock->rollback();
  // Once the database is free again, so is the server (the work already queued drains first).
  bool served = false;
  for (int attempt = 0; attempt < 100 && !served; ++attempt) {
    served = SendRequest(server->port(), Body(p::CREATE_USER, {"device-9", "Player9"})).transportStatus == p::TRANSPORT_OK;
    if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(served);
}

TEST_F(ListenerTest, ServesSeveralAddressesAndNamesAnAddressItCannotBind) {
  start(5000, {"127.0.0.1:0", "127.0.0.2:0"});
  auto first = test::SendRaw(server->port(0), p::requestFrame(Body(p::GENERATE_NAMES)), 3000, "127.0.0.1");
  auto second = test::SendRaw(server->port(1), p::requestFrame(Body(p::GENERATE_NAMES)), 3000, "127.0.0.2");
  EXPECT_EQ(first.transportStatus, p::TRANSPORT_OK);
  EXPECT_EQ(second.transportStatus, p::TRANSPORT_OK);

  auto otherDb = scratch.open();
  try {
    test::RunningServer clash(*otherDb, {}, {server->address(0)});
    FAIL() << "bound a port that is in use";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(server->address(0)), std::string::npos) << e.what();
  }
}

TEST(NetworkOfAddressTest, AddressesAreGroupedByTheirNetwork) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"203.0.113.7", "203.0.113.0/24"},
      {"203.0.113.250", "203.0.113.0/24"},
      {"203.0.114.7", "203.0.114.0/24"},
      {"::ffff:203.0.113.9", "203.0.113.0/24"},
      {"2001:db8:1:2:aaaa::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"unknown", "unknown"},
  };
  for (const auto& [address, network] : cases) EXPECT_EQ(NetworkOfAddress(address), network) << address;
}

// Idle connections (no frame yet) that the server holds open.
bool StillOpen(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 0;
}

void WaitForOpen(LeagueListener& listener, int64_t n) {
  for (int i = 0; i < 400 && listener.stats().open < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST_F(ListenerTest, OneNetworkMayHoldOnlyItsShareOfConnections) {
  db = scratch.open();
  ListenerOptions options;
  options.listen = {"127.0.0.1:0"};
  options.threads = 1;
  options.maxConnectionsPerAddress = 4;
  options.maxConnectionsPerNetwork = 6;
  server = std::make_unique<test::RunningServer>(*db, options);
  std::vector<int> idle;
  for (int i = 0; i < 4; ++i) idle.push_back(test::ConnectLoopback(server->port(), "127.0.0.1", "127.0.7.1"));
  for (int i = 0; i < 2; ++i) idle.push_back(test::ConnectLoopback(server->port(), "127.0.0.1", "127.0.7.2"));
  WaitForOpen(server->listener(), 6);
  ASSERT_EQ(server->listener().stats().open, 6);
  // A third address of the same /24 is over the network's share; another /24 is not.
  EXPECT_TRUE(test::SendRaw(server->port(), p::requestFrame(Body(p::TOURNAMENT_PARAMS)), 3000, "127.0.0.1", "127.0.7.3").closedEarly);
  EXPECT_EQ(test::SendRaw(server->port(), p::requestFrame(Body(p::TOURNAMENT_PARAMS)), 3000, "127.0.0.1", "127.0.8.3").transportStatus,
            p::TRANSPORT_OK);
  EXPECT_EQ(server->listener().stats().overNetworkLimit, 1u);
  EXPECT_EQ(server->listener().stats().overAddressLimit, 0u);
  for (int fd : idle) EXPECT_TRUE(StillOpen(fd));
  for (int fd : idle) ::close(fd);
}

TEST_F(ListenerTest, AFullServerShedsItsOldestIdleConnectionForANewOne) {
  db = scratch.open();
  ListenerOptions options;
  options.listen = {"127.0.0.1:0"};
  options.threads = 1;
  options.maxConnections = 4;
  options.firstFrameTimeoutMs = 60000;
  options.requestTimeoutMs = 60000;
  server = std::make_unique<test::RunningServer>(*db, options);
  std::vector<int> idle;
  for (int i = 0; i < 4; ++i) {
    idle.push_back(test::ConnectLoopback(server->port(), "127.0.0.1", "127.0.9." + std::to_string(i + 1)));
    WaitForOpen(server->listener(), i + 1);
  }
  // A request arriving at the full server is served; the oldest idle one made room.
  EXPECT_EQ(SendRequest(server->port(), Body(p::TOURNAMENT_PARAMS)).transportStatus, p::TRANSPORT_OK);
  EXPECT_TRUE(test::WaitForClose(idle[0], 2000));
  for (size_t i = 1; i < idle.size(); ++i) EXPECT_TRUE(StillOpen(idle[i])) << i;
  EXPECT_EQ(server->listener().stats().shed, 1u);
  EXPECT_EQ(server->listener().stats().overCapacity, 0u);
  for (int fd : idle) ::close(fd);
}

// Many addresses, each within its own limits, keep as many idle connections
// open as they can (reopening those the server closes) while one player keeps
// sending requests: every one of the player's requests is served.
TEST_F(ListenerTest, IdleConnectionsFromManyAddressesDoNotLockPlayersOut) {
  db = scratch.open();
  ListenerOptions options;
  options.listen = {"127.0.0.1:0"};
  options.threads = 2;
  options.maxConnections = 150;
  options.maxConnectionsPerAddress = 3;
  options.maxConnectionsPerNetwork = 6;
  options.firstFrameTimeoutMs = 60000;
  options.requestTimeoutMs = 60000;
  server = std::make_unique<test::RunningServer>(*db, options);
  constexpr int ADDRESSES = 200;
  constexpr int PER_ADDRESS = 3;
  // Two addresses per /24, so the networks hold all the addresses allow.
  auto source = [](int i) { return "127.1." + std::to_string(i / 2) + "." + std::to_string(i % 2 + 1); };
  std::atomic<bool> stop{false};
  std::atomic<int> opened{0};
  std::vector<std::thread> crowd;
  for (int t = 0; t < 4; ++t) {
    crowd.emplace_back([&, t] {
      std::vector<std::vector<int>> held(ADDRESSES);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      for (int round = 0; round < 400 && !stop && std::chrono::steady_clock::now() < until; ++round) {
        for (int i = t; i < ADDRESSES; i += 4) {
          auto& fds = held[i];
          std::erase_if(fds, [](int fd) {
            if (StillOpen(fd)) return false;
            ::close(fd);
            return true;
          });
          while (fds.size() < PER_ADDRESS) {
            const int fd = test::ConnectLoopback(server->port(), "127.0.0.1", source(i));
            if (fd < 0) break;
            fds.push_back(fd);
            ++opened;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      for (auto& fds : held) {
        for (int fd : fds) ::close(fd);
      }
    });
  }
  // The crowd is over the server's size before the player comes.
  for (int i = 0; i < 400 && opened < 2 * options.maxConnections; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  int served = 0;
  constexpr int REQUESTS = 100;
  // The player asks as the game does: a dropped connection is tried once
  // more (a connection of hers closed in the instant between its opening
  // and her frame's arrival looks idle to a server in a flood).
  for (int i = 0; i < REQUESTS; ++i) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      const auto reply = test::SendRaw(server->port(), p::requestFrame(Body(p::TOURNAMENT_PARAMS)), 3000, "127.0.0.1", "127.2.0.1");
      if (reply.transportStatus != p::TRANSPORT_OK) continue;
      ++served;
      break;
    }
  }
  const auto stats = server->listener().stats();
  stop = true;
  for (auto& t : crowd) t.join();
  EXPECT_EQ(served, REQUESTS);
  EXPECT_GT(opened.load(), ADDRESSES * PER_ADDRESS / 2);
  EXPECT_GT(stats.shed, 0u);
  // Beyond the size only by those about to close, and by a new one per loop that met no other.
  EXPECT_LE(stats.open - stats.shedding, options.maxConnections + options.threads);
}

TEST_F(ListenerTest, TheTlsListenerSpeaksTheFramesInsideTls13Only) {
  const auto cert = test::MakeTestCertificate();
  db = scratch.open();
  ListenerOptions options;
  options.listen = {};
  options.tlsListen = {"127.0.0.1:0"};
  options.tlsCertificateFile = cert.certificateFile;
  options.tlsKeyFile = cert.keyFile;
  options.threads = 2;
  server = std::make_unique<test::RunningServer>(*db, options);
  const Bytes frame = p::requestFrame(Body(p::CREATE_USER, {"device-1", "Alice"}));
  // Twice: the second is a new session, and the server's database path seals its reply too.
  for (int i = 0; i < 2; ++i) {
    const auto reply = test::SendTls(server->port(), p::requestFrame(Body(p::CREATE_USER, {"device-" + std::to_string(i), "Alice" + std::to_string(i)})),
                                     cert.certificateFile);
    ASSERT_EQ(reply.transportStatus, p::TRANSPORT_OK) << i;
    ASSERT_FALSE(reply.body.empty());
    EXPECT_EQ(reply.body[0], p::SUCCESS);
  }
  EXPECT_EQ(test::SendTls(server->port(), p::requestFrame(Body(p::GENERATE_NAMES)), cert.certificateFile).transportStatus, p::TRANSPORT_OK);
  // TLS 1.2 at most is refused, and so are the plain frames.
  EXPECT_TRUE(test::SendTls(server->port(), frame, cert.certificateFile, TLS1_2_VERSION).closedEarly);
  EXPECT_EQ(SendRequest(server->port(), Body(p::GENERATE_NAMES)).transportStatus, -1);
  // A client that trusts another certificate does not talk to this server.
  const auto other = test::MakeTestCertificate();
  EXPECT_TRUE(test::SendTls(server->port(), frame, other.certificateFile).closedEarly);
  EXPECT_GE(server->listener().stats().failedHandshakes, 2u);
  EXPECT_EQ(server->listener().stats().served, 3u);
}

TEST_F(ListenerTest, PlainTcpServesLoopbackOnlyAndTlsNeedsAUsableCertificate) {
  db = scratch.open();
  const auto cert = test::MakeTestCertificate();
  const auto other = test::MakeTestCertificate();
  struct Case {
    const char* what;
    std::vector<std::string> plain, tls;
    std::string certificate, key;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"plain on every address", {"0.0.0.0:0"}, {}, "", "", "loopback only"},
      {"TLS without a certificate", {}, {"127.0.0.1:0"}, "", "", "certificate"},
      {"a certificate that is not there", {}, {"127.0.0.1:0"}, "/nonexistent/cert.pem", cert.keyFile, "/nonexistent/cert.pem"},
      {"another certificate's key", {}, {"127.0.0.1:0"}, cert.certificateFile, other.keyFile, other.keyFile.c_str()},
  };
  for (const auto& c : cases) {
    ListenerOptions options;
    options.listen = c.plain;
    options.tlsListen = c.tls;
    options.tlsCertificateFile = c.certificate;
    options.tlsKeyFile = c.key;
    try {
      test::RunningServer refused(*db, options);
      ADD_FAILURE() << c.what << ": started";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // Allowed on purpose, plain TCP serves beyond loopback too.
  ListenerOptions allowed;
  allowed.listen = {"0.0.0.0:0"};
  allowed.plainBeyondLoopback = true;
  test::RunningServer open(*db, allowed);
  EXPECT_EQ(SendRequest(open.port(), Body(p::GENERATE_NAMES)).transportStatus, p::TRANSPORT_OK);
}

// What an eavesdropper records of a TLS exchange, played to the server again
// on a connection of its own, is never read as a request.
TEST_F(ListenerTest, ARecordedTlsRequestPlayedAgainIsNotServed) {
  const auto cert = test::MakeTestCertificate();
  db = scratch.open();
  ListenerOptions options;
  options.listen = {};
  options.tlsListen = {"127.0.0.1:0"};
  options.tlsCertificateFile = cert.certificateFile;
  options.tlsKeyFile = cert.keyFile;
  options.threads = 1;
  server = std::make_unique<test::RunningServer>(*db, options);
  // A relay on loopback that records what the client sends.
  const int relay = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(relay, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(relay, 1), 0);
  socklen_t length = sizeof addr;
  ::getsockname(relay, reinterpret_cast<sockaddr*>(&addr), &length);
  const int relayPort = ntohs(addr.sin_port);
  Bytes recorded;
  std::thread pump([&] {
    const int client = ::accept(relay, nullptr, nullptr);
    const int upstream = test::ConnectLoopback(server->port());
    pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
    for (int i = 0; i < 2000; ++i) {
      if (::poll(fds, 2, 5000) <= 0) break;
      uint8_t buf[4096];
      if (fds[0].revents != 0) {
        const ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0) break;
        recorded.insert(recorded.end(), buf, buf + n);
        ::send(upstream, buf, static_cast<size_t>(n), MSG_NOSIGNAL);
      }
      if (fds[1].revents != 0) {
        const ssize_t n = ::recv(upstream, buf, sizeof buf, 0);
        if (n <= 0) break;
        ::send(client, buf, static_cast<size_t>(n), MSG_NOSIGNAL);
      }
    }
    ::close(client);
    ::close(upstream);
  });
  const auto first = test::SendTls(relayPort, p::requestFrame(Body(p::CREATE_USER, {"device-1", "Alice"})), cert.certificateFile);
  pump.join();
  ::close(relay);
  ASSERT_EQ(first.transportStatus, p::TRANSPORT_OK);
  ASSERT_GT(recorded.size(), 100u);
  EXPECT_EQ(server->listener().stats().served, 1u);

  const auto replayed = test::SendRaw(server->port(), recorded);
  EXPECT_TRUE(replayed.closedEarly);
  EXPECT_EQ(server->listener().stats().served, 1u);
  EXPECT_GE(server->listener().stats().failedHandshakes, 1u);
  EXPECT_EQ(db->acquire()->query("SELECT COUNT(*) FROM users")[0].integer(0), 1);
}

}  // namespace
}  // namespace lumi::server
