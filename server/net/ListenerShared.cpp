#include "net/ListenerShared.h"

namespace lumi::server {

std::shared_ptr<Sheddable> SheddingQueue::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t kind = 0; kind < lists_.size(); ++kind) {
    auto& list = lists_[kind];
    for (auto it = list.begin(); it != list.end();) {
      Sheddable* c = *it;
      // A connection whose frame has arrived but is not read yet is no idle
      // one: an honest player's request in flight stays.
      if (kind == AWAITING_FRAME && c->bytesWaiting()) {
        ++it;
        continue;
      }
      it = list.erase(it);
      c->place_.kind = NONE;
      // Null when it is already on its way out; its destructor waits on this lock.
      if (auto alive = c->keepAlive()) {
        c->place_.taken = true;
        return alive;
      }
    }
  }
  return nullptr;
}

}  // namespace lumi::server
