/*
 * Plays short clips on mixer channels and one continuous stream through the music hook. Play loads
 * a clip on first use and keeps it in chunks_. A stream is filled by Push on the caller's side and
 * emptied by hook on the audio thread, so its queue has a mutex of its own and streamMutex_ guards
 * the pointer to the current stream. Open has to succeed before either path reaches the device.
 */
#include "app/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "platform/Resources.h"
#include "util/Log.h"

namespace lumi::app {

bool SdlAudio::Open(std::string* error) {
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    *error = Mix_GetError();
    return false;
  }
  Mix_AllocateChannels(32);
  int rate = 0, channels = 0;
  Uint16 format = 0;
  // The device may have been opened with another rate or channel count than asked for, so the real
  // values are read back for the streams. The hook writes 16-bit samples and is installed only for
  // that format.
  if (Mix_QuerySpec(&rate, &format, &channels) != 0 && format == AUDIO_S16SYS) {
    rate_ = rate;
    channels_ = channels;
    Mix_HookMusic(&SdlAudio::hook, this);
  }
  open_ = true;
  return true;
}

class SdlAudio::Stream : public AudioStream {
 public:
  Stream(int rate, int channels) : rate_(rate), channels_(channels) {}
  int Rate() const override { return rate_; }
  int Channels() const override { return channels_; }
  void Push(const int16_t* samples, size_t frames) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return;
    // A frame holds one sample per channel: 512 stereo frames add 1024 samples. pushed_ counts
    // frames accepted, not frames played.
    queue_.insert(queue_.end(), samples, samples + frames * static_cast<size_t>(channels_));
    pushed_ += frames;
  }
  void Stop() override {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    queue_.clear();
  }
  size_t PushedFrames() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return pushed_;
  }
  // On the audio thread: as many samples as are queued, then silence.
  void Fill(int16_t* out, size_t samples) {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t n = std::min(samples, queue_.size());
    std::copy(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n), out);
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    std::fill(out + n, out + samples, int16_t{0});
  }

 private:
  const int rate_, channels_;
  mutable std::mutex mutex_;
  std::deque<int16_t> queue_;
  size_t pushed_ = 0;
  bool stopped_ = false;
};

void SdlAudio::hook(void* self, Uint8* out, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  std::shared_ptr<Stream> stream;
  {
    // The lock covers only the copy of the pointer. That copy keeps the stream alive through Fill
    // even if OpenStream replaces it meanwhile.
    std::lock_guard<std::mutex> lock(audio->streamMutex_);
    stream = audio->stream_;
  }
  auto* samples = reinterpret_cast<int16_t*>(out);
  const auto count = static_cast<size_t>(bytes) / sizeof(int16_t);
  if (stream) {
    stream->Fill(samples, count);
  } else {
    std::fill(samples, samples + count, int16_t{0});
  }
}

std::shared_ptr<AudioStream> SdlAudio::OpenStream() {
  if (!open_) return Audio::OpenStream();
  auto stream = std::make_shared<Stream>(rate_, channels_);
  std::lock_guard<std::mutex> lock(streamMutex_);
  // Stopping the old stream makes later pushes from its holder do nothing, so its queue cannot
  // grow unheard.
  if (stream_) stream_->Stop();
  stream_ = stream;
  return stream;
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  // The order matters: the hook goes first because it uses this object, channels halt before their
  // chunks are freed, and the device closes last.
  Mix_HookMusic(nullptr, nullptr);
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
  // A failed load is stored as null too, so the file is not searched for at each play.
  chunks_[clip] = c;
  return c;
}

void SdlAudio::Play(const std::string& clip, float depth) {
  if (!open_) return;
  Mix_Chunk* c = chunk(clip);
  if (c == nullptr) return;
  const int channel = Mix_PlayChannel(-1, c, 0);
  // The channel is negative when none is free; the sound is then dropped.
  if (channel >= 0) Mix_Volume(channel, static_cast<int>(std::lround(GainForDepth(depth) * MIX_MAX_VOLUME)));
}

}  // namespace lumi::app
