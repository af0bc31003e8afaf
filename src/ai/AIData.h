#pragma once
// The computer opponents' shipped data, loaded once at start-up before the
// lobby opens: ranges, charts and states (in that order), then the hole-card
// odds behind Statistics, then the roster of characters.
#include <atomic>
#include <string>

namespace lumi {

class AIData {
 public:
  // Throws std::runtime_error (or std::out_of_range for a damaged state
  // record) with a message naming the file; start-up must stop then.
  static void load();
  // load() without throwing: false with the reason in error (also logged).
  // A load started in the background is waited for and its result given.
  static bool tryLoad(std::string& error);
  // load() unless it has already succeeded (tools and tests); waits for a
  // load started in the background.
  static void ensureLoaded();
  // Starts the load on a thread of its own, so that the game's first frames
  // need not wait for it; tryLoad and ensureLoaded take its result. Nothing
  // may read the data before one of them has returned.
  static void loadInBackground();
  // Waits for a background load, keeping its result for tryLoad: before the
  // process ends the loading thread must be done. Ending the session waits
  // for it too, and drops its result.
  static void waitForBackground();
  // A background load is under way and not finished yet.
  static bool stillLoading();
  static bool loaded() { return loaded_; }

 private:
  static std::atomic<bool> loaded_;
};

}  // namespace lumi
