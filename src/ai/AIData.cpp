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
#include "platform/Session.h"
#include "util/Log.h"

namespace lumi {

std::atomic<bool> AIData::loaded_{false};

namespace {

// The session's background load, if one was started and not yet taken:
// empty when it loaded, else the reason. Ended before the scenes, waiting
// for a load still under way, so that none outlives its session or answers
// a later session's tryLoad with stale news. The data it loaded stays
// (loaded() says whether it did).
struct BackgroundLoad {
  static constexpr int TEARDOWN = Session::BEFORE_SCENES;
  std::mutex mutex;
  std::future<std::string> result;
};

BackgroundLoad& backgroundLoad() { return Session::Current().state<BackgroundLoad>(); }

// Waits for the background load, if any: true with its result in error.
bool takeBackground(std::string& error) {
  BackgroundLoad& load = backgroundLoad();
  std::future<std::string> pending;
  {
    std::lock_guard<std::mutex> lock(load.mutex);
    if (!load.result.valid()) return false;
    pending = std::move(load.result);
  }
  error = pending.get();
  return true;
}

}  // namespace

void AIData::waitForBackground() {
  BackgroundLoad& load = backgroundLoad();
  std::lock_guard<std::mutex> lock(load.mutex);
  if (load.result.valid()) load.result.wait();
}

bool AIData::stillLoading() {
  BackgroundLoad& load = backgroundLoad();
  std::lock_guard<std::mutex> lock(load.mutex);
  return load.result.valid() && load.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void AIData::loadInBackground() {
  if (loaded_) return;
  BackgroundLoad& background = backgroundLoad();
  std::lock_guard<std::mutex> lock(background.mutex);
  if (background.result.valid()) return;
  background.result = std::async(std::launch::async, [] {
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
