#pragma once
// The terminal itself, through curses: colours for the styles, keys in,
// a TextGrid out, and the terminal's size as it changes.
#include <string>

#include "terminal/TextGrid.h"

namespace lumi::terminal {

class CursesScreen {
 public:
  // Takes the terminal over (alternate screen, no echo, keypad keys).
  CursesScreen();
  // Gives it back as it was.
  ~CursesScreen();
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  // The next key in the codes of TerminalGame (keys::*), waiting at most
  // milliseconds; -1 when none came.
  int nextKey(int milliseconds);
  int cols() const;
  int rows() const;
  void draw(const TextGrid& grid);

 private:
  bool inputEnded() const;
};

}  // namespace lumi::terminal
