#pragma once
// SDL's events as the game's input: the left mouse button and fingers are
// the pointer (the mouse events SDL makes up from touches are dropped, since
// the finger events carry them); keys and typed text go to KeyInput, which
// hands them to the text focus or to the actions the screens mapped.
#include <SDL.h>

#include "platform/Keys.h"

namespace lumi::app {

class InputRouter {
 public:
  enum class Result { Ignored, Handled, Resized, Quit };

  // The drawing surface in pixels and its pixels per window point (mouse
  // positions come in points, fingers in fractions of the window).
  void SetScreen(int widthPixels, int heightPixels, float pixelsPerPoint);
  Result Handle(const SDL_Event& event);

  // The platform's name of an SDL key; Key::None for keys the game has no use for.
  static Key KeyFor(SDL_Keycode key);
  // SDL's text events run while something holds the text focus, and only then.
  static void FollowTextFocus();

 private:
  int width_ = 1, height_ = 1;
  float scale_ = 1;
};

}  // namespace lumi::app
