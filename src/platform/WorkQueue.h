#pragma once
// The engine's one way of waiting. Each of the table's three queues (turn,
// card, chip) plays its items in order: a pause, a sound, a callback. A
// callback runs only after everything queued before it has played, on a later
// frame, never inside the call that queued it. Callbacks get one text argument.
#include <functional>
#include <string>

namespace lumi {

class WorkQueue {
 public:
  using Callback = std::function<void(const std::string&)>;
  virtual ~WorkQueue() = default;
  // A pause; 0 seconds adds nothing.
  virtual void AddDelay(float seconds) = 0;
  // A table sound, played when the queue reaches it.
  virtual void AddSound(const std::string& name) = 0;
  virtual void AddEndMethod(Callback callback, const std::string& argument = "") = 0;
  // True when nothing is queued.
  virtual bool Idle() const = 0;
};

}  // namespace lumi
