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
#include <vector>

#include "engine/TableHooks.h"
#include "platform/SceneId.h"
#include "terminal/TextGrid.h"

namespace lumi {
class Game;
class SceneObject;
}  // namespace lumi

namespace lumi::terminal {

class TerminalPresentation;
class Page;

// Keys beyond the printable ones.
namespace keys {
constexpr int Enter = '\n';
constexpr int Escape = 27;
constexpr int Backspace = 127;
constexpr int Up = 0x10001;
constexpr int Down = 0x10002;
// Standard input is at its end: no key will come again.
constexpr int EndOfInput = 0x10003;
}  // namespace keys

class TerminalGame {
 public:
  // The scene under the terminal's own lobby, so that the game's screens
  // opened over it (the cashier) and reloads have one to go back to.
  static constexpr SceneId LOBBY_SCENE{"TerminalLobby"};
  static void EnsureLobbyScene();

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
  // The screen over the lobby or the table; null when none is.
  Page* page() const { return pages_.empty() ? nullptr : pages_.back().get(); }
  Game* game() const { return game_; }
  const std::string& notice() const { return notice_; }
  // A message over every screen until Enter.
  void showAlert(const std::string& text) { alerts_.push_back(text); }
  // A line for the lobby until something else is said there.
  void setNotice(const std::string& text) { notice_ = text; }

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
  void openPage(std::unique_ptr<Page> page);
  void takeAction();
  bool heroToAct() const;
  void forgetRaiseOutOfTurn();
  void renderLobby(TextGrid& g) const;
  // The tournament edition's lobby (TerminalTournament.cpp).
  void showTournamentLobby();
  TableHost& tableHost() const;
  static void refreshTournamentPlace();
  void tournamentKey(int code);
  void renderTournamentLobby(TextGrid& g) const;
  // The stats bar's lines: place, blinds, average, next rise (or its call to play).
  static std::vector<std::string> tournamentBar();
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
  // A table replaced by the tournament's next: the new one opens once the
  // old one has gone, at the end of the frame, as a scene change would.
  bool reopen_ = false;
  TableHost* previousTournamentHost_ = nullptr;
  bool quit_ = false;
  int selected_ = 1;
  std::string notice_;
  std::deque<std::string> alerts_;
  // Screens over the lobby or the table, the one on show last.
  std::vector<std::unique_ptr<Page>> pages_;
  // The hero's staged raise: the total her bet will be; 0 for none.
  int raiseTo_ = 0;
  // After A: digits type the total to raise to.
  bool typing_ = false;
  std::string typed_;
};

}  // namespace lumi::terminal
