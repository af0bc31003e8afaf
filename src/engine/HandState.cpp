#include "engine/HandState.h"

#include <algorithm>

namespace lumi {

std::string describe(const Action& a) {
  const std::string who = "seat " + std::to_string(a.seat);
  switch (a.kind) {
    case Action::Kind::Fold:
      return who + " folds";
    case Action::Kind::Check:
      return who + " checks";
    case Action::Kind::Call:
      return who + " calls";
    case Action::Kind::Raise:
      break;
  }
  return who + " raises to " + std::to_string(a.to);
}

const char* chipLabel(ChipKind kind) {
  switch (kind) {
    case ChipKind::Post:
      return "POST";
    case ChipKind::Ante:
      return "ANTES";
    case ChipKind::Call:
      return "CALL";
    case ChipKind::Bet:
      return "BET";
    case ChipKind::Raise:
      break;
  }
  return "RAISE";
}

RaiseOptions raiseOptionsFor(const BetSituation& b) {
  RaiseOptions o;
  o.toCall = std::min(b.owed, b.chips);
  o.allIn = b.chips;
  o.unit = b.unit;
  o.fullRaise = std::max(b.bigBlind, b.lastRaise);
  if (!b.live || b.chips <= b.owed) return o;
  // With everyone else all in, a raise could never be called: the extra
  // would only come back.
  if (b.othersWithChips == 0) return o;
  // Short all-ins do not reopen the betting to a seat that has acted, unless
  // together they come to a full raise.
  if (b.acted && b.raisedSinceActed < o.fullRaise) return o;
  o.open = true;
  o.maxRaise = b.chips - b.owed;
  o.minRaise = std::min(o.fullRaise, o.maxRaise);
  return o;
}

int HandState::numInHand() const {
  int n = 0;
  for (int seat = 0; seat < SEATS; ++seat) {
    if (live(seat)) ++n;
  }
  return n;
}

int HandState::numDealtIn() const {
  int n = 0;
  for (int seat = 0; seat < SEATS; ++seat) {
    if (!gone[idx(seat)]) ++n;
  }
  return n;
}

int HandState::nextLive(int n) const {
  for (int k = 1; k <= SEATS; ++k) {
    const int seat = ((n + k) % SEATS + SEATS) % SEATS;
    if (live(seat)) return seat;
  }
  // Nobody left: callers never get here, but a loop must not hang on it.
  return ((n % SEATS) + SEATS) % SEATS;
}

int HandState::firstToAct(int s) const {
  if (s > PRE_FLOP) return nextLive(button);
  if (numDealtIn() < 3) return button;
  if (bigBlindSeat >= 0) {
    for (int k = 1; k <= SEATS; ++k) {
      const int next = (bigBlindSeat + k) % SEATS;
      if (!gone[idx(next)]) return next;
    }
    return button;
  }
  // Positions count the seats dealt in, so a hero who folded before the
  // betting began does not shift who is under the gun; the table skips a
  // folded seat when its turn comes.
  int seat = button;
  for (int i = 0; i < 3; ++i) {
    for (int k = 1; k <= SEATS; ++k) {
      const int next = (seat + k) % SEATS;
      if (!gone[idx(next)]) {
        seat = next;
        break;
      }
    }
  }
  return seat;
}

int HandState::playersAfter(int s, int seat) const {
  const int first = firstToAct(s);
  int count = 0;
  for (int i = 0; i < SEATS; ++i) {
    const int at = (first + i) % SEATS;
    if (live(at)) ++count;
    if (at == seat) break;
  }
  return numInHand() - count;
}

int HandState::positionInRemaining(int seat, int numPlayers) const {
  if (numPlayers < 1) return 0;
  int count = 0;
  for (int i = 1; i <= numPlayers; ++i) {
    const int s = (i + 2) % numPlayers;
    if (s < SEATS && !folded[idx(s)]) ++count;
    if (s == seat) break;
  }
  return count;
}

double HandState::callToPotRatio(int seat) const {
  const int due = std::min(callLevel - bets[idx(seat)], stacks[idx(seat)]);
  return pot > 0 ? static_cast<double>(due) / pot : 0.0;
}

RaiseOptions HandState::raiseOptions(int seat) const {
  const size_t s = idx(seat);
  BetSituation b;
  b.chips = stacks[s];
  b.owed = owed(seat);
  b.live = live(seat);
  b.acted = acted[s];
  b.raisedSinceActed = callLevel - levelWhenActed[s];
  b.bigBlind = bigBlind;
  b.lastRaise = lastRaise;
  b.unit = unit;
  // Only whether anyone could answer matters, and only to a seat that may
  // put in more than the call: this runs for every choice a bot weighs.
  b.othersWithChips = 0;
  if (b.live && b.chips > b.owed) {
    for (int other = 0; other < SEATS && b.othersWithChips == 0; ++other) {
      if (other != seat && live(other) && stacks[idx(other)] > 0) b.othersWithChips = 1;
    }
  }
  return raiseOptionsFor(b);
}

LegalActions HandState::legalActions(int seat) const {
  LegalActions l;
  if (seat < 0 || seat >= SEATS || !live(seat) || stacks[idx(seat)] == 0) return l;
  const int due = owed(seat);
  l.fold = l.call = due > 0;
  l.check = due == 0;
  l.callAmount = std::min(due, stacks[idx(seat)]);
  const RaiseOptions o = raiseOptions(seat);
  l.raise = o.open;
  if (o.open) {
    l.minTo = callLevel + o.minRaise;
    l.maxTo = callLevel + o.maxRaise;
  }
  return l;
}

std::string HandState::refusal(const Action& a) const {
  // The reasons are built only when there is one: this runs for every action.
  if (a.seat < 0 || a.seat >= SEATS) return "there is no seat " + std::to_string(a.seat);
  const auto who = [&a] { return "seat " + std::to_string(a.seat); };
  const size_t s = idx(a.seat);
  if (gone[s]) return who() + " is not dealt in";
  if (folded[s]) return who() + " has folded";
  if (stacks[s] == 0) return who() + " is all in";
  const int due = owed(a.seat);
  switch (a.kind) {
    case Action::Kind::Fold:
      return due > 0 ? std::string() : who() + " owes nothing and may check";
    case Action::Kind::Check:
      return due == 0 ? std::string() : who() + " owes " + std::to_string(due) + " and may not check";
    case Action::Kind::Call:
      return due > 0 ? std::string() : who() + " owes nothing to call";
    case Action::Kind::Raise:
      break;
  }
  const LegalActions l = legalActions(a.seat);
  if (!l.raise) {
    return who() + (stacks[s] <= due ? " has no more than the call" : " may not raise: the betting is not open to it");
  }
  if (a.to < l.minTo) return who() + " may not raise to " + std::to_string(a.to) + ", less than " + std::to_string(l.minTo);
  if (a.to > l.maxTo) return who() + " may not raise to " + std::to_string(a.to) + ", all in is " + std::to_string(l.maxTo);
  return std::string();
}

HandState::Applied HandState::apply(const Action& a) {
  Applied r;
  r.refused = refusal(a);
  if (!r.ok()) return r;
  const size_t s = idx(a.seat);
  switch (a.kind) {
    case Action::Kind::Fold:
      folded[s] = true;
      r.event = {HandEvent::Kind::Folded, a.seat};
      break;
    case Action::Kind::Check:
      r.event = {HandEvent::Kind::Checked, a.seat};
      break;
    case Action::Kind::Call:
      r.event = putIn(a.seat, owed(a.seat), ChipKind::Call, true);
      break;
    case Action::Kind::Raise: {
      const int by = a.to - callLevel;
      // Only a full raise sets the size the next one must reach; a short
      // all-in leaves it where it was.
      if (by >= std::max(bigBlind, lastRaise)) lastRaise = by;
      playersWhenRaised = numInHand();
      r.event = putIn(a.seat, a.to - bets[s], callLevel > 0 ? ChipKind::Raise : ChipKind::Bet, true);
      break;
    }
  }
  acted[s] = true;
  levelWhenActed[s] = callLevel;
  history.push_back(a);
  return r;
}

HandEvent HandState::post(int seat, int amount, ChipKind kind, bool liveBet) {
  if (stacks[idx(seat)] == 0 || amount <= 0) return {HandEvent::Kind::ChipsPut, seat, 0, kind};
  return putIn(seat, amount, kind, liveBet);
}

HandEvent HandState::putIn(int seat, int amount, ChipKind kind, bool liveBet) {
  const size_t s = idx(seat);
  amount = std::min(amount, stacks[s]);
  stacks[s] -= amount;
  if (liveBet) {
    bets[s] += amount;
    callLevel = std::max(callLevel, bets[s]);
  }
  committed[s] += amount;
  pot += amount;
  return {HandEvent::Kind::ChipsPut, seat, amount, kind, stacks[s] == 0};
}

void HandState::newStreet() {
  playersWhenRaised = 0;
  callLevel = 0;
  acted = {};
  bets = {};
  levelWhenActed = {};
  lastRaise = 0;
}

bool HandState::streetDone() const {
  int liveCount = 0, withChips = 0, aloneWithChips = -1, highest = 0;
  bool settled = true;
  for (int seat = 0; seat < SEATS; ++seat) {
    if (!live(seat)) continue;
    const size_t s = idx(seat);
    ++liveCount;
    highest = std::max(highest, bets[s]);
    if (stacks[s] == 0) continue;
    ++withChips;
    aloneWithChips = seat;
    if (!acted[s] || bets[s] != callLevel) settled = false;
  }
  if (liveCount <= 1 || withChips == 0) return true;
  // The only seat with chips has nobody to bet against: it is done once it
  // has matched every bet actually made (a short big blind's full price
  // included nobody else's chips).
  if (withChips == 1) return bets[idx(aloneWithChips)] >= highest;
  // Blinds are not acting, so the big blind gets her turn even when every
  // other seat has only called.
  return settled;
}

}  // namespace lumi
