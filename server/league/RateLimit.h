#pragma once
// Token buckets by key (an address, a device): each key may spend `capacity`
// at once and earns `perSecond` back. Memory stays bounded: keys whose
// bucket has refilled are forgotten first.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace lumi::server {

class RateLimiter {
 public:
  RateLimiter(double capacity, double perSecond, size_t maxKeys = 100000);
  // Takes one token for the key at time `now` (seconds); false when it has none left.
  bool take(const std::string& key, double now);

 private:
  struct Bucket {
    double tokens;
    double at;
  };
  double level(const Bucket& b, double now) const;

  double capacity_;
  double perSecond_;
  size_t maxKeys_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

// One token bucket kept with the account in storage: `tokens` left at `at`,
// refilled at perSecond up to capacity. Returns the tokens left after
// spending `amount`, or -1 when the bucket does not hold that much.
// The network an address belongs to, for limits that one holder of many
// addresses must not multiply: IPv4 /24, IPv6 /64 (an IPv4-mapped IPv6
// address counts as IPv4). Anything else is its own network.
std::string NetworkOf(const std::string& address);

int64_t SpendFromBucket(int64_t tokens, int64_t at, int64_t now, int64_t capacity, int64_t perSecond, int64_t amount);

}  // namespace lumi::server
