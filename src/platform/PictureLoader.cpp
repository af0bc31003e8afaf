/*
 * Holds one process-wide loader and passes picture names on to it; after Set with null, Ahead does
 * nothing again.
 */
#include "platform/PictureLoader.h"

namespace lumi {
namespace {

std::shared_ptr<PictureLoader>& current() {
  static std::shared_ptr<PictureLoader> loader;
  return loader;
}

}  // namespace

void PictureLoader::Ahead(const std::string& picture) {
  if (const auto& loader = current()) loader->Prefetch(picture);
}

void PictureLoader::Set(std::shared_ptr<PictureLoader> loader) { current() = std::move(loader); }

}  // namespace lumi
