#pragma once
// What a table needs from the rest of the game that the engine does not own:
// the tournament it may belong to, and the lobby, ads and league around it.
// Each is an interface the later parts implement; the engine runs without
// them (a cash table, no lobby) and never pretends they answered.
#include <cstdint>
#include <optional>
#include <string>

namespace lumi {

class Game;
class TableWallet;

// A tournament table: where the blinds come from and who hears about each
// hand. Without one the table is a cash table with Game's own blinds.
class TournamentLink {
 public:
  virtual ~TournamentLink() = default;

  virtual int smallBlind() const = 0;
  virtual int bigBlind() const = 0;
  virtual int antes() const = 0;

  // Start of every hand: the level rises when due (never in a replay), then
  // the other tables play their simulated hand.
  virtual bool blindsShouldIncrease() = 0;
  virtual void increaseBlindsLevel() = 0;
  virtual void simulateOffTableOpponents() = 0;

  // After each action of the hero and at the end of each hand.
  virtual void updateStacks(const Game& game) = 0;
  // End of each hand, after updateStacks.
  virtual void updateStats() = 0;

  virtual int numAlive() const = 0;
  virtual int numRemaining() const = 0;
  virtual bool shouldShowAd() = 0;
  virtual bool shouldJoinNewTableWithoutAd(int opponentsWithChips) = 0;
  // The hero busted or won the last table.
  virtual void markOver() = 0;
  virtual void adSeen() = 0;
  virtual void joinNewTable() = 0;
  virtual void tableClosed() = 0;
  // Which tournament, and its blind level (1 the first), for the hand history.
  virtual int number() const { return 0; }
  virtual int level() const { return 1; }
  // For the hand history: the tournament's own id (unique to each one
  // played), its buy-in and fee in chips (-1: not told) and the hero's table.
  virtual int64_t historyId() const { return number(); }
  virtual int64_t buyIn() const { return -1; }
  virtual int64_t fee() const { return 0; }
  virtual int tableNumber() const { return 1; }
};

// The lobby side of a table: the bankroll and cookies that pay for it, the
// scene change that shows it, rewarded ads and the league identity.
class TableHost {
 public:
  virtual ~TableHost() = default;

  // The scene stack has its first scene (tables open only after that).
  virtual bool hasInitialScene() const = 0;
  // The hero's money: the buy-in and her chips at a cash table go there.
  virtual TableWallet& wallet() = 0;
  // Uses one of grandma's cookies; false when there is none.
  virtual bool useCookie() = 0;
  virtual void offerCookieAd() = 0;
  // An alert over the lobby; reloadLobby reloads it when the alert closes.
  virtual void showLobbyAlert(const std::string& text, bool reloadLobby) = 0;
  // Pushes "GameBoard" and lets the persistent sound player know.
  virtual void pushGameBoard() = 0;
  virtual void hideLeagueRanking() = 0;

  // AdManager.ViewAd with one of the ad reasons.
  virtual void viewAd(int reason) = 0;
  // The lobby offers to double the league points when it next starts.
  virtual void promptToDoubleLeaguePoints() = 0;
  // The hero's league username, when she has one.
  virtual std::optional<std::string> leagueUsername() const = 0;

  // A hand begins (before its blinds) and a hand has been paid and recorded.
  virtual void handStarted(const Game& /*table*/) {}
  virtual void handEnded(const Game& /*table*/) {}
};

}  // namespace lumi
