// datagen: makes the computer opponents' shipped data from fixed seeds.
//   datagen [--out DIR] [--jobs N] [--seed S] [--scale F] [--quiet] WHAT...
// WHAT is charts, odds, states, ranges, expert or all (in that order: the
// states and the expert table read the odds, the ranges' self-play reads
// charts and odds), or
// check-odds (compares hole_card_odds_1 with exact enumeration).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "DataGen.h"

namespace {

int usage(const char* why) {
  std::fprintf(stderr, "datagen: %s\nusage: datagen [--out DIR] [--jobs N] [--seed S] [--scale F] [--quiet] "
                       "charts|odds|states|ranges|expert|all|check-odds...\n", why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lumi::datagen;
  Options o;
  o.out = "resources";
  o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::string> what;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--out") {
      const char* v = value();
      if (v == nullptr) return usage("--out wants a folder");
      o.out = v;
    } else if (a == "--jobs") {
      const char* v = value();
      if (v == nullptr || std::atoi(v) < 1) return usage("--jobs wants a count of 1 or more");
      o.jobs = std::atoi(v);
    } else if (a == "--seed") {
      const char* v = value();
      if (v == nullptr) return usage("--seed wants a number");
      o.seed = std::strtoull(v, nullptr, 10);
      o.seedGiven = true;
    } else if (a == "--scale") {
      const char* v = value();
      if (v == nullptr || std::atof(v) <= 0) return usage("--scale wants a positive number");
      o.scale = std::atof(v);
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "all") {
      what.insert(what.end(), {"charts", "odds", "states", "ranges", "expert"});
    } else if (a == "charts" || a == "odds" || a == "states" || a == "ranges" || a == "expert" || a == "check-odds") {
      what.push_back(a);
    } else {
      return usage(("unknown argument " + a).c_str());
    }
  }
  if (what.empty()) return usage("say what to make");
  try {
    for (const auto& w : what) {
      const auto start = std::chrono::steady_clock::now();
      const int rc = w == "charts"   ? makeCharts(o)
                     : w == "odds"   ? makeOdds(o)
                     : w == "states" ? makeStates(o)
                     : w == "ranges" ? makeRanges(o)
                     : w == "expert" ? makeExpert(o)
                                     : checkOddsExact(o);
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      progress(o, w + " took " + std::to_string(s).substr(0, std::to_string(s).find('.') + 2) + " s on " +
                      std::to_string(o.jobs) + " jobs");
      if (rc != 0) return rc;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "datagen: %s\n", e.what());
    return 1;
  }
  return 0;
}
