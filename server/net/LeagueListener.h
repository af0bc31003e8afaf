#pragma once
// The league server's network side: one event loop per network thread (each
// connection lives on one loop, so loops share no locks on the hot path),
// connections accepted on every listening address and handed to the loops in
// turn, one request frame read per connection within a short deadline, the
// body handed to the request handler and one reply frame written. Requests
// that need the database run on a bounded pool of their own, so a stalled
// database never holds a network thread: requests that need none are still
// answered, and so are the standings the handler has in memory. A slow or silent client only holds its own connection until the
// deadline; no address, and no network of addresses (an IPv4 /24, an IPv6
// /64), may hold more than its share of connections. A full server sheds the
// connections that hold a place without using it (those still without their
// request frame, then those slow to take their reply, oldest first) to make
// room for new ones, so a crowd of idle connections cannot lock players out.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "league/RequestHandler.h"

namespace lumi::server {

struct ListenerOptions {
  // "host:port"; port 0 picks a free one (see Endpoints). Plain TCP: only on
  // loopback addresses unless plainBeyondLoopback is set.
  std::vector<std::string> listen{"127.0.0.1:20005"};
  // The same protocol inside TLS 1.3, with this certificate chain and key (PEM files).
  std::vector<std::string> tlsListen;
  std::string tlsCertificateFile;
  std::string tlsKeyFile;
  // The browser listener: the same frames in WebSocket messages (plain
  // ws://, loopback only unless plainBeyondLoopback; wss comes from a proxy
  // in front), none unless given. Pages of other origins are refused.
  std::vector<std::string> webSocketListen;
  std::vector<std::string> webSocketOrigins{"http://127.0.0.1:*", "http://localhost:*", "http://[::1]:*"};
  // Behind a proxy on loopback: count and name each browser connection by
  // the address in the proxy's X-Forwarded-For header, not the proxy's.
  bool webSocketForwardedFor = false;
  bool plainBeyondLoopback = false;
  int threads = 4;
  // The whole first (and only) request frame must arrive within this...
  int firstFrameTimeoutMs = 2500;
  // ...and the reply leave within this of the connection's start.
  int requestTimeoutMs = 10000;
  // Connections open at once; a new one beyond this takes the place of the
  // oldest idle or slow one, or is closed at once when there is none.
  int maxConnections = 10000;
  // Connections open at once from one address, and from one network.
  int maxConnectionsPerAddress = 100;
  int maxConnectionsPerNetwork = 400;
  // Threads (and database sessions) for the requests that need the
  // database, and how many such requests may wait for one; beyond that a
  // request is answered with a failed transport status at once.
  // 0: as many as network threads (the server's settings choose per back end).
  int databaseThreads = 0;
  int databaseQueue = 4096;
  int effectiveDatabaseThreads() const { return databaseThreads > 0 ? databaseThreads : (threads < 1 ? 1 : threads); }
};

class LeagueListener {
 public:
  LeagueListener(ListenerOptions options, RequestHandler& handler);
  ~LeagueListener();
  LeagueListener(const LeagueListener&) = delete;
  LeagueListener& operator=(const LeagueListener&) = delete;

  // Binds every address and starts serving; throws std::runtime_error naming
  // the address that could not be bound, a plain address beyond loopback
  // that is not allowed, or the certificate or key that could not be used.
  void Start();
  void Stop();

  // The bound addresses, "host:port", in the order given: the plain ones,
  // then the TLS ones, then the WebSocket ones.
  std::vector<std::string> Endpoints() const;
  int Port(size_t index = 0) const;

  struct Stats {
    uint64_t accepted = 0;
    uint64_t served = 0;
    uint64_t timedOut = 0;
    uint64_t refusedFrames = 0;
    uint64_t failedHandshakes = 0;
    uint64_t overCapacity = 0;
    uint64_t overAddressLimit = 0;
    uint64_t overNetworkLimit = 0;
    // Browser connections from a page whose origin is not allowed.
    uint64_t refusedOrigins = 0;
    // Closed to make room for a new connection on a full server.
    uint64_t shed = 0;
    // Of the open ones, those already given away and about to close.
    int64_t shedding = 0;
    uint64_t databaseBusy = 0;
    int64_t open = 0;
  };
  Stats stats() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The network an address is counted in: "a.b.c.0/24" for IPv4 (IPv4-mapped
// IPv6 included), the /64 prefix for IPv6; the address itself when it is
// not an IP address.
std::string NetworkOfAddress(const std::string& address);

// True for 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackHost(const std::string& host);

// "host:port" into its parts; false when it is not one.
bool SplitHostPort(const std::string& text, std::string* host, int* port);

}  // namespace lumi::server
