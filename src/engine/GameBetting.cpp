// Betting: chips into the pot, raise rules, the opponents' scored choices and
// the hero's actions.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/AppConfig.h"
#include "engine/Game.h"
#include "platform/Util.h"

namespace lumi {

void FixedVectorBot::takeTurn(Game& game, int seat) { game.takeAction(game.determineActionsStage, seat, scores_); }

int Game::currentBigBlind() const { return tournament_ != nullptr ? tournament_->bigBlind() : bigBlind; }
int Game::currentSmallBlind() const { return tournament_ != nullptr ? tournament_->smallBlind() : smallBlind; }
int Game::currentAntes() const { return tournament_ != nullptr ? tournament_->antes() : 0; }

int Game::chipUnit() const {
  const int unit = tournament_ != nullptr ? tournament_->smallBlind() : smallBlind0;
  return unit > 0 ? unit : 1;
}

int Game::initialRaiseMultiple() {
  switch (AppConfig::initialRaiseAmount) {
    case 1:
      return 2;
    case 2:
      return 1;
    case 3:
      return 1 + static_cast<int>(3 * Bits::random());
    default:
      return 3;
  }
}

int Game::raiseSizeFor(double target) const {
  const int unit = chipUnit();
  const double atLeast = std::max(target, static_cast<double>(currentBigBlind()));
  // The rounding constant is single precision, widened.
  const double units = std::floor(atLeast / unit + static_cast<double>(0.999f));
  return unit * static_cast<int>(units);
}

void Game::invest(int playerIndex, int amount, const std::string& message) {
  const auto s = static_cast<size_t>(playerIndex);
  const int chips = stack(playerIndex);
  if (chips == 0 || amount <= 0) return;
  amount = std::min(amount, chips);
  PushChips(playerIndex, amount, message);
  setStack(playerIndex, chips - amount);
  investmentInStage[s] += amount;
  investmentInHand[s] += amount;
  if (playerIndex != 0) nonHeroChipsOnTable += amount;
  if (investmentInStage[s] > callLevel) callLevel = investmentInStage[s];
  currentPot += amount;
}

void Game::PushChips(int playerIndex, int amount, const std::string& message) {
  presentation_->pushChips(playerIndex, amount, message);
}

bool Game::raise(int playerIndex, int requiredCall, int raiseAmount) {
  int biggestOther = 0;
  for (int seat = 0; seat < SEATS; ++seat) {
    if (seat != playerIndex && live(seat)) biggestOther = std::max(biggestOther, stack(seat));
  }
  const int chips = stack(playerIndex);
  const bool allowed =
      requiredCall + raiseAmount == chips || raiseAmount == biggestOther || raiseAmount >= lastRaiseAmount;
  if (!allowed) return false;
  lastRaiseAmount = std::max(lastRaiseAmount, raiseAmount);
  const int amount = std::min(callLevel + raiseAmount - investmentInStage[static_cast<size_t>(playerIndex)], chips);
  numPlayersWhenRaiseMade = numInHand();
  invest(playerIndex, amount, callLevel > 0 ? "RAISE" : "BET");
  return true;
}

void Game::queueNextTurn() {
  const int next = nextActivePlayer(determineActionsN);
  queueDispatcher(*dummyAnimator, next == 0 ? SHORT_DELAY : TURN_DELAY);
}

void Game::fold(int seat) {
  folded[static_cast<size_t>(seat)] = true;
  if (seat != 0) {
    presentation_->foldCards(seat);
    dummyAnimator->AddSound("fold_opponent");
  } else {
    presentation_->showActionText(0, "FOLD");
  }
  queueDispatcher(*dummyAnimator, FOLD_DELAY);
}

void Game::check(int seat) {
  if (seat != 0) {
    dummyAnimator->AddSound("check_opponent");
    presentation_->showActionText(seat, "CHECK");
  } else {
    dummyAnimator->AddSound("check_hero");
  }
  queueNextTurn();
}

// Carries out a drawn choice: a fold, a raise towards target, or else a call
// (a check when nothing is owed). Returns true when a raise was made.
bool Game::carryOut(int seat, bool folds, bool raises, double target) {
  const int toCall = callLevel - investmentInStage[static_cast<size_t>(seat)];
  bool raised = false;
  if (toCall > 0 && folds) {
    fold(seat);
  } else if (raises && raise(seat, toCall, raiseSizeFor(target))) {
    raised = true;
    queueNextTurn();
  } else if (toCall > 0) {
    invest(seat, toCall, "CALL");
    queueNextTurn();
  } else {
    check(seat);
  }
  acted[static_cast<size_t>(seat)] = true;
  return raised;
}

int Game::chooseAction(int stage, int playerIndex, std::array<double, 7>& scores, double& target) const {
  const double S = stack(playerIndex);
  const double P = currentPot;
  const double L = lastRaiseAmount;
  const double BB = currentBigBlind();
  const double A = initialRaiseMultiple() * BB;

  if ((scores[RAISE_3BB] > 0 && S < A) || (scores[RAISE_1_2_POT] > 0 && 0.5 * P > S) ||
      (scores[RAISE_3_4_POT] > 0 && 0.75 * P > S) || (scores[RAISE_POT] > 0 && S < P)) {
    scores[ALL_IN] = FORCED_ALL_IN;
  }
  if (L >= A || S < A || stage > PRE_FLOP) scores[RAISE_3BB] = DISABLED;
  if (0.5 * P <= L || 0.5 * P <= BB || 0.5 * P > S) scores[RAISE_1_2_POT] = DISABLED;
  if (0.75 * P <= L || 0.75 * P <= BB || 0.75 * P > S) scores[RAISE_3_4_POT] = DISABLED;
  if (stage == PRE_FLOP && callLevel == currentBigBlind()) {
    scores[RAISE_1_2_POT] = DISABLED;
    scores[RAISE_3_4_POT] = DISABLED;
  }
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
      target = S;
      break;
  }
  return choice;
}

void Game::takeAction(int stage, int playerIndex, std::array<double, 7> scores) {
  double target = 0;
  const int choice = chooseAction(stage, playerIndex, scores, target);
  carryOut(playerIndex, choice == FOLD, choice >= RAISE_3BB, target);
}

int Game::choosePreflopForStateBot(int playerIndex, std::array<double, 5>& evs, double& target) const {
  const double B = currentBigBlind();
  const double R3 = 3 * B, R4 = 4 * B;
  const double S = stack(playerIndex);
  const double L = lastRaiseAmount;
  if (evs[PRE_RAISE_3X] > 0 && S < R3) evs[PRE_ALL_IN] = FORCED_ALL_IN;
  if (evs[PRE_RAISE_4X] > 0 && S < R4) evs[PRE_ALL_IN] = FORCED_ALL_IN;
  if (L >= R3 || S < R3) evs[PRE_RAISE_3X] = DISABLED;
  if (L >= R4 || S < R4) evs[PRE_RAISE_4X] = DISABLED;
  evs[PRE_FOLD] = 0;
  int choice = Util::proportionalRandomIndex(std::vector<double>(evs.begin(), evs.end()));
  if (choice < 0) choice = PRE_FOLD;
  target = choice == PRE_ALL_IN ? S : choice == PRE_RAISE_4X ? R4 : R3;
  return choice;
}

int Game::takePreflopActionForStateBot(int /*stage*/, int playerIndex, std::array<double, 5> evs) {
  double target = 0;
  int choice = choosePreflopForStateBot(playerIndex, evs, target);
  const bool raises = choice >= PRE_RAISE_3X;
  if (!carryOut(playerIndex, choice == PRE_FOLD, raises, target) && raises) choice = PRE_CALL;
  return choice;
}

int Game::choosePostflopForStateBot(int playerIndex, std::array<double, 6>& evs, double& target) const {
  const double P = currentPot;
  const double S = stack(playerIndex);
  const double L = lastRaiseAmount;
  if ((evs[POST_RAISE_1_4_POT] > 0 && P * 0.25 > S) || (evs[POST_RAISE_1_2_POT] > 0 && P * 0.5 > S) ||
      (evs[POST_RAISE_POT] > 0 && S < P)) {
    evs[POST_ALL_IN] = FORCED_ALL_IN;
  }
  if (P * 0.25 <= L || P * 0.25 > S) evs[POST_RAISE_1_4_POT] = DISABLED;
  if (P * 0.5 <= L || P * 0.5 > S) evs[POST_RAISE_1_2_POT] = DISABLED;
  if (L >= P || S < P) evs[POST_RAISE_POT] = DISABLED;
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

int Game::takePostflopActionForStateBot(int /*stage*/, int playerIndex, std::array<double, 6> evs) {
  double target = 0;
  int choice = choosePostflopForStateBot(playerIndex, evs, target);
  const bool raises = choice >= POST_RAISE_1_4_POT;
  if (!carryOut(playerIndex, choice == POST_FOLD, raises, target) && raises) choice = POST_CALL;
  return choice;
}

// ---- Queries of the bots ----

int Game::preflopChartIndex(int seat) {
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
  if (numPlayers < 1) return 0;
  int count = 0;
  for (int i = 1; i <= numPlayers; ++i) {
    const int s = (i + 2) % numPlayers;
    if (s < SEATS && !folded[static_cast<size_t>(s)]) ++count;
    if (s == seat) break;
  }
  return count;
}

double Game::callToPotRatio(int seat) const {
  const int owed = std::min(callLevel - investmentInStage[static_cast<size_t>(seat)], stack(seat));
  return currentPot > 0 ? static_cast<double>(owed) / currentPot : 0.0;
}

bool Game::isLastPostFlop(int stage, int seat) { return numPlayersAfterPlayer(stage, seat) == 0; }

void Game::userTakeAction(int playerIndex, bool fold0, bool call0, bool /*check0*/, int raise0) {
  const auto s = static_cast<size_t>(playerIndex);
  const int owed = callLevel - investmentInStage[s];
  if (owed != 0 && fold0) {
    fold(playerIndex);
  } else if (raise0 != 0 && raise(playerIndex, owed, raise0)) {
    queueNextTurn();
  } else if (owed > 0 && (call0 || raise0 != 0)) {
    // A refused raise becomes a call.
    invest(playerIndex, owed, "CALL");
    queueNextTurn();
  } else {
    check(playerIndex);
  }
  acted[s] = true;
}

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
  later(0.1f, &Game::TakeAction0);
}

void Game::TakeAction0() {
  std::lock_guard<std::recursive_mutex> lock(turnLock);
  // A press that can no longer apply (she folded, or the hand is over) is dropped.
  if (handOver || folded[0]) {
    heroActionPending_ = false;
    return;
  }
  if (!heroToAct_ || determineActionsN != 0) {
    later(0, &Game::TakeAction0);
    return;
  }
  presentation_->setControl(TableControl::Action, ControlState::Hidden);
  if (!actionReady) {
    later(0, &Game::TakeAction0);
    return;
  }
  raiseDisabled = true;
  presentation_->setControl(TableControl::Raise, ControlState::Faded);
  const HeroInput input = presentation_->heroInput();
  const bool checking = input.checkMarkShowing;
  bool calling = false;
  int raiseBy = 0;
  const int owed = callLevel - investmentInStage[0];
  const int pushed = input.amountToPush;
  if (owed < pushed) {
    raiseBy = pushed - owed;
  } else {
    calling = !checking;
  }
  if (determineActionsStage == PRE_FLOP) playerPreflopActions += checking ? "0" : (owed < pushed ? "2" : "1");
  heroToAct_ = false;
  heroActionPending_ = false;
  userTakeAction(0, false, calling, checking, raiseBy);
  if (tournament_ != nullptr) tournament_->updateStacks(*this);
  determineActionsN = nextActivePlayer(determineActionsN);
  if (checking) presentation_->setControl(TableControl::CheckMark, ControlState::Faded);
  presentation_->showActionText(0, "");
}

void Game::FoldHand() {
  std::lock_guard<std::recursive_mutex> lock(turnLock);
  const int owed = std::min(callLevel - investmentInStage[0], stack(0));
  if (foldDisabled || owed <= 0 || folded[0] || handOver) return;
  autoStartDisabled = false;
  presentation_->setControl(TableControl::Raise, ControlState::Hidden);
  if (!replayingHand) presentation_->setControl(TableControl::FastForward, ControlState::Shown);
  presentation_->setControl(TableControl::Fold, ControlState::Hidden);
  presentation_->showActionText(0, "");
  presentation_->clearHeroChips();
  presentation_->foldCards(0);
  folded[0] = true;
  presentation_->setControl(TableControl::CheckMark, ControlState::Hidden);
}

}  // namespace lumi
