#include "ai/AIData.h"

#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>

#include "ai/Charts.h"
#include "ai/Opponents.h"
#include "ai/Range.h"
#include "ai/State.h"
#include "ai/Statistics.h"
#include "platform/ProcessState.h"
#include "util/Log.h"

namespace lumi {

std::atomic<bool> AIData::loaded_{false};

namespace {

// The background load, if one was started and not yet taken: empty when it
// loaded, else the reason.
std::mutex backgroundMutex;
std::future<std::string> background;

// Waits for the background load, if any: true with its result in error.
bool takeBackground(std::string& error) {
  std::future<std::string> pending;
  {
    std::lock_guard<std::mutex> lock(backgroundMutex);
    if (!background.valid()) return false;
    pending = std::move(background);
  }
  error = pending.get();
  return true;
}

// A fresh process has no load under way and no result waiting: one left by
// an earlier start-up would answer a later tryLoad with stale news. The data
// it loaded stays (loaded() says whether it did).
const bool resetRegistered = ProcessState::Register(ProcessState::SCENES - 1, [] {
  std::string ignored;
  takeBackground(ignored);
});

}  // namespace

void AIData::waitForBackground() {
  std::lock_guard<std::mutex> lock(backgroundMutex);
  if (background.valid()) background.wait();
}

bool AIData::stillLoading() {
  std::lock_guard<std::mutex> lock(backgroundMutex);
  return background.valid() && background.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void AIData::loadInBackground() {
  if (loaded_) return;
  std::lock_guard<std::mutex> lock(backgroundMutex);
  if (background.valid()) return;
  background = std::async(std::launch::async, [] {
    try {
      load();
      return std::string();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
  });
}

void AIData::ensureLoaded() {
  std::string error;
  if (takeBackground(error) && !error.empty()) throw std::runtime_error(error);
  if (!loaded_) load();
}

void AIData::load() {
  loaded_ = false;
  Range::init();
  Charts::init();
  State::init();
  Statistics::Reset();
  Statistics::Init();
  Opponents::LoadShipped();
  loaded_ = true;
}

bool AIData::tryLoad(std::string& error) {
  // A background load's answer if there is one, else a load in place.
  std::string failure;
  if (!takeBackground(failure)) {
    try {
      load();
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  if (failure.empty()) return true;
  error = failure;
  logging::error("the computer opponents' data could not be loaded: " + error);
  return false;
}

}  // namespace lumi
