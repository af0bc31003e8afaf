#include "platform/Startup.h"

#include <vector>

#include "platform/Session.h"
#include "util/Log.h"

namespace lumi {
namespace {

struct Step {
  std::string name;
  std::function<void()> run;
  bool done = false;
};

// The steps the game registered for this session, kept with its services so
// a test that starts the world over within one session keeps them.
struct StartupSteps {
  static constexpr int TEARDOWN = Session::SERVICES;
  std::vector<Step> steps;
};

std::vector<Step>& steps() { return Session::Current().state<StartupSteps>().steps; }

}  // namespace

void Startup::Add(const std::string& name, std::function<void()> step) { steps().push_back({name, std::move(step), false}); }

void Startup::Run() {
  for (size_t i = 0; i < steps().size(); ++i) {
    if (steps()[i].done) continue;
    // Marked before the call, so a step that calls Run itself, or throws, is not run again.
    steps()[i].done = true;
    logging::debug("start-up: " + steps()[i].name);
    steps()[i].run();
  }
}

void Startup::Reset() { steps().clear(); }

}  // namespace lumi
