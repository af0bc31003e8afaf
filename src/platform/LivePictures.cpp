#include "platform/LivePictures.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/Session.h"

namespace lumi {
namespace {

// Published by other threads (the video decoder) and read by the renderer.
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const LivePicture>> pictures;
};

Registry& registry() { return Session::Current().state<Registry>(); }

// Process-wide, not per session: a renderer's texture cache compares
// versions, and a picture of a later session must never match an old one.
std::atomic<uint64_t> lastVersion{0};

}  // namespace

void LivePictures::Publish(const std::string& name, int width, int height, std::vector<uint8_t> rgba) {
  auto picture = std::make_shared<LivePicture>();
  picture->width = width;
  picture->height = height;
  picture->rgba = std::move(rgba);
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  picture->version = ++lastVersion;
  r.pictures[name] = std::move(picture);
}

std::shared_ptr<const LivePicture> LivePictures::Get(const std::string& name) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.pictures.find(name);
  return it == r.pictures.end() ? nullptr : it->second;
}

void LivePictures::Remove(const std::string& name) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.pictures.erase(name);
}

void LivePictures::Reset() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.pictures.clear();
}

}  // namespace lumi
