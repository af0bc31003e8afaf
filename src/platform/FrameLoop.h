#pragma once
// One frame: input, posted work from other threads, component starts and
// updates, late updates, delayed steps, destruction, then scene loads. Time
// is whatever the caller says a frame lasted, so tests play hours in
// milliseconds.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/SceneObject.h"

namespace lumi {

class FrameLoop {
 public:
  using Step = std::function<void()>;

  static FrameLoop& Main();

  // Runs a frame of dt seconds of real time, which is dt * timeScale of game time.
  void RunFrame(float dt);
  // How fast game time runs against real time (1: as fast).
  float timeScale = 1;

  // "Wait seconds, then step", owned by an object: dropped if the object is
  // destroyed first. A null owner means the step belongs to nobody. The step
  // runs in the first frame whose time has reached the due time.
  void Invoke(SceneObject* owner, float seconds, Step step);
  void CancelInvokes(SceneObject* owner);
  size_t PendingInvokes(const SceneObject* owner) const;
  size_t PendingInvokes() const { return invokes_.size(); }

  // Work handed in from other threads. A thread that may outlive the loop's
  // session keeps the mailbox, never the loop: what it posts after the loop
  // is gone is dropped.
  class Mailbox {
   public:
    // Thread-safe: the step runs on the main thread early in the loop's next frame.
    void Post(Step step);

   private:
    friend class FrameLoop;
    std::mutex mutex_;
    std::vector<Step> steps_;
    bool open_ = true;
  };
  FrameLoop() = default;
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;
  ~FrameLoop();
  const std::shared_ptr<Mailbox>& mailbox() const { return mailbox_; }
  // Thread-safe: the step runs on the main thread early in the next frame.
  void Post(Step step) { mailbox_->Post(std::move(step)); }

  // Called first in every frame (the front end pumps its events here).
  void SetInputPump(std::function<void()> pump) { inputPump_ = std::move(pump); }

  void QueueDestroy(std::shared_ptr<SceneObject> object);

  double time() const { return time_; }
  float deltaTime() const { return deltaTime_; }
  int64_t frameCount() const { return frameCount_; }

  // Forgets delayed steps, posted work, the clock and the time scale (tests).
  void Reset();

 private:
  struct Delayed {
    std::weak_ptr<SceneObject> owner;
    bool owned;
    Step step;
  };
  struct DueKey {
    double due;
    uint64_t seq;
    bool operator<(const DueKey& o) const { return due < o.due || (due == o.due && seq < o.seq); }
  };

  void collect(const std::shared_ptr<SceneObject>& object);
  void runDelayed();
  void finishDestroys();

  double time_ = 0;
  float deltaTime_ = 0;
  int64_t frameCount_ = 0;
  uint64_t seq_ = 0;
  std::map<DueKey, Delayed> invokes_;
  std::function<void()> inputPump_;
  std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
  std::vector<std::shared_ptr<SceneObject>> destroyQueue_;
  std::vector<std::shared_ptr<SceneObject>> frameObjects_;
};

}  // namespace lumi
