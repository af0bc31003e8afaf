// The player's settings file (settings.conf), loaded as at start.
#include "FuzzSupport.h"
#include "platform/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumi;
  fuzzing::ScratchFolder();
  fuzzing::WriteScratch("settings.conf", data, size);
  Settings::Reset();
  std::string error;
  (void)Settings::LoadFile(fuzzing::ScratchFolder() / "settings.conf", &error);
  return 0;
}
