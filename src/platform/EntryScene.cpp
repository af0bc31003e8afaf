/*
 * Collects scene offers in one process-wide list and picks the winner by a linear scan, with each
 * access under the same mutex so offers may come from several threads.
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

std::vector<std::pair<std::string, int>>& offers() {
  static std::vector<std::pair<std::string, int>> o;
  return o;
}

}  // namespace

void EntryScene::Offer(const std::string& sceneName, int rank) {
  std::lock_guard<std::mutex> lock(offersMutex());
  for (auto& offer : offers()) {
    if (offer.first == sceneName) {
      // The entry keeps its place in the list, so a re-offered scene still wins ties against
      // scenes first offered later.
      offer.second = rank;
      return;
    }
  }
  offers().emplace_back(sceneName, rank);
}

std::string EntryScene::Choose() {
  std::lock_guard<std::mutex> lock(offersMutex());
  const std::pair<std::string, int>* best = nullptr;
  for (const auto& offer : offers()) {
    if (best == nullptr || offer.second > best->second) best = &offer;
  }
  return best != nullptr ? best->first : std::string();
}

void EntryScene::Reset() {
  std::lock_guard<std::mutex> lock(offersMutex());
  offers().clear();
}

}  // namespace lumi
