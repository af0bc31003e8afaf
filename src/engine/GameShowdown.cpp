// The end of a hand: the uncontested win, the showdown paid layer by layer,
// and the chip count that closes every hand.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/Game.h"
#include "engine/HandObserver.h"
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
  // The board once, each contender's two cards on top of it.
  const HandKey board = HandRanking::boardKey(game.publicCards.data());
  for (int seat : layer.contenders) {
    const auto& hole = game.holeCards[static_cast<size_t>(seat)];
    values.push_back(HandRanking::evaluate7(board + HandRanking::cardKey(hole[0]) + HandRanking::cardKey(hole[1])));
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

// Pays a pot to its winners: equal shares, and the chips that do not divide
// go one each to the winners nearest the button's left.
void payShares(std::array<int, Game::SEATS>& paid, int pot, const std::vector<int>& winners, int dealer) {
  const auto n = static_cast<int>(winners.size());
  if (n == 0) return;
  std::vector<int> order = winners;
  const auto fromButton = [dealer](int seat) { return (seat - dealer - 1 + 2 * Game::SEATS) % Game::SEATS; };
  std::sort(order.begin(), order.end(), [&](int a, int b) { return fromButton(a) < fromButton(b); });
  const int share = pot / n;
  int odd = pot - share * n;
  for (int seat : order) {
    paid[static_cast<size_t>(seat)] += share + (odd > 0 ? 1 : 0);
    if (odd > 0) --odd;
  }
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
  tellPotPaid(currentPot, {winner}, [&] {
    std::array<int, SEATS> all{};
    all[static_cast<size_t>(winner)] = currentPot;
    return all;
  }());
  WorkQueue& queue = payWinner(chips, winner, currentPot);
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
  std::array<int, SEATS> paid{};
  payShares(paid, layer.pot, outcome.winners, dealerIndex);
  tellPotPaid(layer.pot, outcome.winners, paid);
  int remaining = sumOf(investmentInHand);
  if (same) {
    // One payment for every layer, each layer still shared on its own, so
    // its odd chips go where they would have gone.
    while (remaining > 0) {
      const Layer next = takeLayer(investmentInHand, *this);
      const std::vector<int> winners = judge(next, *this).winners;
      std::array<int, SEATS> layerPaid{};
      payShares(layerPaid, next.pot, winners, dealerIndex);
      for (int seat = 0; seat < SEATS; ++seat) paid[static_cast<size_t>(seat)] += layerPaid[static_cast<size_t>(seat)];
      tellPotPaid(next.pot, winners, layerPaid);
      layer.pot += next.pot;
      remaining = sumOf(investmentInHand);
    }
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
  // The message names the even share; the odd chips are paid all the same.
  const int share = layer.pot / numWinners;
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
      const int seat = outcome.winners[i];
      last = &payWinner(shares[i], seat, paid[static_cast<size_t>(seat)]);
    }
    lastWinner = -1;
  } else {
    last = &payWinner(layerChips, outcome.winners[0], paid[static_cast<size_t>(outcome.winners[0])]);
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

WorkQueue& Game::payWinner(const std::vector<ChipPicture>& chips, int seat, int amount) {
  auto& chipsNow = stacks_[static_cast<size_t>(seat)];
  chipsNow += amount;
  if (seat == 0) noteHeroChips();
  // The stack is hers at once; the view counts it up as the pictures land.
  return presentation_->collectChipsForWinner(chips, seat, amount, chipsNow);
}

int64_t Game::expectedTableTotal() const {
  if (totalWhenStartingTable < 0) {
    int64_t total = 0;
    for (int seat = 0; seat < SEATS; ++seat) total += stack(seat);
    return total;
  }
  return totalWhenStartingTable + chipsAdded_;
}

void Game::tellPotPaid(int chips, const std::vector<int>& winners, const std::array<int, SEATS>& paid) const {
  std::vector<int> shares;
  for (int seat : winners) shares.push_back(paid[static_cast<size_t>(seat)]);
  tell([&](HandObserver& o) { o.potPaid(*this, chips, winners, shares); });
}

void Game::WinningCollectionDone() {
  int64_t total = 0;
  for (int seat = 0; seat < SEATS; ++seat) total += stack(seat);
  const int64_t difference = total - expectedTableTotal();
  if (difference != 0) {
    ++conservationFaults_;
    logging::warning("table chip count is off by " + std::to_string(difference) + " chips after a hand");
    if (lastWinner != -1) {
      const int corrected = static_cast<int>(std::max<int64_t>(0, stack(lastWinner) - difference));
      setStack(lastWinner, corrected);
    }
  }
  noteHeroChips();
  tell([this](HandObserver& o) { o.handFinished(*this); });
  EnableTapToStart();
  if (tableNum == 0) RevealOpponentHands();
}

}  // namespace lumi
