#pragma once
// Steps the game runs once when it starts, before its first scene opens. Game
// libraries add them from static registrars; the front end runs them.
#include <functional>
#include <string>

namespace lumi {

class Startup {
 public:
  static void Add(const std::string& name, std::function<void()> step);
  // Runs the steps not yet run, in the order they were added.
  static void Run();
  static void Reset();
};

}  // namespace lumi
