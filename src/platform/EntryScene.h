#pragma once
// Which registered scene the game opens first. Each game library that can
// open the game offers its scene with a rank; the front end opens the
// highest-ranked offer (a stand-in scene ranks below the real start-up).
#include <string>

namespace lumi {

class EntryScene {
 public:
  // Offering a scene again changes its rank.
  static void Offer(const std::string& sceneName, int rank);
  // The offered scene of the highest rank (the earliest offer among equals),
  // or "" when nothing was offered.
  static std::string Choose();
  static void Reset();
};

}  // namespace lumi
