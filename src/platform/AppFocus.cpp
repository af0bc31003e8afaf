/*
 * Keeps one process-wide focus flag and the list of callbacks told about it. The flag starts as in
 * focus, and a repeated value returns early, so a first Changed(true) tells nobody.
 */
#include "platform/AppFocus.h"

#include <vector>

namespace lumi {

namespace {
struct State {
  std::vector<std::function<void(bool)>> listeners;
  bool inFocus = true;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

void AppFocus::Listen(std::function<void(bool)> listener) { state().listeners.push_back(std::move(listener)); }

void AppFocus::Changed(bool inFocus) {
  State& s = state();
  if (s.inFocus == inFocus) return;
  // Stored before the calls, so a listener that asks InFocus() gets the new value.
  s.inFocus = inFocus;
  for (const auto& l : s.listeners) l(inFocus);
}

bool AppFocus::InFocus() { return state().inFocus; }

}  // namespace lumi
