// The transport against scripted peers: attempts, server choice, replies that
// go wrong, and delivery on the main thread.
#include <gtest/gtest.h>

#include <poll.h>

#include <condition_variable>
#include <thread>

#include "FakePeer.h"
#include "LeagueTestSupport.h"
#include "league/LeagueTransport.h"
#include "league/TcpClient.h"
#include "league/protocol/LeagueProtocol.h"
#include "platform/Scenes.h"
#include "platform/Util.h"
#include "support/ServerTestSupport.h"
#include "ui/Iris.h"
#include "ui/WaitIndicator.h"

namespace lumi {
namespace {

// A second scene to move to, registered in the test that leaves a scene while a request is under
// way.
constexpr SceneId OTHER{"Other"};

using test::FakePeer;

// What one request led to. Both callbacks hold it by shared pointer, so a result that arrives late
// still has somewhere to go. Replies and errors are counted, not flagged, so that a second
// delivery would show.
struct Outcome {
  int replies = 0;
  int errors = 0;
  Bytes reply;
  int firstStatus = -1;
  std::thread::id thread;
};

// Base for tests that send through the real transport and watch its callbacks. Results are
// delivered in frames, so a test has to pump after send() before it can expect anything in the
// Outcome.
class TransportTest : public test::LeagueWorldTest {
 protected:
  // Sends a request (code 22) and records what comes back.
  std::shared_ptr<Outcome> send(const Bytes& extra = {}) {
    auto out = std::make_shared<Outcome>();
    Message args;
    args.write2Bytes(protocol::TOURNAMENT_PARAMS);
    // The extra bytes follow the code directly with no length of their own, so the body is exactly
    // the code and then these bytes.
    args.writeBytesWithoutLength(extra);
    NetworkRequest::SendMessageToRandomServer(
        [out](Message& reply) {
          ++out->replies;
          out->thread = std::this_thread::get_id();
          out->reply = reply.returnBytes();
          out->firstStatus = reply.readByte();
        },
        [out] {
          ++out->errors;
          out->thread = std::this_thread::get_id();
        },
        args, Networking::LUMIVALE_POKER_PORT);
    return out;
  }
  // Returns at the first result of either kind. A test that must rule out a second one runs more
  // frames afterwards.
  bool finished(const std::shared_ptr<Outcome>& o) {
    return pumpUntil([&] { return o->replies + o->errors > 0; });
  }
};

TEST_F(TransportTest, BothServersRefusingMeansThreeAttemptsThenOneError) {
  const std::string a = test::RefusingAddress(), b = test::RefusingAddress();
  NetworkTools::SetServers({a, b});
  auto out = send();
  // Fetched before any frame runs: the request lives on a root object of the scene, which is gone
  // once the result has been delivered. The exchange taken from it is still readable after that.
  SceneObject* request = Scenes::Roots().back();
  auto exchange = request->Get<NetworkRequest>()->exchange();
  ASSERT_TRUE(finished(out));
  // Spare frames in which a second error, say one per failed attempt, would be counted.
  frames(5);
  EXPECT_EQ(out->errors, 1);
  EXPECT_EQ(out->replies, 0);
  // The exchange is shared with the thread that makes the attempts, so its fields are read under
  // its mutex.
  std::lock_guard<std::mutex> lock(exchange->mutex);
  ASSERT_EQ(exchange->serversTried.size(), 3u);
  // The second attempt must go to the other server. With two servers and three attempts, the third
  // has to return to one already tried.
  EXPECT_NE(exchange->serversTried[0], exchange->serversTried[1]);
  EXPECT_TRUE(exchange->connectionFailed);
}

TEST_F(TransportTest, AfterAFailureTheOtherServerServesUntilItFailsToo) {
  FakePeer good(FakePeer::Replying(protocol::SUCCESS));
  // A well-formed body behind a wrong transport status still fails the attempt.
  FakePeer wrong(FakePeer::ReplyingWith(7, Bytes{protocol::SUCCESS}));
  NetworkTools::SetServers({wrong.address(), good.address()});
  auto first = send();
  ASSERT_TRUE(finished(first));
  EXPECT_EQ(first->replies, 1);
  EXPECT_EQ(NetworkTools::LastServerIndexUsed(), 1);
  // Either server may be picked first. If it is the wrong one, it gets one connection, is marked
  // bad and the good one answers the second attempt; if not, it is never contacted and keeps its
  // standing. Both ways end with index 1 as the last server used.
  EXPECT_LE(wrong.connections(), 1);
  EXPECT_EQ(NetworkTools::IsBad(0), wrong.connections() == 1);

  const int wrongBefore = wrong.connections();
  for (int i = 0; i < 4; ++i) {
    auto next = send();
    ASSERT_TRUE(finished(next));
    EXPECT_EQ(next->firstStatus, protocol::SUCCESS);
  }
  EXPECT_EQ(wrong.connections(), wrongBefore);
  // One connection from the first request and four from the loop, so none of the later requests
  // went back to the wrong server.
  EXPECT_EQ(good.connections(), 5);

  // Now the good one fails as well: three attempts across both, then the error.
  good.setScript([](int, const Bytes&) {});
  auto last = send();
  ASSERT_TRUE(finished(last));
  EXPECT_EQ(last->errors, 1);
  // How the three attempts are split between the peers is left open. If the good one took two and
  // the wrong one took one, this is 7 - 5 + 1 = 3.
  EXPECT_EQ(good.connections() - 5 + wrong.connections() - wrongBefore, 3);
}

TEST_F(TransportTest, RepliesThatGoWrongFailTheAttempt) {
  struct Case {
    const char* what;
    FakePeer::Script script;
  };
  // The scripts write raw bytes: a status, a four-byte length, then the body. "body cut short"
  // announces 100 bytes and sends four. A length of 0x80000001 would be negative as a signed
  // 32-bit number, and 0x7FFFFFFF asks for 2147483647 bytes. The last two peers keep the
  // connection open, so nothing but the client's own time limit ends those attempts.
  const std::vector<Case> cases = {
      {"closed before any reply", [](int, const Bytes&) {}},
      {"wrong transport status", FakePeer::ReplyingWith(0, Bytes{protocol::SUCCESS})},
      {"header cut short", [](int fd, const Bytes&) { FakePeer::Send(fd, {99, 0, 0}); }},
      {"body cut short", [](int fd, const Bytes&) { FakePeer::Send(fd, {99, 0, 0, 0, 100, 99, 1, 2, 3}); }},
      {"length with the top bit set", [](int fd, const Bytes&) { FakePeer::Send(fd, {99, 0x80, 0, 0, 1, 99}); }},
      {"length too large to hold", [](int fd, const Bytes&) { FakePeer::Send(fd, {99, 0x7F, 0xFF, 0xFF, 0xFF}); }},
      {"a reply that never comes", [](int fd, const Bytes&) { FakePeer::WaitForClientToClose(fd); }},
      {"a reply that stops half way", [](int fd, const Bytes&) {
         FakePeer::Send(fd, {99, 0, 0, 0, 10, 99});
         FakePeer::WaitForClientToClose(fd);
       }},
  };
  for (const auto& c : cases) {
    FakePeer peer(c.script);
    // With one server in the list, all three attempts land on this peer, which is why it must
    // count three connections.
    NetworkTools::SetServers({peer.address()});
    auto out = send();
    ASSERT_TRUE(finished(out)) << c.what;
    EXPECT_EQ(out->errors, 1) << c.what;
    EXPECT_EQ(out->replies, 0) << c.what;
    EXPECT_EQ(peer.connections(), 3) << c.what;
    // Lets the request wind down while its peer still exists and before the next case replaces the
    // server list.
    settle();
  }
}

// A platform's own exchange (the browser's WebSocket) carries the same
// frames, and its replies are checked as the TCP ones are.
TEST_F(TransportTest, AnInstalledExchangeCarriesTheFramesAndItsRepliesAreCheckedAlike) {
  // Shared between the test and the installed exchange, which is called off the test's thread; the
  // mutex guards the other fields.
  struct Seen {
    std::mutex mutex;
    std::vector<LeagueExchangeRequest> requests;
    Bytes answer;
    bool fail = false;
  };
  auto seen = std::make_shared<Seen>();
  SetLeagueExchange([seen](const LeagueExchangeRequest& r) {
    std::lock_guard<std::mutex> lock(seen->mutex);
    seen->requests.push_back(r);
    // A thrown NetworkFailure counts as a failed attempt, just as a bad frame does, and leads to
    // the same retries.
    if (seen->fail) throw NetworkFailure("no socket");
    return seen->answer;
  });
  struct Case {
    const char* what;
    Bytes frame;
    bool thrown;
    bool replied;
  };
  // Here a reply arrives as one complete block, so bytes beyond the announced length can be
  // noticed: the frame with length 1 and two body bytes is refused. The column thrown makes the
  // exchange throw instead of answering, and replied says whether the game should get the reply.
  const std::vector<Case> cases = {
      {"a whole reply", protocol::replyFrame(protocol::TRANSPORT_OK, {protocol::SUCCESS, 7}), false, true},
      {"wrong transport status", protocol::replyFrame(protocol::TRANSPORT_FAILED, {protocol::SUCCESS}), false, false},
      {"header cut short", {99, 0, 0}, false, false},
      {"body cut short", {99, 0, 0, 0, 3, 1}, false, false},
      {"body longer than its length", {99, 0, 0, 0, 1, 1, 2}, false, false},
      {"length too large to hold", {99, 0x7F, 0xFF, 0xFF, 0xFF}, false, false},
      {"no connection", {}, true, false},
  };
  for (const auto& c : cases) {
    {
      // Held just for this block. The exchange takes the same mutex, so keeping it during the
      // pumping below would block the request.
      std::lock_guard<std::mutex> lock(seen->mutex);
      seen->requests.clear();
      seen->answer = c.frame;
      seen->fail = c.thrown;
    }
    // No connection is made to either address, since the installed exchange takes the place of the
    // socket. One is loopback and one is not, so the choice of secure can be checked for both
    // kinds.
    NetworkTools::SetServers({"127.0.0.1:20006", "league.example.org:443"});
    auto out = send({1, 2});
    ASSERT_TRUE(finished(out)) << c.what;
    EXPECT_EQ(out->replies, c.replied ? 1 : 0) << c.what;
    EXPECT_EQ(out->errors, c.replied ? 0 : 1) << c.what;
    if (c.replied) {
      EXPECT_EQ(out->reply, (Bytes{protocol::SUCCESS, 7})) << c.what;
    }
    std::lock_guard<std::mutex> lock(seen->mutex);
    // A good reply ends the request at its first attempt; any failure uses up all three.
    ASSERT_EQ(seen->requests.size(), c.replied ? 1u : 3u) << c.what;
    for (const auto& r : seen->requests) {
      // The expected frame is rebuilt from the code and the two extra bytes, a body of four bytes,
      // and must be the same on a retry as on the first attempt.
      Message body;
      body.write2Bytes(protocol::TOURNAMENT_PARAMS);
      body.writeBytesWithoutLength({1, 2});
      EXPECT_EQ(r.frame, protocol::requestFrame(body.returnBytes())) << c.what;
      // Private on the way to every server but one on loopback.
      EXPECT_EQ(r.secure, r.host != "127.0.0.1") << r.host;
      EXPECT_EQ(r.port, r.host == "127.0.0.1" ? 20006 : 443) << r.host;
      // A loose bound: the deadline may already have passed when this is checked, so it is only
      // required to lie near the present.
      EXPECT_GT(r.deadline, std::chrono::steady_clock::now() - std::chrono::seconds(60));
    }
    settle();
  }
  // The exchange is installed for the whole process, so it is removed here to let later tests use
  // TCP again.
  SetLeagueExchange(nullptr);
}

// A frame with a good transport status and no body is a success for the transport, so it reaches
// the reply callback and causes no retry. The error appears one level up, when CheckForServerError
// finds no status to read and raises the server alert.
TEST_F(TransportTest, AnEmptyReplyIsDeliveredAndReadsAsAnError) {
  FakePeer peer(FakePeer::ReplyingWith(protocol::TRANSPORT_OK, {}));
  NetworkTools::SetServers({peer.address()});
  Message received;
  bool got = false;
  Message args;
  args.write2Bytes(protocol::SYNC_STATS3);
  args.writeString("Alice");
  NetworkRequest::SendMessageToRandomServer(
      [&](Message& reply) {
        got = true;
        EXPECT_TRUE(Networking::CheckForServerError(reply));
      },
      nullptr, args, Networking::LUMIVALE_POKER_PORT);
  // The callback refers to locals of this test, so the test must not go on until it has run.
  ASSERT_TRUE(pumpUntil([&] { return got; }));
  EXPECT_EQ(ui->alerts, std::vector<std::string>{Networking::SERVER_ERROR_TEXT});
  // What was sent is the request up to its highest written byte.
  ASSERT_EQ(peer.requests().size(), 1u);
  // The peer records the body without its frame, which is why it compares equal to the message
  // itself.
  EXPECT_EQ(peer.requests()[0], args.returnBytes());
}

TEST_F(TransportTest, TheGameSaysAFailureInItsAlertAndSpinsWhileASignupWaits) {
  Networking::SetUi(nullptr);  // the game's own
  SceneObject* screen = Scenes::CreateRoot("Signup");
  screen->Add<Canvas>();
  AlertNetworkingUi::signupWaiter() = WaitIndicator::Make(screen, {0.5f, 0.5f}, {0, 0}, 96);
  NetworkTools::SetServers({test::RefusingAddress()});
  Networking::username() = "Alice";
  Networking::CreateUser();
  // Checked before any frame runs: the indicator must start with the call itself, not with the
  // first result.
  EXPECT_TRUE(AlertNetworkingUi::signupWaiter()->Showing());
  ASSERT_TRUE(pumpUntil([] { return Iris::alertVisible(); }));
  EXPECT_EQ(Iris::Get().message->text, Networking::NETWORK_ERROR_TEXT);
  EXPECT_TRUE(Iris::Get().CloseBoxShowing());
  EXPECT_FALSE(AlertNetworkingUi::signupWaiter()->Showing());
  // The pointer is static and the indicator belongs to this test's scene, so it is cleared before
  // that scene goes away.
  AlertNetworkingUi::signupWaiter() = nullptr;
}

TEST_F(TransportTest, RequestsInFlightDoNotWaitForEachOther) {
  Settings::Override("league.read_timeout_ms", "5000");
  // The first connection is answered only once a second one has arrived.
  std::mutex m;
  // The mutex, condition and counter are declared before the peer, so the peer is destroyed first
  // and its handlers cannot use them after they are gone.
  std::condition_variable cv;
  int arrived = 0;
  FakePeer peer([&](int fd, const Bytes&) {
    std::unique_lock<std::mutex> lock(m);
    ++arrived;
    cv.notify_all();
    // The wait is bounded so that a handler ends even if no second connection comes, and its 4 s
    // are below the client's 5 s read limit, so the client does not give up first.
    cv.wait_for(lock, std::chrono::seconds(4), [&] { return arrived >= 2; });
    FakePeer::Reply(fd, protocol::TRANSPORT_OK, {protocol::SUCCESS});
  });
  NetworkTools::SetServers({peer.address()});
  auto a = send(), b = send();
  ASSERT_TRUE(pumpUntil([&] { return a->replies + a->errors > 0 && b->replies + b->errors > 0; }));
  EXPECT_EQ(a->replies, 1);
  EXPECT_EQ(b->replies, 1);
  EXPECT_EQ(peer.connections(), 2);
}

TEST_F(TransportTest, ResultsArriveOnTheMainThreadInALaterFrame) {
  FakePeer peer(FakePeer::Replying(protocol::SUCCESS));
  NetworkTools::SetServers({peer.address()});
  auto out = send();
  settle();
  EXPECT_EQ(out->replies, 1);
  // The test's own thread runs the frames, so it is the main thread here.
  EXPECT_EQ(out->thread, std::this_thread::get_id());

  auto waiting = send();
  // Waits for the network thread without running a frame. This separates the two stages: the
  // exchange is finished, yet the callback has not run until the single frame below delivers it.
  ASSERT_TRUE(NetworkRequest::WaitForIdle(5000));
  EXPECT_EQ(waiting->replies, 0);  // done on its thread, not yet delivered
  frames(1);
  EXPECT_EQ(waiting->replies, 1);
  // A request removes its own object after delivery, so no roots are left behind.
  EXPECT_TRUE(Scenes::Roots().empty());
}

TEST_F(TransportTest, LeavingTheSceneDropsTheResult) {
  Scenes::Register(OTHER, [] { Scenes::CreateRoot("OtherRoot"); });
  FakePeer peer(FakePeer::Replying(protocol::SUCCESS));
  NetworkTools::SetServers({peer.address()});
  auto out = send();
  // The scene changes before a frame could deliver anything, and the request's object goes with
  // the scene it was sent from.
  ASSERT_TRUE(Scenes::LoadNow(OTHER));
  settle();
  frames(3);
  // Neither callback may run: a dropped request is not reported as an error, because whatever its
  // callbacks refer to may have gone with the scene.
  EXPECT_EQ(out->replies + out->errors, 0);
}

TEST_F(TransportTest, ACallbackThatThrowsIsStillDiscarded) {
  FakePeer peer(FakePeer::Replying(protocol::SUCCESS));
  NetworkTools::SetServers({peer.address()});
  int calls = 0;
  Message args;
  args.write2Bytes(protocol::TOURNAMENT_PARAMS);
  NetworkRequest::SendMessageToRandomServer(
      [&](Message&) {
        ++calls;
        throw std::out_of_range("cut short");
      },
      nullptr, args, Networking::LUMIVALE_POKER_PORT);
  // Capturing after the send misses nothing, since the callback can run only in a frame and none
  // has run yet.
  test::LogCapture log;
  settle();
  frames(5);
  // The reply counts as delivered even though its handler threw: it is not handed over again in
  // later frames, the exception ends up in the log, and the request's object is removed.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log.contains("cut short"));
  EXPECT_TRUE(Scenes::Roots().empty());
}

TEST_F(TransportTest, FailuresAreLoggedWithTheTransportsWords) {
  NetworkTools::SetServers({test::RefusingAddress()});
  Util::forceLog() = true;
  test::LogCapture log;
  auto out = send();
  // The result is kept and asserted only after forceLog is off again, because a failed ASSERT
  // leaves the test at once and would leave the logging on for others.
  const bool done = finished(out);
  Util::forceLog() = false;
  ASSERT_TRUE(done);
  EXPECT_TRUE(log.contains("CONNECTION FAILED"));
  FakePeer wrong(FakePeer::ReplyingWith(1, {}));
  NetworkTools::SetServers({wrong.address()});
  Util::forceLog() = true;
  auto second = send();
  const bool done2 = finished(second);
  Util::forceLog() = false;
  ASSERT_TRUE(done2);
  EXPECT_TRUE(log.contains("INVALID STATUS RECEIVED"));
}

// Peers that keep a request going without ever finishing it: the request's
// deadline ends every attempt together, long before the per-wait bound would.
TEST_F(TransportTest, AWholeRequestEndsByItsDeadlineHoweverSlowlyThePeerAnswers) {
  // The limit for a single wait is 20 s and that for the whole request 0.6 s, so a request that
  // ends within this test's frames was ended by the deadline.
  Settings::Override("league.read_timeout_ms", "20000");
  Settings::Override("league.request_timeout_ms", "600");
  struct Case {
    const char* what;
    FakePeer::Script script;
  };
  // Sends the five header bytes in about 100 ms, within the deadline, then one body byte every 20
  // ms for at most 500 rounds. Each byte arrives long before a single wait would run out, so a
  // limit on waits alone would not end the request.
  const auto trickle = [](int fd, const Bytes& header) {
    for (uint8_t b : header) {
      FakePeer::Send(fd, {b});
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (int i = 0; i < 500; ++i) {
      // The client sends nothing after its request, so a readable socket means that it has closed
      // its end.
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 0) > 0) return;  // the client has closed
      FakePeer::Send(fd, {1});
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  // The second header announces 1024 bytes, which at 20 ms a byte would take about 20 s; the third
  // announces 16777216. In 600 ms only some 30 bytes can arrive, so neither body is ever complete.
  const std::vector<Case> cases = {
      {"silence", [](int fd, const Bytes&) { FakePeer::WaitForClientToClose(fd); }},
      {"a byte now and then", [&](int fd, const Bytes&) { trickle(fd, {99, 0, 0, 4, 0}); }},
      {"16 MiB announced, a byte now and then", [&](int fd, const Bytes&) { trickle(fd, {99, 1, 0, 0, 0}); }},
  };
  for (const auto& c : cases) {
    FakePeer peer(c.script);
    NetworkTools::SetServers({peer.address()});
    auto out = send();
    // 4000 frames take some 10 s: far less than one 20 s wait.
    ASSERT_TRUE(finished(out)) << c.what;
    EXPECT_EQ(out->errors, 1) << c.what;
    EXPECT_EQ(out->replies, 0) << c.what;
    // One deadline covers all attempts. The first attempt uses it up, so there is no second
    // connection, unlike the three that follow other failures.
    EXPECT_EQ(peer.connections(), 1) << c.what;
    settle();
  }
}

TEST_F(TransportTest, OneRequestOfAKindIsInFlightAndTheLatestWaitsForIt) {
  Settings::Override("league.read_timeout_ms", "5000");
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  // Kind 22 is held until released; each reply carries the request's last byte.
  FakePeer peer([&](int fd, const Bytes& request) {
    // The second byte is the low half of the two-byte request code, since the peer sees the body
    // without its frame.
    if (request.size() >= 2 && request[1] == protocol::TOURNAMENT_PARAMS) {
      std::unique_lock<std::mutex> lock(m);
      cv.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
    }
    FakePeer::Reply(fd, protocol::TRANSPORT_OK, {protocol::SUCCESS, request.back()});
  });
  NetworkTools::SetServers({peer.address()});
  // Indexed by tag: -1 while nothing has come back, -2 after an error, otherwise the tag that the
  // reply carried.
  std::vector<int> got(4, -1);
  // The tag is both the request's last byte and the slot for its result. The peer echoes that
  // byte, so a slot shows which request's reply it was given.
  auto sendOfKind = [&](int code, int tag) {
    Message args;
    args.write2Bytes(code);
    args.writeByte(tag);
    NetworkRequest::SendOneOfKind(
        code,
        [&got, tag](Message& reply) {
          reply.readByte();
          got[tag] = reply.readByte();
        },
        [&got, tag] { got[tag] = -2; }, args, Networking::LUMIVALE_POKER_PORT);
  };
  sendOfKind(protocol::TOURNAMENT_PARAMS, 1);
  // The first request must have reached the peer before the others are sent, so that they find one
  // of their kind in flight.
  ASSERT_TRUE(pumpUntil([&] { return peer.connections() == 1; }));
  sendOfKind(protocol::TOURNAMENT_PARAMS, 2);
  sendOfKind(protocol::TOURNAMENT_PARAMS, 3);
  // Request 3 takes the place of request 2 rather than queueing behind it, so the count stays at
  // one.
  EXPECT_EQ(NetworkRequest::Waiting(protocol::TOURNAMENT_PARAMS), 1);
  // Another kind goes at once.
  sendOfKind(protocol::GENERATE_NAMES, 0);
  ASSERT_TRUE(pumpUntil([&] { return got[0] != -1; }));
  EXPECT_EQ(got[0], 0);
  // The two connections are tag 1, still held by the peer, and tag 0. Only tag 1 remains in
  // flight; the waiting request is not counted until it is sent.
  EXPECT_EQ(peer.connections(), 2);
  EXPECT_EQ(NetworkRequest::InFlight(), 1);
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  ASSERT_TRUE(pumpUntil([&] { return got[1] != -1 && got[2] != -1 && got[3] != -1; }));
  settle();
  // The one that waited was the latest; those it replaced share its reply.
  EXPECT_EQ(got, (std::vector<int>{0, 1, 3, 3}));
  // Tags 1, 0 and 3 were sent. Tag 2 never reached the peer, although its callback was still
  // answered.
  EXPECT_EQ(peer.connections(), 3);
  EXPECT_EQ(NetworkRequest::Waiting(protocol::TOURNAMENT_PARAMS), 0);
  ASSERT_EQ(peer.requests().size(), 3u);
  EXPECT_EQ(peer.requests()[2].back(), 3);
}

// The game's side of TLS against the server's TLS listener: which servers it
// takes for the league's, and that "auto" never speaks plain TCP beyond loopback.
TEST_F(TransportTest, TheGameSpeaksTlsToTheServerItTrusts) {
  const auto cert = test::MakeTestCertificate();
  // An unrelated certificate, used where the client is told to accept some server other than the
  // one it reaches.
  const auto other = test::MakeTestCertificate();
  test::ScratchDatabase scratch("sqlite");
  auto db = scratch.open();
  server::ListenerOptions options;
  // Port 0 lets the system choose a free port, so the addresses are read back from the running
  // server: index 0 is the plain listener and index 1 the TLS one.
  options.listen = {"127.0.0.1:0"};
  options.tlsListen = {"127.0.0.1:0"};
  options.tlsCertificateFile = cert.certificateFile;
  options.tlsKeyFile = cert.keyFile;
  test::RunningServer server(*db, options);
  const std::string plain = server.address(0), tls = server.address(1);
  struct Case {
    const char* what;
    std::string server, mode, ca, pins;
    bool served;
  };
  // The pins are a comma-separated list in which one match is enough, as the second row shows with
  // the matching key in last place. Where both ca and pins are empty in mode "on", the system's
  // CAs decide, and they do not know the test certificate.
  const std::vector<Case> cases = {
      {"its certificate as the CA", tls, "on", cert.certificateFile, "", true},
      {"its key pinned", tls, "on", "", other.spkiSha256 + "," + cert.spkiSha256, true},
      {"another CA", tls, "on", other.certificateFile, "", false},
      {"another key pinned", tls, "on", "", other.spkiSha256, false},
      {"the system's CAs", tls, "on", "", "", false},
      {"TLS to a plain server", plain, "on", cert.certificateFile, "", false},
      {"plain to a TLS server", tls, "off", "", "", false},
      {"auto on loopback is plain", plain, "auto", "", "", true},
  };
  for (const auto& c : cases) {
    // All three settings are written for each case, empty ones included, so that nothing carries
    // over from the case before.
    Settings::Override("league.tls", c.mode);
    Settings::Override("league.tls_ca", c.ca);
    Settings::Override("league.tls_pins", c.pins);
    NetworkTools::SetServers({c.server});
    auto out = send();
    ASSERT_TRUE(finished(out)) << c.what;
    // A refused handshake looks like any other failed request: no reply is delivered, and
    // finished() returns on the error.
    EXPECT_EQ(out->replies, c.served ? 1 : 0) << c.what;
    if (c.served) {
      EXPECT_EQ(out->firstStatus, protocol::SUCCESS) << c.what;
    }
    settle();
  }
}

}  // namespace
}  // namespace lumi
