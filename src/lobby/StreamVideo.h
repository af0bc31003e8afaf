#pragma once
// The in-app video panel: prepares the player's video, waits frame by frame
// until it is ready, fades the panel in over a second on an animator (the
// league screen's in the classic edition, the tournament stats bar's in the
// tournament edition; the screen that holds the panel hands it over), then
// shows the player's picture and plays.
#include <memory>

#include "animation/CustomAnimator.h"
#include "platform/Components.h"
#include "platform/VideoPlayer.h"

namespace lumi {

class StreamVideo : public ComponentOf<StreamVideo> {
 public:
  static constexpr float FADE_SECONDS = 1.0f;

  // The picture that shows the video, and the player with its video set.
  Sprite* image = nullptr;
  VideoPlayer* videoPlayer = nullptr;
  // The panel faded in, and the animator that fades it.
  CanvasGroup* panel = nullptr;
  CustomAnimator* animator = nullptr;

  void Start() override { Play(); }
  void Update(float dt) override;
  void OnDestroy() override;
  void Play();
  void StopVideo();
  // Between Play and the player reporting that it is prepared.
  bool Waiting() const { return waiting_; }

 private:
  bool waiting_ = false;
  std::shared_ptr<CustomAnimation> fade_;
};

}  // namespace lumi
