// The browser build has no video decoder: every video reports that it cannot
// be played, so the screens showing one keep their panel hidden and their
// close box working, as they do for a missing file.
#include "platform/LivePictures.h"
#include "platform/VideoPlayer.h"
#include "util/Log.h"

namespace lumi {

class VideoPlayer::Decoder {};

VideoPlayer::VideoPlayer() = default;
VideoPlayer::VideoPlayer(const VideoPlayer& other)
    : ComponentOf<VideoPlayer>(other), video(other.video), pictureName(other.pictureName) {}
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Prepare() {
  Stop();
  prepared_ = finished_ = false;
  time_ = 0;
  pictures_ = 0;
  error_ = "videos are not played in the browser build (\"" + video + "\")";
  logging::info(error_);
}

bool VideoPlayer::IsPrepared() { return false; }
void VideoPlayer::showNextPicture() {}
void VideoPlayer::Play() {}

void VideoPlayer::Stop() {
  playing_ = false;
  if (sound_) sound_->Stop();
}

int VideoPlayer::Width() const { return 0; }
int VideoPlayer::Height() const { return 0; }
size_t VideoPlayer::SoundFramesPlayed() const { return 0; }
void VideoPlayer::Update(float /*dt*/) {}

void VideoPlayer::OnDestroy() {
  Stop();
  LivePictures::Remove(pictureName);
}

}  // namespace lumi
