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
  Tournament::loadTournament();
  return 0;
}
