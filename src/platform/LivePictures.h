#pragma once
// Pictures whose pixels change while they are shown (a video's). A sprite
// shows one by its name, which starts with "live:"; the renderer takes the
// newest pixels each frame it draws.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumi {

struct LivePicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // straight alpha, rows top to bottom
  uint64_t version = 0;       // grows with every new picture
};

class LivePictures {
 public:
  static constexpr const char* PREFIX = "live:";
  static bool IsLive(const std::string& name) { return name.rfind(PREFIX, 0) == 0; }
  // Replaces the named picture's pixels.
  static void Publish(const std::string& name, int width, int height, std::vector<uint8_t> rgba);
  // The newest pixels, or null when nothing was published under the name.
  static std::shared_ptr<const LivePicture> Get(const std::string& name);
  static void Remove(const std::string& name);
  static void Reset();
};

}  // namespace lumi
