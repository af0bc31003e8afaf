// The end of a hand: the uncontested win, the showdown paid layer by layer,
// and the chip count that closes every hand.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/Game.h"
#include "engine/HandRanking.h"
#include "util/Log.h"

namespace lumi {
namespace {

constexpr int NO_INVESTMENT = 99999999;

struct Layer {
  int pot = 0;
  std::vector<int> contenders;
};

// Takes one layer off the investments: everybody gives up to the smallest
// live investment. Without any live investment left the rest is one layer
// that the live seats contest.
Layer takeLayer(std::array<int, Game::SEATS>& investments, const Game& game) {
  int smallest = NO_INVESTMENT;
  for (int seat = 0; seat < Game::SEATS; ++seat) {
    const int inv = investments[static_cast<size_t>(seat)];
    if (game.live(seat) && inv > 0) smallest = std::min(smallest, inv);
  }
  Layer layer;
  for (int seat = 0; seat < Game::SEATS; ++seat) {
    auto& inv = investments[static_cast<size_t>(seat)];
    const int b = std::min(smallest, inv);
    inv -= b;
    layer.pot += b;
    if (b > 0 && game.live(seat)) layer.contenders.push_back(seat);
  }
  if (layer.contenders.empty()) {
    for (int seat = 0; seat < Game::SEATS; ++seat) {
      if (game.live(seat)) layer.contenders.push_back(seat);
    }
  }
  return layer;
}

struct Outcome {
  std::vector<int> winners;
  int best = 0;
  int runnerUp = 0;
  bool hasRunnerUp = false;
};

Outcome judge(const Layer& layer, const Game& game) {
  Outcome o;
  std::vector<int> values;
  for (int seat : layer.contenders) {
    const auto& hole = game.holeCards[static_cast<size_t>(seat)];
    values.push_back(HandRanking::findBestHandRank(hole.data(), game.publicCards.data()));
  }
  for (int v : values) o.best = std::max(o.best, v);
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i] == o.best) {
      o.winners.push_back(layer.contenders[i]);
    } else if (!o.hasRunnerUp || values[i] > o.runnerUp) {
      o.runnerUp = values[i];
      o.hasRunnerUp = true;
    }
  }
  return o;
}

int sumOf(const std::array<int, Game::SEATS>& a) {
  int total = 0;
  for (int v : a) total += v;
  return total;
}

}  // namespace

std::string Game::seatDisplayName(int seat) const { return seat == 0 ? "You" : presentation_->seatName(seat); }

void Game::uncontestedWin() {
  chipsCollectedForSoloWinner = true;
  presentation_->setControl(TableControl::FastForward, ControlState::Hidden);
  presentation_->setControl(TableControl::Fold, ControlState::Faded);
  foldDisabled = true;
  int winner = 0;
  for (int seat = 0; seat < SEATS; ++seat) {
    if (live(seat)) winner = seat;
  }
  if (winner == 0) playerJustWon = true;
  const auto chips = presentation_->takeChipPictures(true);
  for (const auto& chip : chips) removedChips.insert(chip.id);
  WorkQueue& queue = presentation_->collectChipsForWinner(chips, winner, currentPot);
  presentation_->setBoardMessage((winner == 0 ? std::string("You take") : seatDisplayName(winner) + " takes") +
                                 " the " + std::to_string(currentPot) + " " + unitWord() + " pot");
  presentation_->moveDealerButton(-1);
  queue.AddDelay(0.1f);
  lastWinner = winner;
  queue.AddEndMethod(callback(&Game::WinningCollectionDone));
}

void Game::startShowdown() {
  showdownSeen = true;
  presentation_->setControl(TableControl::FastForward, ControlState::Hidden);
  presentation_->setControl(TableControl::Fold, ControlState::Faded);
  foldDisabled = true;
  for (int k = 1; k <= SEATS; ++k) {
    const int seat = (dealerIndex + k) % SEATS;
    if (seat == 0 || !live(seat)) continue;
    presentation_->showCards(seat, holeCards[static_cast<size_t>(seat)][0], holeCards[static_cast<size_t>(seat)][1]);
  }
  presentation_->cardQueue().AddDelay(0.25f);
  presentation_->cardQueue().AddEndMethod(callback(&Game::DetermineWinner));
}

bool Game::WinnersDontChange() const {
  auto investments = investmentInHand;
  std::string first;
  for (int layerNum = 0; layerNum < 10 && sumOf(investments) > 0; ++layerNum) {
    const Layer layer = takeLayer(investments, *this);
    std::string digits;
    for (int seat : judge(layer, *this).winners) digits += static_cast<char>('0' + seat);
    if (layerNum == 0) {
      first = digits;
    } else if (digits != first) {
      return false;
    }
  }
  return true;
}

void Game::DetermineWinner() {
  const bool same = WinnersDontChange();
  Layer layer = takeLayer(investmentInHand, *this);
  const Outcome outcome = judge(layer, *this);
  int remaining = sumOf(investmentInHand);
  if (same) {
    layer.pot += remaining;
    remaining = 0;
    investmentInHand = {};
  }
  const bool more = remaining > 0;

  std::vector<ChipPicture> layerChips;
  int owedLater = remaining;
  for (const auto& chip : presentation_->takeChipPictures(!more)) {
    if (removedChips.count(chip.id) != 0) continue;
    if (more && chip.value < owedLater) {
      owedLater -= chip.value;
      continue;
    }
    layerChips.push_back(chip);
    removedChips.insert(chip.id);
  }

  const auto numWinners = static_cast<int>(outcome.winners.size());
  const int share = layer.pot / numWinners;
  pendingOddChips_ += layer.pot - share * numWinners;
  const std::string amount = std::to_string(share) + " " + unitWord();
  std::string message;
  if (numWinners > 1) {
    for (size_t i = 0; i < outcome.winners.size(); ++i) {
      if (i > 0) message += " and ";
      message += seatDisplayName(outcome.winners[i]);
    }
    message += " win " + amount + "s each with\n" + HandRanking::getRankName(outcome.best);
  } else {
    const int winner = outcome.winners[0];
    if (!outcome.hasRunnerUp) {
      message =
          (winner == 0 ? std::string("You take the remaining ") : seatDisplayName(winner) + " takes the remaining ") +
          amount + "s";
    } else {
      message = (winner == 0 ? std::string("You win ") : seatDisplayName(winner) + " wins ") + amount +
                (isSubpot ? " subpot with\n" : "s with\n") + HandRanking::getRankName(outcome.best) +
                HandRanking::KickerString(outcome.best, outcome.runnerUp);
    }
  }
  for (int seat : outcome.winners) {
    if (seat == 0) playerJustWon = true;
  }
  presentation_->setBoardMessage(message);
  presentation_->moveDealerButton(-1);
  presentation_->hidePotText();

  WorkQueue* last = nullptr;
  if (numWinners > 1) {
    std::vector<std::vector<ChipPicture>> shares(static_cast<size_t>(numWinners));
    for (size_t i = 0; i < layerChips.size(); ++i) shares[i % shares.size()].push_back(layerChips[i]);
    for (size_t i = 0; i < shares.size(); ++i) {
      last = &presentation_->collectChipsForWinner(shares[i], outcome.winners[i], share);
    }
    lastWinner = -1;
  } else {
    last = &presentation_->collectChipsForWinner(layerChips, outcome.winners[0], share);
    lastWinner = outcome.winners[0];
  }
  if (more) {
    isSubpot = true;
    last->AddDelay(2.0f);
    last->AddEndMethod(callback(&Game::DetermineWinner));
  } else {
    last->AddDelay(0.1f);
    last->AddEndMethod(callback(&Game::WinningCollectionDone));
  }
}

int64_t Game::expectedTableTotal() const {
  if (totalWhenStartingTable < 0) {
    int64_t total = 0;
    for (int seat = 0; seat < SEATS; ++seat) total += stack(seat);
    return total;
  }
  return totalWhenStartingTable + chipsAdded_;
}

void Game::WinningCollectionDone() {
  int64_t total = 0;
  for (int seat = 0; seat < SEATS; ++seat) total += stack(seat);
  const int64_t difference = total - expectedTableTotal();
  // The only expected difference is the odd chips of split pots, which are
  // owed to the next sole winner.
  if (difference != -pendingOddChips_) {
    ++conservationFaults_;
    logging::warning("table chip count is off by " + std::to_string(difference + pendingOddChips_) +
                     " chips after a hand");
  }
  if (difference != 0 && lastWinner != -1) {
    const int corrected = static_cast<int>(std::max<int64_t>(0, stack(lastWinner) - difference));
    setStack(lastWinner, corrected);
    pendingOddChips_ = 0;
  } else if (difference == 0) {
    pendingOddChips_ = 0;
  }
  noteHeroChips();
  EnableTapToStart();
  if (tableNum == 0) RevealOpponentHands();
}

}  // namespace lumi
