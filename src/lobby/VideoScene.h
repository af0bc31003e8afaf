#pragma once
// The screen "Video": the strategy video on a dark panel with a close box
// that stops it and returns to the screen beneath (the scene stack's pop);
// Esc does the same.
#include "platform/SceneId.h"

namespace lumi {

class VideoScene {
 public:
  static constexpr SceneId SCENE{"Video"};
  static constexpr const char* VIDEO = "videos/strategy";
  static constexpr const char* CLOSE_ACTION = "close_video";
  static void Register();
  static void Build();
};

}  // namespace lumi
