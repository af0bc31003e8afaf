// The shipped data's readers: chart cells, range and state records, the
// index arithmetic, and what a missing or short file does.
#include <cmath>

#include "AiFixture.h"
#include "ai/Charts.h"
#include "ai/Range.h"
#include "ai/State.h"
#include "engine/Deck.h"
#include "platform/Session.h"
#include "util/Log.h"

namespace lumi::test {
namespace {

int card(const char* text) { return Deck::encodeCard(text); }

TEST(Charts, CellsByRankIndex) {
  Charts::clear();
  for (size_t slot = 0; slot < Charts::SLOTS; ++slot) {
    for (size_t r = 0; r < 13; ++r) {
      for (size_t c = 0; c < 13; ++c) Charts::charts[slot][r][c] = static_cast<double>(slot * 1000 + r * 13 + c);
    }
  }
  Charts::charts[2] = {};
  EXPECT_EQ(Charts::actionPercent(0, card("Ah"), card("Kh")), 0 * 13 + 1);   // suited: row 0, column 1
  EXPECT_EQ(Charts::actionPercent(0, card("Kd"), card("As")), 1 * 13 + 0);   // offsuit: row 1, column 0
  EXPECT_EQ(Charts::actionPercent(0, card("7c"), card("7s")), 7 * 13 + 7);   // pairs on the diagonal
  EXPECT_EQ(Charts::actionPercent(5, card("2c"), card("3c")), 5000 + 11 * 13 + 12);
  EXPECT_EQ(Charts::actionPercent(-1, card("Ah"), card("Kh")), Charts::actionPercent(Charts::LJ, card("Ah"), card("Kh")));
  EXPECT_EQ(Charts::actionPercent(2, card("Ah"), card("Kh")), 0);
  Charts::clear();
}

TEST(Charts, TextReading) {
  // CR LF and LF lines, a cell that is not a number, short lines, cells and
  // lines beyond the grid.
  std::string text = "0.5\tabc\t1\r\n\t0.25\n0.1";
  for (int i = 0; i < 13; ++i) text += "\t0.75";
  for (int i = 0; i < 13; ++i) text += "\n1.0";
  const auto g = Charts::parse(text);
  EXPECT_EQ(g[0][0], 0.5);
  EXPECT_EQ(g[0][1], 0.0);
  EXPECT_EQ(g[0][2], 1.0);
  EXPECT_EQ(g[0][3], 0.0);
  EXPECT_EQ(g[1][0], 0.0);
  EXPECT_EQ(g[1][1], 0.25);
  EXPECT_EQ(g[2][0], static_cast<double>(0.1f));  // single precision
  EXPECT_EQ(g[2][12], 0.75);
  EXPECT_EQ(g[12][0], 1.0);
  EXPECT_EQ(Charts::parse("")[0][0], 0.0);
  EXPECT_EQ(Charts::parse("1x\t-\t.5")[0][0], 0.0);
}

TEST(Charts, MissingChartStaysZero) {
  ScratchResources scratch;
  scratch.write("charts/BTN.txt", "1\t1");
  LogCapture log;
  Charts::clear();
  Charts::init();
  EXPECT_EQ(Charts::charts[Charts::BTN][0][1], 1.0);
  EXPECT_EQ(Charts::charts[Charts::SB][0][0], 0.0);
  EXPECT_TRUE(log.contains("charts/SB"));
}

TEST(RangesAndStates, RatioBuckets) {
  struct Case {
    double r;
    int range, state;
  };
  const Case cases[] = {{0, 0, 0},       {0.04, 1, 0},  {0.06, 1, 1},  {0.5, 10, 10},
                        {1.0, 20, 20},   {2.5, 21, 21}, {4.0, 21, 21}, {4.01, 22, 22}};
  for (const auto& c : cases) {
    EXPECT_EQ(Range::rangeBucket(c.r), c.range) << c.r;
    EXPECT_EQ(State::stateBucket(c.r), c.state) << c.r;
  }
}

TEST(RangesAndStates, IndexFormulasSpanTheTables) {
  loadShippedData();
  EXPECT_EQ(State::preflopStateIndex(1, 2, 0, 0), 0);
  EXPECT_EQ(State::preflopStateIndex(6, 6, 1.0, 1.0), 69687);
  EXPECT_EQ(State::preflopStateIndex(1, 2, 0.29, 0), 23 * 28);  // 0.29 / 0.01 is just below 29
  EXPECT_EQ(State::postflopStateIndex(1, 0, 0, 0), 0);
  EXPECT_EQ(State::postflopStateIndex(3, 1, 1.0, 1.0), State::NUM_POSTFLOP - 3);
  EXPECT_EQ(Range::preflopRangeIndex(0, 1, 2, 0), 0);
  EXPECT_EQ(Range::preflopRangeIndex(4, 6, 6, 1.0), 23 * 149 + 20);
  EXPECT_EQ(Range::postflopRangeIndex(3, 5, 1, 5.0), Range::NUM_POSTFLOP - 1);
  // Lookups stay inside the tables and note the index.
  State& s = State::postflopState(2, 1, 0.5, 0.3);
  EXPECT_EQ(s.stateIndex, State::postflopStateIndex(2, 1, 0.5, 0.3));
  EXPECT_EQ(&State::preflopState(0, 9, 1.5, -1), &State::preflopStates[static_cast<size_t>(State::preflopStateIndex(1, 6, 1.0, 0))]);
  EXPECT_EQ(Range::preflopRange(7, 0, 1, 0).rangeIndex, 23 * 120);
}

Message rangesFile(int records) {
  Message m;
  m.write4Bytes(0x12345678);
  m.write2Bytes(2);
  m.write4Bytes(card("Ah"));
  m.write4Bytes(card("Kd"));
  m.write4Bytes(card("2c"));
  m.write4Bytes(card("2d"));
  for (int i = 1; i < records; ++i) m.write2Bytes(0);
  return m;
}

TEST(RangesAndStates, RangeRecordsAndShortFiles) {
  ScratchResources scratch;
  // The first record holds two pairs, the file ends after the second.
  scratch.write("ranges_22m.bytes", rangesFile(2));
  Range::init();
  ASSERT_EQ(Range::preflopRanges.size(), 3450u);
  ASSERT_EQ(Range::postflopRanges.size(), 828u);
  const auto& first = Range::preflopRanges[0].seenHoleCards;
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], Range::HoleCards(card("Ah"), card("Kd")));
  EXPECT_EQ(first[1], Range::HoleCards(card("2c"), card("2d")));
  EXPECT_TRUE(Range::preflopRanges[1].seenHoleCards.empty());
  EXPECT_TRUE(Range::postflopRanges[827].seenHoleCards.empty());
  EXPECT_EQ(Range::postflopRanges[827].rangeIndex, 827);

  // A count beyond the bytes left is damage, not 65,535 pairs of zeros (a
  // file of such counts alone would ask for 2 GB in 8 KB).
  Message counted;
  counted.write4Bytes(0x12345678);
  counted.write2Bytes(1);
  counted.write4Bytes(card("Ah"));
  counted.write4Bytes(card("Kd"));
  counted.write2Bytes(0xFFFF);
  scratch.write("ranges_22m.bytes", counted);
  EXPECT_THROW(Range::init(), std::out_of_range);
}

TEST(RangesAndStates, StateRecordsShortFilesAndOverlongRecords) {
  ScratchResources scratch;
  Message m;
  m.write2Bytes(5);
  for (int i = 1; i <= 5; ++i) m.writeDouble(i * 0.5);
  m.write2Bytes(2);
  m.writeDouble(-7.25);
  m.writeDouble(8);
  scratch.write("states_22m.bytes", m);
  State::init();
  EXPECT_EQ(State::preflopStates[0].evs[4], 2.5);
  EXPECT_EQ(State::preflopStates[1].evs[0], -7.25);
  EXPECT_EQ(State::preflopStates[1].evs[1], 8.0);
  EXPECT_EQ(State::preflopStates[1].evs[2], 0.0);
  EXPECT_EQ(State::postflopStates.back().evs[5], 0.0);

  Message bad;
  bad.write2Bytes(6);  // a preflop state has five values
  scratch.write("states_22m.bytes", bad);
  EXPECT_THROW(State::init(), std::out_of_range);
}

TEST(RangesAndStates, MissingFilesStopStartUpNamingTheFile) {
  ScratchResources scratch;
  std::string error;
  EXPECT_FALSE(AIData::tryLoad(error));
  EXPECT_NE(error.find("ranges_22m"), std::string::npos) << error;
  scratch.write("ranges_22m.bytes", rangesFile(1));
  EXPECT_FALSE(AIData::tryLoad(error));
  EXPECT_NE(error.find("states_22m"), std::string::npos) << error;
  EXPECT_FALSE(AIData::loaded());
}

// Start-up loads the data on a thread of its own; what it waits for is the
// same answer as a load in place, a missing file named.
TEST(RangesAndStates, ALoadInTheBackgroundGivesTheSameAnswer) {
  {
    ScratchResources scratch;
    AIData::loadInBackground();
    std::string error;
    EXPECT_FALSE(AIData::tryLoad(error));
    EXPECT_NE(error.find("ranges_22m"), std::string::npos) << error;
    EXPECT_FALSE(AIData::loaded());
  }
  AIData::loadInBackground();
  AIData::loadInBackground();  // one load, however often asked
  std::string error;
  EXPECT_TRUE(AIData::tryLoad(error)) << error;
  EXPECT_TRUE(AIData::loaded());
  EXPECT_FALSE(State::preflopStates.empty());
}

// A start-up's load left untaken is gone when the process state is put
// back: a later load answers for itself, not with the old one's news.
TEST(RangesAndStates, ALoadLeftUntakenDoesNotAnswerForTheNextProcess) {
  {
    ScratchResources scratch;
    std::string error;
    EXPECT_FALSE(AIData::tryLoad(error));
    AIData::loadInBackground();  // fails too, and nobody takes its answer
    Session::Current().restart();
    EXPECT_FALSE(AIData::stillLoading());
  }
  std::string error;
  EXPECT_TRUE(AIData::tryLoad(error)) << error;
  EXPECT_TRUE(AIData::loaded());
}

TEST(RangesAndStates, RememberedHandsAndSampling) {
  Bits::Singleton().setSeed(5);
  Range range(7);
  Deck deck;
  EXPECT_FALSE(range.returnRandomPairInRange(deck).has_value());  // empty
  for (int i = 0; i < 150; ++i) range.rememberHoleCards({i, i + 1000});
  ASSERT_EQ(range.size(), 100u);
  EXPECT_EQ(range.seenHoleCards.front().x, 50);  // the oldest fifty went
  EXPECT_EQ(range.seenHoleCards.back().x, 149);
  Range one(8);
  one.rememberHoleCards({card("Ah"), card("Kd")});
  ASSERT_TRUE(one.returnRandomPairInRange(deck).has_value());
  deck.removeCard(card("Kd"));
  EXPECT_FALSE(one.returnRandomPairInRange(deck).has_value());
}

}  // namespace
}  // namespace lumi::test
