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

}  // namespace lumi::test
