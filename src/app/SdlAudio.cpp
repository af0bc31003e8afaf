#include "app/SdlAudio.h"

#include <cmath>

#include "platform/Resources.h"
#include "util/Log.h"

namespace lumi::app {

bool SdlAudio::Open(std::string* error) {
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    *error = Mix_GetError();
    return false;
  }
  Mix_AllocateChannels(32);
  open_ = true;
  return true;
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [name, c] : chunks_) {
    if (c != nullptr) Mix_FreeChunk(c);
  }
  Mix_CloseAudio();
}

Mix_Chunk* SdlAudio::chunk(const std::string& clip) {
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* c = nullptr;
  if (auto path = Resources::Find(ResourceName(clip))) c = Mix_LoadWAV(path->string().c_str());
  if (c == nullptr && FirstReportOfMissing(clip)) logging::warning("no sound \"" + clip + "\"; it stays silent");
  chunks_[clip] = c;
  return c;
}

void SdlAudio::Play(const std::string& clip, float depth) {
  if (!open_) return;
  Mix_Chunk* c = chunk(clip);
  if (c == nullptr) return;
  const int channel = Mix_PlayChannel(-1, c, 0);
  if (channel >= 0) Mix_Volume(channel, static_cast<int>(std::lround(GainForDepth(depth) * MIX_MAX_VOLUME)));
}

}  // namespace lumi::app
