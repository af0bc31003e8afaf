#pragma once
// The platform's Audio with SDL2_mixer: each clip is loaded once, every play
// gets a free channel (sounds overlap freely), depth sets the volume.
#include <SDL_mixer.h>

#include <map>
#include <string>

#include "platform/Audio.h"

namespace lumi::app {

class SdlAudio : public Audio {
 public:
  // Opens the audio device; false when there is none (the game then stays silent).
  bool Open(std::string* error);
  ~SdlAudio() override;
  void Play(const std::string& clip, float depth) override;

 private:
  Mix_Chunk* chunk(const std::string& clip);
  bool open_ = false;
  std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace lumi::app
