#include "terminal/CursesScreen.h"

#include <ncursesw/curses.h>

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>

#include "terminal/TerminalGame.h"

namespace lumi::terminal {
namespace {

// Curses reserves pair 0 for the terminal's default colours, so the first style starts at pair 1.
short pairFor(Style style) { return static_cast<short>(static_cast<int>(style) + 1); }

attr_t attributesFor(Style style) {
  switch (style) {
    case Style::Bold:
    case Style::Title:
    case Style::Win:
    case Style::RedCard:
    case Style::BlackCard:
      return A_BOLD;
    case Style::Dim:
      return A_DIM;
    case Style::Turn:
      return A_BOLD | A_REVERSE;
    default:
      return A_NORMAL;
  }
}

}  // namespace

CursesScreen::CursesScreen() {
  // Must run before initscr, or curses would not know the terminal's encoding and the suit glyphs
  // would come out garbled.
  std::setlocale(LC_ALL, "");
  // Esc is a key of its own here, not the start of a sequence to wait for.
  set_escdelay(25);
  initscr();
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  curs_set(0);
  if (has_colors()) {
    start_color();
    // Makes -1 in the pairs below mean the terminal's own foreground or background.
    use_default_colors();
    const struct {
      Style style;
      short fg, bg;
    } colours[] = {{Style::Normal, -1, -1},         {Style::Dim, -1, -1},           {Style::Bold, -1, -1},
                   {Style::Title, COLOR_YELLOW, -1}, {Style::Felt, COLOR_GREEN, -1},  {Style::RedCard, COLOR_RED, COLOR_WHITE},
                   {Style::BlackCard, COLOR_BLACK, COLOR_WHITE}, {Style::CardBack, COLOR_WHITE, COLOR_BLUE},
                   {Style::Turn, COLOR_YELLOW, -1},  {Style::Alert, COLOR_WHITE, COLOR_BLUE},
                   {Style::Key, COLOR_CYAN, -1},     {Style::Win, COLOR_YELLOW, -1}};
    for (const auto& c : colours) init_pair(pairFor(c.style), c.fg, c.bg);
  }
}

CursesScreen::~CursesScreen() { endwin(); }

int CursesScreen::nextKey(int milliseconds) {
  timeout(milliseconds);
  const int c = getch();
  switch (c) {
    case ERR: return inputEnded() ? keys::EndOfInput : -1;
    case KEY_UP: return keys::Up;
    case KEY_DOWN: return keys::Down;
    case KEY_ENTER:
    case '\r':
    case '\n': return keys::Enter;
    case KEY_BACKSPACE:
    case 8:
    case 127: return keys::Backspace;
    case 27: return keys::Escape;
    case KEY_RESIZE: return -1;
    default: return c >= 32 && c < 127 ? c : -1;
  }
}

// No key came: either none was typed, or there is nothing left to read
// (a file or pipe at its end, a terminal hung up).
bool CursesScreen::inputEnded() const {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (poll(&in, 1, 0) <= 0) return false;
  if (isatty(STDIN_FILENO) != 0) return (in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  // A file or a pipe: a read tells its end from a key that just came.
  unsigned char c = 0;
  const ssize_t n = read(STDIN_FILENO, &c, 1);
  if (n == 1) ungetch(c);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
}

int CursesScreen::cols() const { return COLS; }
int CursesScreen::rows() const { return LINES; }

void CursesScreen::draw(const TextGrid& grid) {
  erase();
  // Bounded by both sizes, as the window may change after the grid was rendered.
  for (int y = 0; y < grid.rows() && y < LINES; ++y) {
    for (int x = 0; x < grid.cols() && x < COLS; ++x) {
      const Cell& cell = grid.at(x, y);
      // The last cell of the screen cannot be written without scrolling.
      if (y == LINES - 1 && x == COLS - 1) continue;
      const attr_t a = attributesFor(cell.style) | (has_colors() ? COLOR_PAIR(pairFor(cell.style)) : A_NORMAL);
      attrset(a);
      mvaddstr(y, x, cell.glyph.c_str());
    }
  }
  attrset(A_NORMAL);
  refresh();
}

}  // namespace lumi::terminal
