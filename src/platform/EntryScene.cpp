/*
 * Keeps the offered scenes and their ranks in one process-wide list behind one mutex. Both are
 * function-local statics, built on first use, so an offer made during static initialisation
 * already finds them.
 */
#include "platform/EntryScene.h"

#include <mutex>
#include <utility>
#include <vector>

namespace lumi {
namespace {

std::mutex& offersMutex() {
  static std::mutex m;
  return m;
}

std::vector<std::pair<SceneId, int>>& offers() {
  static std::vector<std::pair<SceneId, int>> o;
  return o;
}

}  // namespace

void EntryScene::Offer(SceneId scene, int rank) {
  std::lock_guard<std::mutex> lock(offersMutex());
  for (auto& offer : offers()) {
    if (offer.first == scene) {
      offer.second = rank;
      return;
    }
  }
  offers().emplace_back(scene, rank);
}

std::optional<SceneId> EntryScene::Choose() {
  std::lock_guard<std::mutex> lock(offersMutex());
  const std::pair<SceneId, int>* best = nullptr;
  for (const auto& offer : offers()) {
    // The strict comparison lets the earlier offer win a tie: ranks 1, 5, 5 choose the second.
    if (best == nullptr || offer.second > best->second) best = &offer;
  }
  if (best == nullptr) return std::nullopt;
  return best->first;
}

void EntryScene::Reset() {
  std::lock_guard<std::mutex> lock(offersMutex());
  offers().clear();
}

}  // namespace lumi
