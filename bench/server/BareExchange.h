#pragma once
// The yardstick for the league server: the same framing over the same
// loopback connections with no work behind it. Each network thread runs an
// epoll loop on a listening socket of its own (SO_REUSEPORT, as the league
// server's loops do), reads one request frame per connection, answers it
// with one fixed reply frame (transport OK, a body of replyBytes whose first
// byte is SUCCESS) and closes. lumileague-load --bare measures it beside the
// league server, so their ratio comes from one run on the same cores.
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include "util/Message.h"

namespace lumi::bench {

class BareExchange {
 public:
  // The body of a SYNC_STATS3 reply for a full league of 25 is about this long.
  static constexpr size_t DEFAULT_REPLY_BYTES = 724;

  BareExchange(int threads, size_t replyBytes = DEFAULT_REPLY_BYTES);
  ~BareExchange();
  BareExchange(const BareExchange&) = delete;
  BareExchange& operator=(const BareExchange&) = delete;

  // Listens on 127.0.0.1 (port 0: a free one); throws std::runtime_error when it cannot.
  void Start(int port = 0);
  void Stop();
  int Port() const { return port_; }
  uint64_t served() const { return served_.load(); }

 private:
  void run(size_t loop);

  int threads_;
  Bytes reply_;
  int port_ = 0;
  std::vector<int> listeners_, epolls_, wakes_;
  std::vector<std::thread> loops_;
  std::atomic<uint64_t> served_{0};
};

}  // namespace lumi::bench
