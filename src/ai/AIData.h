#pragma once
// The computer opponents' shipped data, loaded once at start-up before the
// lobby opens: ranges, charts and states (in that order), then the hole-card
// odds behind Statistics, then the roster of characters.
#include <string>

namespace lumi {

class AIData {
 public:
  // Throws std::runtime_error (or std::out_of_range for a damaged state
  // record) with a message naming the file; start-up must stop then.
  static void load();
  // load() without throwing: false with the reason in error (also logged).
  static bool tryLoad(std::string& error);
  // load() unless it has already succeeded (tools and tests).
  static void ensureLoaded();
  static bool loaded() { return loaded_; }

 private:
  static bool loaded_;
};

}  // namespace lumi
