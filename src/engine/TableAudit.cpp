#include "engine/TableAudit.h"

#include <algorithm>

namespace lumi {

TableAudit::Before TableAudit::snapshot(const Game& game, int seat) {
  int biggest = 0;
  for (int s = 0; s < Game::SEATS; ++s) {
    if (s != seat && game.live(s)) biggest = std::max(biggest, game.stack(s));
  }
  return Before{seat,           game.stack(seat),
                game.callLevel, game.lastRaiseAmount,
                biggest,        game.investmentInStage[static_cast<size_t>(seat)]};
}

std::string TableAudit::checkAction(const Game& game, const Before& b) {
  const std::string who = "seat " + std::to_string(b.seat) + ": ";
  const auto s = static_cast<size_t>(b.seat);
  const int put = game.investmentInStage[s] - b.investmentInStage;
  const int stackNow = game.stack(b.seat);
  if (put < 0 || stackNow < 0) return who + "chips went backwards";
  if (b.stack - stackNow != put) return who + "stack and bet moved by different amounts";
  if (!game.acted[s]) return who + "acted without being marked";
  if (game.folded[s]) return put == 0 ? "" : who + "folded and still put chips in";
  const int owed = b.callLevel - b.investmentInStage;
  if (put == 0 && owed > 0 && b.stack > 0) return who + "checked while owing chips";
  if (game.callLevel > b.callLevel) {
    const int raisedBy = game.callLevel - b.callLevel;
    if (stackNow != 0 && raisedBy < b.lastRaise && raisedBy != b.biggestOther) {
      return who + "raised by " + std::to_string(raisedBy) + " below the minimum " + std::to_string(b.lastRaise);
    }
  } else if (put != 0 && put != std::min(owed, b.stack)) {
    return who + "called " + std::to_string(put) + " instead of " + std::to_string(std::min(owed, b.stack));
  }
  return "";
}

std::string TableAudit::checkChips(const Game& game) {
  int64_t total = game.pendingOddChips();
  for (int seat = 0; seat < Game::SEATS; ++seat) {
    const int chips = game.stack(seat);
    if (chips < 0) return "seat " + std::to_string(seat) + " has a negative stack";
    total += chips;
  }
  // While the hand is bet, the pot holds exactly what the seats put in.
  if (!Game::handOver && !game.showdownSeen && !game.chipsCollectedForSoloWinner) {
    int invested = 0;
    for (int v : game.investmentInHand) invested += v;
    if (invested != game.currentPot) return "the pot differs from what the seats put in";
    total += game.currentPot;
  } else if (!Game::handOver) {
    return "";  // chips are on their way to the winners
  }
  if (total != game.expectedTableTotal()) {
    return "chips add up to " + std::to_string(total) + " instead of " + std::to_string(game.expectedTableTotal());
  }
  return "";
}

void AuditingBot::takeTurn(Game& game, int seat) {
  if (seat != game.determineActionsN) audit_->fault("seat " + std::to_string(seat) + " acted out of turn");
  if (!game.live(seat) || game.stack(seat) == 0)
    audit_->fault("seat " + std::to_string(seat) + " acted without chips or cards");
  const auto before = TableAudit::snapshot(game, seat);
  inner_->takeTurn(game, seat);
  const std::string why = TableAudit::checkAction(game, before);
  if (!why.empty()) audit_->fault(why);
}

}  // namespace lumi
