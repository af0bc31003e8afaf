// The preference store's parser, and a store loaded from the same bytes.
#include "FuzzSupport.h"
#include "platform/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumi;
  const auto folder = fuzzing::ScratchFolder();
  const std::string text = fuzzing::Text(data, size);
  std::string why;
  const auto parsed = Prefs::Parse(text, &why);
  if (parsed) {
    // What parses must survive a save and a load unchanged.
    Prefs store;
    for (const auto& [key, value] : *parsed) {
      if (const auto* i = std::get_if<int32_t>(&value)) store.SetInt(key, *i);
      else store.SetString(key, std::get<std::string>(value));
    }
    const auto again = Prefs::Parse(store.Serialise(), &why);
    if (!again || *again != *parsed) __builtin_trap();
  }
  fuzzing::ClearScratch();
  fuzzing::WriteScratch("prefs", data, size);
  Prefs loaded(folder / "prefs");
  if (loaded.size() != (parsed ? parsed->size() : 0)) __builtin_trap();
  return 0;
}
