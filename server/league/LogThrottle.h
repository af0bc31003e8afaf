#pragma once
// Repeated log lines of one kind (a malformed request, a refused secret for
// one account) are written a few times per window; the rest are counted and
// the count is reported with the next line of that kind that is written.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "util/Log.h"

namespace lumi::server {

class LogThrottle {
 public:
  explicit LogThrottle(int perWindow = 5, std::chrono::milliseconds window = std::chrono::seconds(60), size_t maxKinds = 10000);
  // True when the line was written.
  bool write(logging::Level level, const std::string& kind, const std::string& text);

 private:
  struct Kind {
    std::chrono::steady_clock::time_point start;
    int written = 0;
    uint64_t held = 0;
  };
  int perWindow_;
  std::chrono::milliseconds window_;
  size_t maxKinds_;
  std::mutex mutex_;
  std::unordered_map<std::string, Kind> kinds_;
};

}  // namespace lumi::server
