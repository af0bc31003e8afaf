#include "lobby/StreamVideo.h"

#include "util/Log.h"

namespace lumi {

void StreamVideo::Play() {
  if (videoPlayer == nullptr) return;
  // A fade still running from an earlier start lets go of the panel.
  if (fade_) fade_->canvasGroup = nullptr;
  fade_.reset();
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
    if (animator != nullptr) {
      fade_ = std::make_shared<CustomAnimation>(panel, FADE_SECONDS);
      fade_->alpha2 = 1;
      fade_->async = true;
      animator->AddAnimation(fade_);
    } else {
      panel->alpha = 1;
    }
  }
  if (image != nullptr) image->pictureName = videoPlayer->pictureName;
  videoPlayer->Play();
}

void StreamVideo::OnDestroy() {
  if (fade_) fade_->canvasGroup = nullptr;
}

void StreamVideo::StopVideo() {
  waiting_ = false;
  if (videoPlayer != nullptr) videoPlayer->Stop();
}

}  // namespace lumi
