#pragma once
// The game keeps a good deal of its state in statics (the table's blinds,
// the alert, the scene stack, the remote parameters...). Each library that
// defines such state registers how to put it back as a fresh process has it;
// Reset runs them all. Tests start every case from there, so no case sees
// what an earlier one left behind, in whatever order they run.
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
