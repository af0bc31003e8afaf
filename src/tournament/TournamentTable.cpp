/*
 * Passes the hand engine's calls through the TournamentLink interface to the static functions of
 * Tournament. The object keeps no data of its own, so what it returns is whatever Tournament holds
 * at that moment. Two methods do more than forward: markOver also tells the lobby, and buyIn looks
 * up the kind of the active tournament.
 */
#include "tournament/TournamentTable.h"

#include "tournament/Tournament.h"
#include "tournament/TournamentPanels.h"

namespace lumi {

TournamentTable& TournamentTable::instance() {
  static TournamentTable table;
  return table;
}


int TournamentTable::smallBlind() const { return Tournament::smallBlind(); }
int TournamentTable::bigBlind() const { return Tournament::bigBlind(); }
int TournamentTable::antes() const { return Tournament::antes(); }
bool TournamentTable::blindsShouldIncrease() { return Tournament::blindsShouldIncrease(); }
void TournamentTable::increaseBlindsLevel() { Tournament::increaseBlindsLevel(); }
void TournamentTable::simulateOffTableOpponents() { Tournament::simulateOffTableOpponents(); }
void TournamentTable::updateStacks(const Game& game) { Tournament::updateStacks(game); }
void TournamentTable::updateStats() { Tournament::updateStats(); }
int TournamentTable::numAlive() const { return Tournament::numAlive(); }
int TournamentTable::numRemaining() const { return Tournament::numRemaining(); }
bool TournamentTable::shouldShowAd() { return Tournament::shouldShowAd(); }
bool TournamentTable::shouldJoinNewTableWithoutAd(int n) { return Tournament::shouldJoinNewTableWithoutAd(n); }
// TournamentMain::showResult reads this flag when the lobby starts and clears it once the result
// is up. Without it, or the stored "tournamentOver" value, a result not shown before makes
// showResult return -1.
void TournamentTable::markOver() {
  Tournament::markOver();
  TournamentMain::tournamentOver() = true;
}
void TournamentTable::adSeen() { Tournament::adSeen(); }
void TournamentTable::joinNewTable() { Tournament::joinNewTable(); }
void TournamentTable::tableClosed() { Tournament::tableClosed(); }

int TournamentTable::number() const { return Tournament::activeTournamentNum(); }
int TournamentTable::level() const { return Tournament::blindLevel(); }
int64_t TournamentTable::historyId() const { return Tournament::historyId(); }
// The whole entry is the buy-in: no part of it is kept as a fee.
int64_t TournamentTable::buyIn() const {
  // No kind for the active number gives -1, which stays distinct from an entry of 0.
  const TournamentKind* k = Tournament::kind(Tournament::activeTournamentNum());
  return k != nullptr ? k->entry : -1;
}
int TournamentTable::tableNumber() const { return Tournament::heroTableNumber(); }

}  // namespace lumi
