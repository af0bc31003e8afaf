/*
 * Runs one tournament around the hero's table and keeps the rest of the field as numbers. The
 * state belongs to the session: opponents are indices into parallel vectors, and the table holds
 * five of those indices. Entering draws the field, seats a table, saves both and opens it; later
 * updateStacks copies the table's chips back, while simulateOffTableOpponents moves chips among
 * the others. The tournament's number, blind level and remaining time live in the preferences, the
 * stacks and opponents in two binary files. Their length follows from the kind's player count, so
 * the number must be known before they are read.
 */
#include "tournament/Tournament.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "ai/Opponents.h"
#include "engine/Game.h"
#include "engine/TableHooks.h"
#include "engine/Wallet.h"
#include "platform/DataFolder.h"
#include "platform/DurableWriter.h"
#include "platform/FileUtil0.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "platform/Util.h"
#include "tournament/SimulatedGame.h"
#include "tournament/TournamentTable.h"
#include "util/Log.h"
#include "util/Message.h"

namespace lumi {

namespace {
// The running tournament (one at a time), fresh in each session.
struct TournamentState {
  // Set on losing focus, so that a gain of focus reloads the files after a loss and not otherwise.
  bool appExited = false;
  // The clock second at which the current level runs out; while it is 0 tableClosed saves no
  // remaining time.
  int32_t newBlindsTimestamp = 0;
  int smallBlind = 1;
  int bigBlind = 2;
  int antes = 0;
  // This, numAlive and averageStack are derived: they go stale when stacks change, until
  // updateStats runs again.
  int rank = 0;
  int numAlive = 0;
  int averageStack = 0;
  int blindLevel = 1;
  int playerStack = 0;
  // Index k means the same opponent in this vector and the next two. A stack of 0 means
  // eliminated; the entry stays, so the indices held by the table keep their meaning.
  std::vector<int> opponentStacks;
  std::vector<int> opponentBotIndicies;
  std::vector<std::string> opponentNames;
  // Slot i holds the opponent in table seat i + 1; seat 0 is the hero's.
  std::array<int, Tournament::SEATS_AT_TABLE> opponentsAtTheTable = {
      Tournament::NO_OPPONENT_AT_TABLE, Tournament::NO_OPPONENT_AT_TABLE, Tournament::NO_OPPONENT_AT_TABLE,
      Tournament::NO_OPPONENT_AT_TABLE, Tournament::NO_OPPONENT_AT_TABLE};
  TableRoster roster;
  // The template that tableSetup copies before it fills in seats, link, host and roster.
  TableSetup tableBase;
  // The tournament's own draws.
  Bits random;
};

TournamentState& tournamentState() { return Session::Current().state<TournamentState>(); }
}  // namespace

bool& Tournament::appExited() { return tournamentState().appExited; }
int32_t& Tournament::newBlindsTimestamp() { return tournamentState().newBlindsTimestamp; }
int& Tournament::smallBlind() { return tournamentState().smallBlind; }
int& Tournament::bigBlind() { return tournamentState().bigBlind; }
int& Tournament::antes() { return tournamentState().antes; }
int& Tournament::rank() { return tournamentState().rank; }
int& Tournament::numAlive() { return tournamentState().numAlive; }
int& Tournament::averageStack() { return tournamentState().averageStack; }
int& Tournament::blindLevel() { return tournamentState().blindLevel; }
int& Tournament::playerStack() { return tournamentState().playerStack; }
std::vector<int>& Tournament::opponentStacks() { return tournamentState().opponentStacks; }
std::vector<int>& Tournament::opponentBotIndicies() { return tournamentState().opponentBotIndicies; }
std::vector<std::string>& Tournament::opponentNames() { return tournamentState().opponentNames; }
std::array<int, Tournament::SEATS_AT_TABLE>& Tournament::opponentsAtTheTable() { return tournamentState().opponentsAtTheTable; }
TableRoster& Tournament::roster() { return tournamentState().roster; }
TableSetup& Tournament::tableBase() { return tournamentState().tableBase; }

namespace {

Prefs& prefs() { return Prefs::Current(); }

// A roster already set with a RandomOpponentIndex is kept; otherwise the whole roster is replaced,
// not just the missing function.
TableRoster& fieldRoster() {
  if (!Tournament::roster().RandomOpponentIndex) Tournament::roster() = Opponents::Roster();
  return Tournament::roster();
}

}  // namespace

Bits& Tournament::random() { return tournamentState().random; }

// ---- Model and files ----

int Tournament::activeTournamentNum() { return prefs().GetInt("activeTournamentNum", -1); }
// -1 is the mark for none because 0 is a valid index into KINDS.
bool Tournament::tournamentIsActive() { return activeTournamentNum() != -1; }

std::string Tournament::stacksPath() { return DataFolder::PathString() + STACKS_FILE; }
std::string Tournament::opponentsPath() { return DataFolder::PathString() + OPPONENTS_FILE; }

// Without a callback the number is saved here; a callback has to store activeTournamentNum itself,
// as the one in selectTournament does together with the fee.
void Tournament::createTournament(int t, const std::function<void(int)>& entered) {
  // With no seconds left over from an earlier tournament, tableOpened below starts a full level.
  prefs().SetInt("blindsRemaining", 0);
  prefs().SetInt("blindLevel", 1);
  prefs().Save();
  tableOpened();
  playerStack() = INITIAL_STACK;
  setBlinds(1);
  // The order matters: fillTable draws from the field made here, updateStats ranks it against the
  // stack set above, and saveOpponents stores the seats too.
  addOpponents(t);
  fillTable();
  updateStats();
  // The files first and the running tournament's number last: a process
  // stopped in between leaves no tournament without its field.
  saveOpponents(t);
  saveStacks();
  // Its own number for the hand history, which every tournament of this
  // slot would otherwise share: the wall clock's microseconds (not the
  // game's clock, which tools and tests fix), and the hero's first table.
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
  prefs().SetString("tournament_id", std::to_string(now.count()));
  prefs().SetInt("tournament_table", 1);
  // The field's files reach the disk before the save that names the tournament.
  DurableWriter::Main().Barrier();
  // The entry fee goes in this save: a kill before it leaves neither the
  // fee taken nor the tournament entered.
  if (entered) {
    entered(t);
  } else {
    prefs().SetInt("activeTournamentNum", t);
    prefs().Save();
  }
}

// Falls back to the tournament's number when no id was stored. The id counts microseconds, which
// needs 64 bits.
int64_t Tournament::historyId() {
  const std::string id = prefs().GetString("tournament_id", "");
  return id.empty() ? activeTournamentNum() : std::atoll(id.c_str());
}

int Tournament::heroTableNumber() { return prefs().GetInt("tournament_table", 1); }

// Null for a number out of range, -1 included, so callers also use it to test that a tournament is
// running.
const TournamentKind* Tournament::kind(int t) {
  return t >= 0 && t < NUM_TOURNAMENTS ? &KINDS[static_cast<size_t>(t)] : nullptr;
}

int Tournament::freeroll() {
  for (int t = 0; t < NUM_TOURNAMENTS; ++t) {
    if (KINDS[static_cast<size_t>(t)].enteredByAd) return t;
  }
  return -1;
}

void Tournament::addOpponents(int t) {
  const TournamentKind& kindOfT = KINDS[static_cast<size_t>(std::clamp(t, 0, NUM_TOURNAMENTS - 1))];
  const int tableNum = kindOfT.table;
  opponentStacks().clear();
  opponentBotIndicies().clear();
  opponentNames().clear();
  // The hero is one of the kind's players, so the field is one smaller.
  const int n = kindOfT.players - 1;
  opponentStacks().assign(static_cast<size_t>(n), INITIAL_STACK);
  std::array<int, Opponents::MAX_CHARACTERS> counts{};
  TableRoster& r = fieldRoster();
  for (int k = 0; k < n; ++k) {
    // The clamp keeps the roster's answer inside counts, which is indexed by it.
    const int idx = std::clamp(r.RandomOpponentIndex(tableNum), 0, Opponents::MAX_CHARACTERS - 1);
    // Characters may be drawn repeatedly, so names are numbered: the first keeps the plain name (c
    // is 0), the second gets 2 appended, the third 3.
    const int c = counts[static_cast<size_t>(idx)]++;
    std::string name = r.ReturnName(idx);
    if (c != 0) name += std::to_string(c + 1);
    opponentNames().push_back(std::move(name));
    opponentBotIndicies().push_back(idx);
  }
  // The old indices belonged to the previous field; the seats stay empty until fillTable.
  opponentsAtTheTable().fill(NO_OPPONENT_AT_TABLE);
}

// Statistics come last because they are computed from the stacks just read. The level's clock is
// not started here; that is left to tableOpened.
void Tournament::loadTournament() {
  blindLevel() = prefs().GetInt("blindLevel", 0);
  setBlinds(blindLevel());
  loadOpponents();
  loadStacks();
  updateStats();
}

// The hero counts as one whatever her stack, so a result above 1 means at least one opponent has
// chips.
int Tournament::numRemaining() {
  int n = 1;
  for (int s : opponentStacks()) n += s != 0 ? 1 : 0;
  return n;
}

// Ties count against the hero: with 1500 against 2000, 1500 and 0 she ranks 3rd of 3 alive, and
// the average is 5000 / 3 = 1666. Counting starts at 1 for her, so the division never meets a
// zero.
void Tournament::updateStats() {
  rank() = 1;
  numAlive() = 1;
  int64_t sum = playerStack();
  for (int s : opponentStacks()) {
    if (s >= playerStack()) ++rank();
    if (s != 0) ++numAlive();
    sum += s;
  }
  averageStack() = static_cast<int>(sum / numAlive());
}

// The 64-bit start value makes accumulate add in 64 bits; an int there would let a large field
// overflow.
int64_t Tournament::totalChips() {
  return std::accumulate(opponentStacks().begin(), opponentStacks().end(), static_cast<int64_t>(playerStack()));
}

// Writes the hero first, then the opponents in index order, three bytes each, which is why values
// are capped at 0xFFFFFF. A failed write is logged and play goes on from memory.
void Tournament::saveStacks() {
  // Negative stacks are zeroed in the field itself, not just in the file.
  for (int& s : opponentStacks()) s = std::max(s, 0);
  Message m;
  m.write3Bytes(std::clamp(playerStack(), 0, 0xFFFFFF));
  for (int s : opponentStacks()) m.write3Bytes(std::min(s, 0xFFFFFF));
  try {
    FileUtil0::WriteFileBytes(stacksPath(), m.returnBytes());
  } catch (const std::exception& e) {
    logging::error(std::string("the tournament's stacks could not be saved: ") + e.what());
  }
}

void Tournament::saveOpponents() { saveOpponents(activeTournamentNum()); }

// Takes the number as an argument because createTournament saves before it becomes the active one.
// The layout is n character bytes, n names, then five seats of four bytes; loadOpponents must read
// in the same order. Short vectors are padded to n entries so the later parts stay where the
// reader expects them.
void Tournament::saveOpponents(int t) {
  const TournamentKind* kindOfT = kind(t);
  if (kindOfT == nullptr) return;
  const auto n = static_cast<size_t>(kindOfT->players - 1);
  Message m;
  for (size_t k = 0; k < n; ++k) m.writeByte(k < opponentBotIndicies().size() ? opponentBotIndicies()[k] : 0);
  for (size_t k = 0; k < n; ++k) m.writeString(k < opponentNames().size() ? opponentNames()[k] : std::string());
  for (int seat : opponentsAtTheTable()) m.write4Bytes(seat);
  try {
    FileUtil0::WriteFileBytes(opponentsPath(), m.returnBytes());
  } catch (const std::exception& e) {
    logging::error(std::string("the tournament's opponents could not be saved: ") + e.what());
  }
}

void Tournament::loadStacks() {
  auto bytes = FileUtil0::ReadFileBytes(stacksPath());
  // Without a file the stacks in memory stay as they are.
  if (!bytes) return;
  const size_t size = bytes->size();
  Message m(std::move(*bytes));
  playerStack() = m.read3Bytes();
  if (playerStack() > MAX_STACK) {
    logging::warning("the saved tournament gave the hero " + std::to_string(playerStack()) + " chips: read as 0");
    playerStack() = 0;
  }
  const TournamentKind* running = kind(activeTournamentNum());
  if (running == nullptr) return;
  const int n = running->players - 1;
  // Three bytes for the hero and for each opponent: a kind with 100 players gives 3 + 3 * 99 =
  // 300.
  const size_t expected = 3 + 3 * static_cast<size_t>(n);
  // A wrong size is reported but does not stop the load.
  if (size != expected) {
    logging::warning("the saved tournament stacks are " + std::to_string(size) + " bytes, not " +
                     std::to_string(expected) + ": the missing stacks read as 0");
  }
  // Sized from the kind rather than from the file, so the indices stay in step with the names and
  // characters.
  opponentStacks().assign(static_cast<size_t>(n), 0);
  int cleared = 0;
  for (int k = 0; k < n; ++k) {
    int s = m.read3Bytes();
    if (s > MAX_STACK) {
      s = 0;
      ++cleared;
    }
    opponentStacks()[static_cast<size_t>(k)] = s;
  }
  if (cleared > 0) {
    logging::warning("the saved tournament stacks held " + std::to_string(cleared) +
                     " impossible stacks: those opponents read as eliminated");
  }
}

void Tournament::loadOpponents() {
  auto bytes = FileUtil0::ReadFileBytes(opponentsPath());
  if (!bytes) return;
  const TournamentKind* kindOfT = kind(activeTournamentNum());
  if (kindOfT == nullptr) return;
  const auto n = static_cast<size_t>(kindOfT->players - 1);
  Message m(std::move(*bytes));
  opponentBotIndicies().assign(n, 0);
  opponentNames().assign(n, std::string());
  int badCharacters = 0;
  for (size_t k = 0; k < n; ++k) {
    int idx = m.readByte();
    // An unknown character becomes 0 and the opponent stays in the field, since dropping the entry
    // would shift the indices after it.
    if (idx >= Opponents::MAX_CHARACTERS) {
      idx = 0;
      ++badCharacters;
    }
    opponentBotIndicies()[k] = idx;
  }
  bool namesDamaged = false;
  for (size_t k = 0; k < n && !namesDamaged; ++k) {
    try {
      opponentNames()[k] = m.readString();
    } catch (const std::out_of_range&) {
      // A length that runs past the file: this name and those after it are
      // lost, and so is where the seats were.
      logging::warning("the saved tournament opponents are damaged from name " + std::to_string(k) +
                       ": the rest read as empty names and the hero's table is formed anew");
      namesDamaged = true;
    }
  }
  // Cleared before the damage check, so a damaged file leaves an empty table, which openTable then
  // fills anew.
  opponentsAtTheTable().fill(NO_OPPONENT_AT_TABLE);
  if (namesDamaged) return;
  std::array<int, SEATS_AT_TABLE> seats{};
  for (int& seat : seats) seat = m.read4Bytes();
  int dropped = 0;
  for (size_t i = 0; i < seats.size(); ++i) {
    const int k = seats[i];
    // An index must lie in the field and not be seated already. With n = 9, saved seats 4, 4 and 9
    // keep the first 4; the second is a duplicate and 9 is out of range.
    const bool valid = k >= 0 && static_cast<size_t>(k) < n &&
                       std::find(opponentsAtTheTable().begin(), opponentsAtTheTable().end(), k) == opponentsAtTheTable().end();
    if (valid) {
      opponentsAtTheTable()[i] = k;
    } else if (k != NO_OPPONENT_AT_TABLE) {
      ++dropped;
    }
  }
  if (badCharacters > 0) {
    logging::warning("the saved tournament opponents named " + std::to_string(badCharacters) +
                     " characters that do not exist: shown as the first character");
  }
  if (dropped > 0) {
    logging::warning("the saved tournament seated " + std::to_string(dropped) +
                     " opponents who cannot sit there: those seats are empty");
  }
}

// ---- Entering ----

bool Tournament::selectTournament(int t, TableHost& host) {
  const TournamentKind* k = kind(t);
  if (k == nullptr) return false;
  const int active = activeTournamentNum();
  if (active == -1) {
    if (k->enteredByAd) {
      // The freeroll starts when its ad pays out (startFreeroll).
      if (TournamentAds* ads = Session::Current().service<TournamentAds>(); ads != nullptr && ads->adExists()) {
        host.viewAd(AD_FOR_FREEROLL);
      } else {
        host.showLobbyAlert(NO_ADS, false);
      }
      return false;
    }
    const int64_t fee = k->entry;
    if (host.wallet().bankroll() < fee) {
      host.showLobbyAlert(BANKROLL_TOO_SMALL, false);
      return false;
    }
    bool paid = false;
    // Called at the very end of createTournament, when the field's files are written. The bankroll
    // was compared above, but the debit's own answer decides whether the table opens.
    createTournament(t, [&](int entered) {
      paid = host.wallet().debit(ChipReason::TournamentFee, fee,
                                 [entered](Prefs& p) { p.SetInt("activeTournamentNum", entered); });
    });
    if (!paid) {
      host.showLobbyAlert(BANKROLL_TOO_SMALL, false);
      return false;
    }
  } else if (active != t) {
    // One tournament runs at a time. Choosing the running one passes both branches and reopens its
    // table below.
    host.showLobbyAlert(ALREADY_JOINED, false);
    return false;
  }
  // A resumed tournament continues with the seconds saved by tableClosed; for a new one
  // blindsRemaining is still 0 and the full level starts.
  tableOpened();
  return openTable(host);
}

// Passes no callback, so no fee is debited and createTournament stores the number itself.
bool Tournament::startFreeroll(TableHost& host) {
  const int t = freeroll();
  if (t < 0) return false;
  createTournament(t);
  tableOpened();
  return openTable(host);
}

bool Tournament::openTable(TableHost& host) {
  const TournamentKind* running = kind(activeTournamentNum());
  if (running == nullptr) return false;
  // Everybody at the saved table went out (the process stopped before the
  // hero moved on): she sits at a new table straight away.
  bool anyone = false;
  for (int k : opponentsAtTheTable()) {
    anyone = anyone || (k >= 0 && static_cast<size_t>(k) < opponentStacks().size() && opponentStacks()[static_cast<size_t>(k)] > 0);
  }
  // The second condition makes sure there is an opponent to seat. The new seats are saved at once,
  // so a restart finds the same table.
  if (!anyone && numRemaining() > 1) {
    fillTable();
    saveOpponents();
  }
  return Game::OpenTable(running->table, tableSetup(&host));
}

TournamentLink& Tournament::link() { return TournamentTable::instance(); }

// Turns the field's indices into seats for the engine, the hero in seat 0. The base's own seats
// are cleared first so nothing of them shows through.
TableSetup Tournament::tableSetup(TableHost* host) {
  TableSetup setup = tableBase();
  setup.seats = {};
  setup.tournament = &link();
  setup.host = host;
  TableRoster& r = fieldRoster();
  setup.roster = r;
  setup.seats[0].occupied = true;
  setup.seats[0].stack = playerStack();
  for (int i = 0; i < SEATS_AT_TABLE; ++i) {
    SeatSetup& seat = setup.seats[static_cast<size_t>(i + 1)];
    const int k = opponentsAtTheTable()[static_cast<size_t>(i)];
    if (k == NO_OPPONENT_AT_TABLE || k < 0 || static_cast<size_t>(k) >= opponentStacks().size()) {
      seat.character = 0;
      continue;
    }
    seat.stack = opponentStacks()[static_cast<size_t>(k)];
    // An eliminated opponent keeps name, character and picture, but the seat counts as empty.
    seat.occupied = seat.stack > 0;
    seat.character = static_cast<size_t>(k) < opponentBotIndicies().size() ? opponentBotIndicies()[static_cast<size_t>(k)] : 0;
    seat.name = static_cast<size_t>(k) < opponentNames().size() ? opponentNames()[static_cast<size_t>(k)] : std::string();
    if (r.ReturnSprite) {
      try {
        // A character without a picture throws here; the seat is then shown without one instead of
        // failing the whole setup.
        seat.picture = r.ReturnSprite(seat.character);
      } catch (const std::out_of_range&) {
        seat.picture.clear();
      }
    }
  }
  return setup;
}

// ---- Blinds and the clock ----

Tournament::Blinds Tournament::blindsForLevel(int level) {
  static constexpr std::array<std::array<int, 2>, 49> SCHEDULE = {{
      {1, 2},         {2, 4},         {3, 6},         {4, 8},         {5, 10},        {7, 15},
      {10, 20},       {12, 25},       {15, 30},       {20, 40},       {25, 50},       {30, 60},
      {40, 80},       {50, 100},      {60, 120},      {80, 160},      {100, 200},     {125, 250},
      {150, 300},     {200, 400},     {250, 500},     {300, 600},     {350, 700},     {400, 800},
      {500, 1000},    {600, 1200},    {800, 1600},    {1000, 2000},   {1250, 2500},   {1500, 3000},
      {2000, 4000},   {2500, 5000},   {3000, 6000},   {3500, 7000},   {4000, 8000},   {5000, 10000},
      {6000, 12000},  {8000, 16000},  {10000, 20000}, {12500, 25000}, {15000, 30000}, {20000, 40000},
      {25000, 50000}, {30000, 60000}, {35000, 70000}, {40000, 80000}, {50000, 100000}, {60000, 120000},
      {80000, 160000},
  }};
  // Levels beyond the table's 49 rows stay at these fixed blinds, so the level number can keep
  // rising.
  if (level < 1 || level > static_cast<int>(SCHEDULE.size())) return {100000, 200000, 20000};
  const auto& row = SCHEDULE[static_cast<size_t>(level - 1)];
  // Antes start at level 8 as a tenth of the big blind, rounded down: 25 / 10 = 2 there, 40 / 10 =
  // 4 at level 10.
  return {row[0], row[1], level >= 8 ? row[1] / 10 : 0};
}

// Stores the level in the preferences as well as in memory, so a restart finds the same blinds.
void Tournament::setBlinds(int level) {
  blindLevel() = level;
  antes() = 0;
  prefs().SetInt("blindLevel", blindLevel());
  prefs().Save();
  const Blinds b = blindsForLevel(level);
  smallBlind() = b.small;
  bigBlind() = b.big;
  antes() = b.ante;
}

// Levels last 10, 15 or 5 minutes. tableOpened reads this when no time is left over, so a changed
// preference takes effect with the next full level.
int Tournament::secondsPerLevel() {
  switch (prefs().GetInt("prefs_blinds", 0)) {
    case 0:
      return 600;
    case 1:
      return 900;
    case 2:
      return 300;
    default:
      return 0;
  }
}

// Continues the level from the saved seconds: with 240 left and the clock at 5000, the blinds are
// due at 5240. A saved 0 means a full level.
void Tournament::tableOpened() {
  int s = prefs().GetInt("blindsRemaining", 0);
  if (s == 0) s = secondsPerLevel();
  newBlindsTimestamp() = Util::NowInSeconds() + s;
  prefs().SetInt("tableOpened", 1);
  prefs().Save();
}

void Tournament::tableClosed() {
  prefs().SetInt("tableOpened", 0);
  // An overdue level is saved as a negative number: after -3, reopening puts the timestamp three
  // seconds in the past and the increase is still due.
  if (newBlindsTimestamp() != 0) prefs().SetInt("blindsRemaining", newBlindsTimestamp() - Util::NowInSeconds());
  prefs().Save();
}

bool Tournament::tableIsOpened() { return prefs().GetInt("tableOpened", 0) == 1; }
int Tournament::secondsUntilNewBlind() { return newBlindsTimestamp() - Util::NowInSeconds(); }
// Strictly below zero: in the second the level runs out the old blinds still hold.
bool Tournament::blindsShouldIncrease() { return secondsUntilNewBlind() < 0; }

void Tournament::increaseBlindsLevel() {
  ++blindLevel();
  // Must be stored before tableOpened, which would otherwise give the new level the old one's
  // remaining seconds.
  prefs().SetInt("blindsRemaining", 0);
  prefs().SetInt("blindLevel", blindLevel());
  prefs().Save();
  tableOpened();
  setBlinds(blindLevel());
}

// Losing focus saves the field and stops the level's clock; regaining it reads the files back and
// restarts the clock, so time away does not count towards the blinds.
void Tournament::appFocusChanged(bool inFocus) {
  if (!inFocus) {
    if (tournamentIsActive()) {
      saveOpponents();
      saveStacks();
      tableClosed();
    }
    appExited() = true;
    return;
  }
  // Without a preceding loss there is nothing to restore, and reloading could replace newer stacks
  // in memory with the file's.
  if (!appExited()) return;
  if (tournamentIsActive()) {
    loadOpponents();
    loadStacks();
    tableOpened();
  }
  appExited() = false;
}

// ---- The other tables ----

void Tournament::simulateOffTableOpponents() {
  // Marks the opponents at the hero's table, whose chips are decided by real hands and must not be
  // played twice.
  std::vector<bool> marked(opponentStacks().size(), false);
  for (int k : opponentsAtTheTable()) {
    if (k >= 0 && static_cast<size_t>(k) < marked.size()) marked[static_cast<size_t>(k)] = true;
  }
  std::vector<int> pool;
  pool.reserve(opponentStacks().size());
  for (size_t k = 0; k < opponentStacks().size(); ++k) {
    int& s = opponentStacks()[k];
    if (s > MAX_STACK) s = 0;
    if (s > 0 && !marked[k]) pool.push_back(static_cast<int>(k));
  }
  if (pool.size() < 6) return;
  Bits& bits = random();
  // The remainder sits this round out: 20 players make three tables and leave two.
  const size_t groups = pool.size() / 6;
  for (size_t g = 0; g < groups; ++g) {
    std::array<int, 6> who{};
    SimulatedGame::Stacks stacks{};
    int64_t sum = 0;
    for (size_t seat = 0; seat < 6; ++seat) {
      // Draws without replacement, so nobody plays at two tables in one round. The next line
      // catches an index rounded up to the size.
      auto i = static_cast<size_t>(bits.random0() * static_cast<double>(pool.size()));
      if (i >= pool.size()) i = pool.size() - 1;
      who[seat] = pool[i];
      pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
      stacks[seat] = opponentStacks()[static_cast<size_t>(who[seat])];
      sum += stacks[seat];
    }
    // The order drawn is the seating: who[0] posts the small blind, who[1] the big blind, the rest
    // the antes.
    SimulatedGame::simulate(bits, stacks, smallBlind(), bigBlind(), antes());
    int64_t after = 0;
    for (int s : stacks) after += s;
    // Checked before anything is written back, so a dropped hand leaves the six stacks as they
    // were.
    if (after != sum) {
      logging::warning("a simulated table's chips did not add up: its hand is dropped");
      continue;
    }
    for (size_t seat = 0; seat < 6; ++seat) {
      const int s = stacks[seat];
      opponentStacks()[static_cast<size_t>(who[seat])] = s < 0 || s > MAX_STACK ? 0 : s;
    }
  }
}

void Tournament::updateStacks(const Game& game) {
  std::array<int, Game::SEATS> stacks{};
  for (int s = 0; s < Game::SEATS; ++s) stacks[static_cast<size_t>(s)] = game.stack(s);
  if (!Game::shared().handOver && game.currentPot > 0) {
    // A hand under way: each opponent takes back what it put in, and the
    // hero's chips in the pot are shared among the opponents still in it.
    std::vector<int> live;
    for (int s = 1; s < Game::SEATS; ++s) {
      // Opponents who folded get their chips back too; being live matters just for a share of the
      // hero's.
      stacks[static_cast<size_t>(s)] += game.investmentInHand[static_cast<size_t>(s)];
      if (game.live(s)) live.push_back(s);
    }
    const int heroIn = game.investmentInHand[0];
    if (live.empty()) {
      // With nobody left to receive them, the hero's chips return to her, so they do not vanish
      // from the field.
      stacks[0] += heroIn;
    } else {
      // The remainder goes out one chip at a time from the lowest seat: 100 chips among three give
      // 34, 33 and 33.
      const int share = heroIn / static_cast<int>(live.size());
      int rest = heroIn - share * static_cast<int>(live.size());
      for (int s : live) {
        stacks[static_cast<size_t>(s)] += share + (rest > 0 ? 1 : 0);
        if (rest > 0) --rest;
      }
    }
  }
  playerStack() = stacks[0];
  for (int i = 0; i < SEATS_AT_TABLE; ++i) {
    const int k = opponentsAtTheTable()[static_cast<size_t>(i)];
    if (k == NO_OPPONENT_AT_TABLE || k < 0 || static_cast<size_t>(k) >= opponentStacks().size()) continue;
    opponentStacks()[static_cast<size_t>(k)] = stacks[static_cast<size_t>(i + 1)];
  }
  saveStacks();
}

// ---- Table flow ----

std::vector<int> Tournament::candidates() {
  std::vector<int> list;
  for (size_t k = 0; k < opponentStacks().size(); ++k) {
    // A reference, because a stack above MAX_STACK is zeroed in the field itself: asking for the
    // list can change it. Opponents at the hero's table are listed too.
    int& s = opponentStacks()[k];
    if (s > MAX_STACK) s = 0;
    if (s > 0) list.push_back(static_cast<int>(k));
  }
  return list;
}

// Keeps the others from being left with a tiny table: of 6 or 7 opponents, seating five would
// leave one or two, while 3 and 4 leave three. From 8 on, five seated leave at least three.
int Tournament::countToSeat(size_t n) {
  if (n == 6) return 3;
  if (n == 7) return 4;
  if (n < 5) return static_cast<int>(n);
  return 5;
}

// Changes the seats in memory alone; callers save them. FILL_ORDER decides which seats are used
// when fewer than five are filled.
void Tournament::fillTable() {
  opponentsAtTheTable().fill(NO_OPPONENT_AT_TABLE);
  std::vector<int> list = candidates();
  const int count = countToSeat(list.size());
  for (int k = 0; k < count; ++k) {
    const int seat = FILL_ORDER[static_cast<size_t>(k)];
    auto i = static_cast<size_t>(random().random0() * static_cast<double>(list.size()));
    // The list cannot be empty here, as countToSeat never asks for more than it holds.
    if (i >= list.size()) i = list.size() - 1;
    opponentsAtTheTable()[static_cast<size_t>(seat)] = list[i];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void Tournament::joinNewTable() {
  fillTable();
  saveOpponents();
  prefs().SetInt("tournament_table", heroTableNumber() + 1);
  prefs().Save();
  // Told last, when the seats and the table number are already stored; having no listener is fine.
  if (NewTableListener* listener = Session::Current().service<NewTableListener>()) listener->newTable();
}

bool Tournament::shouldShowAd() {
  const int32_t now = Util::NowInSeconds();
  int32_t t = prefs().GetInt("timeToShowAd", 0);
  // The first call starts the timer, which tournaments share through the preferences; adSeen
  // restarts it.
  if (t == 0) {
    t = now + TOURNAMENT_AD_FREQUENCY * 60;
    prefs().SetInt("timeToShowAd", t);
    prefs().Save();
  }
  return t < now;
}

void Tournament::adSeen() {
  prefs().SetInt("timeToShowAd", Util::NowInSeconds() + TOURNAMENT_AD_FREQUENCY * 60);
  prefs().Save();
}

// Compares n with the number countToSeat would seat now. With 6 opponents left the count is 3, so
// n = 4 moves and n = 3 stays. The first test relies on numAlive, so updateStats must have run
// since the last change.
bool Tournament::shouldJoinNewTableWithoutAd(int n) {
  if (n == 0 && numAlive() > 1) return true;
  if (n == 5) return false;
  const std::vector<int> list = candidates();
  const int count = countToSeat(list.size());
  // A full count moves the hero when exactly five opponents are left, gathering them at one table;
  // with more left the answer is false.
  if (count == 5) return list.size() == 5;
  return count != n;
}

// A straight line from startY to endY, rounded down to a multiple of round; beyond endX it is 0.
// For x = 6 between 1 and 11, from 1000 down to 500 in steps of 100: q = 0.5, d = 750, result 700.
int Tournament::interpolate(int startX, int endX, int x, int startY, int endY, int round) {
  if (x > endX) return 0;
  const double q = static_cast<double>(x - startX) / static_cast<double>(endX - startX);
  const double d = startY - q * (startY - endY);
  return round * static_cast<int>(d / round);
}

int Tournament::chipsForPlace(int place) { return prizeForPlace(activeTournamentNum(), place); }

int Tournament::prizeForPlace(int t, int place) {
  const TournamentKind* k = kind(t);
  if (k == nullptr || place < 1) return 0;
  // The top tenth is paid: of 100 players, place 1 gets topPrize, place 10 lowestPrize (each
  // rounded down) and place 11 nothing.
  return interpolate(1, k->players / 10, place, k->topPrize, k->lowestPrize, k->prizeRound);
}

// The same bound as in prizeForPlace; the two must change together.
int Tournament::minRankForWinnings() {
  const TournamentKind* k = kind(activeTournamentNum());
  return k != nullptr ? k->players / 10 : 0;
}

std::string Tournament::prizesText() {
  return "The top prize for the tournament you are in is " + std::to_string(chipsForPlace(1)) +
         " chips.\n\nThe other top " + std::to_string(numAlive() / 10) + " positions will be awarded prizes as well.";
}

// The opponents' vectors stay in memory until the next field replaces them, so tournamentIsActive,
// not their content, tells whether one runs.
void Tournament::tournamentEnded() {
  playerStack() = INITIAL_STACK;
  prefs().SetInt("prizes_shown", 0);
  prefs().SetInt(RESULT_SHOWN, 0);
  prefs().SetInt("activeTournamentNum", -1);
  prefs().Save();
  // No tournament is running before its field goes: a kill in between
  // never leaves a running tournament without its files.
  DurableWriter::Main().Barrier();
  FileUtil0::Delete(opponentsPath());
  FileUtil0::Delete(stacksPath());
}

// Sets the flag alone; the number and the field's files remain until tournamentEnded.
void Tournament::markOver() {
  prefs().SetInt("tournamentOver", 1);
  prefs().Save();
}

bool Tournament::finishIfDecided() {
  // With no opponents loaded, updateStats would count the hero as the last one alive and the
  // tournament would look won.
  if (!tournamentIsActive() || opponentStacks().empty()) return false;
  // Already marked, or its result already shown: the answer is true without marking it again.
  if (prefs().GetInt("tournamentOver", 0) == 1 || prefs().GetInt(RESULT_SHOWN, 0) == 1) return true;
  updateStats();
  // Still open while the hero has chips and at least one opponent does too.
  if (playerStack() > 0 && numAlive() > 1) return false;
  logging::info("the saved tournament was already decided for the hero: it is marked over");
  link().markOver();
  return true;
}

}  // namespace lumi
