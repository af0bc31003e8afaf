/*
 * Keeps the session's current picture loader as a shared pointer and forwards prefetch names to
 * it; after Set with a null pointer, Ahead drops the name.
 */
#include "platform/PictureLoader.h"

#include "platform/Session.h"

namespace lumi {
namespace {

struct LoaderState {
  static constexpr int TEARDOWN = Session::SERVICES;
  std::shared_ptr<PictureLoader> loader;
};

std::shared_ptr<PictureLoader>& current() { return Session::Current().state<LoaderState>().loader; }

}  // namespace

void PictureLoader::Ahead(const std::string& picture) {
  if (const auto& loader = current()) loader->Prefetch(picture);
}

void PictureLoader::Set(std::shared_ptr<PictureLoader> loader) { current() = std::move(loader); }

}  // namespace lumi
