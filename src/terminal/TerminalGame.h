#pragma once
// The game for a terminal: the lobby's list of tables and the table itself,
// on the same engine, bots, roster, bankroll and preferences as the window.
// It is told keys and frames and draws itself into a TextGrid; the curses
// front end only copies that grid to the screen.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/TableHooks.h"
#include "terminal/TextGrid.h"

namespace lumi {
class Game;
class SceneObject;
}  // namespace lumi

namespace lumi::terminal {

class TerminalPresentation;

// Keys beyond the printable ones.
namespace keys {
constexpr int Enter = '\n';
constexpr int Escape = 27;
constexpr int Backspace = 127;
constexpr int Up = 0x10001;
constexpr int Down = 0x10002;
}  // namespace keys

class TerminalGame {
 public:
  // The smallest terminal the table fits in.
  static constexpr int MIN_COLS = 80, MIN_ROWS = 24;

  // lobby: the bankroll and cookies that pay for the tables.
  explicit TerminalGame(TableHost& lobby);
  ~TerminalGame();
  TerminalGame(const TerminalGame&) = delete;
  TerminalGame& operator=(const TerminalGame&) = delete;

  // Sits down at a table through the engine's own opening (buy-in charged);
  // false, with the reason in the notice, when it does not open.
  bool sitDown(int table);
  void key(int code);
  // Runs one frame of the game's frame loop.
  void frame(float dt);
  TextGrid render(int cols, int rows) const;
  bool quitRequested() const { return quit_; }
  bool atTable() const { return game_ != nullptr; }
  Game* game() const { return game_; }
  const std::string& notice() const { return notice_; }
  // A message in the terminal's alert, after those already waiting.
  void showAlert(const std::string& text) { alerts_.push_back(text); }

  // The lobby's bankroll as it should read now (the lobby may add to it when
  // chips come back from a table).
  std::function<int64_t()> bankroll;
  // The hero left a table: the lobby takes back what she left with, and
  // says how much that was.
  std::function<int64_t()> tableLeft;
  // The lobby's list is shown again after a table (chips come back here).
  std::function<void()> lobbyShown;

 private:
  class Host;
  void openTable();
  void closeTable();
  void tableKey(int code);
  void lobbyKey(int code);
  // What a press of the table's action would put in now to raise to total.
  void stageRaiseTo(int total);
  void clearRaise();
  void renderLobby(TextGrid& g) const;
  void renderTable(TextGrid& g) const;
  void renderAlert(TextGrid& g) const;
  std::string helpLine() const;
  std::string money(int64_t chips) const;

  TableHost& lobby_;
  std::unique_ptr<Host> host_;
  SceneObject* root_ = nullptr;
  TerminalPresentation* view_ = nullptr;
  Game* game_ = nullptr;
  bool closing_ = false;
  bool quit_ = false;
  int selected_ = 1;
  std::string notice_;
  std::deque<std::string> alerts_;
  // The hero's staged raise: the total her bet will be; 0 for none.
  int raiseTo_ = 0;
  std::string typed_;
};

}  // namespace lumi::terminal
