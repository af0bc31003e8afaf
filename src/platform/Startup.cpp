/*
 * Keeps named steps in one list and runs those not yet done.
 */
#include "platform/Startup.h"

#include <vector>

#include "util/Log.h"

namespace lumi {
namespace {

struct Step {
  std::string name;
  std::function<void()> run;
  bool done = false;
};

std::vector<Step>& steps() {
  static std::vector<Step> s;
  return s;
}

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
