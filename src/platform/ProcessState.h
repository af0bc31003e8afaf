#pragma once
// The libraries that still keep state in statics (the table's blinds, the
// remote parameters...) register how to put it back as a fresh process has
// it; Reset runs them all, with the current session's states of the same
// order, and leaves the session's services (Session::SERVICES) in place.
// The libraries that keep their state in the session register nothing.
#include <functional>

namespace lumi {

class ProcessState {
 public:
  // Lower orders run first: scenes are destroyed (and their components let
  // go of the state they hold) before the state itself is put back.
  static constexpr int SCENES = 0;
  static constexpr int STATE = 10;

  // Returns true, so a library can register from a static initialiser in
  // the file that defines its statics.
  static bool Register(int order, std::function<void()> reset);
  static void Reset();
};

}  // namespace lumi
