#pragma once
// Everything the hand engine asks of the table's presentation: the seat views,
// the board, the cards, the hero's controls, panels
// and alerts, and the three work queues it waits on. The engine never draws
// and never waits by itself; a presentation may play each request as an
// animation, or (headless) just keep the state.
#include <functional>
#include <string>
#include <vector>

#include "engine/HandState.h"
#include "platform/WorkQueue.h"

namespace lumi {

// The controls and overlays of the table scene that the engine shows, hides
// or fades.
enum class TableControl {
  Action,     // the hero's check-or-call / replay button
  Fold,       // the hero's fold button
  Raise,      // the drag-to-raise control
  CheckMark,  // the check mark on the action control
  FastForward,
  NewHand,
  Leave,  // the leave control, which also carries the won/lost text
  TableOverlay,
  ReplayOffer,
  ReplayAdOffer,  // the replay offer that asks for an ad first
  StartReplay,
  TapHint,  // the tap-to-start hint
};

enum class ControlState { Hidden, Shown, Faded };

// One-time panels the table shows over the felt.
enum class TablePanel { TournamentIntro, GrandmaIntro, CardRevealHint, ReplayIntro, TournamentPrizes };

// A chip picture lying on the felt (in front of a seat or in the pot), as the
// pot-paying steps see it.
struct ChipPicture {
  int id;
  int value;
};

// What the hero's seat shows at the moment the action control is pressed.
struct HeroInput {
  bool checkMarkShowing = false;
  // The chips staged to go in now: the call, or the call plus a raise.
  int amountToPush = 0;
  // A raise drag is in progress (the call amount is then not staged).
  bool isRaising = false;
  bool raiseHintShowing = false;
};

class TablePresentation {
 public:
  virtual ~TablePresentation() = default;

  // The turn queue paces the turns; the card and chip queues play the card
  // and chip animations. All three keep the WorkQueue contract.
  virtual WorkQueue& turnQueue() = 0;
  virtual WorkQueue& cardQueue() = 0;
  virtual WorkQueue& chipQueue() = 0;

  // The engine keeps every stack; a seat view only shows the number it is given.
  virtual void showStack(int seat, int chips) = 0;
  // The name the board messages use for an opponent seat.
  virtual std::string seatName(int seat) const = 0;

  // Cards. Slots 0..4 are the board, 5 + 2 * seat + k the hole cards.
  virtual void removeAllCards() = 0;
  virtual void dealCard(int slot, int card) = 0;
  virtual void showCards(int seat, int card1, int card2) = 0;
  virtual void foldCards(int seat) = 0;

  // Seats. An empty text clears the action text.
  virtual void showActionText(int seat, const std::string& text) = 0;
  // Chips of amount go from the seat's stack to its bet, labelled with text
  // ("POST", "ANTES", "CALL", "BET", "RAISE").
  virtual void pushChips(int seat, int amount, const std::string& text) = 0;
  // Bets back to zero on every seat view (a new hand).
  virtual void resetChipCounters() = 0;
  virtual void showSeat(int seat, bool shown) = 0;
  // Every opponent view back to its normal look (a new hand).
  virtual void enableOpponents() = 0;
  // Replay tint on the stack texts, or back to normal.
  virtual void setReplayTint(bool replaying) = 0;
  // The hero's own chips: stage an amount with a text ("CALL") for her next
  // action, or clear whatever is staged.
  virtual void stageHeroChips(const std::string& text, int amount) = 0;
  virtual void clearHeroChips() = 0;

  // Board.
  virtual void gatherBetsToPot() = 0;
  virtual void setPot(int amount) = 0;
  virtual void hidePotText() = 0;
  // -1 hides the button.
  virtual void moveDealerButton(int seat) = 0;
  virtual void setBoardMessage(const std::string& text) = 0;
  // The end of a showdown of several pots, left on the board until the next
  // hand ("" clears it).
  virtual void setHandSummary(const std::string& text) = 0;
  // Picks out the cards (by slot) that make the winning hand; empty clears.
  virtual void markWinningCards(const std::vector<int>& slots) { (void)slots; }
  // Chip pictures in front of the seats and in the pot; with clearBets the
  // seats' bet labels go back to zero.
  virtual std::vector<ChipPicture> takeChipPictures(bool clearBets) = 0;
  // The engine has credited a winner with amount chips, making her stack
  // stackAfter: the pictures move to her seat and her stack shown counts up
  // to stackAfter as they arrive (at once when there are none). Returns the
  // queue the movement plays on, so the caller can wait behind it.
  virtual WorkQueue& collectChipsForWinner(const std::vector<ChipPicture>& chips, int seat, int amount,
                                           int stackAfter) = 0;

  // The hero's controls and the table's overlays.
  virtual void setControl(TableControl control, ControlState state) = 0;
  virtual void setLeaveText(const std::string& text) = 0;
  virtual void setTapHintOpacity(float opacity) = 0;
  virtual HeroInput heroInput() const = 0;
  // The hero's action as her controls show it when she presses the action
  // control, in the hand's terms: a check under the check mark, else the
  // chips she staged, a call or, when they are more than the call, a raise
  // to her bet plus them.
  virtual Action heroAction(const HandState& hand) const {
    const HeroInput input = heroInput();
    const int owed = hand.owed(0);
    if (input.checkMarkShowing) return Action::check(0);
    if (input.amountToPush > owed) return Action::raiseTo(0, hand.bets[0] + input.amountToPush);
    return owed > 0 ? Action::call(0) : Action::check(0);
  }
  virtual void showPanel(TablePanel panel) = 0;
  // Animation and sound switches (options, fast-forward).
  virtual void setEffects(bool animations, bool sounds) = 0;

  // Alerts: a message without title, and a confirmation with one button
  // (forced: it cannot be dismissed without pressing it).
  virtual void showMessage(const std::string& text) = 0;
  virtual void showConfirmation(const std::string& text, const std::string& button, std::function<void()> action,
                                bool forced) = 0;

  // The table scene closes (the hero left).
  virtual void closeTable() = 0;
};

}  // namespace lumi
