#pragma once

namespace lumi {

class GameStartup {
 public:
  // The game's start-up work before its first screen (runs as a Startup step).
  static void Start();
};

}  // namespace lumi
