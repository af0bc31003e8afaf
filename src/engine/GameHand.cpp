// The hand loop: hand start, blinds, dealing, turn order, streets.
#include <algorithm>

#include "engine/Game.h"
#include "engine/HandObserver.h"
#include "engine/HandRecorder.h"
#include "engine/Wallet.h"
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/Util.h"

namespace lumi {

void Game::setStack(int seat, int chips) {
  hand_.stacks[static_cast<size_t>(seat)] = chips;
  presentation_->showStack(seat, chips);
  if (seat == 0) noteHeroChips();
}

void Game::noteHeroChips() {
  // A replay's chips are not hers: from its start until the next hand puts
  // the real stacks back, nothing is written. Only a cash table's chips go
  // back to the bankroll; a tournament's stay in it.
  if (shared().tableNum < 1 || replayingHand || replayedHand || tournament_ != nullptr) return;
  // Durable at once: the lobby takes these chips back at its next start,
  // even after the process was killed at the table.
  if (setup_.host != nullptr) setup_.host->wallet().tableChips(stack(0));
}

void Game::NewHand() {
  if (newHandBeingStarted) return;
  if (!tableStarted_) Start();
  newHandBeingStarted = true;
  if (tournament_ != nullptr && Util::VariableSeenFirstTime("mtt  introooo"))
    presentation_->showPanel(TablePanel::TournamentIntro);
  bot_->handStarting(hand_);
  if (tournament_ != nullptr) {
    if (!replayingHand && tournament_->blindsShouldIncrease()) tournament_->increaseBlindsLevel();
    tournament_->simulateOffTableOpponents();
  }
  if (replayedHand && !replayingHand) {
    replayedHand = false;
    restoreAfterReplay();
    if (stack(0) == 0) {
      setLeave(LOST_TEXT);
      presentation_->setControl(TableControl::TableOverlay, ControlState::Hidden);
      presentation_->setControl(TableControl::NewHand, ControlState::Hidden);
      newHandBeingStarted = false;
      return;
    }
  }
  replayedHand = false;
  later(0.1f, &Game::NewHand0);
  playerPreflopActions.clear();
}

void Game::NewHand0() {
  if (setup_.host != nullptr) setup_.host->handStarted(*this);
  nonHeroChipsOnTable = 0;
  opponentHandsRevealed = false;
  if (tournament_ == nullptr && !replayingHand) blindIncreaseCheck();
  shared().lastTableOpenTime = Util::now();
  shared().playerFoldedCount = 0;
  isSubpot = false;
  presentation_->removeAllCards();
  shared().handOver = false;
  UseUserPrefs();
  fastForwarding = false;
  chipsCollectedForSoloWinner = false;
  waitingToContinue = false;
  playerJustWon = false;
  flopDealt = turnDealt = riverDealt = showdownSeen = false;
  removedChips.clear();
  heroToAct_ = false;
  heroActionPending_ = false;
  presentation_->setPot(0);
  presentation_->setControl(TableControl::FastForward, ControlState::Hidden);
  presentation_->setControl(TableControl::Fold, ControlState::Hidden);
  presentation_->setControl(TableControl::Raise, ControlState::Hidden);
  shared().raiseDisabled = true;
  presentation_->enableOpponents();
  presentation_->setBoardMessage("");
  presentation_->setHandSummary("");
  presentation_->markWinningCards({});
  deck->reset(replayingHand);
  // Pre-flop from the blinds on: a fold pressed as her cards land, before
  // the betting begins, belongs to this hand's first street, not to the
  // street the last hand ended on.
  determineActionsStage = PRE_FLOP;
  callLevel = 0;
  currentPot = 0;
  publicCards = {};
  clearPlayerData();
  if (!replayingHand) {
    // The dead-button rule (BlindSeats.h); a button set from outside (a
    // table opening, a test) starts the order afresh from it.
    BlindSeats last = blindSeats_;
    if (last.button != dealerIndex) last = BlindSeats{dealerIndex, -1, false, -1};
    std::array<bool, SEATS> dealtIn{};
    for (int seat = 0; seat < SEATS; ++seat) dealtIn[static_cast<size_t>(seat)] = !playerGone[static_cast<size_t>(seat)];
    blindSeats_ = NextBlindSeats(last, dealtIn);
    dealerIndex = blindSeats_.button;
    hand_.bigBlindSeat = blindSeats_.bigBlind;
  }
  presentation_->moveDealerButton(dealerIndex);
  heroChipsAtHandStart = stack(0);
  tell([this](HandObserver& o) { o.handStarting(*this); });
  PlayHand();
  presentation_->setControl(TableControl::ReplayOffer, ControlState::Hidden);
  presentation_->setControl(TableControl::ReplayAdOffer, ControlState::Hidden);
  replayOfferShowing_ = false;
  presentation_->setControl(TableControl::NewHand, ControlState::Hidden);
  presentation_->setControl(TableControl::TableOverlay, ControlState::Shown);
  newHandBeingStarted = false;
}

void Game::clearPlayerData() {
  presentation_->resetChipCounters();
  for (int seat = 0; seat < SEATS; ++seat) stacksBeforeLastHand[static_cast<size_t>(seat)] = stack(seat);
  investmentInStage = {};
  investmentInHand = {};
  acted = {};
  folded = {};
  hand_.history.clear();
  for (int seat = 1; seat < SEATS; ++seat) {
    if (stack(seat) == 0) {
      playerGone[static_cast<size_t>(seat)] = true;
      presentation_->showSeat(seat, false);
    }
  }
}

void Game::PlayHand() {
  handPlayed = true;
  if (totalWhenStartingTable == -1) {
    int total = 0;
    for (int seat = 0; seat < SEATS; ++seat) total += stack(seat);
    totalWhenStartingTable = total;
  }
  syncBlinds();
  newStage();
  postBlinds();
  presentation_->chipQueue().AddEndMethod(callback(&Game::BlindsPosted));
}

void Game::postBlinds() {
  int p;
  if (numActivePlayers() == 2) {
    headsUp = true;
    p = dealerIndex;
  } else {
    headsUp = false;
    p = dealerIndex + 1;
  }
  const int antes = currentAntes();
  if (tournament_ != nullptr && antes > 0) {
    // Every seat dealt in antes, the blinds too: dead money, which no call
    // counts towards.
    for (int i = 2; i < SEATS + 2; ++i) {
      const int seat = (p + i) % SEATS;
      if (!playerGone[static_cast<size_t>(seat)]) putIn(seat, antes, "ANTES", false);
    }
  }
  // A seat all in from its ante posts nothing; the big blind is still the
  // price of a call.
  if (!blindSeats_.smallBlindDead && blindSeats_.smallBlind >= 0) invest(blindSeats_.smallBlind, currentSmallBlind(), "POST");
  if (blindSeats_.bigBlind >= 0) {
    invest(blindSeats_.bigBlind, currentBigBlind(), "POST");
    // A big blind that could post only part of it does not lower the
    // price: a call is the whole big blind, and the part nobody matches
    // goes back at the showdown.
    callLevel = std::max(callLevel, currentBigBlind());
  }
}

void Game::BlindsPosted() {
  dealHoleCards();
  presentation_->cardQueue().AddEndMethod(callback(&Game::CardsDealtBeginPlay));
}

void Game::dealHoleCards() {
  // Every seat draws two cards, even one that is gone, so which cards a seat gets does not depend
  // on who is still playing. Only the seats present are shown being dealt, one card at a time in
  // two rounds.
  for (int seat = 0; seat < SEATS; ++seat) {
    holeCards[static_cast<size_t>(seat)][0] = deck->removeTopCard();
    holeCards[static_cast<size_t>(seat)][1] = deck->removeTopCard();
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (int j = 0; j < SEATS; ++j) {
      const int seat = (dealerIndex + 1 + j) % SEATS;
      if (playerGone[static_cast<size_t>(seat)]) continue;
      // Slots 0 to 4 are the board and each seat has two after that: seat 0 uses 5 and 6, seat 3
      // uses 11 and 12.
      presentation_->dealCard(5 + 2 * seat + pass, holeCards[static_cast<size_t>(seat)][static_cast<size_t>(pass)]);
    }
  }
  if (Prefs::Current().GetInt("prefs_animation", 0) == 0) presentation_->cardQueue().AddDelay(1.0f);
}

void Game::CardsDealtBeginPlay() {
  // A replay stops here with the opponents' cards open and the start control shown; no turn is
  // dispatched from this step.
  if (replayingHand) {
    RevealOpponentHands();
    presentation_->setControl(TableControl::StartReplay, ControlState::Shown);
    return;
  }
  determineActionsStage = PRE_FLOP;
  determineActionsN = whoGoesFirst(PRE_FLOP);
  determinePlayerAction();
}

int Game::nextActivePlayer(int n) const { return hand_.nextLive(n); }

int Game::whoGoesFirst(int stage) const { return hand_.firstToAct(stage); }

int Game::numActivePlayers() const { return hand_.numDealtIn(); }

int Game::numPlayersAfterPlayer(int stage, int seat) const { return hand_.playersAfter(stage, seat); }

void Game::newStage() { hand_.newStreet(); }

void Game::queueDispatcher(WorkQueue& queue, float delay) {
  queue.AddDelay(delay);
  queue.AddEndMethod(callback(&Game::determinePlayerAction));
}

void Game::determinePlayerAction() {
  if (waitingToContinue) return;
  if (isStageDone()) {
    const int inHand = numInHand();
    if (determineActionsStage != RIVER && inHand > 1) presentation_->gatherBetsToPot();
    if (inHand == 1 && !chipsCollectedForSoloWinner) {
      uncontestedWin();
      return;
    }
    if (inHand >= 2) {
      if (determineActionsStage == PRE_FLOP && !flopDealt) {
        flopDealt = true;
        newStage();
        dealFlop();
      } else if (determineActionsStage == FLOP && !turnDealt) {
        turnDealt = true;
        newStage();
        dealTurn();
      } else if (determineActionsStage == TURN && !riverDealt) {
        riverDealt = true;
        newStage();
        dealRiver();
      } else if (determineActionsStage == RIVER && !showdownSeen) {
        startShowdown();
      }
    }
    return;
  }
  const int n = determineActionsN;
  const auto s = static_cast<size_t>(n);
  if (n != 0) {
    const bool skipped = !live(n) || stack(n) == 0 || (acted[s] && investmentInStage[s] == callLevel);
    if (!skipped) {
      // The bot sees the hand and its own cards; what it asks for is taken
      // as any request is (the nearest legal action, which the referee judges).
      syncBlinds();
      const Action asked = bot_->decide(hand_, SeatView{n, holeCards[s], tournament_ != nullptr});
      const int by = asked.kind == Action::Kind::Raise ? asked.to - callLevel : 0;
      act(actionFor(n, asked.kind == Action::Kind::Fold ? Ask::Fold : by > 0 ? Ask::Raise : Ask::Call, by));
      bot_->seatActed(hand_, n);
    }
    determineActionsN = nextActivePlayer(n);
    if (skipped) queueDispatcher(*dummyAnimator, shared().shortDelay);
    return;
  }
  // A hero who folded while others were thinking is skipped like any folded seat.
  if (!folded[0] && (!acted[0] || investmentInStage[0] != callLevel) && stack(0) != 0) {
    heroToAct_ = true;
    AdjustPlayerUI();
    return;
  }
  determineActionsN = nextActivePlayer(0);
  queueDispatcher(*dummyAnimator, shared().shortDelay);
}

// Runs after newStage has cleared acted, so every unfolded seat with chips counts as able to bet.
// With one or none left there is no more betting, and the hands are opened before the remaining
// board cards come.
void Game::possiblyRevealBeforeShowdown() {
  int canBet = 0;
  for (int seat = 0; seat < SEATS; ++seat) {
    const auto s = static_cast<size_t>(seat);
    if (folded[s] || stack(seat) == 0) continue;
    if (!acted[s] || investmentInStage[s] != callLevel) ++canBet;
  }
  if (canBet > 1) return;
  const bool alreadyShown = opponentHandsRevealed;
  RevealOpponentHands();
  // The first reveal gets a longer pause to read the hands; on later streets they are already
  // open.
  presentation_->cardQueue().AddDelay(alreadyShown ? 1.0f : 3.0f);
}

void Game::RevealOpponentHands() {
  opponentHandsRevealed = true;
  if (shared().tableNum == 0 && folded[0] && Util::VariableSeenFirstTime("grandmas card reveal")) {
    presentation_->showPanel(TablePanel::CardRevealHint);
  }
  for (int k = 1; k <= SEATS; ++k) {
    const int seat = (dealerIndex + k) % SEATS;
    if (seat == 0 || !live(seat)) continue;
    presentation_->showCards(seat, holeCards[static_cast<size_t>(seat)][0], holeCards[static_cast<size_t>(seat)][1]);
  }
}

void Game::dealFlop() {
  possiblyRevealBeforeShowdown();
  // The board comes straight off the top of the deck, with no card burnt before a street.
  for (int slot = 0; slot < 3; ++slot) {
    publicCards[static_cast<size_t>(slot)] = deck->removeTopCard();
    presentation_->dealCard(slot, publicCards[static_cast<size_t>(slot)]);
  }
  presentation_->cardQueue().AddDelay(1.0f);
  presentation_->cardQueue().AddEndMethod(callback(&Game::dealFlopDone));
}

void Game::dealTurn() {
  possiblyRevealBeforeShowdown();
  publicCards[3] = deck->removeTopCard();
  presentation_->dealCard(3, publicCards[3]);
  presentation_->cardQueue().AddDelay(1.0f);
  presentation_->cardQueue().AddEndMethod(callback(&Game::dealTurnDone));
}

void Game::dealRiver() {
  possiblyRevealBeforeShowdown();
  publicCards[4] = deck->removeTopCard();
  presentation_->dealCard(4, publicCards[4]);
  presentation_->cardQueue().AddDelay(1.0f);
  presentation_->cardQueue().AddEndMethod(callback(&Game::dealRiverDone));
}

void Game::dealFlopDone() {
  // The stage has to be set before the dispatcher runs, as it picks the next street from it.
  determineActionsStage = FLOP;
  determineActionsN = whoGoesFirst(FLOP);
  determinePlayerAction();
}

void Game::dealTurnDone() {
  determineActionsStage = TURN;
  determineActionsN = whoGoesFirst(TURN);
  determinePlayerAction();
}

void Game::dealRiverDone() {
  determineActionsStage = RIVER;
  determineActionsN = whoGoesFirst(RIVER);
  determinePlayerAction();
}

void Game::AdjustPlayerUI() {
  const int owed = callLevel - investmentInStage[0];
  // No raise control when the betting is not open to her (a short all-in
  // did not reopen it, or she has no more than the call).
  if (raiseOptions(0).open) {
    shared().raiseDisabled = false;
    presentation_->setControl(TableControl::Raise, ControlState::Shown);
  }
  presentation_->setControl(TableControl::CheckMark, ControlState::Hidden);
  presentation_->setControl(TableControl::Action, ControlState::Shown);
  if (owed == 0) {
    presentation_->setControl(TableControl::CheckMark, ControlState::Shown);
    presentation_->showActionText(0, "CHECK");
  } else if (!presentation_->heroInput().isRaising) {
    presentation_->stageHeroChips("CALL", std::min(owed, stack(0)));
  }
}

void Game::Update(float /*dt*/) {
  if (!heroToAct_ || determineActionsN != 0 || !folded[0]) return;
  if (++shared().playerFoldedCount < 10) return;
  heroToAct_ = false;
  shared().playerFoldedCount = 0;
  determineActionsN = nextActivePlayer(0);
  queueDispatcher(*dummyAnimator, shared().shortDelay);
}

}  // namespace lumi
