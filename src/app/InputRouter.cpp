/*
 * Sorts SDL events into pointer calls, focus changes, key presses and typed text, and answers with
 * a Result that tells the caller whether to quit or measure the window again. Mouse and finger
 * positions both end up in pixels of the drawing surface, using the size and scale from the last
 * SetScreen, so that call has to follow a resize before further positions are handled. The text
 * focus separately switches SDL's text events on and off.
 */
#include "app/InputRouter.h"

#include "platform/AppFocus.h"
#include "platform/PointerInput.h"

namespace lumi::app {

// A size or scale of zero or less becomes 1, so that no position is multiplied down to 0 or
// mirrored.
void InputRouter::SetScreen(int widthPixels, int heightPixels, float pixelsPerPoint) {
  width_ = widthPixels > 0 ? widthPixels : 1;
  height_ = heightPixels > 0 ? heightPixels : 1;
  scale_ = pixelsPerPoint > 0 ? pixelsPerPoint : 1;
}

Key InputRouter::KeyFor(SDL_Keycode key) {
  // SDL's letter keys are consecutive ASCII codes, so SDLK_c gives Key::A + 2; the letters and
  // digits of Key must stay consecutive and in order for this arithmetic to hold.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Digit0) + (key - SDLK_0));
  switch (key) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    default: return Key::None;
  }
}

void InputRouter::FollowTextFocus() {
  // SDL starts text input by itself on desktops; it waits for a focus here.
  TextFocus::SetSwitch([](bool on) {
    if (on) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  });
}

InputRouter::Result InputRouter::Handle(const SDL_Event& e) {
  PointerInput& pointer = PointerInput::Main();
  // Window points to pixels: at scale 2 a click at (100, 50) becomes (200, 100).
  const auto points = [this](int x, int y) { return Vec2{static_cast<float>(x) * scale_, static_cast<float>(y) * scale_}; };
  switch (e.type) {
    case SDL_QUIT: return Result::Quit;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        AppFocus::Changed(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
        return Result::Handled;
      }
      // SDL sends SIZE_CHANGED for a resize by the user or by the program; RESIZED only follows
      // it, so answering both would measure twice.
      return e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ? Result::Resized : Result::Ignored;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      AppFocus::Changed(e.type == SDL_APP_DIDENTERFOREGROUND);
      return Result::Handled;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return Result::Ignored;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        pointer.Press(points(e.button.x, e.button.y));
      } else {
        pointer.Release(points(e.button.x, e.button.y));
      }
      return Result::Handled;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return Result::Ignored;
      pointer.Move(points(e.motion.x, e.motion.y));
      return Result::Handled;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // SDL gives finger positions as fractions of the window, so x 0.5 on a surface 1080 wide is
      // pixel 540; scale_ plays no part.
      const Vec2 p{e.tfinger.x * static_cast<float>(width_), e.tfinger.y * static_cast<float>(height_)};
      // Pointer 0 is the mouse; fingers count from 1.
      const int id = static_cast<int>(e.tfinger.fingerId & 0x7FFFFFFF) + 1;
      if (e.type == SDL_FINGERDOWN) pointer.Press(p, id);
      if (e.type == SDL_FINGERMOTION) pointer.Move(p, id);
      if (e.type == SDL_FINGERUP) pointer.Release(p, id);
      return Result::Handled;
    }
    case SDL_KEYDOWN: {
      const Key key = KeyFor(e.key.keysym.sym);
      const bool repeat = e.key.repeat != 0;
      // Esc with nothing to close does nothing: the game quits only when its
      // window is closed, never on a key pressed once too often.
      return KeyInput::Press(key, repeat) ? Result::Handled : Result::Ignored;
    }
    case SDL_TEXTINPUT: return KeyInput::Type(e.text.text) ? Result::Handled : Result::Ignored;
    default: return Result::Ignored;
  }
}

}  // namespace lumi::app
