#pragma once
// The league server's network side: an event loop on a few threads that
// accepts connections on every listening address, reads one request frame
// per connection with a deadline, hands the body to the request handler and
// writes one reply frame. A slow or silent client only holds its own
// connection until the deadline; it never holds a thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "league/RequestHandler.h"

namespace lumi::server {

struct ListenerOptions {
  // "host:port"; port 0 picks a free one (see Endpoints).
  std::vector<std::string> listen{"127.0.0.1:20005"};
  int threads = 4;
  // The whole request must arrive, and the reply leave, within this.
  int requestTimeoutMs = 10000;
  // Connections open at once; beyond this new ones are closed at once.
  int maxConnections = 10000;
};

class LeagueListener {
 public:
  LeagueListener(ListenerOptions options, RequestHandler& handler);
  ~LeagueListener();
  LeagueListener(const LeagueListener&) = delete;
  LeagueListener& operator=(const LeagueListener&) = delete;

  // Binds every address and starts serving; throws std::runtime_error naming
  // the address that could not be bound.
  void Start();
  void Stop();

  // The bound addresses, "host:port", in the order given.
  std::vector<std::string> Endpoints() const;
  int Port(size_t index = 0) const;

  struct Stats {
    uint64_t accepted = 0;
    uint64_t served = 0;
    uint64_t timedOut = 0;
    uint64_t refusedFrames = 0;
    uint64_t overCapacity = 0;
    int64_t open = 0;
  };
  Stats stats() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// "host:port" into its parts; false when it is not one.
bool SplitHostPort(const std::string& text, std::string* host, int* port);

}  // namespace lumi::server
