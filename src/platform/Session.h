#pragma once
// One running game. What the game would otherwise keep in statics lives in
// the session: each library gathers its state in a struct of its own, with
// the starting values as member initialisers, and reaches it through
// Session::Current().state<T>(). A new session starts every one of them
// afresh, so a test resets the world by making a session of its own, and
// the starting values are written once, where the state is declared.
//
// Services that need arguments to be built (the preferences, the wallet,
// the league client...) are handed to the session by whoever starts the game
// (provide), and read back by the libraries that use them (service).
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace lumi {

class Session {
 public:
  // Teardown order, lower first: what holds scene objects goes before the
  // scenes, and the scenes (whose components let go of state as they are
  // destroyed) before the rest. A state struct picks its order with a
  // `static constexpr int TEARDOWN`; STATE is the default.
  // The services the states use (the preference store, the clock, the data
  // folder) go last, so a state may still save on its way out.
  static constexpr int BEFORE_SCENES = -1;
  static constexpr int SCENES = 0;
  static constexpr int STATE = 10;
  static constexpr int SERVICES = 20;

  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The running game's session. There is always one: a process-wide session
  // made on first use, so a tool or a bare test needs no set-up.
  static Session& Current();

  // The library state T, default-constructed on first use.
  template <class T>
  T& state() {
    static_assert(std::is_default_constructible_v<T>, "a session state starts from its member initialisers");
    const std::size_t index = slotOf<T>();
    if (void* p = slots_[index].load(std::memory_order_acquire)) return *static_cast<T*>(p);
    return *static_cast<T*>(create(index, teardownOf<T>(), [] { return erase(new T()); }));
  }

  // True when T was made in this session (tests; shutdown paths that should
  // not create what they are about to throw away).
  template <class T>
  bool has() const {
    return slots_[slotOf<T>()].load(std::memory_order_acquire) != nullptr;
  }

  // A service built by the caller; replaces one provided before (which is
  // destroyed). Returns the service.
  template <class T>
  T& provide(std::unique_ptr<T> service) {
    const std::size_t index = slotOf<T>();
    Erased e{service.release(), [](void* p) { delete static_cast<T*>(p); }};
    return *static_cast<T*>(replace(index, teardownOf<T>(), e));
  }
  // The service of type T, or null when nobody provided it.
  template <class T>
  T* service() const {
    return static_cast<T*>(slots_[slotOf<T>()].load(std::memory_order_acquire));
  }

  // Destroys every state of the given teardown order.
  void endStates(int order);
  // The game starts over under the same services: every state ends, in
  // teardown order, and the services (the preference store, the clock, the
  // data folder...) stay. Tests use it to restart the game within a case.
  void restart();
  // Destroys every state, by teardown order and, within one order, newest
  // first. States made while others are torn down are torn down too.
  void endAll();
  // The teardown orders of the states alive now, ascending.
  std::vector<int> liveOrders() const;

 private:
  static constexpr std::size_t MAX_SLOTS = 256;

  struct Erased {
    void* object;
    void (*destroy)(void*);
  };
  struct Entry {
    std::size_t index;
    int order;
    long sequence;
    void (*destroy)(void*);
  };

  template <class T>
  static Erased erase(T* object) {
    return Erased{object, [](void* p) { delete static_cast<T*>(p); }};
  }
  template <class T>
  static constexpr int teardownOf() {
    if constexpr (requires { T::TEARDOWN; }) {
      return T::TEARDOWN;
    } else {
      return STATE;
    }
  }
  // Each type gets a slot number the first time any session asks for it.
  template <class T>
  static std::size_t slotOf() {
    static const std::size_t index = nextSlot();
    return index;
  }
  static std::size_t nextSlot();

  void* create(std::size_t index, int order, Erased (*make)());
  void* replace(std::size_t index, int order, Erased made);
  void endWhere(bool (*pick)(int order, int wanted), int wanted);

  std::atomic<void*> slots_[MAX_SLOTS] = {};
  mutable std::recursive_mutex mutex_;
  std::vector<Entry> entries_;
  long sequence_ = 0;
};

// A fresh session, current for the life of this object; the one current
// before comes back after. Tests make one per case; the game makes one in main.
class ScopedSession {
 public:
  ScopedSession();
  ~ScopedSession();
  ScopedSession(const ScopedSession&) = delete;
  ScopedSession& operator=(const ScopedSession&) = delete;
  Session& session() { return *session_; }

 private:
  std::unique_ptr<Session> session_;
  Session* previous_;
};

}  // namespace lumi
