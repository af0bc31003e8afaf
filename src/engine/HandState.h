#pragma once
// One hand's betting as a value: the seats, their stacks and bets, the pot,
// the board, whose turn it is and the actions so far. It has no I/O and no
// statics, so a copy is a what-if and a test builds one from plain numbers.
// apply() is the only way an action changes it; it refuses an illegal action
// with the reason and changes nothing, and otherwise returns what happened,
// which the table animates and the hand history records.
#include <array>
#include <string>
#include <vector>

#include "engine/Action.h"

namespace lumi {

// What a seat may raise now: the one rule for a legal bet. apply(), the bots'
// masking and sizing, the hero's raise control and the referee's cross-check
// all ask it. Amounts are increments over the call level.
struct RaiseOptions {
  bool open = false;  // a bet or raise is open to the seat
  int toCall = 0;     // what calling puts in now (owed, capped at the stack)
  int minRaise = 0;   // smallest increment over callLevel: a full raise, or all in when that is less; 0 when closed
  int maxRaise = 0;   // largest increment over callLevel: all the seat's chips; 0 when closed
  int fullRaise = 0;  // an increment of at least this is a full raise and reopens the betting
  int unit = 1;       // the chip unit the bots and the raise control size in
  int allIn = 0;      // chips the seat puts in when it goes all in (its stack)
};

// The same rule on plain numbers, for bets made where no hand is dealt (a
// tournament's other tables).
struct BetSituation {
  int chips = 0;             // the seat's stack
  int owed = 0;              // what it must add to call
  bool live = true;          // not folded, still seated
  bool acted = false;        // has acted in the street
  int raisedSinceActed = 0;  // how far callLevel rose since it acted
  int bigBlind = 0, lastRaise = 0, unit = 1;
  // Other seats in the hand with chips behind, who could answer a raise
  // (none: no raise can be made).
  int othersWithChips = 1;
};
RaiseOptions raiseOptionsFor(const BetSituation& situation);

// What a seat may do now. Raises are "raise to" totals of its street bet.
struct LegalActions {
  bool fold = false, check = false, call = false, raise = false;
  int callAmount = 0;        // chips a call puts in (all it has when short)
  int minTo = 0, maxTo = 0;  // the smallest and largest raise, when raise
};

// Chips going in, as the table labels them.
enum class ChipKind { Post, Ante, Call, Bet, Raise };
// "POST", "ANTES", "CALL", "BET", "RAISE".
const char* chipLabel(ChipKind kind);

// What one action or post did.
struct HandEvent {
  enum class Kind { ChipsPut, Folded, Checked };
  Kind kind = Kind::Checked;
  int seat = -1;
  int amount = 0;  // ChipsPut: the chips that went in
  ChipKind chips = ChipKind::Call;
  bool allIn = false;  // ChipsPut: the seat has nothing left
};

class HandState {
 public:
  static constexpr int SEATS = 6;
  static constexpr int PRE_FLOP = 0, FLOP = 1, TURN = 2, RIVER = 3;
  template <typename T>
  using PerSeat = std::array<T, SEATS>;

  // The answer of apply(): refused (with why) or the event.
  struct Applied {
    std::string refused;  // empty when the action was taken
    HandEvent event;
    bool ok() const { return refused.empty(); }
  };

  PerSeat<int> stacks{};
  PerSeat<int> bets{};       // this street
  PerSeat<int> committed{};  // this hand, antes included
  PerSeat<bool> folded{};
  PerSeat<bool> gone{};  // not dealt in (an empty seat)
  PerSeat<bool> acted{};
  // callLevel just after each seat last acted in the street: a seat that has
  // acted may raise again only when it faces a full raise since then.
  PerSeat<int> levelWhenActed{};
  int callLevel = 0;  // the bet to match in the street
  // The largest full bet or raise increment of the street; 0 before any (the
  // big blind is the smallest all the same).
  int lastRaise = 0;
  int playersWhenRaised = 0;  // seats in the hand at the street's last raise
  int pot = 0;                // every chip put in this hand
  int bigBlind = 0, unit = 1;
  int street = PRE_FLOP;
  int button = 0;
  // The seat that posts the big blind this hand (-1 when none is known):
  // the first to act before the flop sits after it (the dead-button rule).
  int bigBlindSeat = -1;
  int toAct = 0;  // the seat whose turn it is
  std::array<int, 5> board{};
  std::vector<Action> history;  // the actions taken this hand, blinds not included

  bool operator==(const HandState&) const = default;

  bool live(int seat) const { return !folded[idx(seat)] && !gone[idx(seat)]; }
  // What the seat must add to call, not capped at its stack.
  int owed(int seat) const { return callLevel > bets[idx(seat)] ? callLevel - bets[idx(seat)] : 0; }
  int numInHand() const;
  // Seats dealt in, folded or not.
  int numDealtIn() const;
  // The next seat after n still in the hand (n itself when nobody is).
  int nextLive(int n) const;
  // Who opens a street: after the button, and before the flop after the
  // big blind (heads-up the button).
  int firstToAct(int street) const;
  // Seats in the hand still to act after seat in the street's order.
  int playersAfter(int street, int seat) const;
  // Counts the seats not folded on the walk (i + 2) mod numPlayers, i = 1..
  // numPlayers, up to and including seat; 0 when numPlayers is below 1.
  int positionInRemaining(int seat, int numPlayers) const;
  // What the seat must add to call (capped at its stack) over the pot.
  double callToPotRatio(int seat) const;

  RaiseOptions raiseOptions(int seat) const;
  LegalActions legalActions(int seat) const;
  // Why the action is not allowed now; "" when it is. A fold may come before
  // the seat's turn (the hero folds while others think), so the turn itself
  // is the table's to keep.
  std::string refusal(const Action& action) const;
  Applied apply(const Action& action);
  // Blinds and antes: at most the stack goes in, as a live bet (a blind,
  // which counts towards a call) or as dead money (antes). The event's
  // amount is 0 when nothing went in.
  HandEvent post(int seat, int amount, ChipKind kind, bool liveBet);

  // A new street: no bets, nobody has acted.
  void newStreet();
  // Every live seat with chips has acted and matched the bet, or nobody is
  // left to bet against.
  bool streetDone() const;

 private:
  static size_t idx(int seat) { return static_cast<size_t>(seat); }
  HandEvent putIn(int seat, int amount, ChipKind kind, bool liveBet);
};

}  // namespace lumi
