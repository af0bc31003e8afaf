#include "platform/ProcessState.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "platform/Device.h"
#include "platform/FrameLoop.h"
#include "platform/Keys.h"
#include "platform/PointerInput.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "platform/Settings.h"
#include "platform/Util.h"

namespace lumi {
namespace {

std::vector<std::pair<int, std::function<void()>>>& resets() {
  static std::vector<std::pair<int, std::function<void()>>> list;
  return list;
}

// The platform's own: what is on the screen and what it waits for, the
// pointer and the keys, the run's settings and its application identifier.
// Registered builders, start-up steps and entry offers come from the
// libraries' static registrations and stay.
const bool platformRegistered = [] {
  ProcessState::Register(ProcessState::SCENES, [] {
    Scenes::Reset();
    FrameLoop::Main().Reset();
  });
  ProcessState::Register(ProcessState::STATE, [] {
    PointerInput::Main().Reset();
    KeyActions::Reset();
    KeyMap::Reset();
    TextFocus::Reset();
    Settings::Reset();
    Device::SetApplicationIdentifier(Device::DEFAULT_APPLICATION_IDENTIFIER);
    Util::forceLog = false;
  });
  return true;
}();

}  // namespace

bool ProcessState::Register(int order, std::function<void()> reset) {
  resets().emplace_back(order, std::move(reset));
  return true;
}

void ProcessState::Reset() {
  auto ordered = resets();
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The session's states end with the registered resets of their order,
  // before them, so state that moved into the session keeps its place.
  Session& session = Session::Current();
  std::set<int> orders;
  for (const auto& entry : ordered) orders.insert(entry.first);
  for (int o : session.liveOrders()) orders.insert(o);
  for (int order : orders) {
    if (order >= Session::SERVICES) continue;
    session.endStates(order);
    for (const auto& [o, reset] : ordered) {
      if (o == order) reset();
    }
  }
  // The services (preference store, clock, data folder) were never put back
  // by a reset: tests restart the game's state under the ones they chose.
  for (int order : session.liveOrders()) {
    if (order < Session::SERVICES) session.endStates(order);
  }
}

}  // namespace lumi
