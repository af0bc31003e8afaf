/*
 * Holds the session's sound player and implements the silent one that stands in until another is
 * installed. Current and Set reach the same slot under its mutex, and Set never leaves it empty.
 * The silent player makes no sound but records requests, and warns once per missing clip.
 */
#include "platform/Audio.h"

#include <algorithm>

#include "platform/FrameLoop.h"
#include "platform/Resources.h"
#include "platform/Session.h"
#include "util/Log.h"

namespace lumi {
namespace {

// The session's player, silent until the front end installs one.
struct AudioState {
  static constexpr int TEARDOWN = Session::SERVICES;
  std::mutex mutex;
  std::shared_ptr<Audio> audio = std::make_shared<SilentAudio>();
};

}  // namespace

void SilentAudioStream::Push(const int16_t* /*samples*/, size_t frames) {
  if (!stopped_) pushed_ += frames;
}

// Falls by 0.06 per unit of depth: -7 gives 0.97 and 1 gives 0.49. The clamp holds far sounds at
// 0.35 and near ones at full volume.
float Audio::GainForDepth(float depth) { return std::clamp(0.55f - 0.06f * depth, 0.35f, 1.0f); }

// The lock covers the lookup only; the returned reference does not keep the player alive.
Audio& Audio::Current() {
  AudioState& s = Session::Current().state<AudioState>();
  std::lock_guard<std::mutex> lock(s.mutex);
  return *s.audio;
}

std::shared_ptr<Audio> Audio::Set(std::shared_ptr<Audio> audio) {
  AudioState& s = Session::Current().state<AudioState>();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::shared_ptr<Audio> previous = s.audio;
  s.audio = audio ? std::move(audio) : std::make_shared<SilentAudio>();
  return previous;
}

bool Audio::FirstReportOfMissing(const std::string& clip) {
  std::lock_guard<std::mutex> lock(missingMutex_);
  return missing_.insert(clip).second;
}

void SilentAudio::Play(const std::string& clip, float depth) {
  const bool found = Resources::Exists(ResourceName(clip));
  if (!found && FirstReportOfMissing(clip)) logging::warning("no sound \"" + clip + "\"; it stays silent");
  std::lock_guard<std::mutex> lock(mutex_);
  // A headless run may play for hours: keep the latest requests only.
  if (played_.size() >= KEPT) played_.erase(played_.begin(), played_.begin() + KEPT / 2);
  // The trim above drops the oldest 2048 entries at once, so long runs do not shift the list on
  // every call.
  played_.push_back({clip, depth, FrameLoop::Main().time(), found});
}

std::vector<SilentAudio::Played> SilentAudio::played() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return played_;
}

void SilentAudio::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  played_.clear();
}

}  // namespace lumi
