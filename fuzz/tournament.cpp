// The running tournament's files ("/mtt_opponents", "/mtt_stacks") as the
// tournament loads them. The first byte picks the tournament, the second
// the blind level; two more give the length of the stacks file, and the
// rest is the opponents file.
#include "FuzzSupport.h"
#include "platform/Prefs.h"
#include "tournament/Tournament.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumi;
  if (size < 4) return 0;
  fuzzing::ScratchFolder();
  fuzzing::ClearScratch();
  static const auto store = std::make_shared<Prefs>();
  Prefs::Use(store);
  store->DeleteAll();
  // -1 (none) to one past the last, so the guards are reached too.
  store->SetInt("activeTournamentNum", data[0] % (Tournament::NUM_TOURNAMENTS + 2) - 1);
  store->SetInt("blindLevel", static_cast<int8_t>(data[1]));
  const size_t stacks = std::min<size_t>(size - 4, static_cast<size_t>(data[2]) << 8 | data[3]);
  fuzzing::WriteScratch("mtt_stacks", data + 4, stacks);
  fuzzing::WriteScratch("mtt_opponents", data + 4 + stacks, size - 4 - stacks);
  Tournament::opponentStacks().clear();
  Tournament::loadTournament();
  // What the tournament goes on with is always a field it can play.
  const int t = Tournament::activeTournamentNum();
  if (t < 0 || t >= Tournament::NUM_TOURNAMENTS) return 0;
  const auto n = static_cast<size_t>(Tournament::numOpponents[static_cast<size_t>(t)]);
  if (Tournament::opponentStacks().size() != n || Tournament::opponentNames().size() != n) __builtin_trap();
  if (Tournament::playerStack() < 0 || Tournament::playerStack() > Tournament::MAX_STACK) __builtin_trap();
  for (int s : Tournament::opponentStacks()) {
    if (s < 0 || s > Tournament::MAX_STACK) __builtin_trap();
  }
  for (size_t i = 0; i < Tournament::opponentsAtTheTable().size(); ++i) {
    const int k = Tournament::opponentsAtTheTable()[i];
    if (k == Tournament::NO_OPPONENT_AT_TABLE) continue;
    if (k < 0 || static_cast<size_t>(k) >= n) __builtin_trap();
    for (size_t j = 0; j < i; ++j) {
      if (Tournament::opponentsAtTheTable()[j] == k) __builtin_trap();
    }
  }
  return 0;
}
