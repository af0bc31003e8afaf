#pragma once
// The review screens over the real table: day files of hand history in the
// test's data folder, written out by hand.
#include <fstream>
#include <string>

#include "platform/DataFolder.h"
#include "review/HandList.h"
#include "table/TableFixture.h"

namespace lumi::test {

// The hero on the button with 1000, seat 2 (small blind) with 200 and seat 3
// (big blind) with 500. She calls, both blinds go all in, she calls: Player
// 1's aces take the main pot of 600, her kings the side pot of 600.
inline const char* const SIDE_POT_HAND =
    "PokerStars Hand #7: Hold'em No Limit ($5/$10 USD) - 2026/12/24 12:00:00 UTC\n"
    "Table 'Table 1' 6-max Seat #1 is the button\n"
    "Seat 1: You ($1000 in chips)\n"
    "Seat 2: Player 1 ($200 in chips)\n"
    "Seat 3: Player 2 ($500 in chips)\n"
    "Player 1: posts small blind $5\n"
    "Player 2: posts big blind $10\n"
    "*** HOLE CARDS ***\n"
    "Dealt to You [Ks Kd]\n"
    "You: calls $10\n"
    "Player 1: raises $190 to $200 and is all-in\n"
    "Player 2: raises $300 to $500 and is all-in\n"
    "You: calls $490\n"
    "*** FLOP *** [9h 8d 2c]\n"
    "*** TURN *** [9h 8d 2c] [Jc]\n"
    "*** RIVER *** [9h 8d 2c Jc] [4s]\n"
    "*** SHOW DOWN ***\n"
    "Player 1: shows [As Ah] (A Pair of Aces)\n"
    "Player 2: shows [Qs Qh] (A Pair of Queens)\n"
    "You: shows [Ks Kd] (A Pair of Kings)\n"
    "Player 1 collected $600 from main pot\n"
    "You collected $600 from side pot-1\n"
    "*** SUMMARY ***\n"
    "Total pot $1200 Main pot $600. Side pot-1 $600. | Rake $0\n"
    "Board [9h 8d 2c Jc 4s]\n"
    "Seat 1: You (button) showed [Ks Kd] and won ($600) with A Pair of Kings\n"
    "Seat 2: Player 1 (small blind) showed [As Ah] and won ($600) with A Pair of Aces\n"
    "Seat 3: Player 2 (big blind) showed [Qs Qh] and lost with A Pair of Queens\n"
    "\n\n";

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
  void writeDay(const std::string& day, const std::string& text) {
    const auto folder = review::HistoryFolder();
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / ("hands-" + day + ".txt"), std::ios::binary);
    out << text;
  }
};

}  // namespace lumi::test
