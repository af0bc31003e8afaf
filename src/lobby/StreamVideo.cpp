#include "lobby/StreamVideo.h"

#include "util/Log.h"

namespace lumi {

void StreamVideo::Play() {
  if (videoPlayer == nullptr) return;
  videoPlayer->Prepare();
  if (panel != nullptr) panel->alpha = 0;
  waiting_ = true;
}

void StreamVideo::Update(float /*dt*/) {
  if (!waiting_) return;
  if (!videoPlayer->IsPrepared()) {
    if (!videoPlayer->Error().empty()) {
      // Nothing to show: the panel stays hidden and the screen's close box works.
      waiting_ = false;
      logging::warning("no strategy video: " + videoPlayer->Error());
    }
    return;
  }
  waiting_ = false;
  if (panel != nullptr) {
    CustomAnimation fade(panel, FADE_SECONDS);
    fade.alpha2 = 1;
    fade.async = true;
    if (animator != nullptr) {
      animator->AddAnimation(std::move(fade));
    } else {
      panel->alpha = 1;
    }
  }
  if (image != nullptr) image->pictureName = videoPlayer->pictureName;
  videoPlayer->Play();
}

void StreamVideo::StopVideo() {
  waiting_ = false;
  if (videoPlayer != nullptr) videoPlayer->Stop();
}

}  // namespace lumi
