/*
 * Plays a tournament hand by hand with no window, with a bot's move chooser acting for the hero.
 * The constructor creates the tournament or resumes the saved one and seats the first table, then
 * each playHand call deals one hand or takes a table change. A request for a new table only sets a
 * shared flag, which playHand acts on once the current table has stopped running. Chips are
 * recounted along the way, and the first fault found ends play for good.
 */
#include "tournament/HeadlessTournament.h"

#include <algorithm>
#include <memory>

#include "ai/AIData.h"
#include "ai/BotLevels.h"
#include "ai/BotTurn.h"
#include "engine/Game.h"
#include "engine/HandRecorder.h"
#include "engine/HeadlessTable.h"
#include "platform/Clock.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "tournament/Tournament.h"
#include "tournament/TournamentPanels.h"

namespace lumi {

// A new table is seated at the next step.
class HeadlessTournament::Reseat final : public NewTableListener {
 public:
  explicit Reseat(bool* flag) : flag_(flag) {}
  void newTable() override {
    if (flag_ != nullptr) *flag_ = true;
  }
  // The session owns this listener, so it can outlive the tournament; once let go, newTable does
  // nothing.
  void letGo() { flag_ = nullptr; }
  bool of(const bool* flag) const { return flag_ == flag; }

 private:
  bool* flag_;
};

// Matches on the flag's address, so a listener that belongs to another tournament is left alone.
HeadlessTournament::Reseat* HeadlessTournament::reseat() const {
  auto* listener = dynamic_cast<Reseat*>(Session::Current().service<NewTableListener>());
  return listener != nullptr && listener->of(&reseat_) ? listener : nullptr;
}

HeadlessTournament::HeadlessTournament(const Options& options) : options_(options) {
  AIData::ensureLoaded();
  // One seed feeds three generators, and the XOR constants give each a different start. This comes
  // before the tournament is created or loaded.
  Game::random().setSeed(options.seed);
  Bits::Singleton().setSeed(options.seed ^ 0x5DEECE66DLL);
  Tournament::random().setSeed(options.seed ^ 0x2545F4914F6CDD1DLL);
  Session::Current().provide<NewTableListener>(std::make_unique<Reseat>(&reseat_));
  // The tournament object's start: a table left open by a stopped process
  // is closed, then the running tournament comes back from its files.
  Tournament::tableClosed();
  if (Tournament::tournamentIsActive()) {
    resumed_ = true;
    Tournament::loadTournament();
    if (Tournament::finishIfDecided()) {
      over_ = true;
      place_ = Tournament::numAlive();
      prize_ = Tournament::chipsForPlace(place_);
    }
  } else {
    Tournament::createTournament(options.tournament);
  }
  // Keeps the index inside KINDS: an active number of -1 would become 0.
  const int t = std::clamp(Tournament::activeTournamentNum(), 0, Tournament::NUM_TOURNAMENTS - 1);
  const TournamentKind& kind = Tournament::KINDS[static_cast<size_t>(t)];
  // Widened before multiplying so the product cannot overflow an int; 100 players with 1500 chips
  // each would make 150000.
  expectedTotal_ = static_cast<int64_t>(kind.players) * Tournament::INITIAL_STACK;
  Game::SetTableBlinds(kind.table);
  Game::shared().lastTableOpenTime = Game::shared().lastBlindResetTime = 0;
  Game::shared().handOver = false;
  if (!over_) {
    Tournament::tableOpened();
    if (!check("at the start")) return;
    seatTable();
  }
}

HeadlessTournament::~HeadlessTournament() {
  // The table goes while the flag still exists; then the listener must drop its pointer to it.
  table_.reset();
  if (Reseat* mine = reseat()) mine->letGo();
}

// Chips only move between players, so hero and field must add up to the starting total. A negative
// stack is tested separately because -50 here and 50 too many there would still balance. The fault
// is not cleared, so later calls also return false.
bool HeadlessTournament::check(const char* when) {
  ++checks_;
  int64_t total = Tournament::playerStack();
  bool negative = Tournament::playerStack() < 0;
  for (int s : Tournament::opponentStacks()) {
    total += s;
    negative = negative || s < 0;
  }
  if (negative) {
    fault_ = std::string("a negative stack ") + when;
  } else if (total != expectedTotal_) {
    fault_ = std::string("the field holds ") + std::to_string(total) + " chips " + when + ", not " +
             std::to_string(expectedTotal_);
  }
  return fault_.empty();
}

void HeadlessTournament::seatTable() {
  // A table with nobody left at it is not opened: the hero moves on.
  for (int tries = 0; tries < 3; ++tries) {
    bool anyone = false;
    for (int k : Tournament::opponentsAtTheTable()) {
      // The empty-seat test must come first, since k is then used as an index.
      anyone = anyone || (k != Tournament::NO_OPPONENT_AT_TABLE &&
                          Tournament::opponentStacks()[static_cast<size_t>(k)] > 0);
    }
    if (anyone) break;
    Tournament::fillTable();
    Tournament::saveOpponents();
  }
  table_.reset();
  Game::shared().handOver = false;
  TableSetup setup = Tournament::tableSetup(nullptr);
  setup.handHistoryFile = options_.historyFile;
  std::array<std::string, Game::SEATS> names;
  // The names are copied now because setup is moved into the table below.
  for (size_t s = 1; s < names.size(); ++s) names[s] = setup.seats[s].name;
  table_ = std::make_unique<HeadlessTable>(std::move(setup), BotLevels::make(options_.botLevel));
  // The players by their names in the field, as the game shows them.
  for (size_t s = 1; s < names.size(); ++s) {
    if (!names[s].empty()) table_->view().names[s] = names[s];
  }
  table_->frames(1);
  if (HandRecorder* history = table_->game().handHistory()) {
    // The file and number are captured by value. If the last hand on file is 41 and the first
    // number 100, the next is 100; after 150 it is 151.
    history->nextNumber = [file = options_.historyFile, first = options_.historyFirstNumber] {
      return std::max(HandRecorder::LastHandNumber(file) + 1, first);
    };
  }
  // Cleared last, so a request raised during the seating does not cause a second one.
  reseat_ = false;
}

void HeadlessTournament::heroTurn() {
  Game& g = table_->game();
  const int owed = g.callLevel - g.investmentInStage[0];
  const int stack = g.stack(0);
  const BotTurn::Move m = BotTurn::chooseMove(g.hand(), SeatView{0, g.holeCards[0], g.tournamentTable()});
  const bool folds = m.folds, raises = m.raises, allIn = m.allIn;
  const double target = m.target;
  // A fold with nothing owed falls through to TakeAction instead.
  if (folds && owed > 0) {
    g.FoldHand();
    return;
  }
  if (raises && g.raiseOptions(0).open) {
    // The push covers the call plus the raise, capped at the stack: 30 owed and a raise of 60 with
    // 75 left pushes 75.
    table_->view().setHeroPush(allIn ? stack : std::min(owed + g.raiseSizeFor(target), stack));
  }
  g.TakeAction();
}

// False means the tournament is over or a fault was found. True can also follow a table change in
// which no hand was dealt.
bool HeadlessTournament::playHand() {
  if (over_ || !fault_.empty() || !table_) return false;
  HeadlessPresentation& view = table_->view();
  // Between hands: take a table change on offer, else deal the next hand.
  if (!view.confirmations.empty()) {
    const std::string offer = view.confirmations.back().button;
    view.pressConfirmation();
    view.confirmations.clear();
    // The intermission's ad, watched or not, ends in a new table (the lobby
    // does that in the game): the hero is never dealt a hand alone.
    if (!reseat_ && offer == "View an Ad") Tournament::joinNewTable();
    if (reseat_) {
      ++tableChanges_;
      seatTable();
      return check("after a table change");
    }
  }
  Game& game = table_->game();
  const int done = game.handsCompleted();
  if (game.waitingForNextHand() || !game.handPlayed) game.NewHand();
  bool pressed = false;
  bool broke = false;
  const bool finished = table_->runUntil(
      [&] {
        // The predicate runs repeatedly, so pressed limits the hero to one action until the game
        // stops waiting for him.
        if (game.waitingForHero() && !pressed && !game.folded[0]) {
          pressed = true;
          heroTurn();
          if (!check("after an action of the hero")) broke = true;
        } else if (!game.waitingForHero()) {
          pressed = false;
        }
        return broke || game.handsCompleted() > done;
      },
      40000, 0.25f);
  // A failed check also ends the run, so it is tested before the hand is counted.
  if (broke) return false;
  if (!finished) {
    fault_ = "the hero's table stopped in the middle of a hand";
    return false;
  }
  ++hands_;
  if (!check("at the end of a hand")) return false;
  if (auto* fake = dynamic_cast<FakeClock*>(&Clock::Current())) fake->Advance(options_.secondsPerHand);
  if (TournamentMain::tournamentOver() || Prefs::Current().GetInt("tournamentOver", 0) == 1) {
    over_ = true;
    Tournament::updateStats();
    place_ = Tournament::numAlive();
    prize_ = Tournament::chipsForPlace(place_);
    return false;
  }
  if (reseat_) {
    ++tableChanges_;
    seatTable();
  }
  return true;
}

}  // namespace lumi
