// Betting: chips into the pot, raise rules, the opponents' scored choices and
// the hero's actions.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/AppConfig.h"
#include "engine/Game.h"
#include "engine/HandObserver.h"
#include "util/Log.h"
#include "platform/Util.h"

namespace lumi {

// Turns a weighted draw or the hero's button press into one legal action, applies it to hand_,
// shows the chips and queues the next turn. The choose methods edit the weights, draw a code and
// set a target; carryOut converts that target to chips on top of callLevel, actionFor settles the
// nearest legal action and act applies it. The hero's press waits in TakeAction0 until her turn
// and joins at requestAction, while FoldHand applies her fold directly. Blinds come from
// tournament_ when there is one, otherwise from shared(), and syncBlinds copies them into hand_
// before an action is judged.
int Game::currentBigBlind() const { return tournament_ != nullptr ? tournament_->bigBlind() : shared().bigBlind; }
int Game::currentSmallBlind() const { return tournament_ != nullptr ? tournament_->smallBlind() : shared().smallBlind; }
int Game::currentAntes() const { return tournament_ != nullptr ? tournament_->antes() : 0; }

int Game::chipUnit() const {
  const int unit = tournament_ != nullptr ? tournament_->smallBlind() : shared().smallBlind0;
  // Never below 1, because raiseSizeFor divides by it.
  return unit > 0 ? unit : 1;
}

int Game::initialRaiseMultiple() {
  switch (AppConfig::params().initialRaiseAmount) {
    case 1:
      return 2;
    case 2:
      return 1;
    // The cast truncates, so a draw of 0.5 gives 1 + 1 = 2. Each call draws again, so a caller
    // that needs one consistent size must keep the result.
    case 3:
      return 1 + static_cast<int>(3 * Bits::random());
    default:
      return 3;
  }
}

// Gives the raise on top of callLevel, not the total bet: at least one big blind, rounded up to a
// whole chip unit. With unit 10 and big blind 20, a target of 45 gives floor(4.5 + 0.999) = 5
// units, or 50; 40 stays 40, and 5 is lifted to 20.
int Game::raiseSizeFor(double target) const {
  const int unit = chipUnit();
  const double atLeast = std::max(target, static_cast<double>(currentBigBlind()));
  // The rounding constant is single precision, widened.
  const double units = std::floor(atLeast / unit + static_cast<double>(0.999f));
  return unit * static_cast<int>(units);
}

void Game::invest(int playerIndex, int amount, const std::string& message) {
  putIn(playerIndex, amount, message, true);
}

// The event's amount, not the requested one, decides what is shown, so a seat that posts nothing
// pushes no chips and notifies no observer. liveBet is false for antes, which do not count towards
// a call.
void Game::putIn(int seat, int amount, const std::string& message, bool liveBet) {
  const HandEvent e = hand_.post(seat, amount, liveBet ? ChipKind::Post : ChipKind::Ante, liveBet);
  if (e.amount > 0) showChips(e, message);
}

void Game::showChips(const HandEvent& e, const std::string& label) {
  PushChips(e.seat, e.amount, label);
  presentation_->showStack(e.seat, stack(e.seat));
  if (e.seat == 0) noteHeroChips();
  if (e.seat != 0) nonHeroChipsOnTable += e.amount;
  tell([&](HandObserver& o) { o.chipsPut(*this, e.seat, e.amount, label); });
}

void Game::PushChips(int playerIndex, int amount, const std::string& message) {
  presentation_->pushChips(playerIndex, amount, message);
}

// Must run before hand_ judges or lists actions, since the blinds can change between hands.
void Game::syncBlinds() {
  hand_.bigBlind = currentBigBlind();
  hand_.unit = chipUnit();
}

// Returns an empty string on success, or the reason for refusal. A refused action queues no turn,
// so the caller cannot count on the hand moving on by itself; each of the handled events queues
// the dispatcher.
std::string Game::act(const Action& action) {
  syncBlinds();
  const HandState::Applied r = hand_.apply(action);
  if (!r.ok()) {
    logging::warning("refused: " + describe(action) + ": " + r.refused);
    return r.refused;
  }
  switch (r.event.kind) {
    case HandEvent::Kind::Folded:
      fold(action.seat);
      break;
    case HandEvent::Kind::Checked:
      check(action.seat);
      break;
    case HandEvent::Kind::ChipsPut:
      showChips(r.event, chipLabel(r.event.chips));
      queueNextTurn();
      break;
  }
  return "";
}

// raiseBy is counted above callLevel. A fold with nothing owed becomes a check, a raise under the
// minimum becomes a call or check, and one over the maximum is capped. With callLevel 40 and minTo
// 80, a raiseBy of 20 reaches only 60 and so becomes a call.
Action Game::actionFor(int seat, Ask ask, int raiseBy) {
  // Records what was asked before it is adjusted, so lastRequest_ and the bot see the request and
  // not the resulting action.
  request(seat, ask, raiseBy);
  const bool owes = hand_.owed(seat) > 0;
  if (ask == Ask::Fold && owes) return Action::fold(seat);
  if (ask == Ask::Raise || ask == Ask::AllIn) {
    syncBlinds();
    const LegalActions l = hand_.legalActions(seat);
    if (l.raise && callLevel + raiseBy >= l.minTo) return Action::raiseTo(seat, std::min(callLevel + raiseBy, l.maxTo));
  }
  return owes ? Action::call(seat) : Action::check(seat);
}

void Game::requestAction(int seat, Ask ask, int raiseBy) { act(actionFor(seat, ask, raiseBy)); }

void Game::request(int seat, Ask ask, int raiseBy) {
  lastRequest_.seat = seat;
  lastRequest_.ask = ask;
  lastRequest_.raiseBy = raiseBy;
  ++lastRequest_.serial;
  if (bot_) bot_->seatActing(hand_, seat, static_cast<int>(ask), raiseBy);
}

void Game::queueNextTurn() {
  // determineActionsN still names the seat that just acted; TakeAction0 and determinePlayerAction
  // advance it only after act returns. Advancing it earlier would pick the delay for the wrong
  // seat.
  const int next = nextActivePlayer(determineActionsN);
  queueDispatcher(*dummyAnimator, next == 0 ? shared().shortDelay : shared().turnDelay);
}

void Game::fold(int seat) {
  folded[static_cast<size_t>(seat)] = true;
  tell([&](HandObserver& o) { o.folded(*this, seat); });
  if (seat != 0) {
    presentation_->foldCards(seat);
    dummyAnimator->AddSound("fold_opponent");
  } else {
    presentation_->showActionText(0, "FOLD");
  }
  queueDispatcher(*dummyAnimator, shared().foldDelay);
}

void Game::check(int seat) {
  tell([&](HandObserver& o) { o.checked(*this, seat); });
  if (seat != 0) {
    dummyAnimator->AddSound("check_opponent");
    presentation_->showActionText(seat, "CHECK");
  } else {
    dummyAnimator->AddSound("check_hero");
  }
  queueNextTurn();
}

// Carries out a drawn choice: a fold, a raise towards target, all in, or
// else a call (a check when nothing is owed). Returns true when a raise was
// made.
bool Game::carryOut(int seat, Ask ask, double target) {
  // All in is expressed as a raise above the call: with a stack of 500, callLevel 40 and 10
  // already in, toCall is 30 and raiseBy 470, so the total is 510, which is the 10 plus the whole
  // stack.
  const int toCall = callLevel - investmentInStage[static_cast<size_t>(seat)];
  const int raiseBy = ask == Ask::AllIn ? stack(seat) - toCall : ask == Ask::Raise ? raiseSizeFor(target) : 0;
  const Action action = actionFor(seat, ask, raiseBy);
  act(action);
  // Reads the settled action, so a wanted raise that actionFor turned into a call gives false. The
  // state bot methods use this to report the call instead.
  return action.kind == Action::Kind::Raise;
}

namespace {

// No raise is open to the seat: what it would have raised, it calls, as a
// refused raise does. Raise codes start at 2 and CALL is 1 in every vector.
template <size_t N>
void raisesBecomeCalls(std::array<double, N>& v) {
  double raising = 0;
  for (size_t i = 2; i < N; ++i) {
    if (v[i] > 0) raising += v[i];
    v[i] = Game::DISABLED;
  }
  // A negative call weight is lifted to zero first, so it does not eat into the moved weight: call
  // -1 with raises 2 and 3 becomes call 5. Without a positive raise the call weight stays as it
  // was.
  if (raising > 0) v[1] = std::max(v[1], 0.0) + raising;
}

}  // namespace

int Game::chooseAction(int stage, int playerIndex, std::array<double, 7>& scores, double& target) const {
  const RaiseOptions o = raiseOptions(playerIndex);
  const double S = stack(playerIndex);
  const double P = currentPot;
  const double L = lastRaiseAmount;
  const double BB = currentBigBlind();
  // Drawn once and kept, because the multiple may be random and the checks below must use the same
  // size as the final target.
  const double A = initialRaiseMultiple() * BB;

  if (!o.open) {
    raisesBecomeCalls(scores);
  } else {
    // Must come before the disabling below, which overwrites the weights it tests. With a stack of
    // 300 and a pot of 800, a wanted half-pot raise of 400 cannot be covered, so its wish passes
    // to all in.
    if ((scores[RAISE_3BB] > 0 && S < A) || (scores[RAISE_1_2_POT] > 0 && 0.5 * P > S) ||
        (scores[RAISE_3_4_POT] > 0 && 0.75 * P > S) || (scores[RAISE_POT] > 0 && S < P)) {
      scores[ALL_IN] = FORCED_ALL_IN;
    }
    if (L >= A || S < A || stage > PRE_FLOP) scores[RAISE_3BB] = DISABLED;
    // A pot fraction must exceed both the last raise and the big blind, and fit the stack. With
    // pot 100, last raise 60 and big blind 20, half pot (50) is dropped while three quarters (75)
    // passes this test.
    if (0.5 * P <= L || 0.5 * P <= BB || 0.5 * P > S) scores[RAISE_1_2_POT] = DISABLED;
    if (0.75 * P <= L || 0.75 * P <= BB || 0.75 * P > S) scores[RAISE_3_4_POT] = DISABLED;
    // A callLevel equal to the big blind means nobody has raised yet, and these two pot fractions
    // are not used as opening sizes.
    if (stage == PRE_FLOP && callLevel == currentBigBlind()) {
      scores[RAISE_1_2_POT] = DISABLED;
      scores[RAISE_3_4_POT] = DISABLED;
    }
    // Whatever the preferences above, a size must be a legal raise.
    const double sizes[] = {0, 0, A, 0.5 * P, 0.75 * P, P};
    // The codes index sizes directly, with two zeros filling the fold and call slots, so the array
    // must follow the order of the codes. The rounded size is compared, since that is what
    // carryOut will bet.
    for (int code = RAISE_3BB; code <= RAISE_POT; ++code) {
      if (raiseSizeFor(sizes[code]) < o.minRaise) scores[static_cast<size_t>(code)] = DISABLED;
    }
  }
  // Fold has no weight in the draw; it is the fallback when the draw returns a negative index.
  // actionFor still turns it into a check when nothing is owed.
  scores[FOLD] = 0;
  int choice = Util::proportionalRandomIndex(std::vector<double>(scores.begin(), scores.end()));
  if (choice < 0) choice = FOLD;
  switch (choice) {
    case RAISE_3BB:
      target = A;
      break;
    case RAISE_1_2_POT:
      target = 0.5 * P;
      break;
    case RAISE_3_4_POT:
      target = 0.75 * P;
      break;
    case RAISE_POT:
      target = P;
      break;
    default:
      // carryOut reads target only for a sized raise, so this value does not affect a fold, a call
      // or an all in.
      target = S;
      break;
  }
  return choice;
}

// The scores are taken by value because chooseAction rewrites them; the caller's weights stay
// intact.
void Game::takeAction(int stage, int playerIndex, std::array<double, 7> scores) {
  double target = 0;
  const int choice = chooseAction(stage, playerIndex, scores, target);
  carryOut(playerIndex,
           choice == FOLD     ? Ask::Fold
           : choice == ALL_IN ? Ask::AllIn
           : choice == CALL   ? Ask::Call
                              : Ask::Raise,
           target);
}

int Game::choosePreflopForStateBot(int playerIndex, std::array<double, 5>& evs, double& target) const {
  const RaiseOptions o = raiseOptions(playerIndex);
  const double B = currentBigBlind();
  const double R3 = 3 * B, R4 = 4 * B;
  const double S = stack(playerIndex);
  const double L = lastRaiseAmount;
  if (!o.open) {
    raisesBecomeCalls(evs);
  } else {
    if (evs[PRE_RAISE_3X] > 0 && S < R3) evs[PRE_ALL_IN] = FORCED_ALL_IN;
    if (evs[PRE_RAISE_4X] > 0 && S < R4) evs[PRE_ALL_IN] = FORCED_ALL_IN;
    // With big blind 20 the sizes are 60 and 80. A last raise of 60 rules out the first but can
    // leave the second, if the stack and the minimum raise allow it.
    if (L >= R3 || S < R3 || raiseSizeFor(R3) < o.minRaise) evs[PRE_RAISE_3X] = DISABLED;
    if (L >= R4 || S < R4 || raiseSizeFor(R4) < o.minRaise) evs[PRE_RAISE_4X] = DISABLED;
  }
  evs[PRE_FOLD] = 0;
  int choice = Util::proportionalRandomIndex(std::vector<double>(evs.begin(), evs.end()));
  if (choice < 0) choice = PRE_FOLD;
  target = choice == PRE_ALL_IN ? S : choice == PRE_RAISE_4X ? R4 : R3;
  return choice;
}

int Game::takePreflopActionForStateBot(int playerIndex, std::array<double, 5> evs) {
  double target = 0;
  int choice = choosePreflopForStateBot(playerIndex, evs, target);
  const bool raises = choice >= PRE_RAISE_3X;
  const Ask ask = choice == PRE_FOLD ? Ask::Fold : choice == PRE_ALL_IN ? Ask::AllIn : raises ? Ask::Raise : Ask::Call;
  // The returned code describes what was done, so a raise or all in that ended as a call is
  // reported as PRE_CALL.
  if (!carryOut(playerIndex, ask, target) && raises) choice = PRE_CALL;
  return choice;
}

int Game::choosePostflopForStateBot(int playerIndex, std::array<double, 6>& evs, double& target) const {
  const RaiseOptions o = raiseOptions(playerIndex);
  const double P = currentPot;
  const double S = stack(playerIndex);
  const double L = lastRaiseAmount;
  if (!o.open) {
    raisesBecomeCalls(evs);
  } else {
    if ((evs[POST_RAISE_1_4_POT] > 0 && P * 0.25 > S) || (evs[POST_RAISE_1_2_POT] > 0 && P * 0.5 > S) ||
        (evs[POST_RAISE_POT] > 0 && S < P)) {
      evs[POST_ALL_IN] = FORCED_ALL_IN;
    }
    // With pot 200 and last raise 50, a quarter pot (50) is not larger and drops out, while half
    // pot (100) can remain.
    if (P * 0.25 <= L || P * 0.25 > S || raiseSizeFor(P * 0.25) < o.minRaise) evs[POST_RAISE_1_4_POT] = DISABLED;
    if (P * 0.5 <= L || P * 0.5 > S || raiseSizeFor(P * 0.5) < o.minRaise) evs[POST_RAISE_1_2_POT] = DISABLED;
    if (L >= P || S < P || raiseSizeFor(P) < o.minRaise) evs[POST_RAISE_POT] = DISABLED;
  }
  evs[POST_FOLD] = 0;
  int choice = Util::proportionalRandomIndex(std::vector<double>(evs.begin(), evs.end()));
  if (choice < 0) choice = POST_FOLD;
  switch (choice) {
    case POST_RAISE_1_4_POT:
      target = P * 0.25;
      break;
    case POST_RAISE_1_2_POT:
      target = P * 0.5;
      break;
    case POST_RAISE_POT:
      target = P;
      break;
    default:
      target = S;
      break;
  }
  return choice;
}

int Game::takePostflopActionForStateBot(int playerIndex, std::array<double, 6> evs) {
  double target = 0;
  int choice = choosePostflopForStateBot(playerIndex, evs, target);
  const bool raises = choice >= POST_RAISE_1_4_POT;
  const Ask ask = choice == POST_FOLD     ? Ask::Fold
                  : choice == POST_ALL_IN ? Ask::AllIn
                  : raises                ? Ask::Raise
                                          : Ask::Call;
  if (!carryOut(playerIndex, ask, target) && raises) choice = POST_CALL;
  return choice;
}

// ---- Queries of the bots ----

int Game::preflopChartIndex(int seat) const {
  // Heads-up, only the dealer's seat gets an index; -1 means there is none. At a fuller table the
  // index depends on how many players are still to act behind the seat, and it does not follow
  // that number in order: two behind gives 0, three gives 5.
  if (headsUp) return seat == dealerIndex ? 1 : -1;
  switch (numPlayersAfterPlayer(PRE_FLOP, seat)) {
    case 1:
      return 1;
    case 2:
      return 0;
    case 3:
      return 5;
    case 4:
      return 4;
    case 5:
      return 3;
    default:
      return -1;
  }
}

int Game::preflopPositionInRemaining(int seat, int numPlayers) const {
  return hand_.positionInRemaining(seat, numPlayers);
}

double Game::callToPotRatio(int seat) const { return hand_.callToPotRatio(seat); }

bool Game::isLastPostFlop(int stage, int seat) const { return numPlayersAfterPlayer(stage, seat) == 0; }

void Game::TakeAction() {
  if (presentation_->heroInput().raiseHintShowing) return;
  if (replayOfferShowing_) {
    requestReplay();
    return;
  }
  // A second press before the first is applied must not become an action
  // of her next turn.
  if (heroActionPending_) return;
  heroActionPending_ = true;
  // heroActionPending_ stays set until TakeAction0 applies or drops the press, so further presses
  // are ignored meanwhile.
  later(0.1f, &Game::TakeAction0);
}

void Game::TakeAction0() {
  // A press that can no longer apply (she folded, or the hand is over) is dropped.
  if (shared().handOver || folded[0]) {
    heroActionPending_ = false;
    return;
  }
  // The press came before her turn, so it queues itself again until the turn reaches her.
  if (!heroToAct_ || determineActionsN != 0) {
    later(0, &Game::TakeAction0);
    return;
  }
  presentation_->setControl(TableControl::Action, ControlState::Hidden);
  shared().raiseDisabled = true;
  presentation_->setControl(TableControl::Raise, ControlState::Faded);
  const Action action = presentation_->heroAction(hand_);
  const bool checking = action.kind == Action::Kind::Check;
  const bool raising = action.kind == Action::Kind::Raise;
  // Cleared before the action is applied, so Update cannot also advance the turn for her.
  heroToAct_ = false;
  heroActionPending_ = false;
  // One digit for each pre-flop action: 0 check, 1 call, 2 raise. It records the action her
  // controls gave, before requestAction adjusts it. NewHand clears the string.
  if (determineActionsStage == PRE_FLOP) playerPreflopActions += checking ? "0" : raising ? "2" : "1";
  // Chips pushed past what her controls allow get the nearest legal action,
  // as any request does.
  requestAction(0, raising ? Ask::Raise : Ask::Call, raising ? action.to - callLevel : 0);
  if (tournament_ != nullptr) tournament_->updateStacks(*this);
  determineActionsN = nextActivePlayer(determineActionsN);
  if (checking) presentation_->setControl(TableControl::CheckMark, ControlState::Faded);
  presentation_->showActionText(0, "");
}

void Game::FoldHand() {
  // Capped by her stack, so a hero who is already all in owes nothing and cannot fold; nor can she
  // fold when a check is free.
  const int owed = std::min(callLevel - investmentInStage[0], stack(0));
  if (shared().foldDisabled || owed <= 0 || folded[0] || shared().handOver) return;
  request(0, Ask::Fold, 0);
  autoStartDisabled = false;
  presentation_->setControl(TableControl::Raise, ControlState::Hidden);
  if (!replayingHand) presentation_->setControl(TableControl::FastForward, ControlState::Shown);
  presentation_->setControl(TableControl::Fold, ControlState::Hidden);
  presentation_->showActionText(0, "");
  presentation_->clearHeroChips();
  presentation_->foldCards(0);
  // Applied without act because she may fold out of turn, and act would queue a dispatch. If the
  // hand is waiting on her, Update moves it on after ten calls; otherwise determinePlayerAction
  // skips her seat when it comes round.
  hand_.apply(Action::fold(0));
  tell([this](HandObserver& o) { o.folded(*this, 0); });
  presentation_->setControl(TableControl::CheckMark, ControlState::Hidden);
}

}  // namespace lumi
