#pragma once
// A fresh world for each test: its own data folder, preference store, fake
// clock, empty scene and frame loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "util/Log.h"

namespace lumi::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Collects log lines while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  // A copy: other threads may still be logging.
  std::vector<std::string> lines() const;
  bool contains(const std::string& fragment) const;

 private:
  struct Lines {
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Lines> lines_;
  logging::Sink previous_;
  logging::Level previousThreshold_;
};

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs frames of the given length.
  void frames(int count, float dt = 1.0f / 60.0f);

  std::unique_ptr<TempDir> dir;
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<Prefs> prefs;

 private:
  // Made first and ended last: each case runs in a session of its own.
  std::unique_ptr<ScopedSession> session_;
};

}  // namespace lumi::test
