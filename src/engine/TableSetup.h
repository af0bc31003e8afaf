#pragma once
// Everything a table opens with: who plays the computer seats, the
// tournament it belongs to, who sits where with how many chips, where the
// characters come from, the lobby around it and what leaving does. The
// lobby, a tournament, a tool or a test fills one in and hands it to
// Game::OpenTable, which completes the seats of a cash table; the table
// scene and Game are built from it.
#include <array>
#include <functional>
#include <memory>
#include <string>

namespace lumi {

class OpponentBot;
class TableHost;
class TournamentLink;

// Who sits in a seat. Seat 0 is the hero (only the stack counts).
struct SeatSetup {
  bool occupied = false;
  int stack = 0;
  // The character's roster index, its name and its portrait; -1 for none.
  int character = -1;
  std::string name;
  std::string picture;
};

// Where a cash table's characters come from: a random character for a
// table number, and its portrait and name.
struct TableRoster {
  std::function<int(int tableNum)> RandomOpponentIndex;
  std::function<std::string(int index)> ReturnSprite;
  std::function<std::string(int index)> ReturnName;
};

struct TableSetup {
  static constexpr int SEATS = 6;

  // Makes the bot of the computer seats; empty gives the fixed-vector bot.
  std::function<std::unique_ptr<OpponentBot>()> makeBot;
  // The tournament the table belongs to, which then fills the seats; none
  // for a cash table.
  TournamentLink* tournament = nullptr;
  std::array<SeatSetup, SEATS> seats{};
  TableRoster roster;
  // The lobby: bankroll, cookies, ads, league name, the scene change.
  TableHost* host = nullptr;
  // What leaving does; empty closes the screen (pops the scene stack).
  std::function<void()> onClose;
  // Where the hands played go as hand history: a folder of daily files, or
  // one file; both empty keeps none.
  std::string handHistoryFolder;
  std::string handHistoryFile;

  // The stacks every seat starts with, the hero's first.
  std::array<int, SEATS> stacks() const {
    std::array<int, SEATS> out{};
    for (int s = 0; s < SEATS; ++s) out[static_cast<size_t>(s)] = seats[static_cast<size_t>(s)].stack;
    return out;
  }
  // Seats given stacks, occupied where a stack is above 0 (tests, tools).
  void seatStacks(const std::array<int, SEATS>& chips) {
    for (int s = 0; s < SEATS; ++s) {
      SeatSetup& seat = seats[static_cast<size_t>(s)];
      seat.stack = chips[static_cast<size_t>(s)];
      seat.occupied = s == 0 || seat.stack > 0;
    }
  }
};

}  // namespace lumi
