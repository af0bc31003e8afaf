#pragma once
// A hand of hand history written out by hand, as trackers read it.
#include <string>

namespace lumi::test {

// The hero on the button with 1000, seat 1 (small blind) with 200 and seat 2
// (big blind) with 500. She calls, both blinds go all in, she calls: seat 1's
// aces take the main pot of 600, her kings the side pot of 600 from seat 2's
// queens.
inline std::string sidePotHand(int number = 1) {
  return std::string(
      "PokerStars Hand #") + std::to_string(number) + ": Hold'em No Limit ($5/$10 USD) - 2026/12/24 12:00:00 UTC\n"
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
}

// Three hands in a row at one table, $1/$2. In the third, Cid has gone: the
// big blind moves on to seat 1, the small blind (due from seat 4) is dead
// and the button moves to seat 3, where the small blind was.
inline std::string threeHands() {
  return std::string(
      "PokerStars Hand #11: Hold'em No Limit ($1/$2 USD) - 2026/12/24 12:00:00 UTC\n"
      "Table 'Table 2' 6-max Seat #1 is the button\n"
      "Seat 1: You ($100 in chips)\n"
      "Seat 2: Ann ($100 in chips)\n"
      "Seat 3: Bob ($100 in chips)\n"
      "Seat 4: Cid ($100 in chips)\n"
      "Ann: posts small blind $1\n"
      "Bob: posts big blind $2\n"
      "*** HOLE CARDS ***\n"
      "Dealt to You [Ah Kd]\n"
      "Cid: folds\n"
      "You: folds\n"
      "Ann: folds\n"
      "Uncalled bet ($1) returned to Bob\n"
      "Bob collected $2 from pot\n"
      "*** SUMMARY ***\n"
      "Total pot $2 | Rake $0\n"
      "Seat 1: You (button) folded before Flop\n"
      "Seat 2: Ann (small blind) folded before Flop\n"
      "Seat 3: Bob (big blind) collected ($2)\n"
      "Seat 4: Cid folded before Flop\n"
      "\n\n"
      "PokerStars Hand #12: Hold'em No Limit ($1/$2 USD) - 2026/12/24 12:01:00 UTC\n"
      "Table 'Table 2' 6-max Seat #2 is the button\n"
      "Seat 1: You ($100 in chips)\n"
      "Seat 2: Ann ($99 in chips)\n"
      "Seat 3: Bob ($101 in chips)\n"
      "Seat 4: Cid ($100 in chips)\n"
      "Bob: posts small blind $1\n"
      "Cid: posts big blind $2\n"
      "*** HOLE CARDS ***\n"
      "Dealt to You [Qs Qc]\n"
      "You: raises $4 to $6\n"
      "Ann: folds\n"
      "Bob: folds\n"
      "Cid: calls $4\n"
      "*** FLOP *** [2c 7d 9h]\n"
      "Cid: checks\n"
      "You: bets $10\n"
      "Cid: folds\n"
      "Uncalled bet ($10) returned to You\n"
      "You collected $13 from pot\n"
      "*** SUMMARY ***\n"
      "Total pot $13 | Rake $0\n"
      "Board [2c 7d 9h]\n"
      "Seat 1: You collected ($13)\n"
      "Seat 2: Ann (button) folded before Flop\n"
      "Seat 3: Bob (small blind) folded before Flop\n"
      "Seat 4: Cid (big blind) folded on the Flop\n"
      "\n\n"
      "PokerStars Hand #13: Hold'em No Limit ($1/$2 USD) - 2026/12/24 12:02:00 UTC\n"
      "Table 'Table 2' 6-max Seat #3 is the button\n"
      "Seat 1: You ($107 in chips)\n"
      "Seat 2: Ann ($99 in chips)\n"
      "Seat 3: Bob ($100 in chips)\n"
      "You: posts big blind $2\n"
      "*** HOLE CARDS ***\n"
      "Dealt to You [5s 4s]\n"
      "Ann: raises $4 to $6\n"
      "Bob: folds\n"
      "You: folds\n"
      "Uncalled bet ($4) returned to Ann\n"
      "Ann collected $4 from pot\n"
      "*** SUMMARY ***\n"
      "Total pot $4 | Rake $0\n"
      "Seat 1: You (big blind) folded before Flop\n"
      "Seat 2: Ann collected ($4)\n"
      "Seat 3: Bob (button) folded before Flop\n"
      "\n\n");
}

}  // namespace lumi::test
