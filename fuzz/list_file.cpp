// A persistent list's file (the recent emojis), through the list's own reader.
#include "FuzzSupport.h"
#include "platform/FileUtil0.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumi;
  fuzzing::ScratchFolder();
  fuzzing::ClearScratch();
  fuzzing::WriteScratch("list_fuzz", data, size);
  const std::vector<std::string> list = PersistentList::ReturnList("fuzz");
  // Every text costs at least its 3-byte length.
  if (list.size() * 3 > size) __builtin_trap();
  return 0;
}
