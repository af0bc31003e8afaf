/*
 * Deals cards from a shuffled list and converts card codes to and from text. reset fills
 * possibleCards from the fixed deck0, shuffles it and keeps a copy in possibleCards0 for a later
 * replay; the remove and pull methods shrink possibleCards only. The text functions are static and
 * share one code layout, encodeCard going from text to code and fullCardName back.
 */
#include "engine/Deck.h"

#include <algorithm>
#include <cctype>

#include "engine/Bits.h"
#include "engine/Game.h"

namespace lumi {
namespace {

std::array<int, Deck::NUM_CARDS> makeDeck0() {
  std::array<int, Deck::NUM_CARDS> d{};
  // Four codes a rank: i = 0 gives 3 * 16 + 0 = 48, the two of clubs, and i = 51 gives 15 * 16 + 3
  // = 243, the ace of spades.
  for (int i = 0; i < Deck::NUM_CARDS; ++i) d[static_cast<size_t>(i)] = (i / 4 + 3) * 16 + (i % 4);
  return d;
}

const char* const LONG_NAMES[] = {"Two",  "Three", "Four", "Five",  "Six",  "Seven", "Eight",
                                  "Nine", "Ten",   "Jack", "Queen", "King", "Ace"};
const char* const PLURAL_NAMES[] = {"Twos",  "Threes", "Fours", "Fives",  "Sixes", "Sevens", "Eights",
                                    "Nines", "Tens",   "Jacks", "Queens", "Kings", "Aces"};

}  // namespace

const std::array<int, Deck::NUM_CARDS> Deck::deck0 = makeDeck0();

Deck::Deck() : Deck(Game::random()) {}

Deck::Deck(Bits& source) : source_(&source) {
  possibleCards.reserve(NUM_CARDS);
  possibleCards0.reserve(NUM_CARDS);
  // The first shuffle happens here, so possibleCards0 is filled before a caller can ask for the
  // last order.
  reset(false);
}

void Deck::reset(bool useLastShuffle) {
  possibleCards.clear();
  if (useLastShuffle) {
    possibleCards.assign(possibleCards0.begin(), possibleCards0.end());
    return;
  }
  // Starting from deck0 and not from the cards left makes the new order depend on the generator's
  // state alone.
  possibleCards.assign(deck0.begin(), deck0.end());
  PokerUtils::ShufflePseudoRandom(*source_, possibleCards);
  possibleCards0 = possibleCards;
}

// possibleCards0 is not copied: reset(true) afterwards brings back this deck's own last shuffle,
// not the other's.
void Deck::copyDeck(const Deck& other) { possibleCards = other.possibleCards; }

bool Deck::cardIsPossible(int card) const {
  return std::find(possibleCards.begin(), possibleCards.end(), card) != possibleCards.end();
}

void Deck::removeCard(int card) {
  if (card == 0) return;
  auto it = std::find(possibleCards.begin(), possibleCards.end(), card);
  // A card that was already dealt is ignored, so removing it twice is harmless.
  if (it != possibleCards.end()) possibleCards.erase(it);
}

int Deck::removeTopCard() {
  // The deck must hold a card, since front() on an empty vector is undefined. Erasing the first
  // entry keeps the order of the rest.
  const int card = possibleCards.front();
  possibleCards.erase(possibleCards.begin());
  return card;
}

int Deck::pullRandomCard() {
  // Needs at least one card too. The index comes from Bits::random, not from source_.
  const int index = Bits::random(static_cast<int>(possibleCards.size()) - 1);
  const int card = possibleCards[static_cast<size_t>(index)];
  possibleCards.erase(possibleCards.begin() + index);
  return card;
}

int Deck::getRank(char letter) {
  switch (letter) {
    case 'A':
      return 14;
    case 'K':
      return 13;
    case 'Q':
      return 12;
    case 'J':
      return 11;
    case 'T':
      return 10;
    default:
      // Meant for '2' to '9', where '7' - '0' gives 7; other characters are not checked.
      return letter - '0';
  }
}

int Deck::getSuitIndex(char letter) {
  switch (letter) {
    case 'c':
      return 0;
    case 'h':
      return 1;
    case 'd':
      return 2;
    case 's':
      return 3;
    default:
      return -1;
  }
}

std::string Deck::getSuitName(int suit) {
  switch (suit) {
    case 0:
      return "c";
    case 1:
      return "h";
    case 2:
      return "d";
    case 3:
      return "s";
    default:
      return "?";
  }
}

std::string Deck::getCardNameFromRank(int rank) {
  switch (rank) {
    case 10:
      return "T";
    case 11:
      return "J";
    case 12:
      return "Q";
    case 13:
      return "K";
    case 14:
      return "A";
    default:
      return std::string(1, static_cast<char>('0' + rank));
  }
}

std::string Deck::fullCardName(int code) {
  if (code == 0) return "--";
  const int suit = returnSuit(code);
  return getCardNameFromRank(returnCardRank(code)) + (suit >= 4 ? std::string("?") : getSuitName(suit));
}

int Deck::encodeCard(std::string_view text) {
  if (text.empty() || text.find('X') != std::string_view::npos) return 0;
  const char r = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  int rankPart;
  switch (r) {
    case 'A':
      rankPart = 240;
      break;
    case 'K':
      rankPart = 224;
      break;
    case 'Q':
      rankPart = 208;
      break;
    case 'J':
      rankPart = 192;
      break;
    case 'T':
      rankPart = 176;
      break;
    default:
      // '2' has the character code 50, so (50 - 47) * 16 = 48. That is rank plus one times 16, as
      // in the letter cases: the ace is 15 * 16 = 240.
      rankPart = (r - 47) * 16;
      break;
  }
  const char s = text.size() > 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(text[1]))) : '\0';
  // A suit getSuitIndex does not know adds -1 and slips into the rank below: "A" alone gives 239,
  // which reads as rank 13. parseCard tests the suit before it calls this.
  return rankPart + getSuitIndex(s);
}

std::string Deck::longNameFromRank(int rank) {
  if (rank >= 2 && rank <= 14) return LONG_NAMES[rank - 2];
  return std::string(1, static_cast<char>('0' + rank));
}

std::string Deck::pluralCardNameFromRank(int rank) {
  if (rank >= 2 && rank <= 14) return PLURAL_NAMES[rank - 2];
  return std::string(1, static_cast<char>('0' + rank));
}

int Deck::parseCard(std::string_view text) {
  if (text.size() != 2) return 0;
  const char r = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  const char s = static_cast<char>(std::tolower(static_cast<unsigned char>(text[1])));
  // '0' and '1' are not ranks, so a ten has to be typed with a T: "Td" gives 176 + 2 = 178.
  const bool rankOk = (r >= '2' && r <= '9') || r == 'T' || r == 'J' || r == 'Q' || r == 'K' || r == 'A';
  if (!rankOk || getSuitIndex(s) < 0) return 0;
  return encodeCard(text);
}

bool Deck::isCard(int code) {
  const int rank = returnCardRank(code);
  // The "no card" code 0 fails here, as its rank works out to -1.
  return rank >= 2 && rank <= 14 && returnSuit(code) < 4;
}

}  // namespace lumi
