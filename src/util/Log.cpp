/*
 * Sends log messages at or above a threshold to a replaceable sink, or to stderr when none is set.
 * The level helpers all go through write, and one mutex guards both the sink and the threshold.
 */
#include "util/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace lumi::logging {
namespace {

// Statics inside functions are made on first use, so logging already works while other files'
// globals are being initialised.
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}

Sink& currentSink() {
  static Sink s;
  return s;
}

// Read once, on the first use of the threshold. The match is exact, so "Debug" or an unknown word
// gives Info.
Level initialThreshold() {
  const char* env = std::getenv("LUMI_LOG_LEVEL");
  if (env == nullptr) return Level::Info;
  if (std::strcmp(env, "debug") == 0) return Level::Debug;
  if (std::strcmp(env, "warning") == 0) return Level::Warning;
  if (std::strcmp(env, "error") == 0) return Level::Error;
  return Level::Info;
}

Level& thresholdRef() {
  static Level t = initialThreshold();
  return t;
}

}  // namespace

const char* levelName(Level level) {
  switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
  }
  return "?";
}

void write(Level level, std::string_view text) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  if (static_cast<int>(level) < static_cast<int>(thresholdRef())) return;
  Sink& sink = currentSink();
  if (sink) {
    // The sink runs with the mutex held, so it must not log or call the setters itself: that would
    // deadlock.
    sink(level, text);
    return;
  }
  // A string_view need not end in a null, so its length is passed along.
  std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()), text.data());
}

void debug(std::string_view text) { write(Level::Debug, text); }
void info(std::string_view text) { write(Level::Info, text); }
void warning(std::string_view text) { write(Level::Warning, text); }
void error(std::string_view text) { write(Level::Error, text); }

void setThreshold(Level level) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  thresholdRef() = level;
}

Level threshold() {
  std::lock_guard<std::mutex> lock(sinkMutex());
  return thresholdRef();
}

// Returns the old sink so the caller can put it back; an empty one brings back stderr.
Sink setSink(Sink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  Sink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

}  // namespace lumi::logging
