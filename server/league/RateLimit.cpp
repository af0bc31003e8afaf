/*
 * Two token buckets refilled from elapsed time, without a timer: one kept in memory per key, one
 * computed from values the caller stores.
 */
#include "league/RateLimit.h"

#include <algorithm>

namespace lumi::server {

RateLimiter::RateLimiter(double capacity, double perSecond, size_t maxKeys)
    : capacity_(capacity), perSecond_(perSecond), maxKeys_(maxKeys == 0 ? 1 : maxKeys) {}

double RateLimiter::level(const Bucket& b, double now) const {
  return std::min(capacity_, b.tokens + std::max(0.0, now - b.at) * perSecond_);
}

bool RateLimiter::take(const std::string& key, double now) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = buckets_.find(key);
  if (it == buckets_.end()) {
    if (buckets_.size() >= maxKeys_) {
      // Dropping a full bucket loses nothing, as a new key starts full too.
      for (auto i = buckets_.begin(); i != buckets_.end();) i = level(i->second, now) >= capacity_ ? buckets_.erase(i) : std::next(i);
      // Still full of keys that are all spending: start again rather than grow.
      if (buckets_.size() >= maxKeys_) buckets_.clear();
    }
    it = buckets_.emplace(key, Bucket{capacity_, now}).first;
  }
  Bucket& b = it->second;
  b.tokens = level(b, now);
  // Never moves back, or a clock stepping back would earn the same seconds twice.
  b.at = std::max(b.at, now);
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

int64_t SpendFromBucket(int64_t tokens, int64_t at, int64_t now, int64_t capacity, int64_t perSecond, int64_t amount) {
  if (tokens < 0 || tokens > capacity) tokens = capacity;
  const int64_t seconds = now > at ? now - at : 0;
  int64_t earned = 0;
  // Saturating: a long silence times the rate fills the bucket, never wraps.
  if (__builtin_mul_overflow(perSecond, seconds, &earned) || __builtin_add_overflow(earned, tokens, &tokens) || tokens > capacity) {
    tokens = capacity;
  }
  // With 10 tokens, 5 seconds at 2 each and a capacity of 15, the bucket holds 15: spending 12
  // leaves 3, and 16 gives -1.
  return amount > tokens ? -1 : tokens - amount;
}

}  // namespace lumi::server
