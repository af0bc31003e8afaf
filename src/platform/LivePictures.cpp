/*
 * Keeps the latest picture for each name in a process-wide table behind one mutex. Publish builds
 * a new picture and swaps it in instead of changing the old one, so a reader holding a pointer
 * from Get keeps the same pixels through a later Publish, Remove or Reset.
 */
#include "platform/LivePictures.h"

#include <map>
#include <mutex>

#include "platform/ProcessState.h"

namespace lumi {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const LivePicture>> pictures;
  // Shared by all names and left alone by Reset, so a name published again afterwards still gets a
  // higher number.
  uint64_t version = 0;
};

Registry& registry() {
  static Registry r;
  return r;
}

const bool resetRegistered = ProcessState::Register(ProcessState::STATE, [] { LivePictures::Reset(); });

}  // namespace

void LivePictures::Publish(const std::string& name, int width, int height, std::vector<uint8_t> rgba) {
  auto picture = std::make_shared<LivePicture>();
  picture->width = width;
  picture->height = height;
  picture->rgba = std::move(rgba);
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  picture->version = ++r.version;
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
