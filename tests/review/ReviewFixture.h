#pragma once
// The review screens over the real table: day files of hand history in the
// test's data folder, written out by hand.
#include <fstream>
#include <string>

#include "platform/DataFolder.h"
#include "review/HandList.h"
#include "review/LastHandsScreen.h"
#include "review/StatisticsScreen.h"
#include "support/HandHistoryText.h"
#include "table/TableFixture.h"

namespace lumi::test {

// The side-pot hand as the seventh of the day.
inline const std::string SIDE_POT_HAND = sidePotHand(7);

// She raises, everyone folds: her raise above the big blind comes back.
inline std::string foldedHand(int number, const std::string& time = "2026/12/23 20:00:00") {
  return "PokerStars Hand #" + std::to_string(number) + ": Hold'em No Limit ($5/$10 USD) - " + time +
         " UTC\n"
         "Table 'Table 3' 6-max Seat #2 is the button\n"
         "Seat 1: You ($500 in chips)\n"
         "Seat 2: Max ($500 in chips)\n"
         "Seat 3: Rex ($500 in chips)\n"
         "Rex: posts small blind $5\n"
         "You: posts big blind $10\n"
         "*** HOLE CARDS ***\n"
         "Dealt to You [Th 9h]\n"
         "Max: raises $20 to $30\n"
         "Rex: folds\n"
         "You: folds\n"
         "Uncalled bet ($20) returned to Max\n"
         "Max collected $25 from pot\n"
         "*** SUMMARY ***\n"
         "Total pot $25 | Rake $0\n"
         "Seat 1: You (big blind) folded before Flop\n"
         "Seat 2: Max (button) collected ($25)\n"
         "Seat 3: Rex (small blind) folded before Flop\n"
         "\n\n";
}

// She raises, everyone folds: her raise comes back and the blinds are hers.
inline std::string stolenHand(int number, bool replay = false) {
  return "PokerStars Hand #" + std::to_string(number) + ": Hold'em No Limit ($5/$10 USD) - 2026/12/24 13:00:00 UTC\n" +
         (replay ? "Table 'Table 3 (replay)' 6-max Seat #1 is the button\n"
                 : "Table 'Table 3' 6-max Seat #1 is the button\n") +
         "Seat 1: You ($500 in chips)\n"
         "Seat 2: Max ($500 in chips)\n"
         "Seat 3: Rex ($500 in chips)\n"
         "Max: posts small blind $5\n"
         "Rex: posts big blind $10\n"
         "*** HOLE CARDS ***\n"
         "Dealt to You [Ac Qc]\n"
         "You: raises $20 to $30\n"
         "Max: folds\n"
         "Rex: folds\n"
         "Uncalled bet ($20) returned to You\n"
         "You collected $25 from pot\n"
         "*** SUMMARY ***\n"
         "Total pot $25 | Rake $0\n"
         "Seat 1: You (button) collected ($25)\n"
         "Seat 2: Max (small blind) folded before Flop\n"
         "Seat 3: Rex (big blind) folded before Flop\n"
         "\n\n";
}

class ReviewTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    review::LastHandsScreen::Register();
    review::StatisticsScreen::Register();
    review::LastHandsScreen::OfferAtTables();
  }
  void writeDay(const std::string& day, const std::string& text) {
    const auto folder = review::HistoryFolder();
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / ("hands-" + day + ".txt"), std::ios::binary);
    out << text;
  }
};

}  // namespace lumi::test
