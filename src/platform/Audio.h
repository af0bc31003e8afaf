#pragma once
// Short one-shot sounds. Game code plays a clip by name at a point of the
// scene; the depth of that point sets how loud it is. The front end installs
// a real player; the default is silent and remembers what it was asked to
// play, for tests and headless runs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace lumi {

// Sound made while it plays (a video's): interleaved 16-bit samples at the
// stream's rate and channel count, played in the order they are pushed.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  virtual int Rate() const { return 44100; }
  virtual int Channels() const { return 2; }
  // Queues frames (one sample per channel each).
  virtual void Push(const int16_t* samples, size_t frames) = 0;
  // Drops what is queued and plays nothing more.
  virtual void Stop() = 0;
  // Frames pushed since the stream opened.
  virtual size_t PushedFrames() const = 0;
};

// A stream nobody hears: counts what it is given.
class SilentAudioStream : public AudioStream {
 public:
  void Push(const int16_t* samples, size_t frames) override;
  void Stop() override { stopped_ = true; }
  size_t PushedFrames() const override { return pushed_; }
  bool stopped() const { return stopped_; }

 private:
  size_t pushed_ = 0;
  bool stopped_ = false;
};

class Audio {
 public:
  virtual ~Audio() = default;
  // Plays the clip "sounds/<clip>" once. A clip that does not exist stays
  // silent and is logged once.
  virtual void Play(const std::string& clip, float depth) = 0;
  // A stream of sound made while it plays; the default is silent.
  virtual std::shared_ptr<AudioStream> OpenStream() { return std::make_shared<SilentAudioStream>(); }

  // Loudness for a depth: nearer (smaller z) is louder; the table uses -7
  // (the hero's seat) to 1 (behind the felt).
  static float GainForDepth(float depth);
  static std::string ResourceName(const std::string& clip) { return "sounds/" + clip; }

  static Audio& Current();
  // Installs a player (nullptr restores a silent one) and returns the previous one.
  static std::shared_ptr<Audio> Set(std::shared_ptr<Audio> audio);

 protected:
  // True the first time a missing clip is reported, so each name is logged once.
  bool FirstReportOfMissing(const std::string& clip);

 private:
  std::mutex missingMutex_;
  std::set<std::string> missing_;
};

class SilentAudio : public Audio {
 public:
  // How many requests played() remembers at most.
  static constexpr size_t KEPT = 4096;
  struct Played {
    std::string clip;
    float depth = 0;
    double time = 0;  // frame-loop time of the request
    bool found = false;  // the clip exists (a missing one is silent anyway)
  };
  void Play(const std::string& clip, float depth) override;
  std::vector<Played> played() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Played> played_;
};

}  // namespace lumi
