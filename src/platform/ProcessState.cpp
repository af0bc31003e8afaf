#include "platform/ProcessState.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "platform/Session.h"

namespace lumi {
namespace {

std::vector<std::pair<int, std::function<void()>>>& resets() {
  static std::vector<std::pair<int, std::function<void()>>> list;
  return list;
}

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
