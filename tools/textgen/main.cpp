// textgen: makes the text entry's shipped data.
//   textgen [--out DIR] [--share DIR] [--roster FILE] [--held-out FILE]... [--quiet] WHAT...
// WHAT is charnodes, emoji, all, or check-charnodes (scores the tree in
// --out on the held-out text).
#include <cstdio>
#include <string>
#include <vector>

#include "TextGen.h"

namespace {
int usage(const char* why) {
  std::fprintf(stderr, "textgen: %s\nusage: textgen [--out DIR] [--share DIR] [--roster FILE] [--quiet] "
                       "charnodes|emoji|all|check-charnodes...\n", why);
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  using namespace lumi::textgen;
  Options o;
  std::vector<std::string> what;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--out" || a == "--share" || a == "--roster") {
      const char* v = value();
      if (v == nullptr) return usage((a + " wants a path").c_str());
      (a == "--out" ? o.out : a == "--share" ? o.share : o.roster) = v;
    } else if (a == "--held-out") {
      const char* v = value();
      if (v == nullptr) return usage("--held-out wants a file");
      o.heldOutFiles.push_back(v);
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "all") {
      what.insert(what.end(), {"charnodes", "emoji"});
    } else if (a == "charnodes" || a == "emoji" || a == "check-charnodes") {
      what.push_back(a);
    } else {
      return usage(("unknown argument " + a).c_str());
    }
  }
  if (what.empty()) return usage("nothing to make");
  for (const std::string& w : what) {
    const int rc = w == "charnodes" ? GenerateCharNodes(o) : w == "emoji" ? GenerateEmoji(o) : EvaluateCharNodes(o);
    if (rc != 0) return rc;
  }
  return 0;
}
