/*
 * Predicts the next character of a text from a tree of weights keyed by the characters before it,
 * nearest first. A loaded message fills the tree, one record per node. Scoring then starts at the
 * root and steps to a child for each character, going backwards from the end of the text, while
 * every node on the way may raise the scores. Load before asking: a tree without weights predicts
 * 'X'.
 */
#include "ui/CharNode.h"

#include <algorithm>

#include "platform/Util.h"
#include "util/StringUtils.h"

namespace lumi {

namespace {
std::array<char, CharNode::numChars> makeChars() {
  std::array<char, CharNode::numChars> a{};
  for (int i = 0; i < CharNode::numChars; ++i) a[static_cast<size_t>(i)] = static_cast<char>(32 + i);
  return a;
}
// Codes outside 32 to 126 keep the 0 they start with, which is also the index of the space, so a
// tab or an é (233) is looked up as a space.
std::array<int, 256> makeCharMap() {
  std::array<int, 256> a{};
  for (int c = 32; c <= 126; ++c) a[static_cast<size_t>(c)] = c - 32;
  return a;
}
}  // namespace

const std::array<char, CharNode::numChars> CharNode::chars = makeChars();
const std::array<int, 256> CharNode::charMap = makeCharMap();

CharNode* CharNode::child(int i) const {
  for (const auto& [index, node] : children_) {
    if (index == i) return node.get();
    // AddChild keeps the children sorted by index, so a larger one means i is absent.
    if (index > i) break;
  }
  return nullptr;
}

// With displaced null, a node replaced at the same index is destroyed along with its subtree.
CharNode* CharNode::AddChild(int i, std::unique_ptr<CharNode>* displaced) {
  auto at = std::lower_bound(children_.begin(), children_.end(), i,
                             [](const auto& entry, int value) { return entry.first < value; });
  if (at != children_.end() && at->first == i) {
    // A repeated index gets a fresh node; the earlier one goes to the caller.
    if (displaced != nullptr) *displaced = std::move(at->second);
    at->second = std::make_unique<CharNode>(this);
    return at->second.get();
  }
  at = children_.insert(at, {static_cast<uint8_t>(i), std::make_unique<CharNode>(this)});
  return at->second.get();
}

bool CharNode::readExpectationsFromFile(const std::string& name) {
  auto m = Util::LoadResourceMessage(name);
  if (!m) {
    Util::Log("CharNode: no resource " + name);
    return false;
  }
  readExpectationsFromMessage(*m);
  return true;
}

void CharNode::readExpectationsFromMessage(Message& m) {
  // Depth first without recursion: a crafted file must not run the stack out.
  // Children with an index outside the alphabet still own a record; it is
  // read into a node nobody keeps.
  std::vector<std::unique_ptr<CharNode>> scratch;
  std::vector<CharNode*> pending{this};
  std::vector<CharNode*> made;
  // Past the end there are no more records: a child is made only for an
  // index byte that is there, so a cut file (zeros would read as counts)
  // cannot make more nodes than it has bytes.
  const auto byte = [&m]() { return m.index < m.maxIndex ? m.readByte() : -1; };
  // A record is a count of index and weight pairs, the pairs, a count of children and their
  // indices; the children's own records follow. Nodes still pending when the bytes run out read
  // both counts as 0, so the loop ends.
  while (!pending.empty()) {
    CharNode* node = pending.back();
    pending.pop_back();
    const int n = std::max(byte(), 0);
    for (int k = 0; k < n; ++k) {
      const int index = byte();
      const int weight = byte();
      if (index >= 0 && index < numChars) {
        node->loadedExpectations[static_cast<size_t>(index)] = static_cast<uint8_t>(std::max(weight, 0));
      }
    }
    const int count = std::max(byte(), 0);
    made.clear();
    for (int k = 0; k < count; ++k) {
      const int index = byte();
      if (index < 0) break;
      if (index < numChars) {
        std::unique_ptr<CharNode> displaced;
        made.push_back(node->AddChild(index, &displaced));
        // The earlier node may still be listed in made, waiting for its record, so it has to live
        // until loading is done.
        if (displaced) scratch.push_back(std::move(displaced));
      } else {
        scratch.push_back(std::make_unique<CharNode>());
        made.push_back(scratch.back().get());
      }
    }
    // Pushed in reverse so that the first child is popped first and its whole subtree is read
    // before its next sibling, the order of the records.
    for (auto it = made.rbegin(); it != made.rend(); ++it) pending.push_back(*it);
  }
}

CharNode::Scores CharNode::nextCharExpectations(std::u32string_view input, int endIndex) const {
  // A negative endIndex counts as 0 and one past the text as its length.
  const size_t end = std::clamp<size_t>(static_cast<size_t>(std::max(endIndex, 0)), 0, input.size());
  Scores scores{};
  if (end >= 6) {
    predictNextChar(scores, input.substr(0, end), 0);
    return scores;
  }
  // Short texts are filled up with spaces in front: "ab" is scored as four spaces and "ab", so the
  // start of a text looks like the start of a word.
  char32_t padded[6];
  const size_t pad = 6 - end;
  for (size_t i = 0; i < pad; ++i) padded[i] = U' ';
  for (size_t i = 0; i < end; ++i) padded[pad + i] = input[i];
  predictNextChar(scores, std::u32string_view(padded, 6), 0);
  return scores;
}

CharNode::Scores CharNode::nextCharExpectations(std::string_view utf8, int endIndex) const {
  const std::u32string cps = Utf8ToCodePoints(utf8);
  return nextCharExpectations(std::u32string_view(cps), endIndex);
}

// Each score is the highest that any visited node gives. A node adds to its own weights 0.6 of the
// best value one level up: if the root's best is 200, its child starts from 120, and a weight of
// 50 there scores 170. The next level then starts from 102. Longer matches thus tend to outrank
// shorter ones.
void CharNode::predictNextChar(Scores& charExpectations, std::u32string_view input, double smoothing) const {
  const CharNode* node = this;
  double s = smoothing;
  while (true) {
    double m = 0;
    for (size_t i = 0; i < numChars; ++i) {
      const double b = s + node->loadedExpectations[i];
      if (b > charExpectations[i]) charExpectations[i] = b;
      if (i == 0 || b > m) m = b;
    }
    if (input.empty()) return;
    const char32_t c = input.back();
    if (c >= 256) {
      // A character from 256 up has no entry in charMap; the scores gathered so far are dropped
      // and all characters become equal.
      charExpectations.fill(1);
      return;
    }
    node = node->child(charMap[c]);
    if (node == nullptr) return;
    input.remove_suffix(1);
    s = 0.6 * m;
  }
}

char CharNode::predictNextChar(std::string_view utf8) const {
  const std::u32string cps = Utf8ToCodePoints(utf8);
  const Scores scores = nextCharExpectations(std::u32string_view(cps), static_cast<int>(cps.size()));
  int best = -1;
  double top = 0;
  for (int i = 0; i < numChars; ++i) {
    // Strictly greater, so a tie goes to the lowest index; equal scores throughout give a space.
    if (scores[static_cast<size_t>(i)] > top) {
      top = scores[static_cast<size_t>(i)];
      best = i;
    }
  }
  return best < 0 ? 'X' : chars[static_cast<size_t>(best)];
}

size_t CharNode::NodeCount() const {
  size_t n = 0;
  std::vector<const CharNode*> pending{this};
  while (!pending.empty()) {
    const CharNode* node = pending.back();
    pending.pop_back();
    ++n;
    for (const auto& entry : node->children_) pending.push_back(entry.second.get());
  }
  return n;
}


}  // namespace lumi
