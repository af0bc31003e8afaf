#pragma once
// Wires the tournament into the desktop's table screen and the app's focus.
// The game links the library whole, so this runs by itself at start-up;
// tests that link only what they use call it.
namespace lumi {

class TournamentDesktop {
 public:
  static void Install();
};

}  // namespace lumi
