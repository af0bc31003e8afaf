// The emoji keyboard's shipped files: the first byte picks the reader (an
// "emoji-N" map of private-use codes, or "emoji_catalog"), the rest is the
// file.
#include "FuzzSupport.h"
#include "ui/EmojiKeyboard.h"
#include "ui/Emojify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumi;
  if (size < 1) return 0;
  fuzzing::QuietLogs();
  if (data[0] % 2 == 0) {
    Emojify::Reset();
    Emojify::readMapFile(fuzzing::Bytes(data + 1, size - 1), "fuzz");
  } else {
    EmojiKeyboard keyboard;
    keyboard.ReadCatalog(fuzzing::Bytes(data + 1, size - 1));
  }
  return 0;
}
