#pragma once
// Which printable character is likely to come next: a tree of contexts,
// each level one character further back, with a weight per character.
// The on-screen keyboard weighs the keys near a touch with these scores.
#include "util/Utf8.h"
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/Message.h"

namespace lumi {

class CharNode {
 public:
  static constexpr int numChars = 95;
  // chars[i] has the code 32 + i.
  static const std::array<char, numChars> chars;
  // The index of a character code below 256: c - 32 for 32..126, else 0
  // (the space).
  static const std::array<int, 256> charMap;
  static int IndexOf(uint32_t code) { return code < 256 ? charMap[code] : 0; }

  using Scores = std::array<double, numChars>;

  explicit CharNode(CharNode* parent = nullptr) : parent_(parent) {}
  CharNode(const CharNode&) = delete;
  CharNode& operator=(const CharNode&) = delete;

  CharNode* parent() const { return parent_; }
  // The context one character further back by chars[i], or null.
  CharNode* child(int i) const;
  // A new child for chars[i]; one already there is replaced (and handed to
  // displaced when given).
  CharNode* AddChild(int i, std::unique_ptr<CharNode>* displaced = nullptr);
  std::array<uint8_t, numChars> loadedExpectations{};
  size_t childCount() const { return children_.size(); }

  // Loads a resource (after its 4-byte header); false when it is missing,
  // which leaves every weight 0.
  bool readExpectationsFromFile(const std::string& name);
  // This node's record and its subtree, depth first. Reading past the end
  // gives zeros, so a cut file ends in empty nodes.
  void readExpectationsFromMessage(Message& m);

  // The scores of every printable character after the first endIndex
  // characters of the text (code points).
  Scores nextCharExpectations(std::u32string_view input, int endIndex) const;
  Scores nextCharExpectations(std::string_view utf8, int endIndex) const;
  // The walk that fills the scores; each deeper context starts from 0.6 of
  // the best score above it.
  void predictNextChar(Scores& charExpectations, std::u32string_view input, double smoothing) const;
  // The most likely character after the whole text; 'X' when nothing scores.
  char predictNextChar(std::string_view utf8) const;

  // Nodes in the subtree, this one included.
  size_t NodeCount() const;

 private:
  CharNode* parent_;
  // Sorted by index; most nodes have few children.
  std::vector<std::pair<uint8_t, std::unique_ptr<CharNode>>> children_;
};


}  // namespace lumi
