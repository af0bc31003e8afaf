#include "platform/ProcessState.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Device.h"
#include "platform/FrameLoop.h"
#include "platform/Keys.h"
#include "platform/PointerInput.h"
#include "platform/Scenes.h"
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
  for (const auto& [order, reset] : ordered) reset();
}

}  // namespace lumi
