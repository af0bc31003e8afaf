#pragma once
#include <string>
#include <vector>

namespace lumi::textgen {

struct Options {
  std::string out = "resources";
  // Where the word lists, licences and Unicode data are looked for.
  std::string share = "/usr/share";
  std::string roster = "resources/roster.txt";
  bool quiet = false;
  // More text to score the tree on (check-charnodes), plain UTF-8 files.
  std::vector<std::string> heldOutFiles;
};

// Writes char_nodes_exp.bytes; prints the hit rate on held-out text.
int GenerateCharNodes(const Options& o);
// Scores an existing tree on the held-out part of the corpus.
int EvaluateCharNodes(const Options& o);
// Writes emoji-0..2.bytes and emoji_catalog.bytes.
int GenerateEmoji(const Options& o);

}  // namespace lumi::textgen
