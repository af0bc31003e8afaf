#include "app/InputRouter.h"

#include "platform/PointerInput.h"

namespace lumi::app {

void InputRouter::SetScreen(int widthPixels, int heightPixels, float pixelsPerPoint) {
  width_ = widthPixels > 0 ? widthPixels : 1;
  height_ = heightPixels > 0 ? heightPixels : 1;
  scale_ = pixelsPerPoint > 0 ? pixelsPerPoint : 1;
}

const char* InputRouter::ActionForKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_f: return KeyActions::FOLD;
    case SDLK_c: return KeyActions::CHECK_CALL;
    case SDLK_r: return KeyActions::RAISE;
    case SDLK_n: return KeyActions::NEXT_HAND;
    case SDLK_ESCAPE: return KeyActions::LEAVE;
    default: return nullptr;
  }
}

InputRouter::Result InputRouter::Handle(const SDL_Event& e) {
  PointerInput& pointer = PointerInput::Main();
  const auto points = [this](int x, int y) { return Vec2{static_cast<float>(x) * scale_, static_cast<float>(y) * scale_}; };
  switch (e.type) {
    case SDL_QUIT: return Result::Quit;
    case SDL_WINDOWEVENT:
      return e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ? Result::Resized : Result::Ignored;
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
      const Vec2 p{e.tfinger.x * static_cast<float>(width_), e.tfinger.y * static_cast<float>(height_)};
      // Pointer 0 is the mouse; fingers count from 1.
      const int id = static_cast<int>(e.tfinger.fingerId & 0x7FFFFFFF) + 1;
      if (e.type == SDL_FINGERDOWN) pointer.Press(p, id);
      if (e.type == SDL_FINGERMOTION) pointer.Move(p, id);
      if (e.type == SDL_FINGERUP) pointer.Release(p, id);
      return Result::Handled;
    }
    case SDL_KEYDOWN: {
      if (e.key.repeat != 0) return Result::Ignored;
      const char* action = ActionForKey(e.key.keysym.sym);
      if (action == nullptr) return Result::Ignored;
      // Esc with nothing to leave closes the window, as a desktop player expects.
      if (!KeyActions::Trigger(action) && e.key.keysym.sym == SDLK_ESCAPE) return Result::Quit;
      return Result::Handled;
    }
    default: return Result::Ignored;
  }
}

}  // namespace lumi::app
