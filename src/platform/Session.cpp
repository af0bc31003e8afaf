/*
 * Owns one object per kind of state, each in a numbered slot, and destroys them in a set order.
 * Slots are read atomically, while changes to them and to the entry list happen under a recursive
 * mutex. An entry remembers the order, sequence and destroy function that endWhere needs to pick
 * and end its object. ScopedSession puts a session of its own in front of the current one for as
 * long as it lives.
 */
#include "platform/Session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace lumi {
namespace {

std::atomic<Session*> current{nullptr};
std::atomic<std::size_t> slotsGiven{0};

}  // namespace

Session::Session() = default;

Session::~Session() { endAll(); }

Session& Session::Current() {
  if (Session* s = current.load(std::memory_order_acquire)) return *s;
  // Never destroyed: threads and static destructors may still reach it at exit.
  static Session* const process = new Session();
  Session* expected = nullptr;
  // Installs the process session only if none is current; if another thread got there first, the
  // reload below returns that one.
  current.compare_exchange_strong(expected, process);
  return *current.load(std::memory_order_acquire);
}

std::size_t Session::nextSlot() {
  const std::size_t index = slotsGiven.fetch_add(1);
  if (index >= MAX_SLOTS) {
    std::fprintf(stderr, "Session: more than %zu kinds of state\n", MAX_SLOTS);
    std::abort();
  }
  return index;
}

void* Session::create(std::size_t index, int order, Erased (*make)()) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (void* p = slots_[index].load(std::memory_order_acquire)) return p;
  // A constructor may reach other states of this session: the mutex is
  // recursive, and the slot is filled only once the object is whole.
  Erased made = make();
  // make() may have filled this very slot through the recursive lock; the first object wins, so
  // pointers already handed out stay valid.
  if (void* p = slots_[index].load(std::memory_order_acquire)) {
    made.destroy(made.object);
    return p;
  }
  // The sequence is taken after make(), so states the constructor reached have lower numbers and,
  // within the same order, outlive this one.
  entries_.push_back(Entry{index, order, sequence_++, made.destroy});
  slots_[index].store(made.object, std::memory_order_release);
  return made.object;
}

void* Session::replace(std::size_t index, int order, Erased made) {
  void* old = nullptr;
  void (*oldDestroy)(void*) = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    old = slots_[index].load(std::memory_order_acquire);
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.index == index; });
    if (it != entries_.end()) {
      oldDestroy = it->destroy;
      entries_.erase(it);
    }
    entries_.push_back(Entry{index, order, sequence_++, made.destroy});
    slots_[index].store(made.object, std::memory_order_release);
  }
  // Destroyed after the swap and outside the lock, so a destructor that looks up this state finds
  // the new object.
  if (old != nullptr && oldDestroy != nullptr) oldDestroy(old);
  return made.object;
}

// Ends the lowest order first and, within an order, the newest first: order/sequence pairs 1/3,
// 2/7 and 1/5 go as 1/5, 1/3, 2/7. It searches afresh each round because a destructor may add or
// remove entries.
void Session::endWhere(bool (*pick)(int order, int wanted), int wanted) {
  for (;;) {
    void* object = nullptr;
    void (*destroy)(void*) = nullptr;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      auto chosen = entries_.end();
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (!pick(it->order, wanted)) continue;
        if (chosen == entries_.end() || it->order < chosen->order ||
            (it->order == chosen->order && it->sequence > chosen->sequence)) {
          chosen = it;
        }
      }
      if (chosen == entries_.end()) return;
      // Emptied before the destroy call, so nobody is handed a dying object; a state remade
      // meanwhile gets its own entry and a later round ends it if it matches.
      object = slots_[chosen->index].exchange(nullptr, std::memory_order_acq_rel);
      destroy = chosen->destroy;
      entries_.erase(chosen);
    }
    // Outside the lock: a destructor may reach (and even remake) other states.
    if (object != nullptr) destroy(object);
  }
}

void Session::endStates(int order) {
  endWhere([](int o, int wanted) { return o == wanted; }, order);
}

void Session::restart() {
  endWhere([](int o, int) { return o < SERVICES; }, 0);
}

void Session::endAll() {
  endWhere([](int, int) { return true; }, 0);
}

std::vector<int> Session::liveOrders() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<int> orders;
  for (const auto& e : entries_) orders.push_back(e.order);
  std::sort(orders.begin(), orders.end());
  orders.erase(std::unique(orders.begin(), orders.end()), orders.end());
  return orders;
}

ScopedSession::ScopedSession()
    : session_(std::make_unique<Session>()), previous_(&Session::Current()) {
  current.store(session_.get(), std::memory_order_release);
}

// Scopes must end in reverse order of creation, since previous_ is a plain pointer to the session
// put back here.
ScopedSession::~ScopedSession() {
  // Torn down while still current, so what its states reach on the way out
  // is their own session's.
  session_->endAll();
  current.store(previous_, std::memory_order_release);
}

}  // namespace lumi
