#pragma once
// SDL's events as the game's input: the left mouse button and fingers are
// the pointer (the mouse events SDL makes up from touches are dropped, since
// the finger events carry them), keys are named actions for the screens.
#include <SDL.h>

namespace lumi::app {

class InputRouter {
 public:
  enum class Result { Ignored, Handled, Resized, Quit };

  // The drawing surface in pixels and its pixels per window point (mouse
  // positions come in points, fingers in fractions of the window).
  void SetScreen(int widthPixels, int heightPixels, float pixelsPerPoint);
  Result Handle(const SDL_Event& event);

  // F fold, C check or call, R raise, N next hand, Esc leave; null otherwise.
  static const char* ActionForKey(SDL_Keycode key);

 private:
  int width_ = 1, height_ = 1;
  float scale_ = 1;
};

}  // namespace lumi::app
