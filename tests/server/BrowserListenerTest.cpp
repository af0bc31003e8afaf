// The browser listener on loopback: the league's frames in WebSocket
// messages, its page origins, and clients that misbehave, under the same
// limits as the TCP ones.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "league/protocol/LeagueProtocol.h"
#include "net/WebSocketConnection.h"
#include "support/ServerTestSupport.h"

namespace lumi::server {
namespace {

namespace p = protocol;
using test::Body;

// A client of our own, so that it can send what no browser would.
struct WsFrame {
  // The low four bits of a frame's first byte: 1 is text, 2 binary, 8 close. It stays -1 until
  // parse() fills it.
  int opcode = -1;
  Bytes payload;
};

// An empty origin leaves the Origin header out, as a client that is no page would. The text in
// extra goes in just before the blank line that ends the request, so it must be whole header
// lines, each with its own \r\n. The key can be the same every time because parse() does not look
// at the server's answer to it.
std::string handshake(int port, const std::string& origin, const std::string& extra = "") {
  std::string h = "GET /league HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                  "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
  if (!origin.empty()) h += "Origin: " + origin + "\r\n";
  return h + extra + "\r\n";
}

// The defaults make a frame a server must accept: masked, and with 0x80 in firstBits to mark it as
// final, so opcode 2 gives a first byte of 0x82. The other arguments exist to break the rules:
// firstBits 0x00 leaves a message unfinished, 0xC0 sets a reserved bit, and masked = false sends
// what a client may not.
Bytes maskedFrame(int opcode, const Bytes& payload, bool masked = true, uint8_t firstBits = 0x80) {
  Bytes out{static_cast<uint8_t>(firstBits | opcode)};
  const uint8_t maskBit = masked ? 0x80 : 0;
  // The length takes the shortest of three forms: up to 125 in the second byte itself, up to 65535
  // as 126 and two bytes, beyond that as 127 and eight bytes, high byte first. A payload of 300
  // bytes gives 126, 0x01, 0x2C.
  if (payload.size() < 126) {
    out.push_back(static_cast<uint8_t>(maskBit | payload.size()));
  } else if (payload.size() < 65536) {
    out.push_back(maskBit | 126);
    out.push_back(static_cast<uint8_t>(payload.size() >> 8));
    out.push_back(static_cast<uint8_t>(payload.size()));
  } else {
    out.push_back(maskBit | 127);
    for (int i = 7; i >= 0; --i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(payload.size()) >> (8 * i)));
  }
  // The key travels in the frame ahead of the payload, so the server can undo any key and a fixed
  // one is enough here.
  const uint8_t key[4] = {0x12, 0x34, 0x56, 0x78};
  if (masked) out.insert(out.end(), key, key + 4);
  // The four key bytes repeat along the payload: byte 4 is again combined with 0x12. Applying the
  // same XOR a second time restores the payload.
  for (size_t i = 0; i < payload.size(); ++i) out.push_back(masked ? payload[i] ^ key[i % 4] : payload[i]);
  return out;
}

// Many tests write to a connection the server may already have closed. MSG_NOSIGNAL keeps that
// from raising SIGPIPE, which would end the whole test program. The result is ignored, as the
// tests judge by what they read back.
void sendAll(int fd, const std::string& s) { ::send(fd, s.data(), s.size(), MSG_NOSIGNAL); }
void sendAll(int fd, const Bytes& b) { ::send(fd, b.data(), b.size(), MSG_NOSIGNAL); }

// Everything the server sends until it closes (bounded).
Bytes readUntilClosed(int fd, int timeoutMs = 3000) {
  Bytes in;
  pollfd pfd{fd, POLLIN, 0};
  // One deadline for the whole reading, not for each read, so a server that sends a little at a
  // time cannot stretch it.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    // The clock can pass the deadline between the loop's check and the line above, leaving zero or
    // less. A negative timeout would make poll wait forever, so at least 1 ms is passed.
    if (::poll(&pfd, 1, std::max(left, 1)) <= 0) break;
    uint8_t buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Zero is an orderly close and a negative result a broken connection. Either way the bytes
    // read so far are kept and returned.
    if (n <= 0) break;
    in.insert(in.end(), buf, buf + n);
  }
  return in;
}

struct WsResult {
  // 0 when no status line came back, for instance when the connection was closed without a word.
  int httpStatus = 0;
  std::vector<WsFrame> frames;
  // The binary message's reply frame, read as the TCP client reads it.
  test::RawReply reply;
  // -1 when no close frame with a code in it arrived.
  int closeCode = -1;
};

// The response's status line and the server's (unmasked) frames after it.
WsResult parse(const Bytes& in) {
  WsResult r;
  const std::string text(in.begin(), in.end());
  const size_t headEnd = text.find("\r\n\r\n");
  // "HTTP/1.1 " is 9 characters and the status 3 more, hence at least 12. "HTTP/1.1 101" gives
  // 101.
  if (text.rfind("HTTP/1.1 ", 0) == 0 && text.size() >= 12) r.httpStatus = std::stoi(text.substr(9, 3));
  // Without the blank line that ends the headers there can be no frames, but a status already read
  // is still returned.
  if (headEnd == std::string::npos) return r;
  size_t at = headEnd + 4;
  // Every frame has at least two header bytes. One that is cut off, in its header or its payload,
  // ends the loop and is left out, while the whole frames before it stay in the result.
  while (at + 2 <= in.size()) {
    WsFrame f;
    // The mask drops the final and reserved bits, so a fragment would show the same opcode as a
    // whole message.
    f.opcode = in[at] & 0x0F;
    // The top bit would announce a mask. The server's frames carry none, so no key is read and the
    // payload is copied as it is.
    uint64_t len = in[at + 1] & 0x7F;
    at += 2;
    if (len == 126) {
      if (at + 2 > in.size()) break;
      len = (uint64_t{in[at]} << 8) | in[at + 1];
      at += 2;
    } else if (len == 127) {
      if (at + 8 > in.size()) break;
      len = 0;
      for (int i = 0; i < 8; ++i) len = (len << 8) | in[at + i];
      at += 8;
    }
    if (at + len > in.size()) break;
    f.payload.assign(in.begin() + static_cast<std::ptrdiff_t>(at), in.begin() + static_cast<std::ptrdiff_t>(at + len));
    at += len;
    // The code is the first two bytes of the payload, high byte first: 0x03 0xE8 is 1000, a normal
    // close.
    if (f.opcode == 8 && f.payload.size() >= 2) r.closeCode = (f.payload[0] << 8) | f.payload[1];
    // Byte 0 is the transport status and the body starts at byte 5; the four bytes between are
    // skipped. If several binary frames came, the last one would be the reply.
    if (f.opcode == 2 && f.payload.size() >= 5) {
      r.reply.transportStatus = f.payload[0];
      r.reply.body.assign(f.payload.begin() + 5, f.payload.end());
    }
    // The move empties f.payload, so it has to come after the lines that read the close code and
    // the reply.
    r.frames.push_back(std::move(f));
  }
  return r;
}

// One connection: the opening request, then these bytes, then all the server says.
WsResult exchangeRaw(int port, const Bytes& afterHandshake, const std::string& origin = "http://127.0.0.1:8080",
                     const std::string& extraHeaders = "", const std::string& source = "") {
  const int fd = test::ConnectLoopback(port, "127.0.0.1", source);
  // A failed connection gives a result with status 0 and no frames, which fails the checks for 101
  // or for a reply but passes those that only expect no frames.
  if (fd < 0) return {};
  sendAll(fd, handshake(port, origin, extraHeaders));
  // Sent without waiting for the server's 101, so the frame can reach the server together with the
  // end of the handshake and must not be lost there.
  sendAll(fd, afterHandshake);
  // This returns when the server closes or after 3 seconds, so the helper suits only exchanges
  // that the server ends itself.
  WsResult r = parse(readUntilClosed(fd));
  ::close(fd);
  return r;
}

WsResult wsExchange(int port, const Bytes& body, const std::string& origin = "http://127.0.0.1:8080") {
  return exchangeRaw(port, maskedFrame(2, p::requestFrame(body)), origin);
}

// Each test calls start(), or builds its own server, before it uses ws or tcp: until then both
// ports are 0.
class BrowserListenerTest : public ::testing::Test {
 protected:
  void start(ListenerOptions options = {}) {
    db = scratch.open();
    // Port 0 lets the system choose a free one, so the real ports are read back once the server
    // runs. The addresses and the thread count set here replace those in the caller's options; the
    // rest of the options are kept.
    options.listen = {"127.0.0.1:0"};
    options.webSocketListen = {"127.0.0.1:0"};
    options.threads = 2;
    server = std::make_unique<test::RunningServer>(*db, options);
    // Ports are numbered with the TCP listener first and the browser listener after it.
    ws = server->port(1);
    tcp = server->port(0);
  }
  // The order of these members matters: they are destroyed from the last to the first, so the
  // server is gone before the database it refers to, and the database before the scratch storage
  // it was opened from.
  test::ScratchDatabase scratch{"sqlite"};
  std::unique_ptr<Database> db;
  std::unique_ptr<test::RunningServer> server;
  int ws = 0;
  int tcp = 0;
};

TEST_F(BrowserListenerTest, ASignupAndItsStandingsOverWebSocketAreTheLeagueOfTheTcpPath) {
  start();
  ASSERT_NE(ws, tcp);
  const WsResult created = wsExchange(ws, Body(p::CREATE_USER, {"device-1", "Alice"}));
  EXPECT_EQ(created.httpStatus, 101);
  ASSERT_EQ(created.reply.transportStatus, p::TRANSPORT_OK);
  ASSERT_FALSE(created.reply.body.empty());
  EXPECT_EQ(created.reply.body[0], p::SUCCESS);
  // One exchange, then the closing handshake.
  EXPECT_EQ(created.closeCode, 1000);
  Message reply(created.reply.body);
  // The result byte comes before the secret and has to be read past first.
  reply.readByte();
  const std::string secret = reply.readString();
  const WsResult standings = wsExchange(ws, Body(p::SYNC_STATS3, {"Alice", "0_0", secret}));
  ASSERT_EQ(standings.reply.transportStatus, p::TRANSPORT_OK);
  ASSERT_FALSE(standings.reply.body.empty());
  EXPECT_EQ(standings.reply.body[0], p::SUCCESS);
  // The same account over TCP, and the same refusal of a wrong secret on both.
  auto overTcp = test::SendRequest(tcp, Body(p::SYNC_STATS3, {"Alice", "0_0", secret}));
  EXPECT_EQ(overTcp.body, standings.reply.body);
  const WsResult wrong = wsExchange(ws, Body(p::SYNC_STATS3, {"Alice", "0_0", "not-the-secret"}));
  EXPECT_EQ(wrong.reply.body, test::SendRequest(tcp, Body(p::SYNC_STATS3, {"Alice", "0_0", "not-the-secret"})).body);
  EXPECT_EQ(wrong.reply.body, Bytes{p::REFUSED});
  // A frame split over several reads and messages sent in pieces are whole all the same.
  const Bytes frame = maskedFrame(2, p::requestFrame(Body(p::TOURNAMENT_PARAMS)));
  const int fd = test::ConnectLoopback(ws);
  const std::string h = handshake(ws, "http://localhost:5000");
  // Seven characters at a time cuts the request in the middle of header names and values.
  for (size_t i = 0; i < h.size(); i += 7) sendAll(fd, h.substr(i, 7));
  for (uint8_t b : frame) {
    sendAll(fd, Bytes{b});
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const WsResult pieces = parse(readUntilClosed(fd));
  ::close(fd);
  EXPECT_EQ(pieces.reply.transportStatus, p::TRANSPORT_OK);
  EXPECT_EQ(pieces.reply.body, test::SendRequest(tcp, Body(p::TOURNAMENT_PARAMS)).body);
  // Four requests over WebSocket and three over TCP. The two with the wrong secret count as served
  // too, since refusing them is a normal reply.
  EXPECT_EQ(server->listener().stats().served, 7u);
}

TEST(BrowserOriginTest, OnlyTheAllowedPagesMayConnect) {
  const std::vector<std::string> local = ListenerOptions{}.webSocketOrigins;
  // The blanks around the second origin are deliberate: an entry from a list with spaces must
  // still match.
  const std::vector<std::string> site = {"https://poker.example.org", " https://www.poker.example.org "};
  struct Case {
    const char* origin;
    const std::vector<std::string>* allowed;
    bool ok;
  } cases[] = {
      {"http://127.0.0.1:8080", &local, true},
      {"http://localhost:3000", &local, true},
      {"http://[::1]:9", &local, true},
      {"HTTP://LOCALHOST:3000", &local, true},
      {"", &local, true},  // no page: a tool
      {"http://127.0.0.1", &local, false},
      {"http://127.0.0.1:80a", &local, false},
      {"http://127.0.0.1:123456", &local, false},
      {"http://127.0.0.1.evil.example:80", &local, false},
      {"https://127.0.0.1:8080", &local, false},
      {"null", &local, false},
      {"https://poker.example.org", &site, true},
      {"https://www.poker.example.org", &site, true},
      {"https://poker.example.org.evil.example", &site, false},
      {"http://poker.example.org", &site, false},
  };
  // The local rows show that the scheme must match, that letter case does not matter, and that a
  // port of digits within range must follow the host. Comparing only the start would not do, as
  // 127.0.0.1.evil.example begins with an allowed host.
  for (const auto& c : cases) EXPECT_EQ(OriginAllowed(c.origin, *c.allowed), c.ok) << c.origin;
  EXPECT_TRUE(OriginAllowed("https://anything.example", {"*"}));
  EXPECT_EQ(ForwardedAddress("203.0.113.9"), "203.0.113.9");
  // Of several addresses the last one counts, because a proxy appends the address it saw, while
  // whatever stands before it may have been written by the client.
  EXPECT_EQ(ForwardedAddress("198.51.100.1, 203.0.113.9 "), "203.0.113.9");
  EXPECT_EQ(ForwardedAddress("2001:db8::7"), "2001:db8::7");
  // When the last entry is no address the answer is empty, rather than the valid one before it.
  EXPECT_EQ(ForwardedAddress("203.0.113.9, unknown"), "");
  EXPECT_EQ(ForwardedAddress(""), "");
}

TEST_F(BrowserListenerTest, APageOfAnotherOriginIsRefusedBeforeAnyRequest) {
  start();
  const WsResult r = wsExchange(ws, Body(p::CREATE_USER, {"device-2", "Mallory"}), "https://evil.example");
  EXPECT_EQ(r.httpStatus, 403);
  EXPECT_TRUE(r.frames.empty());
  EXPECT_EQ(server->listener().stats().refusedOrigins, 1u);
  // Nothing was made for it.
  EXPECT_EQ(test::SendRequest(tcp, Body(p::SYNC_STATS3, {"Mallory", "0_0", "x"})).body, Bytes{p::REFUSED});
}

// What a browser would never send: each is closed without a reply, and a
// good request is served after them all.
TEST_F(BrowserListenerTest, BadFramesAreClosedWithoutAReply) {
  start();
  const Bytes request = p::requestFrame(Body(p::TOURNAMENT_PARAMS));
  Bytes wrongLength = request;
  // Changes the length at the head of the request frame, so that it no longer agrees with the body
  // behind it.
  wrongLength[3] += 1;
  Bytes twoFrames = maskedFrame(2, request, true, 0x00);  // a first fragment...
  const Bytes textThenNothing = maskedFrame(1, Bytes{'h', 'i'});
  // Over the limit by its header alone: 1 GiB claimed, nothing sent.
  Bytes huge{0x82, 0xFF, 0, 0, 0, 0, 0x40, 0, 0, 0, 1, 2, 3, 4};
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"text message", textThenNothing},
      {"unmasked frame", maskedFrame(2, request, false)},
      {"reserved bits", maskedFrame(2, request, true, 0xC0)},
      {"frame of 1 GiB", huge},
      {"message of a request frame and more", maskedFrame(2, p::requestFrame(Bytes(p::MAX_REQUEST_BODY + 1, 1)))},
      {"length that is not the message's", maskedFrame(2, wrongLength)},
      {"message shorter than a length", maskedFrame(2, Bytes{0, 0})},
      {"fragment continued by a new message", [&] {
         // The first frame leaves its message unfinished, and only a frame with opcode 0 may
         // continue it. The second one has opcode 2 again, which starts a new message inside the
         // old one.
         Bytes b = twoFrames;
         const Bytes again = maskedFrame(2, request);
         b.insert(b.end(), again.begin(), again.end());
         return b;
       }()},
  };
  // The server's counter keeps growing over the cases, so each case has to raise it above the
  // value the previous one left.
  uint64_t refused = 0;
  for (const auto& c : cases) {
    const auto began = std::chrono::steady_clock::now();
    const WsResult r = exchangeRaw(ws, c.bytes);
    EXPECT_EQ(r.httpStatus, 101) << c.what;
    EXPECT_EQ(r.reply.transportStatus, -1) << c.what;
    // readUntilClosed() gives up by itself after 3 seconds, so a bound of 2 seconds tells a server
    // that closed from one that just stayed silent.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(2000)) << c.what;
    const auto stats = server->listener().stats();
    EXPECT_GT(stats.refusedFrames, refused) << c.what;
    refused = stats.refusedFrames;
  }
  EXPECT_EQ(server->listener().stats().served, 0u);
  EXPECT_EQ(wsExchange(ws, Body(p::TOURNAMENT_PARAMS)).reply.transportStatus, p::TRANSPORT_OK);
}

TEST_F(BrowserListenerTest, WhatIsNoWebSocketIsClosedAtItsHandshake) {
  start();
  struct Case {
    const char* what;
    std::string bytes;
    int status;  // 0: closed, with an error status or none
  } cases[] = {
      {"plain HTTP", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 426},
      {"no version", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", 0},
      {"a league frame", std::string(reinterpret_cast<const char*>(p::requestFrame(Body(p::TOURNAMENT_PARAMS)).data()), 6), 0},
      {"headers of 64 KiB", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " + std::string(65536, 'a') + "\r\n\r\n", 0},
  };
  for (const auto& c : cases) {
    const int fd = test::ConnectLoopback(ws);
    sendAll(fd, c.bytes);
    const auto began = std::chrono::steady_clock::now();
    // The 4 seconds of reading are longer than the 3.5 allowed below, so a connection the server
    // never closes fails the check.
    const WsResult r = parse(readUntilClosed(fd, 4000));
    ::close(fd);
    if (c.status != 0) {
      EXPECT_EQ(r.httpStatus, c.status) << c.what;
    } else {
      EXPECT_TRUE(r.httpStatus == 0 || r.httpStatus >= 400) << c.what << " " << r.httpStatus;
    }
    EXPECT_TRUE(r.frames.empty()) << c.what;
    // Within the first frame's deadline at the latest.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(3500)) << c.what;
  }
  EXPECT_EQ(server->listener().stats().served, 0u);
  EXPECT_EQ(wsExchange(ws, Body(p::TOURNAMENT_PARAMS)).reply.transportStatus, p::TRANSPORT_OK);
}

TEST_F(BrowserListenerTest, SlowAndSilentClientsAreClosedAtTheirDeadlineAndStallNoOne) {
  ListenerOptions options;
  options.firstFrameTimeoutMs = 400;
  options.requestTimeoutMs = 2000;
  start(options);
  // A handshake trickled slower than the first frame's deadline, a handshake
  // and half a message, and connections that say nothing.
  const int trickle = test::ConnectLoopback(ws);
  const int half = test::ConnectLoopback(ws);
  std::vector<int> silent;
  for (int i = 0; i < 32; ++i) silent.push_back(test::ConnectLoopback(ws));
  sendAll(half, handshake(ws, "http://127.0.0.1:1"));
  const Bytes frame = maskedFrame(2, p::requestFrame(Body(p::TOURNAMENT_PARAMS)));
  sendAll(half, Bytes(frame.begin(), frame.begin() + 5));
  const std::string h = handshake(ws, "http://127.0.0.1:1");
  bool trickleClosed = false;
  // Each byte is followed by up to 50 ms of waiting, so the 400 ms deadline passes after about
  // eight characters, long before the request is complete. The socket becoming readable means that
  // the server has answered or closed, and ends the loop.
  for (size_t i = 0; i < h.size() && !trickleClosed; ++i) {
    sendAll(trickle, h.substr(i, 1));
    pollfd pfd{trickle, POLLIN, 0};
    trickleClosed = ::poll(&pfd, 1, 50) > 0;
  }
  // Meanwhile everyone else is served.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(wsExchange(ws, Body(p::TOURNAMENT_PARAMS)).reply.transportStatus, p::TRANSPORT_OK) << i;
  EXPECT_TRUE(trickleClosed);
  EXPECT_TRUE(test::WaitForClose(half, 2000));
  for (int fd : silent) EXPECT_TRUE(test::WaitForClose(fd, 2000));
  ::close(trickle);
  ::close(half);
  for (int fd : silent) ::close(fd);
  // The 32 silent connections, the trickled handshake and the half message make 34.
  EXPECT_GE(server->listener().stats().timedOut, 34u);
}

// Browser and TCP connections from one address count together, and a full
// server sheds idle ones of either kind for a request of either kind.
TEST_F(BrowserListenerTest, TheConnectionLimitsAreTheTcpListenersOwn) {
  ListenerOptions options;
  options.maxConnectionsPerAddress = 4;
  options.maxConnections = 6;
  // With deadlines of a minute no idle connection times out during the test, so those that close
  // do so because of the limits.
  options.firstFrameTimeoutMs = 60000;
  options.requestTimeoutMs = 60000;
  start(options);
  std::vector<int> idle;
  // One at a time, so that they join the shedding queue in this order.
  const auto hold = [&](int port, const std::string& source) {
    // Waits up to 2 seconds (400 times 5 ms) for the server to count the new connection, since a
    // client's connect can succeed before the server has accepted it.
    const int64_t before = server->listener().stats().open;
    idle.push_back(test::ConnectLoopback(port, "127.0.0.1", source));
    for (int i = 0; i < 400 && server->listener().stats().open <= before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  const auto openBecomes = [&](int64_t n) {
    for (int i = 0; i < 400 && server->listener().stats().open != n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return server->listener().stats().open == n;
  };
  // Two of each kind fill the limit of 4 for one address. Had the kinds been counted apart, there
  // would be room for more.
  hold(ws, "127.0.3.1");
  hold(ws, "127.0.3.1");
  hold(tcp, "127.0.3.1");
  hold(tcp, "127.0.3.1");
  ASSERT_TRUE(openBecomes(4));
  // A fifth from that address is closed, on either listener.
  EXPECT_TRUE(exchangeRaw(ws, maskedFrame(2, p::requestFrame(Body(p::TOURNAMENT_PARAMS))), "http://127.0.0.1:1", "", "127.0.3.1").frames.empty());
  EXPECT_TRUE(test::SendRaw(tcp, p::requestFrame(Body(p::TOURNAMENT_PARAMS)), 3000, "127.0.0.1", "127.0.3.1").closedEarly);
  EXPECT_EQ(server->listener().stats().overAddressLimit, 2u);
  // Two further addresses, each well under its own limit, bring the server to its total of 6.
  hold(ws, "127.0.4.1");
  hold(tcp, "127.0.4.2");
  ASSERT_TRUE(openBecomes(6));
  // Full: a TCP request takes the oldest idle place, a browser's...
  EXPECT_EQ(test::SendRequest(tcp, Body(p::TOURNAMENT_PARAMS)).transportStatus, p::TRANSPORT_OK);
  EXPECT_TRUE(test::WaitForClose(idle[0], 2000));
  EXPECT_EQ(server->listener().stats().shed, 1u);
  // Six were open, one was shed, and the request that took its place has been served and closed,
  // which leaves five.
  ASSERT_TRUE(openBecomes(5));
  // Fills the sixth place again. It joins the queue at its end, so idle[1] is now the oldest.
  hold(ws, "127.0.4.3");
  ASSERT_TRUE(openBecomes(6));
  // ...and a browser's request the next one, a browser's again.
  EXPECT_EQ(wsExchange(ws, Body(p::TOURNAMENT_PARAMS)).reply.transportStatus, p::TRANSPORT_OK);
  EXPECT_TRUE(test::WaitForClose(idle[1], 2000));
  EXPECT_EQ(server->listener().stats().shed, 2u);
  // All the later ones must still be open: each request at a full server costs one idle connection
  // and no more.
  for (size_t i = 2; i < idle.size(); ++i) EXPECT_FALSE(test::WaitForClose(idle[i], 0)) << i;
  for (int fd : idle) ::close(fd);
}

TEST_F(BrowserListenerTest, BehindAProxyEachBrowserIsCountedByTheAddressItForwards) {
  ListenerOptions options;
  options.webSocketForwardedFor = true;
  options.maxConnectionsPerAddress = 2;
  options.firstFrameTimeoutMs = 60000;
  options.requestTimeoutMs = 60000;
  // The proxy's pages are of the site's origin.
  options.webSocketOrigins = {"https://poker.example.org"};
  start(options);
  const auto open = [this](const std::string& forwarded) {
    const int fd = test::ConnectLoopback(ws);
    // The line ends with its own \r\n because handshake() adds only the final blank line after it.
    sendAll(fd, handshake(ws, "https://poker.example.org", "X-Forwarded-For: " + forwarded + "\r\n"));
    return fd;
  };
  // Two browsers behind one address hold their connections open after the handshake...
  std::vector<int> held{open("198.51.100.7, 203.0.113.5"), open("203.0.113.5")};
  // Reading the 101 from both makes sure that the server has taken their forwarded addresses into
  // account before the third one comes.
  for (int fd : held) {
    pollfd pfd{fd, POLLIN, 0};
    ASSERT_GT(::poll(&pfd, 1, 2000), 0);
    char buf[512];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    ASSERT_GT(n, 12);
    EXPECT_EQ(std::string(buf, 12), "HTTP/1.1 101");
  }
  // ...so a third from it is refused, while other browsers through the same proxy are served.
  const WsResult third = exchangeRaw(ws, maskedFrame(2, p::requestFrame(Body(p::TOURNAMENT_PARAMS))), "https://poker.example.org",
                                     "X-Forwarded-For: 203.0.113.5\r\n");
  // The refusal is an HTTP answer, since the address to count by is known only once the headers
  // have been read.
  EXPECT_EQ(third.httpStatus, 503);
  for (int i = 0; i < 4; ++i) {
    const WsResult other = exchangeRaw(ws, maskedFrame(2, p::requestFrame(Body(p::TOURNAMENT_PARAMS))), "https://poker.example.org",
                                       "X-Forwarded-For: 203.0.113." + std::to_string(10 + i) + "\r\n");
    EXPECT_EQ(other.reply.transportStatus, p::TRANSPORT_OK) << i;
  }
  EXPECT_EQ(server->listener().stats().overAddressLimit, 1u);
  for (int fd : held) ::close(fd);
}

TEST_F(BrowserListenerTest, AStalledDatabaseHoldsOnlyTheBrowsersRequestsThatNeedIt) {
  DatabaseOptions stalls;
  stalls.poolSize = 2;
  // Longer than the request deadline of 1000 ms below, so a request waiting for the lock runs out
  // of time before the database gives up.
  stalls.lockTimeoutMs = 1500;
  db = scratch.open(stalls);
  ListenerOptions options;
  options.listen = {"127.0.0.1:0"};
  options.webSocketListen = {"127.0.0.1:0"};
  // With a single network thread, a database call made on it would hold up every connection, and
  // the request for tournament parameters below would show it.
  options.threads = 1;
  // Two requests at work and four in the queue make six places for eight signups, so at least two
  // are turned away, as databaseBusy shows below.
  options.databaseThreads = 2;
  options.databaseQueue = 4;
  options.requestTimeoutMs = 1000;
  server = std::make_unique<test::RunningServer>(*db, options);
  ws = server->port(1);
  auto holder = scratch.open(1);
  auto lock = holder->acquire();
  // This transaction, on a separate handle to the same database, stays open until the rollback
  // below and keeps the signups from completing.
  lock->begin(true);
  std::vector<std::thread> signups;
  std::atomic<int> failedOver{0};
  for (int i = 0; i < 8; ++i) {
    signups.emplace_back([&, i] {
      const WsResult r = wsExchange(ws, Body(p::CREATE_USER, {"device-" + std::to_string(i), "Player" + std::to_string(i)}));
      if (r.reply.transportStatus != p::TRANSPORT_OK) ++failedOver;
    });
  }
  // Gives the signups time to occupy the database threads and the queue before the request that
  // needs no database is timed.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(wsExchange(ws, Body(p::TOURNAMENT_PARAMS)).reply.transportStatus, p::TRANSPORT_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1200));
  for (auto& t : signups) t.join();
  // Past the queue: a failed transport status at once, which sends the game to its other server.
  EXPECT_EQ(failedOver.load(), 8);
  EXPECT_GE(server->listener().stats().databaseBusy, 2u);
  EXPECT_GE(server->listener().stats().timedOut, 1u);
  lock->rollback();
  bool served = false;
  // Database threads may still be busy with the old signups just after the rollback, so a failure
  // is tried again, up to 100 times with 50 ms between.
  for (int attempt = 0; attempt < 100 && !served; ++attempt) {
    served = wsExchange(ws, Body(p::CREATE_USER, {"device-9", "Player9"})).reply.transportStatus == p::TRANSPORT_OK;
    if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(served);
}

// Many browsers at once, each a fresh connection, with a few floods of
// garbage among them: every request is answered.
TEST_F(BrowserListenerTest, AFloodOfConnectionsIsServed) {
  start();
  constexpr int CLIENTS = 8, EACH = 40;
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < CLIENTS; ++c) {
    clients.emplace_back([&, c] {
      // Each client has its own address, so the limit per address counts them separately.
      const std::string source = "127.0.5." + std::to_string(c + 1);
      for (int i = 0; i < EACH; ++i) {
        if (c == 0 && i % 4 == 0) {
          // The handshake is valid and the 300 bytes of 0xFF come after it, where a frame is
          // expected. What comes back is not looked at.
          exchangeRaw(ws, Bytes(300, 0xFF), "http://127.0.0.1:1", "", source);
          continue;
        }
        const WsResult r = exchangeRaw(ws, maskedFrame(2, p::requestFrame(Body(p::TOURNAMENT_PARAMS))), "http://127.0.0.1:1", "", source);
        if (r.reply.transportStatus == p::TRANSPORT_OK) ++answered;
      }
    });
  }
  for (auto& t : clients) t.join();
  // Of 320 exchanges, the first client spends every fourth of its 40 on garbage: 320 - 10 = 310
  // answers.
  EXPECT_EQ(answered.load(), CLIENTS * EACH - EACH / 4);
  // The server may notice the last closings a little after the clients have finished, so the count
  // gets up to 2 seconds to reach zero. A connection left open after that fails the test.
  for (int i = 0; i < 400 && server->listener().stats().open > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(server->listener().stats().open, 0);
}

}  // namespace
}  // namespace lumi::server
