/*
 * Replays each hand in a second set of books and compares the table with it. Watcher calls drive
 * the phases: cardsRemoved resets the seats and opens Posting, the first hole card opens Betting,
 * the first payout opens Paying, and handEnded settles and goes back to Idle, where chips, cards
 * and payouts are ignored until the next reset. Around each action, actionStarting works out what
 * the seat may do and actionDone compares what happened with the request, then books it. The books
 * follow the table even after a fault, so one error need not set off others.
 */
#include "engine/TableAudit.h"

#include <algorithm>
#include <limits>

#include "engine/HandRanking.h"

namespace lumi {
namespace {

constexpr int SEATS = Game::SEATS;

}  // namespace

// Takes over the view's single watcher slot. The view must outlive this object, since the
// destructor reads it.
TableAudit::TableAudit(const Game& game, HeadlessPresentation& view) : game_(&game), view_(&view) {
  view_->watcher = this;
}

TableAudit::~TableAudit() {
  // Another watcher may have taken the slot since; its registration must survive this one's end.
  if (view_->watcher == this) view_->watcher = nullptr;
}

void TableAudit::fault(const std::string& what) {
  ++faultCount_;
  // Only the first 20 texts are kept, so a long run cannot pile them up; faultCount_ goes on
  // counting.
  if (faults_.size() < 20) faults_.push_back(what);
}

// A seat that is all in is still live, so callers that need someone able to bet must also check
// its chips.
bool TableAudit::live(int seat) const {
  const Seat& s = seats_[static_cast<size_t>(seat)];
  return s.dealtIn && !s.folded;
}

int TableAudit::nextDealtIn(int seat) const {
  // The count runs to SEATS, so the seat itself is tried last.
  for (int k = 1; k <= SEATS; ++k) {
    const int next = (seat + k) % SEATS;
    if (seats_[static_cast<size_t>(next)].dealtIn) return next;
  }
  return seat;
}

// A raise must be at least the big blind and at least the largest full bet
// or raise of the street.
int TableAudit::fullRaise() const { return std::max(bigBlind_, lastFull_); }

bool TableAudit::answerable(int seat) const {
  for (int other = 0; other < SEATS; ++other) {
    // Seats already all in do not count: they cannot put in more.
    if (other != seat && live(other) && seats_[static_cast<size_t>(other)].left > 0) return true;
  }
  return false;
}

// With a full raise of 200, a level of 300 and 50 already in, a seat with 1000 left owes 250 and
// may raise by 200 to 750 over the call. With 400 left both limits are 150: its only raise is all
// in.
TableAudit::Options TableAudit::options(int seat) const {
  Options o;
  const Seat& s = seats_[static_cast<size_t>(seat)];
  const int owed = std::max(0, level_ - s.inStreet);
  o.toCall = std::min(owed, s.left);
  if (!live(seat) || s.left <= owed) return o;
  // Nobody with chips left to call a raise: none can be made.
  if (!answerable(seat)) return o;
  // Having acted, a seat may raise again only when what it faces now has
  // grown by a full raise since.
  if (s.acted && level_ - s.levelWhenActed < fullRaise()) return o;
  // Short all-ins add up. If a full raise is 200 and the seat acted at level 300, an all-in to 400
  // leaves it closed, but a further one to 500 makes 200 and opens it again.
  o.open = true;
  o.maxRaise = s.left - owed;
  o.minRaise = std::min(fullRaise(), o.maxRaise);
  return o;
}

// The street is over when nobody is left to bet against, or every seat with
// chips has acted and matched the bet. A seat left alone with chips need
// only have matched what the others actually put in.
bool TableAudit::streetDone() const {
  int liveCount = 0, highest = 0;
  std::vector<int> withChips;
  for (int seat = 0; seat < SEATS; ++seat) {
    if (!live(seat)) continue;
    const Seat& s = seats_[static_cast<size_t>(seat)];
    ++liveCount;
    highest = std::max(highest, s.inStreet);
    if (s.left > 0) withChips.push_back(seat);
  }
  if (liveCount <= 1 || withChips.empty()) return true;
  // If the big blind is all in for 60 while level_ is 100, a small blind with 50 in still has to
  // act, but a seat with 60 in has nothing left to decide.
  if (withChips.size() == 1) return seats_[static_cast<size_t>(withChips[0])].inStreet >= highest;
  for (int seat : withChips) {
    const Seat& s = seats_[static_cast<size_t>(seat)];
    // Matching the level is not enough: after a new board card every seat matches at 0, and
    // pre-flop the big blind may match without having acted.
    if (!s.acted || s.inStreet != level_) return false;
  }
  return true;
}

// Pre-flop the seat after the big blind begins (heads-up the button, who
// posted the small blind); later streets the first seat after the button.
int TableAudit::nextToAct() const {
  int start;
  if (lastActor_ >= 0) {
    start = lastActor_ + 1;
  } else if (street_ > 0) {
    start = button_ + 1;
  } else if (dealtIn_ < 3) {
    start = button_;
  } else {
    start = nextDealtIn(bigBlindSeat_);
  }
  // The start may be an empty, folded or all-in seat, or one past the last; the search wraps and
  // skips to a seat that still owes a decision.
  for (int k = 0; k < SEATS; ++k) {
    const int seat = (start + k) % SEATS;
    const Seat& s = seats_[static_cast<size_t>(seat)];
    if (live(seat) && s.left > 0 && (!s.acted || s.inStreet != level_)) return seat;
  }
  return -1;
}

void TableAudit::cardsRemoved() {
  // This has to come before the reset, which wipes the seats, board and button the payout is
  // judged from.
  if (phase_ != Phase::Idle) handEnded();
  phase_ = Phase::Posting;
  smallBlind_ = game_->currentSmallBlind();
  bigBlind_ = game_->currentBigBlind();
  ante_ = game_->tournamentTable() ? game_->currentAntes() : 0;
  dealtIn_ = 0;
  for (int seat = 0; seat < SEATS; ++seat) {
    Seat& s = seats_[static_cast<size_t>(seat)];
    s = Seat{};
    // The stacks are read before antes and blinds go in, so start is what the seat brought to the
    // hand.
    s.start = s.left = view_->stacks[static_cast<size_t>(seat)];
    // The hero's seat is never empty.
    s.dealtIn = seat == 0 || s.start > 0;
    if (s.dealtIn) ++dealtIn_;
  }
  // lastSeats_ is not reset here: buttonMoved works out this hand's blinds from it.
  button_ = smallBlindSeat_ = bigBlindSeat_ = -1;
  smallPosted_ = bigPosted_ = false;
  antePosted_ = {};
  board_ = {};
  street_ = level_ = lastFull_ = 0;
  lastActor_ = acting_ = -1;
  fullRaisesInStreet_ = 0;
}

void TableAudit::buttonMoved(int seat) {
  if (phase_ != Phase::Posting || seat < 0) return;
  if (button_ >= 0) {
    fault("the button moved twice in one hand");
    return;
  }
  button_ = seat;
  const bool headsUp = dealtIn_ == 2;
  std::array<bool, SEATS> dealtIn{};
  for (int s = 0; s < SEATS; ++s) dealtIn[static_cast<size_t>(s)] = seats_[static_cast<size_t>(s)].dealtIn;
  if (lastSeats_.bigBlind >= 0) {
    // The dead-button rule: the big blind moves on one seat dealt in, the
    // small blind and the button onto the seats it and the small blind left.
    const BlindSeats expected = NextBlindSeats(lastSeats_, dealtIn);
    if (seat != expected.button) {
      fault("the button went to seat " + std::to_string(seat) + " instead of " + std::to_string(expected.button));
    }
    thisSeats_ = expected;
  } else {
    if (!seats_[static_cast<size_t>(seat)].dealtIn) fault("the button is on an empty seat " + std::to_string(seat));
    // With no earlier hand to follow, the observed button is the starting point: the rule is given
    // the seat before it, wrapping from 0 to the last seat, and the button is then set to the
    // observed one.
    thisSeats_ = NextBlindSeats(BlindSeats{seat == 0 ? SEATS - 1 : seat - 1, -1, false, -1}, dealtIn);
    thisSeats_.button = seat;
  }
  // A dead small blind is held as -1, which the posting checks read as nothing due.
  smallBlindSeat_ = thisSeats_.smallBlindDead ? -1 : thisSeats_.smallBlind;
  bigBlindSeat_ = thisSeats_.bigBlind;
  if (headsUp && bigBlindSeat_ == lastSeats_.bigBlind) fault(who(bigBlindSeat_) + " posts the big blind twice in a row");
}

// Leaves inStreet alone, because antes go into the pot without counting towards a call. Callers
// booking a blind or a bet add to inStreet themselves.
void TableAudit::post(int seat, int amount) {
  Seat& s = seats_[static_cast<size_t>(seat)];
  s.left -= amount;
  s.inHand += amount;
}

void TableAudit::chipsPushed(int seat, int amount, const std::string& text) {
  Seat& s = seats_[static_cast<size_t>(seat)];
  if (phase_ == Phase::Idle) return;
  if (amount <= 0 || amount > s.left) {
    fault(who(seat) + " put in " + std::to_string(amount) + " chips with " + std::to_string(s.left) + " left");
  }
  if (phase_ == Phase::Posting) {
    if (button_ < 0) {
      fault(who(seat) + " posted before the button moved");
      return;
    }
    if (text == "ANTES") {
      const size_t i = static_cast<size_t>(seat);
      // Antes come before both blinds, once for each seat dealt in. A seat with 10 chips facing an
      // ante of 25 must post exactly 10.
      if (ante_ <= 0 || !s.dealtIn || antePosted_[i] || smallPosted_ || bigPosted_ ||
          amount != std::min(ante_, s.left)) {
        fault(who(seat) + " anted " + std::to_string(amount) + " out of place");
      }
      antePosted_[i] = true;
      post(seat, amount);
      return;
    }
    if (text != "POST") {
      fault(who(seat) + " put chips in (" + text + ") before the cards were dealt");
      post(seat, amount);
      return;
    }
    // A seat all in from its ante posts nothing.
    if (!smallPosted_ && (smallBlindSeat_ < 0 || seats_[static_cast<size_t>(smallBlindSeat_)].left == 0)) smallPosted_ = true;
    // The first post is judged as the small blind and the second as the big blind. A further one
    // keeps the expected seat at -1 and is a fault. A seat with 60 left owes 60 of a blind of 100.
    int expectedSeat = -1, blind = 0;
    if (!smallPosted_) {
      smallPosted_ = true;
      expectedSeat = smallBlindSeat_;
      blind = smallBlind_;
    } else if (!bigPosted_) {
      bigPosted_ = true;
      expectedSeat = bigBlindSeat_;
      blind = bigBlind_;
    }
    if (seat != expectedSeat || amount != std::min(blind, s.left)) {
      fault(who(seat) + " posted " + std::to_string(amount) + " where " +
            (expectedSeat < 0 ? std::string("no blind was due")
                              : who(expectedSeat) + " owed a blind of " + std::to_string(blind)));
    }
    post(seat, amount);
    s.inStreet += amount;
    return;
  }
  if (phase_ == Phase::Betting && acting_ == seat) {
    // Chips of the acting seat are only gathered here. Its stack stays as it was before the
    // action, because actionDone measures the request against it.
    pushed_ += amount;
    return;
  }
  // The chips are booked despite the fault, so that the stack and pot still agree with the table.
  fault(who(seat) + " put " + std::to_string(amount) + " chips in out of turn");
  post(seat, amount);
  s.inStreet += amount;
}

void TableAudit::finishPosting() {
  phase_ = Phase::Betting;
  if (button_ < 0) {
    fault("a hand was dealt without a button");
    // Seats are made up for the button and blinds so that the checks below have valid indices;
    // heads-up the button posts the small blind.
    button_ = nextDealtIn(SEATS - 1);
    smallBlindSeat_ = dealtIn_ == 2 ? button_ : nextDealtIn(button_);
    bigBlindSeat_ = nextDealtIn(smallBlindSeat_);
  }
  for (int seat = 0; seat < SEATS; ++seat) {
    const Seat& s = seats_[static_cast<size_t>(seat)];
    // The test is on chips rather than dealtIn, because the hero's seat is dealt in even with an
    // empty stack and then owes no ante.
    if (ante_ > 0 && s.start > 0 && !antePosted_[static_cast<size_t>(seat)]) fault(who(seat) + " posted no ante");
  }
  if (!smallPosted_ && smallBlindSeat_ >= 0 && seats_[static_cast<size_t>(smallBlindSeat_)].left > 0) fault("nobody posted the small blind");
  if (!bigPosted_ && seats_[static_cast<size_t>(bigBlindSeat_)].left > 0) fault("nobody posted the big blind");
  // Calling costs the whole big blind, however much of it was posted.
  level_ = bigBlind_;
  for (const Seat& s : seats_) level_ = std::max(level_, s.inStreet);
  // The blinds move on only once cards are dealt, so a hand dropped during posting does not shift
  // the next hand's expected seats.
  lastSeats_ = thisSeats_;
}

void TableAudit::cardDealt(int slot, int card) {
  if (phase_ == Phase::Idle) return;
  if (slot >= 5) {
    if (phase_ == Phase::Posting) finishPosting();
    // Slots 0 to 4 are the board, then come two per seat: slot 9 is seat 2's first card and slot
    // 10 its second.
    const int seat = (slot - 5) / 2;
    if (!seats_[static_cast<size_t>(seat)].dealtIn) fault("cards dealt to the empty seat " + std::to_string(seat));
    seats_[static_cast<size_t>(seat)].hole[static_cast<size_t>((slot - 5) % 2)] = card;
    return;
  }
  board_[static_cast<size_t>(slot)] = card;
  const int street = slot < 3 ? 1 : slot == 3 ? 2 : 3;
  if (street == street_) return;  // the rest of the flop
  if (phase_ != Phase::Betting || street != street_ + 1) {
    fault("board card " + std::to_string(slot) + " dealt out of order");
  } else if (acting_ >= 0) {
    fault("a street was dealt while " + who(acting_) + " was acting");
  } else if (!streetDone()) {
    const int waiting = nextToAct();
    fault("street " + std::to_string(street_) + " closed while " +
          (waiting >= 0 ? who(waiting) : std::string("somebody")) + " still had to act");
  }
  street_ = street;
  // With lastFull_ at 0 the smallest full raise is the big blind again. Folds, stacks and inHand
  // carry over to the new street.
  level_ = lastFull_ = 0;
  lastActor_ = -1;
  fullRaisesInStreet_ = 0;
  for (Seat& s : seats_) {
    s.inStreet = 0;
    s.acted = false;
    s.levelWhenActed = 0;
    s.fullRaisesWhenActed = 0;
  }
}

void TableAudit::actionStarting(int seat) {
  if (phase_ != Phase::Betting) {
    if (phase_ != Phase::Idle) fault(who(seat) + " acted outside the betting");
    return;
  }
  if (acting_ >= 0) fault(who(seat) + " acted while " + who(acting_) + " was acting");
  const Seat& s = seats_[static_cast<size_t>(seat)];
  if (streetDone()) {
    fault(who(seat) + " acted after street " + std::to_string(street_) + " was over");
  } else if (const int expected = nextToAct(); expected != seat) {
    fault(who(seat) + " acted in the turn of " + (expected >= 0 ? who(expected) : std::string("nobody")));
  }
  if (view_->stacks[static_cast<size_t>(seat)] != s.left) {
    fault(who(seat) + " has " + std::to_string(view_->stacks[static_cast<size_t>(seat)]) + " chips, not " +
          std::to_string(s.left));
  }
  // Kept for actionDone, because the request is judged by what was allowed before any chips moved.
  before_ = options(seat);
  // The table's one rule for a legal bet must give the same answer.
  const Game::RaiseOptions o = game_->raiseOptions(seat);
  if (o.open != before_.open || o.toCall != before_.toCall ||
      (o.open && (o.minRaise != before_.minRaise || o.maxRaise != before_.maxRaise))) {
    fault(who(seat) + ": the table allows " +
          (o.open ? "raises of " + std::to_string(o.minRaise) + " to " + std::to_string(o.maxRaise)
                  : std::string("no raise")) +
          ", the rules " +
          (before_.open ? "raises of " + std::to_string(before_.minRaise) + " to " + std::to_string(before_.maxRaise)
                        : std::string("no raise")));
  }
  // The hero is offered the raise control exactly when she may raise.
  if (seat == 0 && game_->waitingForHero() &&
      (view_->control(TableControl::Raise) == ControlState::Shown) != before_.open) {
    fault(std::string("the hero's raise control is ") + (before_.open ? "missing" : "offered") +
          (before_.open ? " though she may raise" : " though she may not raise"));
  }
  if (s.acted && before_.toCall > 0) {
    // The same number of full raises as when the seat last acted means that only short all-ins
    // have come since, and together they opened the betting.
    if (before_.open && s.fullRaisesWhenActed == fullRaisesInStreet_) ++counts_.reopened;
    if (!before_.open && s.left > before_.toCall && answerable(seat)) ++counts_.notReopened;
  }
  acting_ = seat;
  pushed_ = 0;
  foldSeen_ = false;
  // The serial tells actionDone whether a new request was made during this action.
  serialBefore_ = game_->lastRequest().serial;
}

void TableAudit::actionDone(int seat) {
  if (acting_ != seat) {
    if (phase_ == Phase::Betting) fault(who(seat) + " finished an action it never started");
    return;
  }
  acting_ = -1;
  ++counts_.actions;
  Seat& s = seats_[static_cast<size_t>(seat)];
  const Options& o = before_;
  // Unlike toCall, this is not capped by the stack; a raise is counted on top of the whole amount
  // owed.
  const int owed = std::max(0, level_ - s.inStreet);
  const Game::ActionRequest& req = game_->lastRequest();
  const bool asked = req.serial != serialBefore_ && req.seat == seat;

  // What the rules make of the request: a fold, or the chips that go in.
  bool folds = false;
  // The call is the default, so a request the rules do not allow ends as one unless a case below
  // sets something else.
  int put = o.toCall;
  std::string asking = "a call";
  if (!asked) {
    // A fold is accepted without a request; anything else needs one.
    folds = foldSeen_;
    if (!foldSeen_) fault(who(seat) + " acted without asking for anything");
  } else {
    switch (req.ask) {
      case Game::Ask::Fold:
        asking = "a fold";
        // A fold with nothing owed is a check: no chips go in and the seat stays in the hand.
        folds = owed > 0;
        put = 0;
        break;
      case Game::Ask::Call:
        break;
      case Game::Ask::AllIn:
        asking = "all in";
        if (o.open) {
          put = s.left;
        } else if (s.left > owed) {
          ++counts_.notOpen;
        }
        break;
      case Game::Ask::Raise:
        asking = "a raise of " + std::to_string(req.raiseBy);
        if (!o.open) {
          ++counts_.notOpen;
        } else if (req.raiseBy >= o.maxRaise) {
          put = s.left;
          if (req.raiseBy > o.maxRaise) ++counts_.beyondStack;
        } else if (req.raiseBy >= fullRaise()) {
          put = owed + req.raiseBy;
        } else {
          ++counts_.belowMinimum;
        }
        break;
    }
  }

  // How far the seat went above the old level: 0 for a call, below 0 for a call the stack could
  // not cover. It must be taken before inStreet and level_ change.
  const int raisedBy = s.inStreet + pushed_ - level_;
  if (foldSeen_ != folds) {
    fault(who(seat) + (foldSeen_ ? " folded" : " did not fold") + " when it asked for " + asking);
  } else if (!folds && pushed_ != put) {
    // The branches only choose the wording; the fault is already certain.
    std::string why;
    if (put == s.left && pushed_ < s.left) {
      why = " asked for " + (asking == "all in" ? asking : asking + " (all in)") + " and kept " +
            std::to_string(s.left - pushed_) + " chips behind";
    } else if (raisedBy > 0 && !o.open) {
      why = " raised by " + std::to_string(raisedBy) + " when the betting was not open to it";
    } else if (raisedBy > 0 && raisedBy < fullRaise() && pushed_ < s.left) {
      why = " raised by " + std::to_string(raisedBy) + ", below the minimum of " + std::to_string(fullRaise());
    } else {
      why = " put in " + std::to_string(pushed_) + " instead of " + std::to_string(put) + " for " + asking;
    }
    fault(who(seat) + why);
  }
  if (view_->stacks[static_cast<size_t>(seat)] != s.left - pushed_) {
    fault(who(seat) + "'s stack moved by " + std::to_string(s.left - view_->stacks[static_cast<size_t>(seat)]) +
          " for " + std::to_string(pushed_) + " chips put in");
  }

  // The account follows what happened.
  s.left -= pushed_;
  s.inHand += pushed_;
  s.inStreet += pushed_;
  if (foldSeen_) s.folded = true;
  s.acted = true;
  if (raisedBy > 0) {
    if (raisedBy >= fullRaise()) {
      // Only a full raise sets the new measure. After a full raise of 200 to level 300, an all-in
      // to 400 lifts level_ to 400, but the next raise must still be at least 200, to 600.
      lastFull_ = raisedBy;
      ++fullRaisesInStreet_;
      ++counts_.fullRaises;
    } else {
      ++counts_.shortAllIns;
    }
    level_ = s.inStreet;
  }
  if (pushed_ > 0 && s.left == 0) ++counts_.allIns;
  // Noted after level_ has moved, so that a seat's own raise does not count as growth it has yet
  // to answer.
  s.levelWhenActed = level_;
  s.fullRaisesWhenActed = fullRaisesInStreet_;
  lastActor_ = seat;
}

void TableAudit::cardsFolded(int seat) {
  if (phase_ == Phase::Idle) return;
  if (acting_ == seat) {
    // Only noted here; actionDone marks the seat folded after comparing the fold with the request.
    foldSeen_ = true;
  } else if (seat == 0 && phase_ == Phase::Betting) {
    // The hero may fold at any time.
    seats_[0].folded = true;
  } else {
    fault(who(seat) + " folded out of turn");
  }
}

void TableAudit::actionTextShown(int seat, const std::string& text) {
  // The same fold may be reported both by text and by cards; while the seat is acting the second
  // report changes nothing.
  if (text == "FOLD") cardsFolded(seat);
}

void TableAudit::chipsCollected(int seat, int amount) {
  if (phase_ == Phase::Idle) return;
  // The timing is judged at the first payout only; later ones just add to the seat's total. A hand
  // with one live seat may end on any street, otherwise the last street's betting must be
  // complete.
  if (phase_ != Phase::Paying) {
    int liveCount = 0;
    for (int s = 0; s < SEATS; ++s) liveCount += live(s) ? 1 : 0;
    if (phase_ != Phase::Betting) {
      fault("chips were paid before the cards were dealt");
    } else if (acting_ >= 0) {
      fault("the pot was paid while " + who(acting_) + " was acting");
    } else if (liveCount > 1 && (street_ < 3 || !streetDone())) {
      fault("the pot was paid before the hand was over");
    }
    phase_ = Phase::Paying;
  }
  seats_[static_cast<size_t>(seat)].credited += amount;
}

void TableAudit::handEnded() {
  if (phase_ == Phase::Idle) return;
  if (phase_ != Phase::Paying) fault("a hand ended without a payout");
  phase_ = Phase::Idle;
  ++counts_.hands;

  std::array<int64_t, SEATS> owed{};
  std::vector<int> contenders;
  for (int seat = 0; seat < SEATS; ++seat) {
    if (live(seat)) contenders.push_back(seat);
  }
  int64_t pot = 0;
  // The pot includes antes and the chips of folded seats.
  for (const Seat& s : seats_) pot += s.inHand;
  if (contenders.size() == 1) {
    owed[static_cast<size_t>(contenders[0])] = pot;
  } else if (!contenders.empty()) {
    ++counts_.showdowns;
    std::array<int, SEATS> value{};
    const HandKey board = HandRanking::boardKey(board_.data());
    for (int seat : contenders) {
      const Seat& s = seats_[static_cast<size_t>(seat)];
      value[static_cast<size_t>(seat)] =
          HandRanking::evaluate7(board + HandRanking::cardKey(s.hole[0]) + HandRanking::cardKey(s.hole[1]));
    }
    // One pot for each level a contender is all in at; chips above the top
    // level (folded seats' dead money) go to the top pot.
    std::vector<int> levels;
    for (int seat : contenders) {
      const int inHand = seats_[static_cast<size_t>(seat)].inHand;
      if (inHand > 0) levels.push_back(inHand);
    }
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    int below = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
      const int top = i + 1 == levels.size() ? std::numeric_limits<int>::max() : levels[i];
      int64_t layer = 0;
      // Each seat adds what it put in between the two levels. With contenders in for 100, 300 and
      // 300 and a folded seat for 350, the first pot is 400 and the second 200 + 200 + 250 = 650,
      // together the full 1050.
      for (const Seat& s : seats_) layer += std::min(s.inHand, top) - std::min(s.inHand, below);
      below = levels[i];
      std::vector<int> eligible, winners;
      int best = -1;
      for (int seat : contenders) {
        // A seat can win only the pots it has paid into up to their level.
        if (seats_[static_cast<size_t>(seat)].inHand < levels[i]) continue;
        eligible.push_back(seat);
        best = std::max(best, value[static_cast<size_t>(seat)]);
      }
      // Winners in order from the button's left: the odd chips go first.
      for (int k = 1; k <= SEATS; ++k) {
        const int seat = (button_ + k) % SEATS;
        if (std::find(eligible.begin(), eligible.end(), seat) != eligible.end() &&
            value[static_cast<size_t>(seat)] == best) {
          winners.push_back(seat);
        }
      }
      // A layer with one eligible seat is an unmatched bet going back to it, not a side pot.
      if (i > 0 && eligible.size() > 1) ++counts_.sidePots;
      const auto n = static_cast<int64_t>(winners.size());
      const int64_t share = layer / n;
      // For 101 chips and two winners the share is 50 and one chip is odd: the first winner gets
      // 51, the second 50.
      int64_t odd = layer - share * n;
      if (n > 1) ++counts_.splitPots;
      counts_.oddChips += odd;
      for (int seat : winners) {
        owed[static_cast<size_t>(seat)] += share + (odd > 0 ? 1 : 0);
        if (odd > 0) --odd;
      }
    }
  }
  for (int seat = 0; seat < SEATS; ++seat) {
    const Seat& s = seats_[static_cast<size_t>(seat)];
    const auto i = static_cast<size_t>(seat);
    // The stack is compared only when the payout agrees, so a wrong payout gives one fault for the
    // seat, not two.
    if (s.credited != owed[i]) {
      fault(who(seat) + (s.folded ? " (folded)" : "") + " was paid " + std::to_string(s.credited) + " instead of " +
            std::to_string(owed[i]));
    } else if (view_->stacks[i] != s.left + owed[i]) {
      fault(who(seat) + " ends the hand with " + std::to_string(view_->stacks[i]) + " chips instead of " +
            std::to_string(s.left + owed[i]));
    }
  }
}

Action AuditingBot::decide(const HandState& hand, const SeatView& me) {
  // This must run before the inner bot decides, so that the options and the request serial are
  // taken before anything is asked for.
  audit_->actionStarting(me.seat);
  return inner_->decide(hand, me);
}

void AuditingBot::seatActed(const HandState& hand, int seat) {
  inner_->seatActed(hand, seat);
  // The applied action is judged here, which also frees the turn; without this call the next
  // seat's start would be a fault.
  audit_->actionDone(seat);
}

}  // namespace lumi
