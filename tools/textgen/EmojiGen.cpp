// The emoji maps and catalogue from Unicode's emoji-test.txt (Debian's
// unicode-data). Every fully-qualified emoji outside the Component group is
// an entry of its group's category, in the file's (CLDR) order. An emoji
// followed by its five single-tone forms (or, for two people, the five
// forms with both the same tone) gets them as its tone forms.
//
// Private-use codes 0xE000 to 0xEA69 (2,666 of them) go first to the seven
// special-key symbols at their fixed codes, then to every base emoji in file
// order, then to tone forms, an emoji's five together, while codes remain;
// the last codes go to the first forms of one more emoji, and an emoji whose
// forms do not fit is shown in its own form only. Keys are the
// lower-case hex code points joined by "-", variation selectors left out.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TextGen.h"
#include "util/Files.h"
#include "util/Message.h"

namespace fs = std::filesystem;

namespace lumi::textgen {

namespace {

constexpr int FIRST = 0xE000, LAST = 0xEA69;
constexpr struct {
  const char* key;
  int code;
} SPECIAL[] = {{"2b06", 0xE988}, {"2b05", 0xE987}, {"1f522", 0xE7F6}, {"1f521", 0xE7F5},
               {"1f523", 0xE7F7}, {"1f642", 0xE876}, {"21a9", 0xE98C}};

bool isTone(unsigned v) { return v >= 0x1F3FB && v <= 0x1F3FF; }

struct Emoji {
  std::vector<unsigned> cps;  // without FE0F
  std::string key;
  std::vector<std::string> tones;  // five keys, light to dark
};

struct Category {
  std::string name;
  std::vector<Emoji> emoji;
};

std::string keyOf(const std::vector<unsigned>& cps) {
  std::string k;
  char buf[16];
  for (unsigned v : cps) {
    std::snprintf(buf, sizeof buf, "%x", v);
    if (!k.empty()) k += '-';
    k += buf;
  }
  return k;
}

bool write(const fs::path& path, const Message& m) {
  const Bytes b = m.returnBytes();
  try {
    files::replaceAtomically(path, b.data(), b.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "textgen: cannot write %s: %s\n", path.c_str(), e.what());
    return false;
  }
  return true;
}

}  // namespace

int GenerateEmoji(const Options& o) {
  const fs::path source = fs::path(o.share) / "unicode" / "emoji" / "emoji-test.txt";
  std::ifstream in(source);
  if (!in) {
    std::fprintf(stderr, "textgen: cannot read %s (the unicode-data package)\n", source.c_str());
    return 1;
  }
  std::vector<Category> cats;
  std::string line;
  bool skipGroup = false;
  while (std::getline(in, line)) {
    if (line.rfind("# group: ", 0) == 0) {
      const std::string name = line.substr(9);
      skipGroup = name == "Component";
      if (!skipGroup) cats.push_back({name, {}});
      continue;
    }
    if (line.empty() || line[0] == '#' || skipGroup || cats.empty()) continue;
    const size_t semi = line.find(';');
    if (semi == std::string::npos || line.find("fully-qualified", semi) == std::string::npos) continue;
    std::istringstream cpsIn(line.substr(0, semi));
    std::vector<unsigned> cps;
    std::string hex;
    while (cpsIn >> hex) {
      const unsigned v = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
      if (v != 0xFE0F) cps.push_back(v);
    }
    if (cps.empty()) continue;
    std::vector<unsigned> plain;
    std::vector<unsigned> tones;
    for (unsigned v : cps) {
      if (isTone(v)) {
        tones.push_back(v);
      } else {
        plain.push_back(v);
      }
    }
    std::vector<Emoji>& list = cats.back().emoji;
    if (tones.empty()) {
      list.push_back({cps, keyOf(cps), {}});
      continue;
    }
    // A tone form of the emoji just listed, when the tones all agree.
    if (list.empty() || keyOf(plain) != keyOf(list.back().cps)) continue;
    if (!std::all_of(tones.begin(), tones.end(), [&](unsigned t) { return t == tones[0]; })) continue;
    list.back().tones.push_back(keyOf(cps));
  }

  std::map<std::string, int> codes;
  std::set<int> used;
  for (const auto& s : SPECIAL) {
    codes[s.key] = s.code;
    used.insert(s.code);
  }
  int next = FIRST;
  auto take = [&]() {
    while (next <= LAST && used.count(next) != 0) ++next;
    if (next > LAST) return -1;
    used.insert(next);
    return next++;
  };
  size_t bases = 0, toneForms = 0, shortOfCodes = 0;  // NOLINT
  for (Category& c : cats) {
    for (Emoji& e : c.emoji) {
      if (codes.count(e.key) != 0) continue;
      const int code = take();
      if (code < 0) {
        std::fprintf(stderr, "textgen: more emoji than private-use codes\n");
        return 1;
      }
      codes[e.key] = code;
      ++bases;
    }
  }
  for (Category& c : cats) {
    for (Emoji& e : c.emoji) {
      if (e.tones.size() != 5) {
        e.tones.clear();
        continue;
      }
      const int left = (LAST - FIRST + 1) - static_cast<int>(used.size());
      if (left < 5) {
        // The last codes go to the first forms of one more emoji; its other
        // tones show its own form.
        e.tones.resize(static_cast<size_t>(std::max(left, 0)));
        if (left == 0) ++shortOfCodes;
      }
      for (const std::string& t : e.tones) codes[t] = take();
      toneForms += e.tones.size();
    }
  }

  // The map in three files, in code order.
  std::vector<std::pair<int, std::string>> byCode;
  for (const auto& [k, c] : codes) byCode.emplace_back(c, k);
  std::sort(byCode.begin(), byCode.end());
  fs::create_directories(o.out);
  const size_t per = (byCode.size() + 2) / 3;
  for (int f = 0; f < 3; ++f) {
    const size_t from = std::min(byCode.size(), per * static_cast<size_t>(f));
    const size_t to = std::min(byCode.size(), from + per);
    Message m;
    m.write4Bytes(static_cast<int32_t>(to - from));
    for (size_t i = from; i < to; ++i) {
      m.write4Bytes(byCode[i].first);
      m.writeString(byCode[i].second);
    }
    if (!write(fs::path(o.out) / ("emoji-" + std::to_string(f) + ".bytes"), m)) return 1;
  }
  Message cat;
  size_t entries = 0;
  for (const Category& c : cats) {
    cat.writeByte(0);
    cat.writeString(c.name);
    for (const Emoji& e : c.emoji) {
      cat.writeByte(static_cast<int32_t>(1 + e.tones.size()));
      cat.writeString(e.key);
      for (const std::string& t : e.tones) cat.writeString(t);
      ++entries;
    }
  }
  if (!write(fs::path(o.out) / "emoji_catalog.bytes", cat)) return 1;
  if (!o.quiet) {
    std::printf("emoji: %zu categories, %zu entries; %zu codes used of %d (%zu base emoji, %zu tone forms, the seven "
                "special keys; %zu emoji shown without tones for want of codes)\n",
                cats.size(), entries, used.size(), LAST - FIRST + 1, bases, toneForms, shortOfCodes);
  }
  return 0;
}

}  // namespace lumi::textgen
