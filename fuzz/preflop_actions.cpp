// The hero's pre-flop statistics file, loaded as the game loads it at start.
#include "FuzzSupport.h"
#include "engine/PlayerStats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumi;
  fuzzing::ScratchFolder();
  fuzzing::ClearScratch();
  fuzzing::WriteScratch(PlayerStats::FILE_NAME, data, size);
  PlayerStats::state().preflopActions.clear();
  PlayerStats::Load();
  if (PlayerStats::state().preflopActions.size() * 3 > size) __builtin_trap();
  // Either the file was read, or it was kept aside before anything could
  // overwrite it: never read as empty and left in place.
  std::error_code ec;
  const bool stayed = std::filesystem::exists(PlayerStats::FilePath(), ec);
  if (stayed && PlayerStats::state().preflopActions.empty() && size != 4) __builtin_trap();
  return 0;
}
