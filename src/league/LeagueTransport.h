#pragma once
// How one league exchange travels: a request frame out, the reply frame
// back, each whole. The game's own is a TCP connection (TLS beyond
// loopback); a platform without sockets (a browser) installs one of its
// own before the first request.
#include <chrono>
#include <functional>
#include <string>

#include "util/Message.h"

namespace lumi {

struct LeagueExchangeRequest {
  std::string host;
  int port = 0;
  // Whether it must be private on the way ("league.tls" for this host).
  bool secure = false;
  Bytes frame;
  int connectMs = 0;
  // Per wait for more bytes.
  int readMs = 0;
  std::chrono::steady_clock::time_point deadline;
};

// Returns the reply frame as the server sent it (its status, length and
// body; the caller checks them); throws NetworkFailure (league/TcpClient.h)
// when there is none.
using LeagueExchange = std::function<Bytes(const LeagueExchangeRequest&)>;

// Before any league request; an empty one puts the TCP one back.
void SetLeagueExchange(LeagueExchange exchange);

}  // namespace lumi
