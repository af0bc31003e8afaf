#pragma once
// What every kind of connection of the league listener shares: the options,
// the request handler and the database pool, the counters, and the limits
// (per address, per network, and the queue a full server sheds from). The
// TCP and TLS connections (LeagueListener.cpp) and the WebSocket ones
// (WebSocketConnection.cpp) count against the same limits.
#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "league/LogThrottle.h"
#include "league/RequestHandler.h"
#include "net/LeagueListener.h"
#include "net/WorkPool.h"

namespace lumi::server {

class Sheddable;

// The connections a full server may close to make room: those still without
// their request frame, then those whose reply is slow to leave, each list in
// the order they joined it. A connection leaves its list when it moves on;
// one taken from a list is closed on its own loop.
class SheddingQueue {
 public:
  enum Kind { AWAITING_FRAME = 0, SENDING_REPLY = 1, NONE = 2 };
  struct Place {
    Kind kind = NONE;
    std::list<Sheddable*>::iterator at;
    bool taken = false;
  };

  void join(Sheddable* c, Place& place, Kind kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (place.taken) return;
    if (place.kind != NONE) lists_[place.kind].erase(place.at);
    lists_[kind].push_back(c);
    place.at = std::prev(lists_[kind].end());
    place.kind = kind;
  }
  // False when the connection was taken to be shed.
  bool leave(Place& place) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (place.kind != NONE) lists_[place.kind].erase(place.at);
    place.kind = NONE;
    return !place.taken;
  }
  std::shared_ptr<Sheddable> take();

 private:
  std::mutex mutex_;
  std::array<std::list<Sheddable*>, 2> lists_;
};

// A connection the queue can hold.
class Sheddable {
 public:
  virtual ~Sheddable() = default;
  // Bytes the kernel holds for it that no read has taken yet (asked from
  // another loop's thread).
  virtual bool bytesWaiting() const = 0;
  // The connection while it is still owned, else null (on its way out).
  virtual std::shared_ptr<Sheddable> keepAlive() = 0;
  // Closes it on its own loop, from any thread.
  virtual void shedOnItsLoop() = 0;

  SheddingQueue::Place place_;  // guarded by the queue's mutex
};

// Open connections per client address, in shards so the loops seldom meet.
class AddressCounts {
 public:
  bool add(const std::string& address, int limit) {
    Shard& s = shard(address);
    std::lock_guard<std::mutex> lock(s.mutex);
    int& n = s.counts[address];
    if (n >= limit) {
      if (n == 0) s.counts.erase(address);
      return false;
    }
    ++n;
    return true;
  }
  void remove(const std::string& address) {
    Shard& s = shard(address);
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.counts.find(address);
    if (it != s.counts.end() && --it->second <= 0) s.counts.erase(it);
  }

 private:
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, int> counts;
  };
  Shard& shard(const std::string& address) { return shards_[std::hash<std::string>{}(address) % shards_.size()]; }
  std::array<Shard, 32> shards_;
};

struct ListenerShared {
  ListenerShared(ListenerOptions o, RequestHandler& h) : options(std::move(o)), handler(h) {}

  ListenerOptions options;
  RequestHandler& handler;
  // Before the loops: connections still queued in them count themselves out when they go.
  std::atomic<uint64_t> accepted{0}, served{0}, timedOut{0}, refusedFrames{0}, failedHandshakes{0}, overCapacity{0}, overAddressLimit{0},
      overNetworkLimit{0}, shed{0}, databaseBusy{0}, refusedOrigins{0};
  std::atomic<int64_t> open{0};
  // Taken to be shed and not yet gone: their places are already given away.
  std::atomic<int64_t> shedding{0};
  AddressCounts perAddress;
  AddressCounts perNetwork;
  SheddingQueue sheddable;
  LogThrottle log;
  std::unique_ptr<WorkPool> database;
};

}  // namespace lumi::server
