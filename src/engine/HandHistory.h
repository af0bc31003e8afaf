#pragma once
// A played hand as the hand-history text that poker tracking software
// imports: header, seats and stacks, posts, hole cards, each street's actions
// with their amounts, the board, the showdown, every pot's winners and the
// summary. The same record is written by the tables and read back by the
// review screens (the history checker has a reader of its own).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumi::history {

enum class Street { Preflop = 0, Flop, Turn, River, Showdown };

struct Action {
  enum class Kind {
    SmallBlind,
    BigBlind,
    Ante,
    Fold,
    Check,
    Call,
    Bet,
    Raise,     // amount: the raise over the level; to: the total bet
    Uncalled,  // the uncalled part of a bet goes back
    Show,      // cards: the two shown; text: the hand's name
    Collect,   // amount from pot (0 main, 1.. side pots; -1 the only pot)
  };
  Street street = Street::Preflop;
  std::string player;
  Kind kind = Kind::Fold;
  int64_t amount = 0;
  int64_t to = 0;
  bool allIn = false;
  std::array<std::string, 2> cards;
  std::string text;
  int pot = -1;
};

struct Seat {
  int number = 0;  // 1 to 6
  std::string name;
  int64_t stack = 0;
};

struct Hand {
  int64_t number = 0;
  std::string table;  // "Table 1", "Grandma's Table"
  bool replay = false;
  // A tournament's hand counts in tournament chips; a cash table's in dollars.
  int64_t tournament = -1;
  // The tournament's buy-in and fee in chips ("1000+0", 0 a freeroll); -1
  // when the header does not say (files written before it did).
  int64_t buyIn = -1, fee = 0;
  int level = 0;
  int64_t smallBlind = 0, bigBlind = 0, ante = 0;
  // Cents per chip at a cash table (1 at grandma's table, 100 elsewhere).
  int64_t centsPerChip = 100;
  std::string time;  // "2026/12/24 05:40:00"
  int button = 1;
  std::vector<Seat> seats;
  std::string hero;
  std::array<std::string, 2> heroCards;
  std::vector<std::string> board;  // 0, 3, 4 or 5 cards
  std::vector<Action> actions;     // in the order they happened
  // The summary's pots as written: the total and, with side pots, each pot.
  int64_t totalPot = 0;
  std::vector<int64_t> pots;

  // The amount as the file writes it: "$5", "$0.02", or chips.
  std::string money(int64_t chips) const;
};

// The hand as text, ending with the blank lines that close it.
std::string Write(const Hand& hand);

// Hands read back from a file's text. A hand that does not end as a written
// hand ends (cut short by a kill) is not taken for whole.
struct ReadResult {
  std::vector<Hand> hands;
  // Empty when the whole text was read; otherwise what stopped the reading.
  std::string error;
  int errorLine = 0;  // 1-based
  bool otherFormat = false;  // the text is not a hand history at all
};
ReadResult Read(const std::string& text);

}  // namespace lumi::history
