#pragma once
// Pictures a scene is about to show. The renderer may start decoding them
// on a thread of its own, so that the frame that first draws them does not
// wait for the whole decode; without a renderer (headless runs, tests that
// draw nothing) a prefetch does nothing.
#include <memory>
#include <string>

namespace lumi {

class PictureLoader {
 public:
  virtual ~PictureLoader() = default;
  virtual void Prefetch(const std::string& picture) = 0;

  // Hands the name to the current loader, if there is one. Main thread only.
  static void Ahead(const std::string& picture);
  static void Set(std::shared_ptr<PictureLoader> loader);
};

}  // namespace lumi
