// The end of a hand: the uncontested win, the showdown paid layer by layer,
// and the chip count that closes every hand.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/Game.h"
#include "engine/AppConfig.h"
#include "engine/Deck.h"
#include "engine/HandObserver.h"
#include "engine/HandRanking.h"
#include "util/Log.h"
#include "util/StringUtils.h"

namespace lumi {
namespace {

// Above any stack: a layer is never cut short of the smallest investment.
constexpr int NO_INVESTMENT = std::numeric_limits<int>::max();

// One slice of the pot and the seats that may win it. takeLayer fills contenders in ascending seat
// order, and judge relies on that order to match hand values back to seats.
struct Layer {
  int pot = 0;
  std::vector<int> contenders;
};

// Takes one layer off the investments: everybody gives up to the smallest
// live investment. Without any live investment left the rest is one layer
// that the live seats contest.
Layer takeLayer(std::array<int, Game::SEATS>& investments, const Game& game) {
  // Live seats at 50 and 100 with a folded seat at 20 give a first layer of 50 + 50 + 20 = 120 for
  // both live seats, then a second of 50 for the deeper one alone. The array is drained in place,
  // so repeated calls walk up the layers until the sum is zero.
  int smallest = NO_INVESTMENT;
  for (int seat = 0; seat < Game::SEATS; ++seat) {
    const int inv = investments[static_cast<size_t>(seat)];
    if (game.live(seat) && inv > 0) smallest = std::min(smallest, inv);
  }
  Layer layer;
  for (int seat = 0; seat < Game::SEATS; ++seat) {
    auto& inv = investments[static_cast<size_t>(seat)];
    // A folded seat may have less than the smallest live investment, so it gives what it has. With
    // no live investment left, smallest is still NO_INVESTMENT and the minimum is the seat's whole
    // remainder.
    const int b = std::min(smallest, inv);
    inv -= b;
    layer.pot += b;
    // Folded chips swell the pot but earn no claim to it, and a live seat that is already drained
    // has no claim on this deeper layer.
    if (b > 0 && game.live(seat)) layer.contenders.push_back(seat);
  }
  // Reached when the chips still lying there came from folded seats alone: nobody live paid into
  // this layer, so the live seats contest it together.
  if (layer.contenders.empty()) {
    for (int seat = 0; seat < Game::SEATS; ++seat) {
      if (game.live(seat)) layer.contenders.push_back(seat);
    }
  }
  return layer;
}

// The verdict on one layer. runnerUp is the strongest losing value and means something only while
// hasRunnerUp is set: a sole contender, or a tie between all contenders, leaves it unset.
struct Outcome {
  std::vector<int> winners;
  int best = 0;
  int runnerUp = 0;
  bool hasRunnerUp = false;
};

// Values are collected in the order of layer.contenders, so index i in one list belongs to index i
// in the other. Higher values win, and equal best values share the layer.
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
    // Values 50, 70, 70, 60 make the second and third contenders winners and leave 60 as the
    // runner-up. The best has to be known before this loop, or an early hand could be taken for a
    // winner.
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
  // A pot of 101 for three winners gives a share of 33 with 2 odd chips, so the first two in order
  // get 34 and the last gets 33. The shares add up to the pot exactly.
  const auto n = static_cast<int>(winners.size());
  if (n == 0) return;
  std::vector<int> order = winners;
  // Distance clockwise from the seat after the button: with dealer 2, seat 3 gives 0 and seat 2
  // itself comes last. The added multiple of SEATS keeps the left side of the remainder from going
  // negative.
  const auto fromButton = [dealer](int seat) { return (seat - dealer - 1 + 2 * Game::SEATS) % Game::SEATS; };
  std::sort(order.begin(), order.end(), [&](int a, int b) { return fromButton(a) < fromButton(b); });
  const int share = pot / n;
  int odd = pot - share * n;
  for (int seat : order) {
    // Adds to what is there instead of overwriting it, so the caller must pass an array that
    // starts at zero or holds earlier payments.
    paid[static_cast<size_t>(seat)] += share + (odd > 0 ? 1 : 0);
    if (odd > 0) --odd;
  }
}

// Used on investments to tell whether layers are left: the sum reaches zero when the last one has
// been taken.
int sumOf(const std::array<int, Game::SEATS>& a) {
  int total = 0;
  for (int v : a) total += v;
  return total;
}

}  // namespace

// Seat 0 is the player at this device, so sentences built from this name need their own verb form
// for that seat.
std::string Game::seatDisplayName(int seat) const { return seat == 0 ? "You" : presentation_->seatName(seat); }

// Tournament amounts stay bare numbers. Table 0 counts in cents and puts the sign behind the
// number, while the other cash tables put a dollar sign in front.
std::string Game::MoneyText(int64_t amount) {
  const std::string short_ = StringUtils::NumericAbbreviation(amount);
  if (AppConfig::usingMTT()) return short_;
  if (shared().tableNum == 0) return short_ + "¢";
  return "$" + short_;
}

// The plural flag matters in tournament mode alone, where a unit word follows the number; money
// text has no plural, so it is ignored there.
std::string Game::amountText(int64_t amount, bool plural) const {
  if (AppConfig::usingMTT()) return StringUtils::NumericAbbreviation(amount) + " " + unitWord() + (plural ? "s" : "");
  return MoneyText(amount);
}

namespace {

// Where a bet nobody matched went back: the seat and the chips, or -1.
std::pair<int, int> uncalledBet(const std::array<int, Game::SEATS>& investments) {
  // Investments of 100, 60 and 60 give the first seat and 40. Folded seats count too, because a
  // bet that was called and then abandoned was still matched.
  int top = -1;
  for (int seat = 0; seat < Game::SEATS; ++seat) {
    // The strict comparison keeps the first seat on a tie. The tied seat then becomes second with
    // the same amount, the excess is 0 and the result is -1.
    if (top < 0 || investments[static_cast<size_t>(seat)] > investments[static_cast<size_t>(top)]) top = seat;
  }
  int second = 0;
  for (int seat = 0; seat < Game::SEATS; ++seat) {
    if (seat != top) second = std::max(second, investments[static_cast<size_t>(seat)]);
  }
  const int over = top >= 0 ? investments[static_cast<size_t>(top)] - second : 0;
  return over > 0 ? std::make_pair(top, over) : std::make_pair(-1, 0);
}

// Numbering shared with the view: the board holds 0 to 4, seat 0 holds 5 and 6, seat 1 holds 7 and
// 8, seat 3 holds 11 and 12.
int slotOf(int seat, int k) { return seat == 0 ? 5 + k : 2 * seat + 5 + k; }

// "a Flush, Ace high" as a heading: "Flush, Ace high".
std::string headingOf(std::string name) {
  for (const char* article : {"the ", "a ", "A "}) {
    const std::string a = article;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The break makes sure just one article is removed.
    if (name.rfind(a, 0) == 0) {
      name = name.substr(a.size());
      break;
    }
  }
  if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

// Three names come out as "A, B and C", two as "A and B", and an empty list as an empty string.
std::string joinNames(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

}  // namespace

// Builds one line per pot from potResults_, plus one for a returned bet. It edits a copy, so the
// recorded results stay as paid. It reads showdownInvestments_ because DetermineWinner has drained
// investmentInHand by then.
std::string Game::handSummary() const {
  std::vector<PotResult> pots = potResults_;
  // The unmatched part of the biggest bet sits in the last pots its owner
  // alone contested: it was returned, not won.
  const auto [owner, uncalled] = uncalledBet(showdownInvestments_);
  int left = uncalled;
  // Walks from the last pot down, since the unmatched chips lie on top. Going backwards also keeps
  // the remaining indices valid when a pot is erased.
  for (size_t i = pots.size(); i-- > 0 && left > 0;) {
    PotResult& p = pots[i];
    if (p.contenders != 1 || p.winners.size() != 1 || p.winners[0] != owner) break;
    // A pot can hold more than the returned part. With live seats at 100 and 50 and a folded seat
    // at 80, the top pot is 50 + 30 = 80: 20 goes back and 60 stays as won uncontested.
    const int back = std::min(left, p.pot);
    p.pot -= back;
    left -= back;
    if (p.pot == 0) pots.erase(pots.begin() + static_cast<std::ptrdiff_t>(i));
  }
  std::vector<std::string> lines;
  for (size_t i = 0; i < pots.size(); ++i) {
    const PotResult& p = pots[i];
    // A lone side pot needs no number; from three pots on they are counted, so the second pot is
    // "Side pot 1".
    std::string name = i == 0 ? "Main pot" : pots.size() > 2 ? "Side pot " + std::to_string(i) : "Side pot";
    std::vector<std::string> names;
    for (int seat : p.winners) names.push_back(seatDisplayName(seat));
    std::string line = name + " " + amountText(p.pot, p.pot != 1) + ": ";
    if (p.contenders <= 1) {
      line += names.front() + ", uncontested";
    } else if (names.size() > 1) {
      line += "split by " + joinNames(names) + ", " + headingOf(HandRanking::getRankName(p.best));
    } else {
      line += names.front() + ", " + headingOf(HandRanking::getRankName(p.best));
    }
    lines.push_back(line);
  }
  // Counts what was really taken out of the pots above. If the biggest investor did not win the
  // top pot alone, left is unchanged and no return is reported.
  const int returned = uncalled - left;
  if (returned > 0) {
    lines.push_back("Uncalled " + amountText(returned, returned != 1) + " returned to " +
                    (owner == 0 ? std::string("you") : seatDisplayName(owner)));
  }
  // A single pot with nothing returned needs no breakdown. The empty result tells the caller to
  // leave the board message standing.
  if (lines.size() < 2) return {};
  std::string out;
  for (const auto& line : lines) out += (out.empty() ? "" : "\n") + line;
  return out;
}


// A card value of 0 means not dealt, and any missing card gives an empty name instead of a hand
// ranked on blanks.
std::string Game::heroHandName() const {
  const auto& hole = holeCards[0];
  if (hole[0] == 0 || hole[1] == 0) return {};
  // Tested from the river back, because the earlier street flags stay set as later streets are
  // dealt.
  const int dealt = riverDealt ? 5 : turnDealt ? 4 : flopDealt ? 3 : 0;
  for (int i = 0; i < dealt; ++i) {
    if (publicCards[static_cast<size_t>(i)] == 0) return {};
  }
  if (dealt == 0) {
    const int a = Deck::returnCardRank(hole[0]), b = Deck::returnCardRank(hole[1]);
    if (a == b) return "Pair of " + Deck::pluralCardNameFromRank(a);
    return "High Card, " + Deck::longNameFromRank(std::max(a, b));
  }
  std::array<int, 7> cards{hole[0], hole[1]};
  for (int i = 0; i < dealt; ++i) cards[static_cast<size_t>(2 + i)] = publicCards[static_cast<size_t>(i)];
  // The count limits the ranking to the cards in play, 5, 6 or 7 of them; the unused tail of the
  // array holds zeros.
  return headingOf(HandRanking::getRankName(HandRanking::evaluate(cards.data(), 2 + dealt)));
}

// Finds which card positions make up the seat's best hand, and needs both hole cards and the full
// board. Where several sets of five tie for best, the first one generated is returned.
std::vector<int> Game::bestFiveSlots(int seat) const {
  const auto& hole = holeCards[static_cast<size_t>(seat)];
  if (hole[0] == 0 || hole[1] == 0) return {};
  for (int card : publicCards) {
    if (card == 0) return {};
  }
  const int best = HandRanking::findBestHandRank(hole.data(), publicCards.data());
  for (const auto& five : HandRanking::createPermutations(hole.data(), publicCards.data())) {
    if (HandRanking::determineHandRank(five.data()) != best) continue;
    std::vector<int> slots;
    // Cards are matched back to positions by value, which works because a card occurs once in a
    // deal.
    for (int card : five) {
      for (int k = 0; k < 2; ++k) {
        if (hole[static_cast<size_t>(k)] == card) slots.push_back(slotOf(seat, k));
      }
      for (int i = 0; i < 5; ++i) {
        if (publicCards[static_cast<size_t>(i)] == card) slots.push_back(i);
      }
    }
    return slots;
  }
  return {};
}

// Needs exactly one live seat, which takes the whole of currentPot without any cards being
// compared.
void Game::uncontestedWin() {
  // WinningCollectionDone and endReplay read this to skip the showdown summary, whose pot results
  // would not belong to this hand.
  chipsCollectedForSoloWinner = true;
  presentation_->setControl(TableControl::FastForward, ControlState::Hidden);
  presentation_->setControl(TableControl::Fold, ControlState::Faded);
  shared().foldDisabled = true;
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
  // The pot she takes is what the others put in and what of hers they
  // matched; her unmatched bet is only handed back.
  const auto [owner, uncalled] = uncalledBet(investmentInHand);
  // If the winner bet 50 and the best other bet was 20 in a pot of 70, then 30 is returned and the
  // message names 40. The stack still receives the full 70.
  const int returned = owner == winner ? uncalled : 0;
  const int won = currentPot - returned;
  std::string message = (winner == 0 ? std::string("You take") : seatDisplayName(winner) + " takes") + " the " +
                        (AppConfig::usingMTT() ? amountText(won, false) : MoneyText(won)) + " pot";
  if (returned > 0) {
    message += "\nUncalled " + amountText(returned, returned != 1) + " returned to " +
               (winner == 0 ? std::string("you") : seatDisplayName(winner));
  }
  presentation_->setBoardMessage(message);
  presentation_->moveDealerButton(-1);
  queue.AddDelay(0.1f);
  // Set before the queue can run its end method, because WinningCollectionDone uses it to choose
  // which stack takes a correction.
  shared().lastWinner = winner;
  queue.AddEndMethod(callback(&Game::WinningCollectionDone));
}

void Game::startShowdown() {
  showdownSeen = true;
  presentation_->setControl(TableControl::FastForward, ControlState::Hidden);
  presentation_->setControl(TableControl::Fold, ControlState::Faded);
  shared().foldDisabled = true;
  // Cards are turned over starting left of the button, with the button itself last at k equal to
  // SEATS. Seat 0 is skipped here, but the bot below is told about that hand too.
  for (int k = 1; k <= SEATS; ++k) {
    const int seat = (dealerIndex + k) % SEATS;
    if (seat == 0 || !live(seat)) continue;
    presentation_->showCards(seat, holeCards[static_cast<size_t>(seat)][0], holeCards[static_cast<size_t>(seat)][1]);
  }
  if (bot_) {
    for (int seat = 0; seat < SEATS; ++seat) {
      if (live(seat)) bot_->handShown(hand_, seat, holeCards[static_cast<size_t>(seat)]);
    }
  }
  presentation_->cardQueue().AddDelay(0.25f);
  presentation_->cardQueue().AddEndMethod(callback(&Game::DetermineWinner));
}

// Plays the layers through on a copy and compares the winners of each with those of the first.
// Winners come in ascending seat order, so equal sets give equal strings: "02" followed by "0"
// means the winners change.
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

// Pays one layer, or all remaining layers at once if their winners agree. Otherwise it queues
// itself again with isSubpot set, and that flag keeps the pot results of earlier rounds from being
// cleared.
void Game::DetermineWinner() {
  if (!isSubpot) {
    potResults_.clear();
    showdownInvestments_ = investmentInHand;
  }
  // Has to be asked before takeLayer below drains the real investments, or the first layer would
  // be left out of the comparison.
  const bool same = WinnersDontChange();
  Layer layer = takeLayer(investmentInHand, *this);
  const Outcome outcome = judge(layer, *this);
  const auto record = [this](const Layer& l, const Outcome& o) {
    potResults_.push_back({l.pot, o.winners, static_cast<int>(l.contenders.size()), o.best});
  };
  record(layer, outcome);
  std::array<int, SEATS> paid{};
  payShares(paid, layer.pot, outcome.winners, dealerIndex);
  tellPotPaid(layer.pot, outcome.winners, paid);
  int remaining = sumOf(investmentInHand);
  if (same) {
    // One payment for every layer, each layer still shared on its own, so
    // its odd chips go where they would have gone.
    while (remaining > 0) {
      const Layer next = takeLayer(investmentInHand, *this);
      const Outcome nextOutcome = judge(next, *this);
      record(next, nextOutcome);
      std::array<int, SEATS> layerPaid{};
      payShares(layerPaid, next.pot, nextOutcome.winners, dealerIndex);
      for (int seat = 0; seat < SEATS; ++seat) paid[static_cast<size_t>(seat)] += layerPaid[static_cast<size_t>(seat)];
      tellPotPaid(next.pot, nextOutcome.winners, layerPaid);
      layer.pot += next.pot;
      remaining = sumOf(investmentInHand);
    }
  }
  const bool more = remaining > 0;

  std::vector<ChipPicture> layerChips;
  int owedLater = remaining;
  for (const auto& chip : presentation_->takeChipPictures(!more)) {
    if (removedChips.count(chip.id) != 0) continue;
    // Pictures are held back as long as they fit under what later layers are owed. With 50 owed,
    // pictures of 30, 25 and 40 leave the 30 on the table and send the other two; the amounts
    // credited come from paid, not from these values.
    if (more && chip.value < owedLater) {
      owedLater -= chip.value;
      continue;
    }
    layerChips.push_back(chip);
    removedChips.insert(chip.id);
  }

  // The division below needs at least one winner, so a hand must come here with a live seat.
  const auto numWinners = static_cast<int>(outcome.winners.size());
  // The message names the even share; the odd chips are paid all the same.
  const int share = layer.pot / numWinners;
  const std::string amount = amountText(share, true);
  std::string message;
  if (numWinners > 1) {
    for (size_t i = 0; i < outcome.winners.size(); ++i) {
      if (i > 0) message += " and ";
      message += seatDisplayName(outcome.winners[i]);
    }
    message += " win " + amount + " each with\n" + HandRanking::getRankName(outcome.best);
  } else {
    const int winner = outcome.winners[0];
    // One winner and no runner-up means nobody else contested this layer, so the message speaks of
    // the remainder and names no hand.
    if (!outcome.hasRunnerUp) {
      message =
          (winner == 0 ? std::string("You take the remaining ") : seatDisplayName(winner) + " takes the remaining ") +
          amount;
    } else {
      const std::string won = isSubpot ? (AppConfig::usingMTT() ? amountText(share, false) + " subpot"
                                                                : "the " + MoneyText(share) + " subpot")
                                       : amount;
      message = (winner == 0 ? std::string("You win ") : seatDisplayName(winner) + " wins ") + won + " with\n" +
                HandRanking::getRankName(outcome.best) + HandRanking::KickerString(outcome.best, outcome.runnerUp);
    }
  }
  // Never cleared here, so a win in any layer of the showdown counts as having won the hand.
  for (int seat : outcome.winners) {
    if (seat == 0) playerJustWon = true;
  }
  presentation_->setBoardMessage(message);
  presentation_->markWinningCards(winningSlots(outcome.winners));
  presentation_->moveDealerButton(-1);
  presentation_->hidePotText();

  WorkQueue* last = nullptr;
  if (numWinners > 1) {
    std::vector<std::vector<ChipPicture>> shares(static_cast<size_t>(numWinners));
    // Pictures are dealt round the winners, so five pictures for two winners split three and two.
    // This is only what is seen; the exact sums are passed to payWinner.
    for (size_t i = 0; i < layerChips.size(); ++i) shares[i % shares.size()].push_back(layerChips[i]);
    for (size_t i = 0; i < shares.size(); ++i) {
      const int seat = outcome.winners[i];
      last = &payWinner(shares[i], seat, paid[static_cast<size_t>(seat)]);
    }
    // A split leaves no single seat to correct, and -1 tells WinningCollectionDone to leave the
    // stacks alone.
    shared().lastWinner = -1;
  } else {
    last = &payWinner(layerChips, outcome.winners[0], paid[static_cast<size_t>(outcome.winners[0])]);
    shared().lastWinner = outcome.winners[0];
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

// Split winners often share board cards, so a slot already listed is not added again.
std::vector<int> Game::winningSlots(const std::vector<int>& winners) const {
  std::vector<int> slots;
  for (int seat : winners) {
    for (int slot : bestFiveSlots(seat)) {
      if (std::find(slots.begin(), slots.end(), slot) == slots.end()) slots.push_back(slot);
    }
  }
  return slots;
}

// Credits the stack before handing over to the view, and returns the view's queue so the caller
// can hang the next step on the end of the collection.
WorkQueue& Game::payWinner(const std::vector<ChipPicture>& chips, int seat, int amount) {
  auto& chipsNow = hand_.stacks[static_cast<size_t>(seat)];
  chipsNow += amount;
  if (seat == 0) noteHeroChips();
  // The stack is hers at once; the view counts it up as the pictures land.
  return presentation_->collectChipsForWinner(chips, seat, amount, chipsNow);
}

// A negative starting total means none was recorded. The present total is then returned, which
// makes the check in WinningCollectionDone come out even.
int64_t Game::expectedTableTotal() const {
  if (totalWhenStartingTable < 0) {
    int64_t total = 0;
    for (int seat = 0; seat < SEATS; ++seat) total += stack(seat);
    return total;
  }
  return totalWhenStartingTable + chipsAdded_;
}

// The shares follow the order of winners, so observers can read the two lists side by side.
void Game::tellPotPaid(int chips, const std::vector<int>& winners, const std::array<int, SEATS>& paid) const {
  std::vector<int> shares;
  for (int seat : winners) shares.push_back(paid[static_cast<size_t>(seat)]);
  tell([&](HandObserver& o) { o.potPaid(*this, chips, winners, shares); });
}

void Game::WinningCollectionDone() {
  int64_t total = 0;
  for (int seat = 0; seat < SEATS; ++seat) total += stack(seat);
  // Positive when chips appeared, negative when some vanished. With 6003 on the table and 6000
  // expected, the last winner's 500 becomes 497; a stack is never corrected below zero.
  const int64_t difference = total - expectedTableTotal();
  if (difference != 0) {
    ++conservationFaults_;
    logging::warning("table chip count is off by " + std::to_string(difference) + " chips after a hand");
    if (shared().lastWinner != -1) {
      const int corrected = static_cast<int>(std::max<int64_t>(0, stack(shared().lastWinner) - difference));
      setStack(shared().lastWinner, corrected);
    }
  }
  noteHeroChips();
  // Observers are told after the correction, so the stacks they read are the final ones.
  tell([this](HandObserver& o) { o.handFinished(*this); });
  if (!chipsCollectedForSoloWinner) {
    // What stays on the board is the whole showdown, not its last pot.
    const std::string summary = handSummary();
    if (!summary.empty()) {
      std::string line = summary;
      std::replace(line.begin(), line.end(), '\n', '|');
      logging::debug("showdown: " + line);
      presentation_->setBoardMessage("");
      presentation_->setHandSummary(summary);
      // The main pot's hand is the one picked out at the end.
      if (!potResults_.empty()) presentation_->markWinningCards(winningSlots(potResults_.front().winners));
    }
  }
  EnableTapToStart();
  if (shared().tableNum == 0) RevealOpponentHands();
}

}  // namespace lumi
