#pragma once
// The desktop stand-in for the phone: a portrait window, the frame loop fed
// with measured frame times, the scene drawn every frame, mouse and touch as
// the finger, keys as mapped actions or typed text, sounds through
// SDL2_mixer. Offscreen runs (screenshots, the benchmark) use SDL's offscreen
// video driver and the software renderer, so they need no display.
#include <string>

#include "app/Options.h"

namespace lumi::app {

// Where the game plays: a window (on a display, or offscreen for pictures)
// or the terminal, and the reason in a few words.
struct FrontEndChoice {
  bool terminal = false;
  bool possible = true;  // false: neither a display nor a terminal to play in
  std::string reason;
  // The window was asked for by a display that did not answer: the reason
  // is for the player, not only for --which-front-end.
  bool fallback = false;
};
FrontEndChoice ChooseFrontEnd(const Options& options);

// Runs the game with the parsed options; returns the process's exit code.
int RunFrontEnd(const Options& options);

}  // namespace lumi::app
