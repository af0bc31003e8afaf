/*
 * Routes key presses and typed text either to the receiver holding the text focus or to the newest
 * live handler of the actions a key maps to. Bindings, key map and focus live in the current
 * session. Owners are held weakly, and nothing here is told of their destruction: dead bindings
 * are dropped when newestLive comes across them, a dead focus holder when Holder is next called,
 * which is why Take, Release and Clear go through Holder before they trust the receiver.
 */
#include "platform/Keys.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/Session.h"

namespace lumi {
namespace {

struct Binding {
  std::weak_ptr<SceneObject> owner;
  // Tells a binding made without an owner from one whose owner has expired; locking the weak
  // pointer gives null in both cases.
  bool owned = false;
  uint64_t seq = 0;
  std::function<void()> handler;
};

struct Focus {
  TextReceiver* receiver = nullptr;
  std::weak_ptr<SceneObject> owner;
  bool owned = false;
  std::function<void(bool)> textInputSwitch;
};

// The session's key bindings, key map and text focus.
struct KeyState {
  std::map<std::string, std::vector<Binding>> bindings;
  uint64_t bindingSeq = 0;
  std::map<Key, std::vector<std::string>> keyMap;
  Focus focus;
};

KeyState& keys() { return Session::Current().state<KeyState>(); }
std::map<std::string, std::vector<Binding>>& bindings() { return keys().bindings; }
uint64_t& bindingSeq() { return keys().bindingSeq; }
std::map<Key, std::vector<std::string>>& keyMap() { return keys().keyMap; }
Focus& focus() { return keys().focus; }

// The newest live binding of an action, dropping dead ones on the way.
Binding* newestLive(const std::string& action) {
  auto it = bindings().find(action);
  if (it == bindings().end()) return nullptr;
  auto& list = it->second;
  // Walking from the back finds the newest first and lets an erase at i leave the unvisited
  // entries in place.
  for (size_t i = list.size(); i-- > 0;) {
    if (list[i].owned) {
      auto owner = list[i].owner.lock();
      if (!owner || owner->destroyed()) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      // An inactive owner only hides its binding, which answers again once the object is active.
      if (!owner->ActiveInHierarchy()) continue;
    }
    return &list[i];
  }
  return nullptr;
}

void switchTextInput(bool on) {
  if (focus().textInputSwitch) focus().textInputSwitch(on);
}

}  // namespace

bool IsEditingKey(Key key) {
  switch (key) {
    case Key::Escape:
    case Key::Return:
    case Key::Tab:
    case Key::Backspace:
    case Key::Delete:
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
    case Key::Home:
    case Key::End:
    case Key::PageUp:
    case Key::PageDown: return true;
    default: return false;
  }
}

void KeyActions::Bind(const std::string& action, SceneObject* owner, std::function<void()> handler) {
  if (!handler) return;
  Binding b;
  b.owned = owner != nullptr;
  if (owner != nullptr) b.owner = owner->weak_from_this();
  b.seq = ++bindingSeq();
  b.handler = std::move(handler);
  bindings()[action].push_back(std::move(b));
}

void KeyActions::Unbind(const std::string& action) { bindings().erase(action); }

bool KeyActions::Trigger(const std::string& action) { return TriggerNewest({action}); }

bool KeyActions::TriggerNewest(const std::vector<std::string>& actions) {
  std::function<void()> handler;
  uint64_t newest = 0;
  for (const auto& action : actions) {
    const Binding* b = newestLive(action);
    // Sequence numbers start at 1 and run across actions, so with bindings 3 and 7 under two
    // names, 7 wins.
    if (b != nullptr && b->seq > newest) {
      newest = b->seq;
      // A copy, because the handler may bind or unbind and so move or destroy the stored function
      // while it runs.
      handler = b->handler;
    }
  }
  if (!handler) return false;
  handler();
  return true;
}

void KeyActions::Reset() { bindings().clear(); }

void KeyMap::Map(Key key, const std::string& action) {
  auto& actions = keyMap()[key];
  if (std::find(actions.begin(), actions.end(), action) == actions.end()) actions.push_back(action);
}

void KeyMap::Unmap(Key key, const std::string& action) {
  auto it = keyMap().find(key);
  if (it == keyMap().end()) return;
  std::erase(it->second, action);
}

std::vector<std::string> KeyMap::ActionsFor(Key key) {
  auto it = keyMap().find(key);
  return it == keyMap().end() ? std::vector<std::string>{} : it->second;
}

void KeyMap::Reset() { keyMap().clear(); }

void TextFocus::Take(TextReceiver* receiver, SceneObject* owner) {
  if (receiver == nullptr) return;
  if (owner != nullptr && owner->destroyed()) return;
  // Asked before the fields change, so a holder whose owner is gone is dropped here and not called
  // below.
  TextReceiver* previous = Holder();
  Focus& f = focus();
  f.receiver = receiver;
  f.owned = owner != nullptr;
  f.owner = owner != nullptr ? owner->weak_from_this() : std::weak_ptr<SceneObject>();
  if (previous == receiver) return;
  if (previous != nullptr) {
    // Between two live holders text input is already on, so the switch is not told again.
    previous->OnFocusLost();
  } else {
    switchTextInput(true);
  }
}

void TextFocus::Release(TextReceiver* receiver) {
  if (receiver == nullptr || Holder() != receiver) return;
  focus().receiver = nullptr;
  focus().owner.reset();
  switchTextInput(false);
}

void TextFocus::Clear() {
  TextReceiver* holder = Holder();
  if (holder == nullptr) return;
  // The focus is emptied before the holder hears of it, so a Take made inside OnFocusLost is kept.
  focus().receiver = nullptr;
  focus().owner.reset();
  switchTextInput(false);
  holder->OnFocusLost();
}

TextReceiver* TextFocus::Holder() {
  Focus& f = focus();
  if (f.receiver == nullptr) return nullptr;
  if (f.owned) {
    auto owner = f.owner.lock();
    if (!owner || owner->destroyed()) {
      // The receiver may be gone with its owner: nobody is told.
      f.receiver = nullptr;
      f.owner.reset();
      switchTextInput(false);
      return nullptr;
    }
  }
  return f.receiver;
}

void TextFocus::SetSwitch(std::function<void(bool on)> textInputSwitch) {
  focus().textInputSwitch = std::move(textInputSwitch);
  // A switch installed late learns the present state at once.
  switchTextInput(Holder() != nullptr);
}

void TextFocus::Reset() {
  focus().receiver = nullptr;
  focus().owner.reset();
  switchTextInput(false);
}

bool KeyInput::Press(Key key, bool repeat) {
  if (TextReceiver* holder = TextFocus::Holder()) {
    if (IsEditingKey(key)) holder->OnEditingKey(key);
    // Letters are taken too, so no action fires; their text comes separately through Type.
    return true;
  }
  if (repeat || key == Key::None) return false;
  return KeyActions::TriggerNewest(KeyMap::ActionsFor(key));
}

bool KeyInput::Type(const std::string& utf8) {
  TextReceiver* holder = TextFocus::Holder();
  if (holder == nullptr || utf8.empty()) return false;
  holder->OnTextInput(utf8);
  return true;
}

}  // namespace lumi
