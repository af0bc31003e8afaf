#include "platform/AppFocus.h"

#include <vector>

#include "platform/Session.h"

namespace lumi {

namespace {
// Listeners come from static registrations at load time too: the same for
// every session, never reset.
std::vector<std::function<void(bool)>>& listeners() {
  static std::vector<std::function<void(bool)>> l;
  return l;
}
struct FocusState {
  bool inFocus = true;
};
FocusState& state() { return Session::Current().state<FocusState>(); }
}  // namespace

void AppFocus::Listen(std::function<void(bool)> listener) { listeners().push_back(std::move(listener)); }

void AppFocus::Changed(bool inFocus) {
  FocusState& s = state();
  if (s.inFocus == inFocus) return;
  s.inFocus = inFocus;
  for (const auto& l : listeners()) l(inFocus);
}

bool AppFocus::InFocus() { return state().inFocus; }

}  // namespace lumi
