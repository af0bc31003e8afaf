#include "ui/CharNode.h"

#include <gtest/gtest.h>

#include <string>

namespace lumi {
namespace {

int ix(char c) { return CharNode::charMap[static_cast<unsigned char>(c)]; }

// root: a 100, b 50; its space child: c 200; that one's space child: d 255.
Bytes smallTree() {
  Message m;
  auto pairs = [&](std::initializer_list<std::pair<char, int>> entries) {
    m.writeByte(static_cast<int32_t>(entries.size()));
    for (auto [c, w] : entries) {
      m.writeByte(ix(c));
      m.writeByte(w);
    }
  };
  pairs({{'a', 100}, {'b', 50}});
  m.writeByte(1);
  m.writeByte(ix(' '));
  pairs({{'c', 200}});
  m.writeByte(1);
  m.writeByte(ix(' '));
  pairs({{'d', 255}});
  m.writeByte(0);
  return m.returnBytes();
}

CharNode load(Bytes bytes, CharNode& root) {
  Message m(std::move(bytes));
  root.readExpectationsFromMessage(m);
  return CharNode();
}

TEST(CharNodeTest, ScoresWalkBackThroughTheContextsWithSmoothing) {
  CharNode root;
  load(smallTree(), root);
  // Six spaces: the root, then 0.6 x 100 + weights, then 0.6 x 260 + weights.
  const CharNode::Scores empty = root.nextCharExpectations(std::u32string_view(U""), 0);
  EXPECT_DOUBLE_EQ(empty[ix('a')], 156);
  EXPECT_DOUBLE_EQ(empty[ix('b')], 156);
  EXPECT_DOUBLE_EQ(empty[ix('c')], 260);
  EXPECT_DOUBLE_EQ(empty[ix('d')], 411);
  EXPECT_DOUBLE_EQ(empty[ix('z')], 156);
  EXPECT_EQ(root.predictNextChar(""), 'd');

  // Looked up as spaces: line breaks, codes 127 to 255; the cut at endIndex.
  for (std::u32string text : {std::u32string(U"\n"), std::u32string(U"\u00e9"), std::u32string(U"\u007f"), std::u32string(U"xy")}) {
    const int end = text == U"xy" ? 0 : 1;
    EXPECT_EQ(root.nextCharExpectations(std::u32string_view(text), end), empty) << static_cast<uint32_t>(text[0]);
  }
  // No child for the next character back: the root's weights alone.
  const CharNode::Scores x = root.nextCharExpectations(std::string_view("x"), 1);
  EXPECT_DOUBLE_EQ(x[ix('a')], 100);
  EXPECT_DOUBLE_EQ(x[ix('b')], 50);
  EXPECT_DOUBLE_EQ(x[ix('c')], 0);
  EXPECT_EQ(root.predictNextChar("x"), 'a');
  // Upper case is looked up by its own index, which has no child here.
  EXPECT_EQ(root.nextCharExpectations(std::string_view("A "), 2)[ix('c')], 260);
  EXPECT_EQ(root.nextCharExpectations(std::string_view(" X"), 2)[ix('c')], 0);
}

TEST(CharNodeTest, AnEmojiOrWideCharacterLastMeansNoPreference) {
  CharNode root;
  load(smallTree(), root);
  for (std::string text : {"ab\xF0\x9F\x98\x80", "ab\xEE\x80\x80", "\xE2\x82\xAC"}) {
    CharNode::Scores e = root.nextCharExpectations(std::string_view(text), 99);
    for (double v : e) ASSERT_EQ(v, 1) << text;
  }
  // Further back it counts only if the walk gets that far.
  EXPECT_EQ(root.nextCharExpectations(std::string_view("\xE2\x82\xAC x"), 3)[ix('a')], 100);
  EXPECT_EQ(root.nextCharExpectations(std::string_view("\xE2\x82\xAC "), 2)[ix('a')], 1);
}

TEST(CharNodeTest, DamagedOrMissingFilesLeaveEmptyNodes) {
  {
    CharNode root;  // nothing loaded
    for (double v : root.nextCharExpectations(std::string_view("hello"), 5)) ASSERT_EQ(v, 0);
    EXPECT_EQ(root.predictNextChar("hello"), 'X');
    EXPECT_FALSE(root.readExpectationsFromFile("no_such_char_nodes"));
    EXPECT_EQ(root.predictNextChar(""), 'X');
  }
  {
    // A count of children with nothing after it makes none: zeros past the
    // end are no records (they made 255 nodes a byte).
    CharNode root;
    load(Bytes{0, 255}, root);
    EXPECT_EQ(root.NodeCount(), 1U);
    load(Bytes{0, 2, static_cast<uint8_t>(ix('a')), 0, 255}, root);
    EXPECT_EQ(root.NodeCount(), 3U);
  }
  {
    // Cut inside the space child's record: that node ends without weights.
    Bytes bytes = smallTree();
    bytes.resize(9);
    CharNode root;
    load(bytes, root);
    ASSERT_NE(root.child(ix(' ')), nullptr);
    EXPECT_EQ(root.child(ix(' '))->childCount(), 0U);
    EXPECT_EQ(root.nextCharExpectations(std::string_view(""), 0)[ix('a')], 100);
  }
  {
    // A later pair for the same index replaces the earlier one; a repeated
    // child index keeps the last record; out-of-range indices are skipped.
    Message m;
    for (int v : {3, ix('a'), 10, ix('a'), 20, 200, 7,  //
                  3, ix('q'), ix('q'), 250,             //
                  1, ix('e'), 1, 0,                     // first q record
                  1, ix('f'), 2, 0,                     // second q record
                  1, ix('g'), 3, 0})                    // record of child 250
      m.writeByte(v);
    CharNode root;
    Message r(m.returnBytes());
    root.readExpectationsFromMessage(r);
    EXPECT_EQ(root.loadedExpectations[static_cast<size_t>(ix('a'))], 20);
    ASSERT_NE(root.child(ix('q')), nullptr);
    EXPECT_EQ(root.child(ix('q'))->loadedExpectations[static_cast<size_t>(ix('f'))], 2);
    EXPECT_EQ(root.child(ix('q'))->loadedExpectations[static_cast<size_t>(ix('e'))], 0);
    EXPECT_EQ(root.childCount(), 1U);
  }
}

TEST(CharNodeTest, TheShippedTreePredictsEnglish) {
  CharNode root;
  ASSERT_TRUE(root.readExpectationsFromFile("char_nodes_exp"));
  EXPECT_GT(root.NodeCount(), 10000U);
  // Every key can win a touch: nothing scores 0 with no context.
  for (double v : root.nextCharExpectations(std::string_view("qqqqqqq~"), 8)) EXPECT_GT(v, 0);
  struct Case {
    const char* text;
    char next;
  } cases[] = {{"th", 'e'}, {"the softwar", 'e'}, {"licens", 'e'}, {"permissio", 'n'}, {"copyrigh", 't'}, {"q", 'u'}};
  for (const Case& c : cases) EXPECT_EQ(root.predictNextChar(c.text), c.next) << c.text;
  // Upper case scores while shift is on, just below lower case.
  const CharNode::Scores e = root.nextCharExpectations(std::string_view("th"), 2);
  EXPECT_GT(e[ix('E')], 0);
  EXPECT_LT(e[ix('E')], e[ix('e')]);
}

}  // namespace
}  // namespace lumi
