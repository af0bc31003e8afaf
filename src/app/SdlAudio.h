#pragma once
// The platform's Audio with SDL2_mixer: each clip is loaded once, every play
// gets a free channel (sounds overlap freely), depth sets the volume.
#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Audio.h"

namespace lumi::app {

class SdlAudio : public Audio {
 public:
  // Opens the audio device; false when there is none (the game then stays silent).
  bool Open(std::string* error);
  ~SdlAudio() override;
  void Play(const std::string& clip, float depth) override;
  // Plays through the mixer's music hook; a newer stream replaces an older one.
  std::shared_ptr<AudioStream> OpenStream() override;

 private:
  class Stream;
  static void hook(void* self, Uint8* out, int bytes);
  Mix_Chunk* chunk(const std::string& clip);
  std::mutex streamMutex_;
  std::shared_ptr<Stream> stream_;
  int rate_ = 44100, channels_ = 2;
  bool open_ = false;
  std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace lumi::app
