/*
 * Isolates tests from each other and from the machine. WorldTest opens a session, then points the
 * data folder, clock and preferences at fresh ones before each case, while TempDir and LogCapture
 * undo their effects when destroyed.
 */
#include "support/TestSupport.h"

#include <unistd.h>

#include <atomic>

#include "platform/DataFolder.h"
#include "platform/FrameLoop.h"

namespace lumi::test {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("lumi-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload reports failure without throwing, as a destructor must not.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

LogCapture::LogCapture() : lines_(std::make_shared<Lines>()), previousThreshold_(logging::threshold()) {
  // The sink holds its own reference, so a copy of it still in use elsewhere keeps the lines and
  // mutex alive after this object is gone.
  auto lines = lines_;
  logging::setThreshold(logging::Level::Debug);
  previous_ = logging::setSink([lines](logging::Level, std::string_view text) {
    std::lock_guard<std::mutex> lock(lines->mutex);
    lines->lines.emplace_back(text);
  });
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard<std::mutex> lock(lines_->mutex);
  return lines_->lines;
}

LogCapture::~LogCapture() {
  logging::setSink(previous_);
  logging::setThreshold(previousThreshold_);
}

bool LogCapture::contains(const std::string& fragment) const {
  // Searches a copy, so logging threads wait only while it is made.
  for (const auto& line : lines()) {
    if (line.find(fragment) != std::string::npos) return true;
  }
  return false;
}

void WorldTest::SetUp() {
  // The session's own folder, clock and store: they end with it.
  session_ = std::make_unique<ScopedSession>();
  dir = std::make_unique<TempDir>();
  DataFolder::Set(dir->path() / "data");
  clock = std::make_shared<FakeClock>();
  clock->SetLocal(2024, 1, 1, 12, 0, 0);
  Clock::Set(clock);
  prefs = std::make_shared<Prefs>();
  Prefs::Use(prefs);
  // Libraries that still keep statics put them back here.
}

void WorldTest::TearDown() {
  // The session ends before its folder is deleted, the reverse of SetUp.
  session_.reset();
  dir.reset();
}

void WorldTest::frames(int count, float dt) {
  for (int i = 0; i < count; ++i) FrameLoop::Main().RunFrame(dt);
}

}  // namespace lumi::test
