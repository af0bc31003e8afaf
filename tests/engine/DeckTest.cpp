/*
 * Pins down the card codes that the engine tests lean on, and the deck built from them. A code is
 * one more than the rank, times 16, plus the suit, with clubs 0, hearts 1, diamonds 2 and spades
 * 3, so the ace of spades is 15 * 16 + 3 = 243. Text goes in through encodeCard and comes back
 * through fullCardName, and 0 stands for no card. The deck tests compare the state of a seeded
 * Bits, which shows how many draws a step took.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/Bits.h"
#include "engine/Deck.h"
#include "engine/Game.h"

namespace lumi {
namespace {

TEST(Cards, TextForms) {
  struct Case {
    int code;
    const char* text;
  };
  // 68 is 4 * 16 + 4: a three with a suit number past spades, hence the question mark.
  for (const Case& c : {Case{0, "--"}, Case{243, "As"}, Case{176, "Tc"}, Case{48, "2c"}, Case{241, "Ah"},
                        Case{178, "Td"}, Case{68, "3?"}}) {
    EXPECT_EQ(Deck::fullCardName(c.code), c.text) << c.code;
  }
  EXPECT_EQ(Deck::encodeCard("Ah"), 241);
  EXPECT_EQ(Deck::encodeCard("td"), 178);
  EXPECT_EQ(Deck::encodeCard("as"), 243);
  EXPECT_EQ(Deck::encodeCard("AS"), 243);
  EXPECT_EQ(Deck::encodeCard(""), 0);
  EXPECT_EQ(Deck::encodeCard("Xx"), 0);
  // Every card's text form reads back as the same card.
  for (int code : Deck::deck0) EXPECT_EQ(Deck::encodeCard(Deck::fullCardName(code)), code);
  EXPECT_EQ(Deck::deck0.front(), 48);
  EXPECT_EQ(Deck::deck0[4], 64);
  EXPECT_EQ(Deck::deck0.back(), 243);
}

TEST(Cards, RankAndSuitNames) {
  EXPECT_EQ(Deck::returnCardRank(243), 14);
  EXPECT_EQ(Deck::returnSuit(243), 3);
  EXPECT_EQ(Deck::getRank('A'), 14);
  EXPECT_EQ(Deck::getRank('T'), 10);
  EXPECT_EQ(Deck::getRank('7'), 7);
  EXPECT_EQ(Deck::getSuitIndex('d'), 2);
  EXPECT_EQ(Deck::getSuitIndex('x'), -1);
  EXPECT_EQ(Deck::getSuitName(1), "h");
  EXPECT_EQ(Deck::getSuitName(7), "?");
  EXPECT_EQ(Deck::getCardNameFromRank(12), "Q");
  EXPECT_EQ(Deck::getCardNameFromRank(9), "9");
  EXPECT_EQ(Deck::longNameFromRank(11), "Jack");
  EXPECT_EQ(Deck::longNameFromRank(1), "1");
  EXPECT_EQ(Deck::pluralCardNameFromRank(6), "Sixes");
  EXPECT_EQ(Deck::pluralCardNameFromRank(15), "?");
}

TEST(Cards, StrictParsingForTools) {
  EXPECT_EQ(Deck::parseCard("As"), 243);
  EXPECT_EQ(Deck::parseCard("tD"), 178);
  // Either letter may come in either case, but the text must be exactly two characters, so a ten
  // is T and 10h fails.
  for (const char* bad : {"", "A", "Asx", "1s", "Ax", "Xs", "10h", "--"}) EXPECT_EQ(Deck::parseCard(bad), 0) << bad;
}

TEST(DeckTest, ShuffleAndReplayOrder) {
  Bits source;
  source.setSeed(3);
  Deck deck(source);
  std::set<int> distinct(deck.possibleCards.begin(), deck.possibleCards.end());
  EXPECT_EQ(distinct.size(), 52u);
  EXPECT_EQ(*distinct.begin(), 48);
  EXPECT_EQ(*distinct.rbegin(), 243);
  // A new deck draws exactly 52 times from its generator.
  Bits copy;
  copy.setSeed(3);
  for (int i = 0; i < 52; ++i) copy.random0();
  EXPECT_EQ(copy.nextRandom, source.nextRandom);

  deck.reset(false);
  const auto order = deck.possibleCards;
  // Taken after the first reset, so that the last check covers only the dealing and reset(true),
  // which must restore the order without drawing.
  const int64_t state = source.nextRandom;
  for (int i = 0; i < 17; ++i) deck.removeTopCard();
  deck.reset(true);
  EXPECT_EQ(deck.possibleCards, order);
  EXPECT_EQ(source.nextRandom, state);
}

TEST(DeckTest, RemovedCardsAreNeverDealt) {
  Bits source;
  source.setSeed(9);
  Deck deck(source);
  const int card = deck.possibleCards[10];
  deck.removeCard(card);
  EXPECT_FALSE(deck.cardIsPossible(card));
  // 0 is no card, so this must leave the other 51 alone.
  deck.removeCard(0);
  EXPECT_EQ(deck.possibleCards.size(), 51u);
  Deck copy(source);
  copy.copyDeck(deck);
  for (int i = 0; i < 25; ++i) EXPECT_NE(copy.pullRandomCard(), card);
  while (!deck.possibleCards.empty()) EXPECT_NE(deck.removeTopCard(), card);

  Deck single(source);
  single.possibleCards = {99};
  EXPECT_EQ(single.pullRandomCard(), 99);
  EXPECT_TRUE(single.possibleCards.empty());
}

}  // namespace
}  // namespace lumi
