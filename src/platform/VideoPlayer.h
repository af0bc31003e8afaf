#pragma once
// The platform's video player: decodes a shipped video (FFmpeg's libraries)
// into a live picture a sprite can show, and its sound into a stream of the
// platform audio. Preparing opens the file off the main thread; playing
// follows the frame loop's time, so a test's frames pace it exactly.
#include <future>
#include <memory>
#include <string>

#include "platform/Audio.h"
#include "platform/SceneObject.h"

namespace lumi {

class VideoPlayer : public ComponentOf<VideoPlayer> {
 public:
  VideoPlayer();
  VideoPlayer(const VideoPlayer& other);
  ~VideoPlayer() override;

  // The resource to play ("videos/strategy") and the live picture it fills.
  std::string video;
  std::string pictureName = "live:video";

  // Starts opening the video; IsPrepared() turns true on a later call once
  // the first picture is ready. Preparing again starts from the beginning.
  void Prepare();
  bool IsPrepared();
  // Plays from where it stands (the beginning after Prepare); Stop halts the
  // picture and the sound at once.
  void Play();
  void Stop();
  bool IsPlaying() const { return playing_; }
  // The video ended by itself (it stays on its last picture).
  bool Finished() const { return finished_; }
  // Why the video could not be opened or decoded; empty while it can.
  const std::string& Error() const { return error_; }

  int Width() const;
  int Height() const;
  // Seconds played, and pictures and sound frames handed on so far.
  double Time() const { return time_; }
  int PicturesShown() const { return pictures_; }
  size_t SoundFramesPlayed() const;

  void Update(float dt) override;
  void OnDestroy() override;

  class Decoder;

 private:
  void showNextPicture();
  std::future<std::unique_ptr<Decoder>> opening_;
  std::unique_ptr<Decoder> decoder_;
  std::shared_ptr<AudioStream> sound_;
  bool prepared_ = false, playing_ = false, finished_ = false;
  std::string error_;
  double time_ = 0;
  int pictures_ = 0;
};

}  // namespace lumi
