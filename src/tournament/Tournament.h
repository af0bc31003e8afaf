#pragma once
// The running tournament: every entrant's stack, each opponent's character
// and name, who sits at the hero's table, the blind level and clock, the
// standings, the other tables' simulated hands, table changes and prizes.
// Only the hero's table is dealt; everybody else is a chip count. The state
// is static (one tournament at a time) and lives in two small files of the
// data folder and a few preference keys, so it survives the process.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Bits.h"
#include "engine/TableSetup.h"

namespace lumi {

class Game;
class TableHost;
class TournamentLink;

// One kind of tournament the lobby offers.
struct TournamentKind {
  int players;       // the field, the hero included
  int64_t entry;     // chips paid to enter (none when an ad enters it)
  bool enteredByAd;  // the freeroll: a watched rewarded ad enters it
  int table;         // the cash table whose blinds and felt its table takes
  // First place's prize, the last paid place's (a tenth of the field is
  // paid, the places between on a line) and the unit prizes round down to.
  int topPrize, lowestPrize, prizeRound;
};

template <size_t N, typename F>
constexpr auto kindColumn(const std::array<TournamentKind, N>& kinds, F f) {
  std::array<decltype(f(kinds[0])), N> out{};
  for (size_t t = 0; t < N; ++t) out[t] = f(kinds[t]);
  return out;
}

// What moving to a new table does once the seats are refilled: the table
// scene reloads itself; a headless run seats the new table. Provided to the
// session by whoever runs the tournament's table; none: nothing more.
class NewTableListener {
 public:
  virtual ~NewTableListener() = default;
  virtual void newTable() = 0;
};

// Whether a rewarded ad is loaded: provided to the session by the economy
// (the ad manager answers); none: no ad.
class TournamentAds {
 public:
  virtual ~TournamentAds() = default;
  virtual bool adExists() = 0;
};

class Tournament {
 public:
  // Every kind, in the lobby's order; a kind's index is its number (stored
  // under "activeTournamentNum", keyed on the desktop). A new kind is a row here.
  static constexpr std::array<TournamentKind, 5> KINDS = {{
      {50, 0, true, 1, 5000, 1000, 1000},
      {100, 1000, false, 2, 50000, 1000, 1000},
      {250, 10000, false, 4, 1000000, 10000, 10000},
      {500, 100000, false, 6, 10000000, 100000, 100000},
      {1000, 1000000, false, 7, 100000000, 1000000, 1000000},
  }};
  static constexpr int NUM_TOURNAMENTS = static_cast<int>(KINDS.size());
  // Kind t, or null for a number no kind has.
  static const TournamentKind* kind(int t);
  // The number of the kind an ad enters (the freeroll), -1 for none.
  static int freeroll();
  // Columns of KINDS, for callers that read one fact of every kind.
  static constexpr auto numOpponents = kindColumn(KINDS, [](const TournamentKind& k) { return k.players - 1; });
  static constexpr auto entryCosts = kindColumn(KINDS, [](const TournamentKind& k) { return k.entry; });
  static constexpr auto tablesForTournaments = kindColumn(KINDS, [](const TournamentKind& k) { return k.table; });
  static constexpr int INITIAL_STACK = 1000;
  static constexpr int TOURNAMENT_AD_FREQUENCY = 30;
  static constexpr int NO_OPPONENT_AT_TABLE = 99999;
  static constexpr int SEATS_AT_TABLE = 5;
  // A stack at or above this in a file or a list is read as eliminated.
  static constexpr int MAX_STACK = 10000000;
  static constexpr int AD_FOR_FREEROLL = 5, TOURNAMENT_AD = 6;
  // Seat views in the order they are filled.
  static constexpr std::array<int, SEATS_AT_TABLE> FILL_ORDER = {2, 1, 3, 0, 4};

  static constexpr const char* STACKS_FILE = "/mtt_stacks";
  static constexpr const char* OPPONENTS_FILE = "/mtt_opponents";

  static constexpr const char* NO_ADS = "No ads available at the moment.  Please try again later.";
  static constexpr const char* BANKROLL_TOO_SMALL =
      "Your bankroll is not large enough to enter this tournament.\n\nVisit the Cashier to add more chips instantly.";
  // 1 once the lobby has shown the running tournament's result and paid its
  // prize (in the same save): until the tournament ends, the result is shown
  // again and never paid twice.
  static constexpr const char* RESULT_SHOWN = "tournamentResultShown";
  static constexpr const char* ALREADY_JOINED = "You have already joined another tournament";

  // ---- State ----
  static bool& appExited();
  static int32_t& newBlindsTimestamp();
  static int& smallBlind();
  static int& bigBlind();
  static int& antes();
  static int& rank();
  static int& numAlive();
  static int& averageStack();
  static int& blindLevel();
  static int& playerStack();
  static std::vector<int>& opponentStacks();
  static std::vector<int>& opponentBotIndicies();
  static std::vector<std::string>& opponentNames();
  static std::array<int, SEATS_AT_TABLE>& opponentsAtTheTable();

  // Where the field's characters come from (the shipped roster unless set).
  static TableRoster& roster();
  // What the hero's table opens with besides the tournament's seats: the
  // bots, the lobby, what leaving does.
  static TableSetup& tableBase();
  // The generator of the tournament's own draws: the simulated tables and
  // the filling of the hero's table. It is no source of the hero's table,
  // so a simulated hand never shifts a bot's decision there.
  static Bits& random();

  // ---- Model and files ----
  // -1 when none is running.
  static int activeTournamentNum();
  // For the hand history: the running tournament's own id (unique to each
  // tournament played) and which of its tables the hero sits at (1 the first).
  static int64_t historyId();
  static int heroTableNumber();
  static bool tournamentIsActive();
  // Starts tournament t (the entry is already paid) and stores it.
  // Its last save marks it running; a paid entry makes that save itself
  // (entered, with the fee), the freeroll and tools leave it to this.
  static void createTournament(int t, const std::function<void(int t)>& entered = {});
  static void addOpponents(int t);
  static void loadTournament();
  static int numRemaining();
  static void updateStats();
  static void saveOpponents();
  static void saveOpponents(int tournamentNum);
  static void saveStacks();
  static void loadOpponents();
  static void loadStacks();
  // The data folder followed directly by the file's name.
  static std::string stacksPath();
  static std::string opponentsPath();
  // Every chip of the field, the hero's included.
  static int64_t totalChips();

  // The lobby's controls: enters or resumes tournament t and opens its
  // table; the alerts of a refused entry go through the host. False when no
  // table opened (refused, or waiting for the freeroll's ad).
  static bool selectTournament(int t, TableHost& host);
  // The freeroll's ad paid out.
  static bool startFreeroll(TableHost& host);
  // Opens the running tournament's table for the hero (false when refused).
  static bool openTable(TableHost& host);
  // What the hero's table opens with: the link, the seated opponents with
  // their stacks, characters and names, the hero's stack.
  static TableSetup tableSetup(TableHost* host);
  // The table link a tournament table is opened with.
  static TournamentLink& link();

  // ---- Blinds and the clock ----
  static void setBlinds(int level);
  struct Blinds {
    int small, big, ante;
  };
  static Blinds blindsForLevel(int level);
  static int secondsPerLevel();
  static void tableOpened();
  static void tableClosed();
  static bool tableIsOpened();
  static int secondsUntilNewBlind();
  static bool blindsShouldIncrease();
  static void increaseBlindsLevel();
  // The app lost (false) or regained (true) the focus.
  static void appFocusChanged(bool inFocus);

  // ---- The other tables ----
  static void simulateOffTableOpponents();
  // The hero's and the seated opponents' stacks from the table, saved. While
  // a hand runs the saved stacks are those of a hero who walked away now:
  // her chips in the pot go to the opponents still in the hand, theirs come
  // back to them, so the field's total holds whenever the process stops.
  static void updateStacks(const Game& game);

  // ---- Table flow ----
  static void fillTable();
  static void joinNewTable();
  static bool shouldShowAd();
  static void adSeen();
  static bool shouldJoinNewTableWithoutAd(int numOpponentsInHand);
  static int interpolate(int startX, int endX, int x, int startY, int endY, int round);
  static int chipsForPlace(int place);
  // The same for tournament t, running or not.
  static int prizeForPlace(int t, int place);
  static int minRankForWinnings();
  // The text of the prizes panel for the running tournament.
  static std::string prizesText();
  // Ends the running tournament: files deleted, the keys back to none.
  static void tournamentEnded();
  // The hero's table ended (knocked out or won) and the lobby has yet to
  // show the result.
  static void markOver();
  // A tournament read back whose hero is out of chips, or holds them all,
  // is over even if the process stopped before the table said so: marks it
  // and returns true.
  static bool finishIfDecided();

 private:
  // The opponents with chips, in ascending order; stacks past MAX_STACK are
  // set to 0 on the way.
  static std::vector<int> candidates();
  static int countToSeat(size_t candidates);
};

}  // namespace lumi
