/*
 * Turns emoji in text into the private-use characters the game keeps, and gives the renderer the
 * real emoji back for such a code. The map loads on first use from the special keys and three
 * resource files; from each entry addEntry fills the code lookup, the key prefixes and the
 * characters to draw, all held in session state. emojify walks the text with one pending emoji,
 * lengthens it while the longer key is known, then writes its code as an escape or its characters
 * unchanged.
 */
#include "ui/Emojify.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "platform/Session.h"
#include "platform/Util.h"
#include "ui/CharNode.h"
#include "util/StringUtils.h"

namespace lumi {

namespace {
struct EmojifyState {
  std::unordered_map<std::string, int> unicodeMap;
  bool loaded = false;
  // Beginnings of longer keys, cut at the dashes, so that emojify can go on collecting a sequence
  // whose first parts are no emoji by themselves.
  std::unordered_set<std::string> prefixes;
  std::unordered_map<uint32_t, std::string> sequences;
};

EmojifyState& emojifyStateOf() { return Session::Current().state<EmojifyState>(); }
}  // namespace

std::unordered_map<std::string, int>& Emojify::unicodeMap() { return emojifyStateOf().unicodeMap; }

namespace {
// The keyboard's special keys, whatever the map files hold.
constexpr struct {
  const char* key;
  int code;
} SPECIAL_KEYS[] = {{"2b06", 0xE988}, {"2b05", 0xE987}, {"1f522", 0xE7F6}, {"1f521", 0xE7F5},
                    {"1f523", 0xE7F7}, {"1f642", 0xE876}, {"21a9", 0xE98C}};

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", v);
  return buf;
}

// Writes six plain characters: 0xE988 becomes a backslash, u and e988. Start decodes them for its
// label.
std::string escape(int code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(code) & 0xFFFF);
  return buf;
}

bool isSelector(char32_t c) { return c == 0xFE0E || c == 0xFE0F; }
}  // namespace

void Emojify::Start() {
  if (auto* label = object()->Get<TextLabel>()) label->text = StringUtils::DecodeUTF8(emojify(label->text));
}

void Emojify::Reset() {
  unicodeMap().clear();
  emojifyStateOf().prefixes.clear();
  emojifyStateOf().sequences.clear();
  emojifyStateOf().loaded = false;
}

std::string Emojify::KeyOf(std::u32string_view cps) {
  std::string key;
  for (char32_t c : cps) {
    if (isSelector(c)) continue;
    if (!key.empty()) key += '-';
    key += hex(c);
  }
  return key;
}

// An empty key or a code outside the private-use range is ignored. A key added again takes the
// newer code, so a map file's entry wins over a special key.
void Emojify::addEntry(int code, const std::string& key) {
  if (key.empty() || !IsEmojiCode(static_cast<uint32_t>(code))) return;
  unicodeMap()[key] = code;
  // For 1f468-200d-2764 this stores 1f468 and 1f468-200d; the whole key is in unicodeMap already.
  for (size_t dash = key.find('-'); dash != std::string::npos; dash = key.find('-', dash + 1)) {
    emojifyStateOf().prefixes.insert(key.substr(0, dash));
  }
  // The characters to draw: the key's code points, with the emoji
  // presentation asked for after a lone symbol.
  std::string utf8;
  int parts = 0;
  for (const std::string& part : StringUtils::splitByChar(key, '-')) {
    StringUtils::appendUtf8(utf8, static_cast<uint32_t>(std::stoul(part, nullptr, 16)));
    ++parts;
  }
  // At most four hex digits means a symbol below 0x10000: 2b06 gets the selector, 1f522 does not.
  if (parts == 1 && StringUtils::splitByChar(key, '-')[0].size() <= 4) StringUtils::appendUtf8(utf8, 0xFE0F);
  emojifyStateOf().sequences[static_cast<uint32_t>(code)] = utf8;
}

void Emojify::loadUnicodeMap() {
  if (emojifyStateOf().loaded) return;
  // Set before the reading, so a missing or damaged file is not tried again until Reset.
  emojifyStateOf().loaded = true;
  for (const auto& s : SPECIAL_KEYS) addEntry(s.code, s.key);
  for (int f = 0; f < 3; ++f) {
    const std::string name = "emoji-" + std::to_string(f);
    auto bytes = Util::LoadResourceBytes(name);
    if (!bytes) {
      Util::Log("Emojify: no resource " + name);
      continue;
    }
    readMapFile(std::move(*bytes), name);
  }
}

void Emojify::readMapFile(Bytes bytes, const std::string& name) {
  Message m(std::move(bytes));
  try {
    const int32_t n = m.read4Bytes();
    for (int32_t i = 0; i < n; ++i) {
      if (!m.available(3)) throw std::out_of_range("entry " + std::to_string(i) + " of " + std::to_string(n) + " missing");
      const int32_t code = m.read4Bytes();
      const std::string key = m.readString();
      // The key has been read by now, so skipping the entry leaves the reader at the next one.
      if (!IsEmojiCode(static_cast<uint32_t>(code))) continue;
      addEntry(code, key);
    }
  } catch (const std::exception& e) {
    Util::Log("Emojify: " + name + " is damaged: " + e.what());
  }
}

std::string Emojify::ReturnFalseUnicodeHex(const std::string& unicodeHex) {
  loadUnicodeMap();
  auto it = unicodeMap().find(unicodeHex);
  return it == unicodeMap().end() ? unicodeHex : hex(static_cast<uint32_t>(it->second));
}

const std::string& Emojify::SequenceFor(uint32_t code) {
  static const std::string none;
  loadUnicodeMap();
  auto it = emojifyStateOf().sequences.find(code);
  return it == emojifyStateOf().sequences.end() ? none : it->second;
}

std::string Emojify::emojify(std::string_view s0) {
  if (s0.empty()) return {};
  loadUnicodeMap();
  const std::u32string cps = Utf8ToCodePoints(s0);
  std::string out;
  // The pending emoji: its key and the characters it was made of.
  std::string pendingKey;
  std::u32string pendingChars;
  auto flush = [&] {
    if (pendingKey.empty()) return;
    auto it = unicodeMap().find(pendingKey);
    if (it != unicodeMap().end()) {
      out += escape(it->second);
    } else {
      // Not an emoji the game knows: left as it was typed.
      out += CodePointsToUtf8(pendingChars);
    }
    pendingKey.clear();
    pendingChars.clear();
  };
  // A mere prefix counts as known too; if the sequence ends there, flush finds no code and writes
  // the characters as typed.
  auto known = [&](const std::string& key) { return unicodeMap().count(key) != 0 || emojifyStateOf().prefixes.count(key) != 0; };
  for (size_t i = 0; i < cps.size(); ++i) {
    const char32_t c = cps[i];
    if (isSelector(c)) {
      // Asks for a presentation; the emoji stays pending.
      if (!pendingKey.empty()) pendingChars.push_back(c);
      else out += CodePointsToUtf8(std::u32string(1, c));
      continue;
    }
    // When the longer key is unknown, the joiner falls through and is treated like any other code
    // point.
    if (c == 0x200D && !pendingKey.empty() && i + 1 < cps.size()) {
      // A joiner glues the next emoji on when the map knows the sequence.
      const std::string joined = pendingKey + "-200d-" + hex(cps[i + 1]);
      if (known(joined)) {
        pendingKey = joined;
        pendingChars.push_back(c);
        pendingChars.push_back(cps[i + 1]);
        ++i;
        continue;
      }
    }
    const std::string key = hex(c);
    // Code points below 256 never start an emoji, so digits and letters stay text even where a key
    // begins with one.
    const bool emojiLike = c >= 0x10000 || (c >= 256 && known(key));
    if (emojiLike) {
      if (!pendingKey.empty() && known(pendingKey + "-" + key)) {
        pendingKey += "-" + key;
        pendingChars.push_back(c);
        continue;
      }
      flush();
      pendingKey = key;
      pendingChars.assign(1, c);
      continue;
    }
    flush();
    StringUtils::appendUtf8(out, c);
  }
  // An emoji at the very end of the text is still pending here.
  flush();
  return out;
}

}  // namespace lumi
