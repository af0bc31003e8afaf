/*
 * Decides under a lock whether a line may be written and writes it after the lock is released, so
 * slow output does not hold up other threads.
 */
#include "league/LogThrottle.h"

namespace lumi::server {

LogThrottle::LogThrottle(int perWindow, std::chrono::milliseconds window, size_t maxKinds)
    : perWindow_(perWindow < 1 ? 1 : perWindow), window_(window), maxKinds_(maxKinds == 0 ? 1 : maxKinds) {}

bool LogThrottle::write(logging::Level level, const std::string& kind, const std::string& text) {
  const auto now = std::chrono::steady_clock::now();
  uint64_t held = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (kinds_.size() >= maxKinds_ && kinds_.find(kind) == kinds_.end()) {
      // Only a new kind meeting a full map pays for this sweep; expired kinds go, along with their
      // held counts.
      for (auto i = kinds_.begin(); i != kinds_.end();) i = now - i->second.start >= window_ ? kinds_.erase(i) : std::next(i);
      if (kinds_.size() >= maxKinds_) return false;
    }
    auto [it, fresh] = kinds_.try_emplace(kind, Kind{now, 0, 0});
    Kind& k = it->second;
    if (!fresh && now - k.start >= window_) {
      // held is not reset here, so the new window's first line reports it.
      k.start = now;
      k.written = 0;
    }
    if (k.written >= perWindow_) {
      ++k.held;
      return false;
    }
    ++k.written;
    held = k.held;
    k.held = 0;
  }
  logging::write(level, held == 0 ? text : text + " (" + std::to_string(held) + " like it not logged)");
  return true;
}

}  // namespace lumi::server
