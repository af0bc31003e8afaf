#include "platform/FrameLoop.h"


#include "platform/Physics.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "util/Log.h"

namespace lumi {

namespace {
// Goes right after the scenes, whose objects may still queue work on the
// way out, and before the state its steps reach.
struct LoopState {
  static constexpr int TEARDOWN = Session::SCENES + 1;
  FrameLoop loop;
};
}  // namespace

FrameLoop& FrameLoop::Main() { return Session::Current().state<LoopState>().loop; }

void FrameLoop::collect(const std::shared_ptr<SceneObject>& object) {
  if (!object->activeSelf() || object->destroyed()) return;
  frameObjects_.push_back(object);
  for (const auto& child : object->children()) collect(child);
}

void FrameLoop::RunFrame(float realDt) {
  const float dt = realDt * timeScale;
  deltaTime_ = dt;
  time_ += dt;
  ++frameCount_;

  if (inputPump_) inputPump_();

  std::vector<Step> posted;
  {
    std::lock_guard<std::mutex> lock(mailbox_->mutex_);
    posted.swap(mailbox_->steps_);
  }
  // Posted work comes from other threads (network replies); one failing step
  // must not cost the others their turn.
  for (auto& step : posted) {
    try {
      step();
    } catch (const std::exception& e) {
      logging::error(std::string("posted work failed: ") + e.what());
    }
  }

  // The physics runs before the updates, which read where the bodies are.
  Physics::StepMain(dt);

  frameObjects_.clear();
  for (const auto& root : Scenes::RootsSnapshot()) collect(root);

  // Components may add components or destroy objects while we walk.
  for (const auto& object : frameObjects_) {
    for (size_t i = 0; i < object->components().size(); ++i) {
      if (!object->ActiveInHierarchy()) break;
      Component* c = object->components()[i].get();
      if (!c->enabled || c->started()) continue;
      c->started_ = true;
      c->Start();
    }
  }
  for (const auto& object : frameObjects_) {
    for (size_t i = 0; i < object->components().size(); ++i) {
      if (!object->ActiveInHierarchy()) break;
      Component* c = object->components()[i].get();
      if (!c->enabled) continue;
      if (!c->started()) {
        c->started_ = true;
        c->Start();
      }
      c->Update(dt);
    }
  }
  for (const auto& object : frameObjects_) {
    for (size_t i = 0; i < object->components().size(); ++i) {
      if (!object->ActiveInHierarchy()) break;
      Component* c = object->components()[i].get();
      if (c->enabled && c->started()) c->LateUpdate(dt);
    }
  }
  frameObjects_.clear();

  runDelayed();
  finishDestroys();
  Scenes::ApplyPendingLoad();
}

void FrameLoop::Invoke(SceneObject* owner, float seconds, Step step) {
  if (!step) return;
  if (owner != nullptr && owner->destroyed()) return;
  const double due = time_ + (seconds > 0 ? seconds : 0);
  std::weak_ptr<SceneObject> weak;
  if (owner != nullptr) weak = owner->weak_from_this();
  invokes_.emplace(DueKey{due, ++seq_}, Delayed{std::move(weak), owner != nullptr, std::move(step)});
}

void FrameLoop::CancelInvokes(SceneObject* owner) {
  if (owner == nullptr) return;
  for (auto it = invokes_.begin(); it != invokes_.end();) {
    if (it->second.owned && it->second.owner.lock().get() == owner) {
      it = invokes_.erase(it);
    } else {
      ++it;
    }
  }
}

size_t FrameLoop::PendingInvokes(const SceneObject* owner) const {
  size_t n = 0;
  for (const auto& [key, d] : invokes_) {
    if (owner == nullptr ? !d.owned : (d.owned && d.owner.lock().get() == owner)) ++n;
  }
  return n;
}

void FrameLoop::runDelayed() {
  // Steps queued by these steps wait for a later frame, even with no delay.
  const uint64_t lastSeq = seq_;
  while (!invokes_.empty()) {
    auto it = invokes_.begin();
    if (it->first.due > time_) break;
    // The first entry may be newer than this frame; look for an older one due now.
    while (it != invokes_.end() && it->first.due <= time_ && it->first.seq > lastSeq) ++it;
    if (it == invokes_.end() || it->first.due > time_) break;
    Delayed delayed = std::move(it->second);
    invokes_.erase(it);
    if (delayed.owned) {
      // The owner may have been destroyed earlier in this frame (a parent's Destroy).
      auto owner = delayed.owner.lock();
      if (!owner || owner->destroyed()) continue;
    }
    delayed.step();
  }
}

void FrameLoop::Mailbox::Post(Step step) {
  if (!step) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_) steps_.push_back(std::move(step));
}

FrameLoop::~FrameLoop() {
  std::lock_guard<std::mutex> lock(mailbox_->mutex_);
  mailbox_->open_ = false;
  mailbox_->steps_.clear();
}

void FrameLoop::QueueDestroy(std::shared_ptr<SceneObject> object) {
  CancelInvokes(object.get());
  destroyQueue_.push_back(std::move(object));
}

void FrameLoop::finishDestroys() {
  // OnDestroy may destroy more objects; drain until quiet.
  while (!destroyQueue_.empty()) {
    std::vector<std::shared_ptr<SceneObject>> batch;
    batch.swap(destroyQueue_);
    for (auto& object : batch) object->FinishDestroy();
  }
}

void FrameLoop::Reset() {
  invokes_.clear();
  {
    std::lock_guard<std::mutex> lock(mailbox_->mutex_);
    mailbox_->steps_.clear();
  }
  destroyQueue_.clear();
  time_ = 0;
  deltaTime_ = 0;
  frameCount_ = 0;
  timeScale = 1;
}

}  // namespace lumi
