#pragma once
// Cards are small integers: (rank + 1) * 16 + suit, rank 2..14 (ace 14), suit
// 0 clubs, 1 hearts, 2 diamonds, 3 spades; 0 is "no card". A Deck holds the
// cards not yet dealt, top card first, and remembers its last shuffle so a
// replayed hand deals the same cards again.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace lumi {

class Bits;

class Deck {
 public:
  static constexpr int NUM_CARDS = 52;
  // Ranks ascending, suits 0..3 within a rank: 48, 49, 50, 51, 64, ... 243.
  static const std::array<int, NUM_CARDS> deck0;

  // Shuffles with the table's generator (Game::random()): a new deck costs
  // 52 draws of it.
  Deck();
  // Shuffles with the given generator instead; it must outlive the deck.
  explicit Deck(Bits& source);

  std::vector<int> possibleCards;
  std::vector<int> possibleCards0;

  // A new shuffle of all 52 cards, or with useLastShuffle the previous order
  // again without drawing.
  void reset(bool useLastShuffle);
  void copyDeck(const Deck& other);
  bool cardIsPossible(int card) const;
  void removeCard(int card);
  int removeTopCard();
  // A uniform position drawn from Bits::random (the session's generator).
  int pullRandomCard();

  // Operations on card codes.
  static int returnCardRank(int code) { return (code >> 4) - 1; }
  static int returnSuit(int code) { return code & 15; }
  static int getRank(char letter);
  static int getSuitIndex(char letter);
  static std::string getSuitName(int suit);
  static std::string getCardNameFromRank(int rank);
  static std::string fullCardName(int code);
  // The code of a text form; 0 for "" or a text containing 'X'. Expects a
  // valid form: use parseCard for text from outside.
  static int encodeCard(std::string_view text);
  static std::string longNameFromRank(int rank);
  static std::string pluralCardNameFromRank(int rank);

  // Strict reading of a card typed by a person ("As", "td", "9C"): the code,
  // or 0 when the text is not exactly a rank letter and a suit letter.
  static int parseCard(std::string_view text);
  static bool isCard(int code);

 private:
  Bits* source_;
};

}  // namespace lumi
