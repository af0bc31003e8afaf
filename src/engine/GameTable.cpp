// The table's life around the hands: opening, table start, blind doubling,
// what follows each hand, fast-forward, leaving and replays.
#include <algorithm>
#include <set>
#include <string>

#include "engine/AppConfig.h"
#include "engine/CashTables.h"
#include "engine/Game.h"
#include "engine/HandRecorder.h"
#include "engine/HandRanking.h"
#include "engine/PlayerStats.h"
#include "engine/Wallet.h"
#include "platform/DurableWriter.h"
#include "platform/Links.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"
#include "platform/Util.h"
#include "util/Log.h"

namespace lumi {
namespace {

constexpr int BUY_IN_BIG_BLINDS = CashTables::BUY_IN_BIG_BLINDS;

}  // namespace

// Sets the current blinds and the opening pair together. blindIncreaseCheck doubles only the
// current ones, so the opening values stay available.
void Game::SetTableBlinds(int tableNum0) {
  GameState& g = shared();
  g.tableNum = tableNum0;
  const CashTables::Blinds blinds = CashTables::blinds(tableNum0);
  g.smallBlind = g.smallBlind0 = blinds.small;
  g.bigBlind = g.bigBlind0 = blinds.big;
}

// The setup that OpenUpGameBoard stored in the shared state before pushing the board.
const TableSetup& Game::openingSetup() { return shared().opening; }

// Runs through the reasons to refuse, then seats the table and pushes the board. False means no
// board was opened, but the shared table number and blinds may already have changed, since the
// price checks need them.
bool Game::OpenTable(int tableNum0, TableSetup setup) {
  TableHost* lobby = setup.host;
  if (lobby == nullptr) {
    logging::error("a table was asked to open with no lobby to open it from");
    return false;
  }
  if (!lobby->hasInitialScene()) return false;
  // A tournament's table takes its blinds and stacks from the tournament;
  // without one it would silently play cash blinds.
  if (AppConfig::usingMTT() && setup.tournament == nullptr) {
    logging::error("the tournament edition opens tables only for a tournament");
    return false;
  }
  GameState& g = shared();
  g.blindIncreases = 0;
  const int64_t now = Util::now();
  // Times are in milliseconds, so a second request within one second of the last is dropped, as
  // from a double tap. The time is noted before the price checks, so an attempt refused for its
  // price counts as well.
  if (now - g.lastTableOpenTime < 1000) return false;
  g.lastBlindResetTime = g.lastTableOpenTime = now;
  SetTableBlinds(tableNum0);
  if (AppConfig::usingClassic() && g.tableNum >= 1 && lobby->wallet().bankroll() < CashTables::BuyIn(g.tableNum)) {
    lobby->showLobbyAlert(BANKROLL_TOO_SMALL, true);
    return false;
  }
  // Table 0 costs a cookie instead of a buy-in. This stands after the bankroll check and takes
  // effect at once, so a later refusal would come after the cookie was spent.
  if (g.tableNum == 0 && !lobby->useCookie()) {
    lobby->offerCookieAd();
    return false;
  }
  if (setup.tournament != nullptr) {
    bool anyone = false;
    for (int seat = 1; seat < SEATS; ++seat) {
      const SeatSetup& s = setup.seats[static_cast<size_t>(seat)];
      // A seat counts as an opponent only if it is both occupied and has chips.
      anyone = anyone || (s.occupied && s.stack > 0);
    }
    if (!anyone) {
      // Nobody left to play at this table: the tournament moves the hero on.
      setup.tournament->joinNewTable();
      return false;
    }
  } else {
    SeatCashTable(setup);
  }
  // The setup is moved away here, so nothing below may read it; lobby was copied out at the start
  // and is still usable.
  OpenUpGameBoard(std::move(setup));
  AppConfig::LogEvent("open_table");
  if (g.tableNum == 0) lobby->hideLeagueRanking();
  return true;
}

void Game::OpenUpGameBoard(TableSetup setup) {
  TableHost* lobby = setup.host;
  // The buy-in lands on the table in the write that takes it from the
  // bankroll: a kill between the two can neither lose nor double it.
  if (AppConfig::usingClassic() && shared().tableNum >= 1) lobby->wallet().buyIn(shared().tableNum);
  // What the table's win counts from, for the points it later adds.
  Prefs::Current().SetString("STARTING_LEAGUE_POINTS", std::to_string(PlayerStats::currentLeaguePoints()));
  Prefs::Current().Save();
  // The setup has to be in the shared state before the lobby pushes the board. The host pointer
  // was read out first because this move empties the setup.
  shared().opening = std::move(setup);
  lobby->pushGameBoard();
}

// Gives seat 0 and the chosen opponents the same buy-in. A stack of 0 marks a seat that stays
// empty, and seatTable hides such an opponent.
std::array<int, Game::SEATS> Game::classicStartingStacks() {
  std::array<int, SEATS> stacks{};
  stacks.fill(BUY_IN_BIG_BLINDS * shared().bigBlind);
  // A value of 2 empties seats 1 and 5, and a value of 1 leaves only seat 3 of seats 1 to 5. Any
  // other value, including the default 0, fills the table.
  switch (Prefs::Current().GetInt("prefs_opponents", 0)) {
    case 2:
      stacks[1] = stacks[5] = 0;
      break;
    case 1:
      stacks[1] = stacks[2] = stacks[4] = stacks[5] = 0;
      break;
    default:
      break;
  }
  return stacks;
}

// Writes stacks and characters into the setup in place. Stacks come first, because the loop passes
// over seats that are not occupied.
void Game::SeatCashTable(TableSetup& setup) {
  setup.seatStacks(classicStartingStacks());
  const TableRoster& roster = setup.roster;
  const int tableNum = shared().tableNum;
  std::set<int> used;
  for (int seat = 1; seat < SEATS; ++seat) {
    SeatSetup& s = setup.seats[static_cast<size_t>(seat)];
    // Without a drawing function in the roster, the seats keep whatever character they came with.
    if (!s.occupied || !roster.RandomOpponentIndex) continue;
    int index = roster.RandomOpponentIndex(tableNum);
    // A roster with fewer characters than seats cannot fill the table with
    // different ones; after many draws a repeat is taken.
    for (int tries = 0; used.count(index) != 0 && tries < 1000; ++tries) index = roster.RandomOpponentIndex(tableNum);
    if (used.count(index) != 0) logging::warning("the roster has too few characters for table " + std::to_string(tableNum));
    used.insert(index);
    s.character = index;
    // The name and picture functions are optional, and a missing one leaves an empty string.
    s.name = roster.ReturnName ? roster.ReturnName(index) : std::string();
    s.picture = roster.ReturnSprite ? roster.ReturnSprite(index) : std::string();
  }
}

void Game::seatTable() {
  for (int seat = 0; seat < SEATS; ++seat) {
    const SeatSetup& s = setup_.seats[static_cast<size_t>(seat)];
    // Seat 0 gets its stack whether or not it is marked occupied, while an unoccupied opponent's
    // stack is ignored and counted as 0.
    const int chips = seat == 0 || s.occupied ? s.stack : 0;
    setStack(seat, chips);
    if (seat > 0) presentation_->showSeat(seat, chips > 0);
  }
}

// Offers the video at classic cash tables above table 0. The two prompts are chained, so one call
// shows at most one, and the second has its turn only once the first has been seen.
void Game::offerStrategyVideo() {
  if (!AppConfig::usingClassic() || shared().tableNum == 0 || !AppConfig::params().showVideoPrompt) return;
  auto watch = [] {
    const std::string link = Settings::Get("links.strategy_video");
    if (link.empty() || !Links::Open(link)) logging::warning("the strategy video could not be opened");
  };
  if (Util::VariableSeenFirstTime("SHOW VIDEO PROMPT")) {
    presentation_->showConfirmation(
        "Watch a video of the poker AI playing on a real money table and building a $2.50 buy-in into $21?", "Sure!",
        watch, false);
  } else if (Util::VariableSeenFirstTime("SHOW VIDEO PROMPT 2")) {
    presentation_->showConfirmation("Watch a video of the poker AI playing on a real money table to learn its play style?",
                                    "Yes!", watch, false);
  }
}

// Sets the table up once; a second call does nothing. It deals no cards: it ends by showing the
// control that starts the first hand.
void Game::Start() {
  if (tableStarted_) return;
  tableStarted_ = true;
  Prefs& prefs = Prefs::Current();
  // The first five replay gems are granted a single time and saved at once, so later tables do not
  // fill them up again.
  if (Util::VariableSeenFirstTime("REPLAY GEM INIT")) {
    prefs.SetInt("REPLAY_GEMS", 5);
    prefs.Save();
  }
  shared().singleton = this;
  if (!setup_.handHistoryFolder.empty() || !setup_.handHistoryFile.empty()) {
    // A named file takes precedence over a folder when both are given.
    recorder_ = std::make_unique<HandRecorder>(setup_.handHistoryFile.empty() ? HandRecorder::IntoFolder(setup_.handHistoryFolder)
                                                                              : HandRecorder::IntoFile(setup_.handHistoryFile));
    // The observer list gets a plain pointer while recorder_ keeps ownership, so the recorder must
    // live as long as observers are being told.
    addObserver(recorder_.get());
  }
  seatTable();
  // Truncation turns the random fraction into a seat index, which relies on random0 staying below
  // 1.
  dealerIndex = static_cast<int>(random().random0() * SEATS);
  deck = std::make_unique<Deck>();
  UseUserPrefs();
  // Any nonzero animation setting lengthens the delays, including the value 2 with which
  // UseUserPrefs turns effects off.
  const bool slow = prefs.GetInt("prefs_animation", 0) != 0;
  GameState& g = shared();
  g.foldDelay = slow ? 1.0f : 0.5f;
  g.turnDelay = slow ? 1.5f : 0.5f;
  g.shortDelay = 0.5f;
  if (g.tableNum == 0 && Util::VariableSeenFirstTime("grandmas intro5"))
    presentation_->showPanel(TablePanel::GrandmaIntro);
  if (tournament_ != nullptr && prefs.GetInt("prizes_shown", 0) == 0)
    presentation_->showPanel(TablePanel::TournamentPrizes);
  offerStrategyVideo();
  presentation_->setControl(TableControl::NewHand, ControlState::Shown);
}

// Animation is off only at 2 and sound only at 1, so missing preferences leave both on.
// FastForward switches both off, and calling this brings the player's choice back.
void Game::UseUserPrefs() {
  const Prefs& prefs = Prefs::Current();
  presentation_->setEffects(prefs.GetInt("prefs_animation", 0) != 2, prefs.GetInt("prefs_sound", 0) != 1);
}

// Doubles the blinds when the chosen interval has passed. The preference counts steps of five
// minutes: 2 gives 600 seconds, and 0 turns increases off.
void Game::blindIncreaseCheck() {
  const int minutesFive = Prefs::Current().GetInt("prefs_blinds", 0);
  if (minutesFive <= 0) return;
  const int64_t interval = static_cast<int64_t>(minutesFive) * 300;
  const int64_t now = Util::now();
  GameState& g = shared();
  const int64_t elapsed = (now - g.lastBlindResetTime) / 1000;
  // The counter is tested before it is raised, so six doublings are possible: blinds of 1/2 end at
  // 64/128. OpenTable sets the counter back to zero.
  if (elapsed < interval || g.blindIncreases > 5) return;
  ++g.blindIncreases;
  g.smallBlind *= 2;
  g.bigBlind *= 2;
  // The next interval runs from now, not from the moment the increase was due, so a long pause
  // brings one doubling and not several.
  g.lastBlindResetTime = now;
  presentation_->showMessage("Blinds increasing to " + std::to_string(g.smallBlind) + "/" + std::to_string(g.bigBlind));
}

// Books the finished hand. Setting handOver also lets LeaveTable close the table without a
// warning.
void Game::recordHand() {
  shared().handOver = true;
  presentation_->showActionText(0, "");
  if (tournament_ != nullptr) {
    tournament_->updateStacks(*this);
    tournament_->updateStats();
  }
  PlayerStats::UpdateStats(playerPreflopActions);
  // A replayed hand earns no league points, and neither does a player without a league name or a
  // table without a host.
  if (!replayingHand && playerJustWon && setup_.host != nullptr) {
    const auto name = setup_.host->leagueUsername();
    if (name && !name->empty()) PlayerStats::AddToLeaguePoints(nonHeroChipsOnTable);
  }
}

void Game::setLeave(const std::string& text) {
  // The text is kept because LeaveTableImmediately compares it to decide whether the control
  // leaves or deals the next hand.
  leaveText_ = text;
  presentation_->setLeaveText(text);
  presentation_->setControl(TableControl::Leave, ControlState::Shown);
}

void Game::EnableTapToStart() {
  // Comes before the write mark is taken below, so that saves queued while recording are among
  // those waited for.
  recordHand();
  ++handsCompleted_;
  // The hand is over for her (its end told, the next hand offered) only once
  // its saves are on the disk; the frames go on meanwhile. A table of the
  // tools (no host) shows nobody anything and goes straight on.
  handSaved_ = setup_.host != nullptr ? DurableWriter::Main().Last() : 0;
  handEnding_ = true;
  endHandOnceSaved();
}

// Asks again on a later turn until the writes are done, without blocking. Then it decides what
// follows: the end of a replay, a lost table, a won table, or another hand.
void Game::endHandOnceSaved() {
  if (!DurableWriter::Main().Done(handSaved_)) {
    later(0, &Game::endHandOnceSaved);
    return;
  }
  handEnding_ = false;
  if (setup_.host != nullptr) setup_.host->handEnded(*this);
  // Has to come before the checks for an empty stack, because losing or winning a replay must not
  // mark a tournament as over.
  if (replayingHand) {
    endReplay();
    return;
  }
  const bool replaysOffered = AppConfig::params().allowReplays && shared().tableNum >= 1;
  if (!playerJustWon && stack(0) == 0) {
    setLeave(LOST_TEXT);
    if (tournament_ != nullptr) {
      Prefs::Current().SetInt("tournamentOver", 1);
      Prefs::Current().Save();
      tournament_->markOver();
    }
    presentation_->setControl(TableControl::TableOverlay, ControlState::Hidden);
    offerReplay();
    AppConfig::LogEvent("player_loses");
    return;
  }
  int opponentsWithChips = 0;
  for (int seat = 1; seat < SEATS; ++seat) {
    if (stack(seat) > 0) ++opponentsWithChips;
  }
  // A tournament goes on with nobody left at this table as long as more than one player is alive
  // in it.
  const bool goesOn = opponentsWithChips >= 1 || (tournament_ != nullptr && tournament_->numAlive() > 1);
  if (!goesOn) {
    setLeave(WON_TEXT);
    if (tournament_ != nullptr) {
      Prefs::Current().SetInt("tournamentOver", 1);
      Prefs::Current().Save();
      tournament_->markOver();
    }
    if (replaysOffered) {
      offerReplay();
      presentation_->showActionText(0, "");
      presentation_->clearHeroChips();
    } else {
      replayingHand = false;
    }
    AppConfig::LogEvent("player_wins");
    return;
  }
  // A hand that was fast-forwarded and ended without a showdown leads straight to the next one.
  // Otherwise the table stops so the player can look at the result.
  if (showdownSeen || !fastForwarding) {
    offerReplay();
    if (tournament_ != nullptr && tournament_->numRemaining() > 5 && tournament_->shouldShowAd()) {
      presentation_->showConfirmation(
          "Shuffling the table\nafter a brief intermission", "View an Ad",
          [this, alive = std::weak_ptr<int>(alive_)] {
            // The dialog can outlast the table. The weak pointer expires once alive_ is released,
            // and the callback then leaves this object untouched.
            if (!alive.expired()) ViewTournamentAd();
          },
          true);
    } else if (tournament_ != nullptr && stack(0) > 0 && tournament_->shouldJoinNewTableWithoutAd(opponentsWithChips)) {
      presentation_->showConfirmation(
          "Shuffling the table", "Okay!",
          [this, alive = std::weak_ptr<int>(alive_)] {
            if (!alive.expired()) NewTableWithoutAd();
          },
          true);
    } else {
      presentation_->setControl(TableControl::NewHand, ControlState::Shown);
    }
    presentation_->setTapHintOpacity(0.49019608f);
    presentation_->setControl(TableControl::TableOverlay, ControlState::Hidden);
    waitingToContinue = true;
  } else if (!autoStartDisabled) {
    // Set before the start is queued, so a second automatic start cannot be queued until the flag
    // is cleared.
    autoStartDisabled = true;
    AutoStartNewHand();
  }
}

std::string Game::ReplayOverText(int64_t stack) {
  return "Replay over: its chips do not count.\nYour stack is " + MoneyText(stack) + ".";
}

// Closes a replay by putting the real stacks back and then offering what the real hand allows:
// leaving, another replay, or the next hand.
void Game::endReplay() {
  // Read before restoreAfterReplay overwrites the replay's stacks; afterwards a lost replay could
  // no longer be recognised.
  const bool lostReplay = !playerJustWon && stack(0) == 0;
  // The table shows what is really hers from here on, with a word for the
  // replay's chips; what the replay came to stays in its board message.
  restoreAfterReplay();
  const std::string summary = chipsCollectedForSoloWinner ? std::string() : handSummary();
  presentation_->setHandSummary((summary.empty() ? "" : summary + "\n") + ReplayOverText(stack(0)));
  presentation_->setControl(TableControl::TableOverlay, ControlState::Hidden);
  int opponentsWithChips = 0;
  for (int seat = 1; seat < SEATS; ++seat) {
    if (stack(seat) > 0) ++opponentsWithChips;
  }
  // The real hand's end decided the table's fate; a replay changes none of it.
  if (stack(0) == 0 || opponentsWithChips == 0) {
    setLeave(stack(0) == 0 ? LOST_TEXT : WON_TEXT);
    offerReplay();
    if (stack(0) > 0) presentation_->clearHeroChips();
    return;
  }
  offerReplay();
  // The leave control stands in for the new-hand control here: with this text,
  // LeaveTableImmediately deals the next hand.
  if (lostReplay) {
    setLeave(LOST_REPLAY_TEXT);
    return;
  }
  presentation_->setControl(TableControl::NewHand, ControlState::Shown);
  presentation_->setTapHintOpacity(0.49019608f);
  waitingToContinue = true;
}

void Game::offerReplay() {
  // The replay is over whether or not another is offered: a replay state
  // left standing would deal the same cards again at every hand.
  replayingHand = false;
  if (!AppConfig::params().allowReplays || shared().tableNum < 1) return;
  // Without a gem the offer leads to an ad first, and replayAdRewarded swaps it for the plain
  // offer.
  const bool needsAd = Prefs::Current().GetInt("REPLAY_GEMS", 0) <= 0;
  presentation_->setControl(needsAd ? TableControl::ReplayAdOffer : TableControl::ReplayOffer, ControlState::Shown);
  presentation_->setControl(TableControl::Action, ControlState::Shown);
  replayOfferShowing_ = true;
}

void Game::replayAdRewarded() {
  Prefs::Current().SetInt("REPLAY_GEMS", 5);
  Prefs::Current().Save();
  // The gems are kept even if the offer has gone in the meantime; only the swap of controls
  // depends on it still showing.
  if (!replayOfferShowing_) return;
  presentation_->setControl(TableControl::ReplayAdOffer, ControlState::Hidden);
  presentation_->setControl(TableControl::ReplayOffer, ControlState::Shown);
}

// The pending flag stays up for the length of the delay and is lowered by autoStartDue just before
// it deals.
void Game::AutoStartNewHand() {
  autoStartPending_ = true;
  later(2.0f, &Game::autoStartDue);
}

void Game::autoStartDue() {
  autoStartPending_ = false;
  NewHand();
}

void Game::FastForward() {
  presentation_->setControl(TableControl::FastForward, ControlState::Hidden);
  // The control is already hidden by now, so the tap is used up even if a due blind increase with
  // an ad keeps the hand at normal speed.
  if (tournament_ != nullptr && tournament_->blindsShouldIncrease() && tournament_->shouldShowAd()) return;
  fastForwarding = true;
  presentation_->setEffects(false, false);
}

void Game::LeaveTable() {
  // Nothing of hers is in a replay's pot, and the leave control leaves even
  // where a tap on the lost-replay text would deal the next hand.
  const GameState& g = shared();
  // The warning is for chips that would be lost. It is skipped if no hand is running, the hand is
  // folded, the stack still equals what it was at the start of the hand, or the table is table 0.
  if (replayingHand || g.handOver || !handPlayed || folded[0] || stack(0) == heroChipsAtHandStart || g.tableNum == 0) {
    leaveNow();
    return;
  }
  presentation_->showConfirmation(
      LEAVE_WARNING, "Leave Anyways",
      [this, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.expired()) LeaveTableImmediately();
      },
      false);
}

void Game::LeaveTableImmediately() {
  if (leaveText_ == LOST_REPLAY_TEXT) {
    // Cleared before dealing, so that the next use of the control really leaves.
    leaveText_.clear();
    presentation_->setControl(TableControl::Leave, ControlState::Hidden);
    NewHand();
    return;
  }
  leaveNow();
}

// The host and the tournament are told first, and closing the table comes last.
void Game::leaveNow() {
  if (setup_.host != nullptr) setup_.host->promptToDoubleLeaguePoints();
  if (tournament_ != nullptr) tournament_->tableClosed();
  presentation_->closeTable();
}

// Spends a gem and deals the last hand again from the stacks it began with. With 1000 before the
// hand and 800 after it, 800 is put aside, the table goes back to 1000, and restoreAfterReplay
// later returns the 800.
void Game::requestReplay() {
  Prefs& prefs = Prefs::Current();
  const int gems = prefs.GetInt("REPLAY_GEMS", 0);
  if (gems <= 0) {
    if (setup_.host != nullptr) {
      setup_.host->viewAd(AD_FOR_REPLAY);
    } else {
      logging::warning("a replay needs an ad, and no ad service is connected");
    }
    return;
  }
  // The gem is taken and saved before the cards are dealt, so quitting during the replay does not
  // give it back.
  prefs.SetInt("REPLAY_GEMS", gems - 1);
  prefs.Save();
  presentation_->showActionText(0, "");
  // Only a real hand's outcome is the table's: replaying a replay keeps the
  // stacks saved when the first replay began.
  if (!replayedHand) {
    for (int seat = 0; seat < SEATS; ++seat) stacksAfterLastHand[static_cast<size_t>(seat)] = stack(seat);
  }
  if (Util::VariableSeenFirstTime("replay activated3e")) presentation_->showPanel(TablePanel::ReplayIntro);
  // Has to be set before NewHand below, so that the new deal starts as a replay.
  replayingHand = true;
  replayOfferShowing_ = false;
  presentation_->setControl(TableControl::ReplayOffer, ControlState::Hidden);
  presentation_->setControl(TableControl::ReplayAdOffer, ControlState::Hidden);
  for (int seat = 0; seat < SEATS; ++seat) setStack(seat, stacksBeforeLastHand[static_cast<size_t>(seat)]);
  presentation_->setReplayTint(true);
  presentation_->setControl(TableControl::Leave, ControlState::Hidden);
  leaveText_.clear();
  NewHand();
  // Marks the stacks put aside above as the ones to keep: a further replay finds this set and does
  // not overwrite them with replay chips.
  replayedHand = true;
}

// Brings back the real stacks, along with who is out and which seats are visible, since a replay
// can bust or revive an opponent.
void Game::restoreAfterReplay() {
  for (int seat = 1; seat < SEATS; ++seat) {
    const int chips = stacksAfterLastHand[static_cast<size_t>(seat)];
    setStack(seat, chips);
    playerGone[static_cast<size_t>(seat)] = chips == 0;
    presentation_->showSeat(seat, chips != 0);
  }
  presentation_->setReplayTint(false);
  setStack(0, stacksAfterLastHand[0]);
}

// Starts the betting of a replayed hand from the first street. The stage and the seat to act must
// both be set before the action is determined.
void Game::ReplayStarted() {
  presentation_->setControl(TableControl::StartReplay, ControlState::Hidden);
  determineActionsStage = PRE_FLOP;
  determineActionsN = whoGoesFirst(PRE_FLOP);
  determinePlayerAction();
}

void Game::ViewTournamentAd() {
  if (setup_.host != nullptr) setup_.host->viewAd(TOURNAMENT_AD);
  // The tournament is told even when no host was there to show the ad, so it does not wait for
  // one.
  if (tournament_ != nullptr) tournament_->adSeen();
}

void Game::NewTableWithoutAd() {
  if (tournament_ != nullptr) tournament_->joinNewTable();
}

// Puts the given cards on top and the rest of the deck below in its standard order, leaving out
// those already placed. The deck must exist, and Start creates it.
void Game::stackDeck(const std::vector<int>& top) {
  std::vector<int> order = top;
  for (int card : Deck::deck0) {
    if (std::find(order.begin(), order.end(), card) == order.end()) order.push_back(card);
  }
  deck->possibleCards = order;
  deck->possibleCards0 = order;
}

// Replaces the whole hand state at once and then refreshes the view, which does not follow a
// direct assignment by itself.
void Game::setHand(const HandState& hand) {
  hand_ = hand;
  for (int seat = 0; seat < SEATS; ++seat) presentation_->showStack(seat, stack(seat));
  noteHeroChips();
}

// Places the table in the middle of a hand. The street flags are worked out from the number of
// board cards, so four cards set flop and turn but not river.
void Game::setOut(const HandState& hand, const HoleCards& holes) {
  setHand(hand);
  holeCards = holes;
  int dealt = 0;
  for (int card : hand_.board) dealt += card != 0 ? 1 : 0;
  handPlayed = true;
  flopDealt = dealt >= 3;
  turnDealt = dealt >= 4;
  riverDealt = dealt >= 5;
  showdownSeen = false;
  isSubpot = playerJustWon = false;
  removedChips.clear();
  int total = 0;
  // Chips already committed count towards the total, because they return to the stacks when the
  // pot is paid and WinningCollectionDone compares against this sum.
  for (int seat = 0; seat < SEATS; ++seat) total += stack(seat) + hand_.committed[static_cast<size_t>(seat)];
  totalWhenStartingTable = total;
  chipsAdded_ = 0;
}

// Amounts of zero or less are ignored. The added chips are also counted in chipsAdded_, or the
// check after the hand would see them as surplus and take them from the last winner.
void Game::addChips(int seat, int chips) {
  if (chips <= 0) return;
  setStack(seat, stack(seat) + chips);
  chipsAdded_ += chips;
  // An opponent who was out returns to the table with the new chips and is shown again.
  if (seat != 0 && playerGone[static_cast<size_t>(seat)]) {
    playerGone[static_cast<size_t>(seat)] = false;
    presentation_->showSeat(seat, true);
  }
}

}  // namespace lumi
