#pragma once
// The hardware keyboard. Keys are named by what they are, not by any
// platform's codes; the front end translates. A key either goes to the
// holder of the text focus (a text box being typed into) or triggers the
// named actions that screens map it to and bind handlers for.
#include <functional>
#include <string>
#include <vector>

#include "platform/SceneObject.h"

namespace lumi {

enum class Key {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Space, Escape, Return, Tab, Backspace, Delete, Left, Right, Up, Down, Home, End, PageUp, PageDown,
};

// Keys that edit or move through text; they go to a text focus holder.
bool IsEditingKey(Key key);

// Named actions ("fold", "back"...) with handlers bound by screens.
class KeyActions {
 public:
  // The handler lives as long as its owner object (null owner: until Unbind).
  static void Bind(const std::string& action, SceneObject* owner, std::function<void()> handler);
  static void Unbind(const std::string& action);
  // Runs the newest live handler of the action; false when there is none.
  static bool Trigger(const std::string& action);
  // Runs the newest live handler of any of the actions: the screen on top
  // answers even when the screens below use the same key for another action.
  static bool TriggerNewest(const std::vector<std::string>& actions);
  static void Reset();
};

// Which actions a key triggers. The screen libraries map their own keys.
class KeyMap {
 public:
  // Mapping the same pair again changes nothing.
  static void Map(Key key, const std::string& action);
  static void Unmap(Key key, const std::string& action);
  static std::vector<std::string> ActionsFor(Key key);
  static void Reset();
};

// What a text box implements to be typed into.
class TextReceiver {
 public:
  virtual ~TextReceiver() = default;
  // Typed text, UTF-8; one character or a composed run of them.
  virtual void OnTextInput(const std::string& utf8) = 0;
  // An editing key (IsEditingKey), held keys repeating.
  virtual void OnEditingKey(Key key) = 0;
  // Another receiver took the focus, or it was cleared.
  virtual void OnFocusLost() {}
};

// At most one receiver holds the text focus. While one does, typed text and
// editing keys go to it and no key triggers an action. The focus belongs to
// an owner object and goes when that object is destroyed (the receiver must
// live as long as its owner).
class TextFocus {
 public:
  // Takes the focus; the previous holder, if another, hears OnFocusLost.
  static void Take(TextReceiver* receiver, SceneObject* owner);
  // Gives the focus up if this receiver holds it (no OnFocusLost).
  static void Release(TextReceiver* receiver);
  // Drops the focus, telling the holder.
  static void Clear();
  // The holder, or null; a holder whose owner is gone is dropped here.
  static TextReceiver* Holder();
  static bool Active() { return Holder() != nullptr; }

  // Told true when some receiver takes the focus and false when none holds it
  // any more: the front end starts and stops the system's text input.
  static void SetSwitch(std::function<void(bool on)> textInputSwitch);
  // Once a frame (the front end's input pump): notices a destroyed owner.
  static void Check() { Holder(); }
  static void Reset();
};

// Where the front end delivers the keyboard.
class KeyInput {
 public:
  // A key went down; repeat when it is held and the system repeats it. With a
  // text focus every key is taken (editing keys handed to the holder);
  // otherwise the key's actions run, once per press. True when taken.
  static bool Press(Key key, bool repeat = false);
  // Typed text; true when a holder took it.
  static bool Type(const std::string& utf8);
};

}  // namespace lumi
