/*
 * Limits how often something may happen by means of token buckets, in two forms. RateLimiter keeps
 * one bucket per key in memory behind a mutex, while SpendFromBucket works on numbers its caller
 * holds. NetworkOf turns an address into a coarser key for such limits.
 */
#include "league/RateLimit.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>

namespace lumi::server {

RateLimiter::RateLimiter(double capacity, double perSecond, size_t maxKeys)
    : capacity_(capacity), perSecond_(perSecond), maxKeys_(maxKeys == 0 ? 1 : maxKeys) {}

// Refill is worked out on demand from the time passed, so no timer is needed; a clock that steps
// back earns nothing.
double RateLimiter::level(const Bucket& b, double now) const {
  return std::min(capacity_, b.tokens + std::max(0.0, now - b.at) * perSecond_);
}

bool RateLimiter::take(const std::string& key, double now) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buckets_.find(key);
  if (it == buckets_.end()) {
    if (buckets_.size() >= maxKeys_) {
      // Only full buckets go: such a key would start full again anyway, so forgetting it changes
      // nothing.
      for (auto i = buckets_.begin(); i != buckets_.end();) i = level(i->second, now) >= capacity_ ? buckets_.erase(i) : std::next(i);
      // Still full of keys that are all spending: start again rather than grow.
      if (buckets_.size() >= maxKeys_) buckets_.clear();
    }
    it = buckets_.emplace(key, Bucket{capacity_, now}).first;
  }
  Bucket& b = it->second;
  b.tokens = level(b, now);
  // The time never moves back, or the same stretch would be earned twice.
  b.at = std::max(b.at, now);
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

std::string NetworkOf(const std::string& address) {
  unsigned char v4[4];
  unsigned char v6[16];
  char text[64];
  auto ipv4 = [&](const unsigned char* b) {
    std::snprintf(text, sizeof text, "%u.%u.%u.0/24", b[0], b[1], b[2]);
    return std::string(text);
  };
  if (inet_pton(AF_INET, address.c_str(), v4) == 1) return ipv4(v4);
  if (inet_pton(AF_INET6, address.c_str(), v6) == 1) {
    static constexpr unsigned char MAPPED[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::equal(MAPPED, MAPPED + 12, v6)) return ipv4(v6 + 12);
    std::snprintf(text, sizeof text, "%02x%02x:%02x%02x:%02x%02x:%02x%02x::/64", v6[0], v6[1], v6[2], v6[3], v6[4], v6[5], v6[6], v6[7]);
    return std::string(text);
  }
  return address;
}

// With 3 tokens at 100, a rate of 2 and a capacity of 10, spending 5 at 102 returns 2 and spending
// 8 returns -1.
int64_t SpendFromBucket(int64_t tokens, int64_t at, int64_t now, int64_t capacity, int64_t perSecond, int64_t amount) {
  if (tokens < 0 || tokens > capacity) tokens = capacity;
  const int64_t seconds = now > at ? now - at : 0;
  int64_t earned = 0;
  // Saturating: a long silence times the rate fills the bucket, never wraps.
  if (__builtin_mul_overflow(perSecond, seconds, &earned) || __builtin_add_overflow(earned, tokens, &tokens) || tokens > capacity) {
    tokens = capacity;
  }
  return amount > tokens ? -1 : tokens - amount;
}

}  // namespace lumi::server
