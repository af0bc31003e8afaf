#pragma once
// An independent referee for hand-history files: it reads the text line by
// line with a reader of its own and re-plays every hand by the rules of the
// game, not by the table's code, so it can disagree with the table. It checks
// whose turn each action is, that no street closes before everyone acted,
// every amount against the stacks and the betting so far (a raise only
// when the betting is open to the player), who posts the
// blinds (against the last hand at the same table too), the pots, the
// winners (by a hand judge of its own), the summary against the lines above
// it, and every stack against the one the same player ended the last hand
// with at that table.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lumi::history {

struct Fault {
  int64_t hand = -1;  // the hand's number; -1 outside any hand
  int line = 0;       // 1-based line of the file
  std::string kind;   // one of the kinds below
  std::string text;
};

// The kinds of fault, as the report counts them.
namespace fault {
inline constexpr const char* UNREADABLE = "unreadable";
inline constexpr const char* OUT_OF_TURN = "action out of turn";
inline constexpr const char* STREET_CUT = "street closed early";
inline constexpr const char* AMOUNT = "wrong amount";
inline constexpr const char* UNANSWERABLE = "raise nobody can answer";
inline constexpr const char* BLIND_SEAT = "blind by the wrong seat";
inline constexpr const char* CARD = "card";
inline constexpr const char* POT = "pot";
inline constexpr const char* WINNER = "winner";
inline constexpr const char* SUMMARY = "summary";
inline constexpr const char* CARRY = "stack not carried";
inline constexpr const char* CHIPS = "chips";
}  // namespace fault

struct FileCheck {
  size_t hands = 0;           // hands read (whole or not)
  size_t cleanHands = 0;      // hands with no fault
  std::vector<Fault> faults;  // in file order
  std::map<std::string, size_t> byKind;
  bool otherFormat = false;  // no hand history at all
};

// Every hand of a file's text, every fault found.
FileCheck CheckText(const std::string& text);

// The best five of the cards ("Ah", "Td", ...) as a comparable value; -1 when
// a card is not readable.
long long JudgeBestHand(const std::vector<std::string>& cards);

}  // namespace lumi::history
