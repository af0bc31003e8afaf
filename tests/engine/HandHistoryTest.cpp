// The hand history: a played side-pot hand against its text written out by
// hand, reading back cut files, and the checker catching hands edited by hand.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TableFixture.h"
#include "engine/HandHistory.h"
#include "engine/HandRecorder.h"
#include "engine/HistoryCheck.h"
#include "support/HandHistoryText.h"

namespace lumi::test {
namespace {

const std::string SIDE_POT_HAND = sidePotHand(1);

class HandHistoryTest : public TableTest {
 protected:
  std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(HandHistoryTest, ASidePotHandIsWrittenAsATrackerReadsIt) {
  Game::SetTableBlinds(1);
  const std::string file = (dir->path() / "hands.txt").string();
  game().setup().handHistoryFile = file;
  open({1000, 200, 500, 0, 0, 0}, 2);
  ASSERT_NE(game().handHistory(), nullptr);
  game().handHistory()->nowSeconds = [] { return int64_t{1798113600}; };
  bot->plan(1, {Game::ALL_IN});
  bot->plan(2, {Game::ALL_IN});
  startHand({"Ks", "Kd", "As", "Ah", "Qs", "Qh", "2h", "3h", "4d", "5d", "6c", "7c", "9h", "8d", "2c", "Jc", "4s"});
  heroCallsThrough();
  ASSERT_TRUE(untilHandEnd());
  const std::string text = readFile(file);
  EXPECT_EQ(text, SIDE_POT_HAND);
  const history::ReadResult read = history::Read(text);
  ASSERT_EQ(read.hands.size(), 1u) << read.error;
  EXPECT_EQ(history::CheckHand(read.hands[0]), "");
  // What was read writes the same text again.
  EXPECT_EQ(history::Write(read.hands[0]), text);
}

TEST(HandHistoryRead, AHandCutShortIsNotTakenForWhole) {
  const std::string two = std::string(SIDE_POT_HAND) + SIDE_POT_HAND;
  const size_t secondStart = std::string(SIDE_POT_HAND).size();
  // Cut inside the second hand: in its header, its actions, its summary,
  // and just before the blank line that closes it.
  for (size_t cut : {secondStart + 20, secondStart + 400, two.size() - 60, two.size() - 2}) {
    const history::ReadResult read = history::Read(two.substr(0, cut));
    EXPECT_EQ(read.hands.size(), 1u) << "cut at " << cut;
    EXPECT_NE(read.error.find("hand starting at line 31"), std::string::npos) << read.error;
    EXPECT_FALSE(read.otherFormat);
  }
  // The closing blank line is there: the hand is whole.
  EXPECT_EQ(history::Read(two.substr(0, two.size() - 1)).hands.size(), 2u);
  EXPECT_EQ(history::Read(two).hands.size(), 2u);
  EXPECT_TRUE(history::Read(two).error.empty());

  const history::ReadResult other = history::Read("date,amount\n2026-12-24,5\n");
  EXPECT_TRUE(other.otherFormat);
  EXPECT_TRUE(other.hands.empty());
}

TEST(HandHistoryCheck, AHandEditedByHandIsCaught) {
  struct Edit {
    const char* from;
    const char* to;
    const char* problem;  // a part of what the checker says
  };
  const Edit edits[] = {
      {"Player 1 collected $600 from main pot", "Player 1 collected $700 from main pot", "is paid"},
      {"You collected $600 from side pot-1", "Player 2 collected $600 from side pot-1", "without the best hand"},
      {"You: calls $490", "You: calls $480", "where the call is"},
      {"[9h 8d 2c Jc] [4s]", "[9h 8d 2c Jc] [Qd]", "without the best hand"},
      {"Total pot $1200 Main", "Total pot $1300 Main", "total pot"},
      {"Seat 2: Player 1 ($200 in chips)", "Seat 2: Player 1 ($250 in chips)", "all-in"},
      {"Dealt to You [Ks Kd]", "Dealt to You [Ks 9h]", "comes twice"},
      {"Player 2: raises $300 to $500", "Player 2: raises $200 to $500", "disagree"},
  };
  for (const Edit& e : edits) {
    std::string text = SIDE_POT_HAND;
    const size_t at = text.find(e.from);
    ASSERT_NE(at, std::string::npos) << e.from;
    text.replace(at, std::string(e.from).size(), e.to);
    const history::ReadResult read = history::Read(text);
    ASSERT_EQ(read.hands.size(), 1u) << e.to << ": " << read.error;
    const history::CheckReport report = history::CheckHands(read.hands);
    EXPECT_EQ(report.badHand, 1) << e.to;
    EXPECT_NE(report.problem.find(e.problem), std::string::npos) << e.to << ": " << report.problem;
  }
}

TEST(HandHistoryCheck, TheJudgeRanksHandsItsOwnWay) {
  const auto v = [](std::vector<std::string> cards) { return history::JudgeBestHand(cards); };
  // The wheel is the lowest straight; a flush beats any straight; trips of
  // the full house decide before the pair.
  EXPECT_LT(v({"Ah", "2d", "3c", "4s", "5h", "9d", "Kc"}), v({"2h", "3d", "4c", "5s", "6h", "9d", "Kc"}));
  EXPECT_GT(v({"2h", "7h", "9h", "Jh", "Kh", "3d", "4c"}), v({"Th", "Jd", "Qc", "Ks", "Ah", "2d", "2c"}));
  EXPECT_GT(v({"3h", "3d", "3c", "2s", "2h", "9d", "Kc"}), v({"2h", "2d", "2c", "As", "Ah", "9d", "Kc"}));
  EXPECT_EQ(v({"Ah", "Kd", "9c", "7s", "5h", "3d", "2c"}), v({"Ad", "Kh", "9s", "7c", "5d", "4h", "2s"}));
  EXPECT_EQ(v({"Zz", "Kd", "9c", "7s", "5h"}), -1);
}

}  // namespace
}  // namespace lumi::test
