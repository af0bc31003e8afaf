#pragma once
// A referee for a headless table. It keeps its own account of every hand
// from what it sees happen (the stacks, the seat acting, the chips put in,
// the cards dealt, the chips paid out) and its own reading of the rules:
// who posts what, whose turn it is, what each action may be, when a street
// is over, how the pot divides into side pots and who wins each from the
// cards. Every disagreement with the table is a fault. It asks the engine
// nothing about the rules; it only compares the engine's answer to the one
// rule (HandState::raiseOptions) with its own.
//
// It watches the presentation's requests (TableWatcher); whoever plays a
// seat tells it when an action starts and ends, and the driver tells it when
// a hand has been paid. Used by the headless simulation and the tests.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Game.h"
#include "engine/HeadlessTable.h"
#include "engine/OpponentBot.h"

namespace lumi {

class TableAudit : public TableWatcher {
 public:
  // Watches the view from now on; a hand already under way is not judged.
  TableAudit(const Game& game, HeadlessPresentation& view);
  ~TableAudit() override;
  TableAudit(const TableAudit&) = delete;
  TableAudit& operator=(const TableAudit&) = delete;

  // Around every action of a seat, by whoever plays it.
  void actionStarting(int seat);
  void actionDone(int seat);
  // The hand has been paid: judge the payout. (A hand not judged by then is
  // judged when the next one starts.)
  void handEnded();

  struct Counts {
    long hands = 0, actions = 0, showdowns = 0;
    long fullRaises = 0, allIns = 0, shortAllIns = 0;
    // Seats that had acted and then faced only short all-ins: still closed,
    // or reopened because together they made a full raise.
    long notReopened = 0, reopened = 0;
    long sidePots = 0, splitPots = 0, oddChips = 0;
    // Requests the table answered with the nearest legal action: a raise
    // below the smallest, a raise or all-in when the betting was not open,
    // a raise beyond the stack (all in).
    long belowMinimum = 0, notOpen = 0, beyondStack = 0;
  };
  const Counts& counts() const { return counts_; }
  // The first faults, and how many there were.
  const std::vector<std::string>& faults() const { return faults_; }
  long faultCount() const { return faultCount_; }
  void fault(const std::string& what);

  // TableWatcher.
  void cardsRemoved() override;
  void buttonMoved(int seat) override;
  void cardDealt(int slot, int card) override;
  void chipsPushed(int seat, int amount, const std::string& text) override;
  void cardsFolded(int seat) override;
  void actionTextShown(int seat, const std::string& text) override;
  void chipsCollected(int seat, int amount) override;

 private:
  enum class Phase { Idle, Posting, Betting, Paying };
  struct Seat {
    bool dealtIn = false, folded = false, acted = false;
    int start = 0, left = 0, inHand = 0, inStreet = 0;
    int levelWhenActed = 0;
    long fullRaisesWhenActed = 0;
    std::array<int, 2> hole{};
    int64_t credited = 0;
  };
  struct Options {
    bool open = false;
    int toCall = 0, minRaise = 0, maxRaise = 0;
  };

  bool live(int seat) const;
  // Another seat in the hand has chips to answer a raise of this one.
  bool answerable(int seat) const;
  int nextDealtIn(int seat) const;
  int fullRaise() const;
  Options options(int seat) const;
  bool streetDone() const;
  int nextToAct() const;
  void finishPosting();
  void post(int seat, int amount);
  std::string who(int seat) const { return "seat " + std::to_string(seat); }

  const Game* game_;
  HeadlessPresentation* view_;
  Counts counts_;
  std::vector<std::string> faults_;
  long faultCount_ = 0;

  Phase phase_ = Phase::Idle;
  std::array<Seat, Game::SEATS> seats_{};
  int dealtIn_ = 0;
  int smallBlind_ = 0, bigBlind_ = 0, ante_ = 0;
  int button_ = -1, smallBlindSeat_ = -1, bigBlindSeat_ = -1;
  // The last hand's button and blinds and this one's, as the rule has them.
  BlindSeats lastSeats_, thisSeats_;
  bool smallPosted_ = false, bigPosted_ = false;
  std::array<bool, Game::SEATS> antePosted_{};
  std::array<int, 5> board_{};
  int street_ = 0, level_ = 0, lastFull_ = 0, lastActor_ = -1;
  long fullRaisesInStreet_ = 0;

  int acting_ = -1, pushed_ = 0;
  bool foldSeen_ = false;
  long serialBefore_ = 0;
  Options before_;
};

// Wraps a bot and tells the referee about each of its actions.
class AuditingBot : public OpponentBot {
 public:
  AuditingBot(std::unique_ptr<OpponentBot> inner, TableAudit& audit) : inner_(std::move(inner)), audit_(&audit) {}
  void handStarting(const HandState& hand) override { inner_->handStarting(hand); }
  Action decide(const HandState& hand, const SeatView& me) override;
  void seatActing(const HandState& hand, int seat, int kind, int raiseBy) override {
    inner_->seatActing(hand, seat, kind, raiseBy);
  }
  void seatActed(const HandState& hand, int seat) override;
  void handShown(const HandState& hand, int seat, const std::array<int, 2>& cards) override {
    inner_->handShown(hand, seat, cards);
  }

 private:
  std::unique_ptr<OpponentBot> inner_;
  TableAudit* audit_;
};

}  // namespace lumi
