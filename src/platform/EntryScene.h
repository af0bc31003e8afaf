#pragma once
// Which registered scene the game opens first. Each game library that can
// open the game offers its scene with a rank; the front end opens the
// highest-ranked offer (a stand-in scene ranks below the real start-up).
#include <optional>

#include "platform/SceneId.h"

namespace lumi {

class EntryScene {
 public:
  // Offering a scene again changes its rank.
  static void Offer(SceneId scene, int rank);
  // The offered scene of the highest rank (the earliest offer among equals),
  // or none when nothing was offered.
  static std::optional<SceneId> Choose();
  static void Reset();
};

}  // namespace lumi
