#pragma once
// Emoji are kept in text as single private-use characters (0xE000 to
// 0xEA69), which the text renderer draws as the emoji's picture. The map
// from an emoji's code points (lower-case hex joined by "-", variation
// selectors left out) to its private-use code comes from "emoji-0" to
// "emoji-2"; the keyboard's seven special keys are known without them.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/Components.h"
#include "util/Message.h"

namespace lumi {

// As a component on a label it turns the label's emoji into the game's
// characters when the label starts.
class Emojify : public ComponentOf<Emojify> {
 public:
  void Start() override;

  static constexpr uint32_t FIRST_CODE = 0xE000, LAST_CODE = 0xEA69;
  static bool IsEmojiCode(uint32_t c) { return c >= FIRST_CODE && c <= LAST_CODE; }

  static std::unordered_map<std::string, int>& unicodeMap();

  // Reads the three map files once (later calls do nothing). A damaged
  // file ends its reading with a log line and keeps what was read.
  static void loadUnicodeMap();
  // Adds the entries of one "emoji-N" file's bytes; what comes before damage
  // is kept. `name` is for the log.
  static void readMapFile(Bytes bytes, const std::string& name);
  // Emoji (and the special-key symbols) become \uXXXX escapes of their
  // private-use codes; everything else is left as it is.
  static std::string emojify(std::string_view s0);
  // The private-use code's hex digits for a key, or the key unchanged.
  static std::string ReturnFalseUnicodeHex(const std::string& unicodeHex);
  // The emoji's own characters (UTF-8) for a private-use code; empty when
  // the code is not mapped. What the text renderer draws in its place.
  static const std::string& SequenceFor(uint32_t code);
  // "1f44b-1f3fb" from code points.
  static std::string KeyOf(std::u32string_view cps);
  static void Reset();

 private:
  static void addEntry(int code, const std::string& key);
};

}  // namespace lumi
