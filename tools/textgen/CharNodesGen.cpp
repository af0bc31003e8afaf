// The next-character tree. Training text: the licence texts of
// /usr/share/common-licenses (running English prose), the word list of
// wamerican (each word on its own, so no made-up contexts across words) and
// the roster's display names. One licence and every tenth word are held out
// to score the tree.
//
// A context is the run of characters before a position, nearest first, up
// to DEPTH characters, lower-cased as the keyboard asks. Contexts seen fewer
// than MIN_COUNT times are dropped. A node's weight for a character is
// 255 times its share of what followed the context, letters counted without
// case; an upper-case letter weighs one less than its lower-case form, so
// it scores while shift is on and the lower-case form still wins a tie.
// Every character weighs at least 1 at the root, so that every key can be
// chosen by a touch.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "TextGen.h"
#include "ui/CharNode.h"
#include "util/Files.h"
#include "util/Message.h"

namespace fs = std::filesystem;

namespace lumi::textgen {

namespace {

constexpr int DEPTH = 6;
constexpr double MIN_COUNT = 12;
// Prose counts more than the word list: it has the frequencies of real text.
constexpr double PROSE_WEIGHT = 4;
constexpr double WORD_WEIGHT = 1;
constexpr int HELD_OUT_EVERY = 10;
// Held out whole: the other licences share much of their wording with one
// another, this one with none of them.
constexpr const char* HELD_OUT_LICENCE = "Apache-2.0";

struct Sample {
  std::string text;  // printable ASCII, starting with the padding or a space
  size_t from;       // first position predicted
  bool limitDepthToStart;  // a word on its own: contexts stop at its space
  double weight;
};

struct Corpus {
  std::vector<Sample> train, heldProse, heldWords;
  size_t proseChars = 0, words = 0, names = 0, files = 0;
};

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whitespace runs become one space; anything outside printable ASCII goes.
std::string normalise(const std::string& raw) {
  std::string out;
  bool space = false;
  for (unsigned char c : raw) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      space = true;
      continue;
    }
    if (c < 32 || c > 126) continue;
    if (space && !out.empty()) out.push_back(' ');
    space = false;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

std::vector<std::string> paragraphs(const std::string& raw) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(raw);
  std::string line;
  auto flush = [&] {
    std::string n = normalise(cur);
    if (n.size() >= 20) out.push_back(n);
    cur.clear();
  };
  while (std::getline(in, line)) {
    bool blank = std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c) != 0; });
    if (blank) {
      flush();
    } else {
      cur += line;
      cur += '\n';
    }
  }
  flush();
  return out;
}

Corpus gather(const Options& o) {
  Corpus c;
  const std::string pad(DEPTH, ' ');
  std::vector<fs::path> licences;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(o.share) / "common-licenses", ec)) {
    if (e.is_regular_file() && !e.is_symlink()) licences.push_back(e.path());
  }
  std::sort(licences.begin(), licences.end());
  for (const fs::path& p : licences) {
    ++c.files;
    for (std::string& text : paragraphs(readFile(p))) {
      Sample s{pad + text, pad.size(), false, PROSE_WEIGHT};
      c.proseChars += text.size();
      (p.filename() == HELD_OUT_LICENCE ? c.heldProse : c.train).push_back(std::move(s));
    }
  }
  fs::path dict = fs::path(o.share) / "dict" / "american-english";
  if (!fs::exists(dict)) dict = fs::path(o.share) / "dict" / "words";
  {
    std::ifstream in(dict);
    std::string w;
    size_t n = 0;
    while (std::getline(in, w)) {
      std::string text = normalise(w);
      if (text.empty() || text.size() != w.size()) continue;  // words with letters outside ASCII
      ++c.words;
      Sample s{" " + text + " ", 1, true, WORD_WEIGHT};
      (n++ % HELD_OUT_EVERY == HELD_OUT_EVERY - 3 ? c.heldWords : c.train).push_back(std::move(s));
    }
  }
  {
    std::ifstream in(o.roster);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> f;
      std::stringstream ss(line);
      std::string part;
      while (std::getline(ss, part, '\t')) f.push_back(part);
      if (f.size() < 4) continue;
      std::string text = normalise(f[3]);
      if (text.empty()) continue;
      ++c.names;
      c.train.push_back({pad + text + " ", pad.size(), false, PROSE_WEIGHT});
    }
  }
  return c;
}

int lowerIndex(char ch) {
  return CharNode::charMap[static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(ch)))];
}
int foldedTarget(char ch) { return lowerIndex(ch); }

// Depth in the low 3 bits, then 7 bits per character, nearest first.
uint64_t keyOf(const std::string& t, size_t pos, int depth) {
  uint64_t k = static_cast<uint64_t>(depth);
  for (int d = 0; d < depth; ++d) k |= static_cast<uint64_t>(lowerIndex(t[pos - 1 - static_cast<size_t>(d)])) << (3 + 7 * d);
  return k;
}

int depthAt(const Sample& s, size_t pos) {
  return static_cast<int>(std::min<size_t>(DEPTH, s.limitDepthToStart ? pos : pos));
}

struct Node {
  std::array<double, CharNode::numChars> counts{};
  std::map<int, std::unique_ptr<Node>> children;
};

void writeNode(Message& m, const Node& node, bool root) {
  double total = 0;
  for (double v : node.counts) total += v;
  std::array<int, CharNode::numChars> w{};
  for (int i = 0; i < CharNode::numChars; ++i) {
    w[static_cast<size_t>(i)] = total > 0 ? static_cast<int>(std::lround(255.0 * node.counts[static_cast<size_t>(i)] / total)) : 0;
  }
  for (int c = 'A'; c <= 'Z'; ++c) {
    const int lower = w[static_cast<size_t>(c - 'A' + 'a' - 32)];
    w[static_cast<size_t>(c - 32)] = lower > 1 ? lower - 1 : lower;
  }
  if (root) {
    for (int& v : w) v = std::max(v, 1);
  }
  std::vector<std::pair<int, int>> entries;
  for (int i = 0; i < CharNode::numChars; ++i) {
    if (w[static_cast<size_t>(i)] > 0) entries.emplace_back(i, std::min(w[static_cast<size_t>(i)], 255));
  }
  m.writeByte(static_cast<int32_t>(entries.size()));
  for (auto [i, v] : entries) {
    m.writeByte(i);
    m.writeByte(v);
  }
  m.writeByte(static_cast<int32_t>(node.children.size()));
  for (const auto& [i, child] : node.children) m.writeByte(i);
  for (const auto& [i, child] : node.children) writeNode(m, *child, false);
}

struct Score {
  size_t n = 0, hits = 0, top3 = 0;
};

Score score(const CharNode& root, const std::vector<Sample>& samples) {
  Score s;
  std::u32string cps;
  for (const Sample& sample : samples) {
    cps.clear();
    for (char ch : sample.text) cps.push_back(static_cast<char32_t>(std::tolower(static_cast<unsigned char>(ch))));
    for (size_t pos = sample.from; pos < cps.size(); ++pos) {
      const CharNode::Scores e = root.nextCharExpectations(std::u32string_view(cps), static_cast<int>(pos));
      const int actual = CharNode::charMap[cps[pos]];
      int best = 0;
      for (int i = 1; i < CharNode::numChars; ++i) {
        if (e[static_cast<size_t>(i)] > e[static_cast<size_t>(best)]) best = i;
      }
      int better = 0;
      for (int i = 0; i < CharNode::numChars; ++i) {
        if (e[static_cast<size_t>(i)] > e[static_cast<size_t>(actual)]) ++better;
      }
      ++s.n;
      if (best == actual) ++s.hits;
      if (better < 3) ++s.top3;
    }
  }
  return s;
}

void report(const char* what, const Score& s) {
  std::printf("  %-22s %8zu characters: predicted key typed %5.1f%%, among the best three %5.1f%%\n", what, s.n,
              s.n ? 100.0 * static_cast<double>(s.hits) / static_cast<double>(s.n) : 0.0,
              s.n ? 100.0 * static_cast<double>(s.top3) / static_cast<double>(s.n) : 0.0);
}

// Touches near the intended key on the letter layout (720 by 360 units, the
// keyboard's own geometry), scattered by a normal spread of 22 units: how
// often the nearest key is the one meant, and how often the keyboard's
// choice by distance and prediction is.
struct TouchScore {
  size_t n = 0, nearest = 0, predicted = 0;
};

TouchScore touches(const CharNode& root, const std::vector<Sample>& samples) {
  struct Key {
    char c;
    float x, y;
  };
  std::vector<Key> keys;
  const char* rows[] = {"qwertyuiop", "asdfghjkl", "\x01zxcvbnm\x01", "\x01\x01     .\x01"};
  for (int r = 0; r < 4; ++r) {
    const int count = r == 0 ? 10 : 9;
    const float kw = 720.0f / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
      const char c = rows[r][i];
      if (c == '\x01') continue;
      keys.push_back({c, kw * (static_cast<float>(i) + 0.5f) - 360, 360 - (static_cast<float>(r) + 0.5f) * 90});
    }
  }
  uint64_t state = 0x9E3779B97F4A7C15ULL;
  auto uniform = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return (static_cast<double>(state >> 11) + 0.5) / 9007199254740992.0;
  };
  TouchScore t;
  std::u32string cps;
  for (const Sample& sample : samples) {
    cps.clear();
    for (char ch : sample.text) cps.push_back(static_cast<char32_t>(std::tolower(static_cast<unsigned char>(ch))));
    for (size_t pos = sample.from; pos < cps.size(); ++pos) {
      const char want = static_cast<char>(cps[pos]);
      const Key* target = nullptr;
      for (const Key& k : keys) {
        if (k.c == want) target = &k;
      }
      if (target == nullptr) continue;
      const double r = 22 * std::sqrt(-2 * std::log(uniform())), a = 6.283185307179586 * uniform();
      const float x = target->x + static_cast<float>(r * std::cos(a)), y = target->y + static_cast<float>(r * std::sin(a));
      const CharNode::Scores e = root.nextCharExpectations(std::u32string_view(cps), static_cast<int>(pos));
      char nearest = 0, chosen = 0;
      double dn = 1e30, top = 0;
      for (const Key& k : keys) {
        const double d = std::hypot(k.x - x, k.y - y);
        if (d < dn) {
          dn = d;
          nearest = k.c;
        }
        const double close = std::max(0.0, 100 - d);
        const double w = e[static_cast<size_t>(CharNode::charMap[static_cast<unsigned char>(k.c)])];
        if (w * w * w * close * close > top) {
          top = w * w * w * close * close;
          chosen = k.c;
        }
      }
      if (chosen == 0) chosen = nearest;
      ++t.n;
      if (nearest == want) ++t.nearest;
      if (chosen == want) ++t.predicted;
    }
  }
  return t;
}

fs::path outFile(const Options& o) { return fs::path(o.out) / "char_nodes_exp.bytes"; }

int evaluate(const Options& o, const Corpus& corpus) {
  auto bytes = files::readWhole(outFile(o));
  if (!bytes) {
    std::fprintf(stderr, "textgen: cannot read %s\n", outFile(o).c_str());
    return 1;
  }
  Message m(std::move(*bytes));
  m.read4Bytes();
  CharNode root;
  root.readExpectationsFromMessage(m);
  std::printf("char_nodes_exp: %zu nodes; held-out text:\n", root.NodeCount());
  report("Apache-2.0 licence", score(root, corpus.heldProse));
  report("dictionary words", score(root, corpus.heldWords));
  for (const std::string& file : o.heldOutFiles) {
    std::vector<Sample> extra;
    for (std::string& text : paragraphs(readFile(file))) extra.push_back({std::string(DEPTH, ' ') + text, DEPTH, false, 1});
    report(fs::path(file).filename().c_str(), score(root, extra));
  }
  const TouchScore t = touches(root, corpus.heldProse);
  std::printf("  touches scattered 22 units round the key meant, %zu keys of the licence: the nearest key %5.1f%%, "
              "the keyboard's choice %5.1f%%\n",
              t.n, 100.0 * static_cast<double>(t.nearest) / static_cast<double>(std::max<size_t>(t.n, 1)),
              100.0 * static_cast<double>(t.predicted) / static_cast<double>(std::max<size_t>(t.n, 1)));
  return 0;
}

}  // namespace

int GenerateCharNodes(const Options& o) {
  const Corpus corpus = gather(o);
  if (corpus.train.empty()) {
    std::fprintf(stderr, "textgen: no training text under %s\n", o.share.c_str());
    return 1;
  }
  if (!o.quiet) {
    std::printf("corpus: %zu licence files (%zu characters of prose), %zu words, %zu names\n", corpus.files,
                corpus.proseChars, corpus.words, corpus.names);
  }
  // First pass: how often each context occurs.
  std::unordered_map<uint64_t, double> totals;
  for (const Sample& s : corpus.train) {
    for (size_t pos = s.from; pos < s.text.size(); ++pos) {
      const int depth = depthAt(s, pos);
      for (int d = 1; d <= depth; ++d) totals[keyOf(s.text, pos, d)] += s.weight;
    }
  }
  // Second pass: what follows the contexts that stay.
  Node root;
  for (const Sample& s : corpus.train) {
    for (size_t pos = s.from; pos < s.text.size(); ++pos) {
      const int target = foldedTarget(s.text[pos]);
      Node* node = &root;
      node->counts[static_cast<size_t>(target)] += s.weight;
      const int depth = depthAt(s, pos);
      for (int d = 1; d <= depth; ++d) {
        auto it = totals.find(keyOf(s.text, pos, d));
        if (it == totals.end() || it->second < MIN_COUNT) break;
        const int c = lowerIndex(s.text[pos - static_cast<size_t>(d)]);
        auto& child = node->children[c];
        if (!child) child = std::make_unique<Node>();
        node = child.get();
        node->counts[static_cast<size_t>(target)] += s.weight;
      }
    }
  }
  Message m;
  m.write4Bytes(1);
  writeNode(m, root, true);
  fs::create_directories(o.out);
  const Bytes out = m.returnBytes();
  try {
    files::replaceAtomically(outFile(o), out.data(), out.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "textgen: cannot write %s: %s\n", outFile(o).c_str(), e.what());
    return 1;
  }
  if (!o.quiet) std::printf("wrote %s (%d bytes)\n", outFile(o).c_str(), m.maxIndex);
  return o.quiet ? 0 : evaluate(o, corpus);
}

int EvaluateCharNodes(const Options& o) { return evaluate(o, gather(o)); }

}  // namespace lumi::textgen
