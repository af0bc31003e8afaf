#pragma once
// Hand values: category in bits 20..23 and up to five 4-bit rank fields below
// it, so a larger value is a better hand and equal values tie. Five cards are
// valued by the rules below (determineHandRank); seven cards by the best of
// their 21 five-card subsets, which the table-driven evaluate7 computes
// without building the subsets.
#include <array>
#include <cstdint>
#include <memory>
#include <string>


namespace lumi {

// A hand as the sum of its cards' keys (see HandTablesGen.cpp): lane 0 the
// rank counts in base 5 and the suit counters, lane 1 each suit's rank mask.
// Distinct cards never share a mask bit, so adding is the same as OR-ing.
using HandKey = uint64_t __attribute__((vector_size(16)));

namespace hand_tables {

// Rank keys are below 2^25 and distinct for every way of holding up to seven
// cards; a row-displacement table places each row of 2^ROW_BITS keys so that
// no two keys share an entry.
constexpr int ROW_BITS = 11;

// Made at build time (hand_tables_gen): ready before the first hand.
extern const HandKey cards[256];  // by card code; zero for codes that are no card
extern const int32_t flush[8192];
extern const int32_t sevenOffsets[], sevenValues[];  // the 49205 rank patterns of seven cards
extern const uint32_t sevenSlots;                    // entries of sevenValues
extern const int32_t fewerOffsets[], fewerValues[];  // 6175 of five cards and 18395 of six

inline int32_t lookup(const int32_t* offsets, const int32_t* values, uint32_t key) {
  return values[key + static_cast<uint32_t>(offsets[key >> ROW_BITS])];
}

}  // namespace hand_tables

class HandRanking {
 public:
  static constexpr int HIGH_CARD = 1 << 20;
  static constexpr int PAIR = 2 << 20;
  static constexpr int TWO_PAIR = 3 << 20;
  static constexpr int THREE_OF_A_KIND = 4 << 20;
  static constexpr int STRAIGHT = 5 << 20;
  static constexpr int FLUSH = 6 << 20;
  static constexpr int FULL_HOUSE = 7 << 20;
  static constexpr int FOUR_OF_A_KIND = 8 << 20;
  static constexpr int STRAIGHT_FLUSH = 9 << 20;

  // Five cards in ascending rank; equal ranks keep their input order.
  static std::array<int, 5> sort5Hand(const int* cards);
  static bool isFlushed(const int* cards);
  // cards sorted by rank; without includeFlush the suits are ignored.
  static int determineHandRank0(const int* sortedCards, bool includeFlush);
  static int determineHandRank(const int* cards);

  // The 21 five-card subsets: for i < j, every card but positions i and j.
  static std::array<std::array<int, 5>, 21> createPermutations(const int* sevenCards);
  static std::array<std::array<int, 5>, 21> createPermutations(const int* hole, const int* board);

  // Best of the 21 subsets, by the tables. All seven must be real cards.
  // Nothing is cached: a look-up costs more than the evaluation, even when
  // it hits (bench_engine, BM_Showdown*).
  static int findBestHandRank(const int* hole, const int* board) {
    return evaluate7(boardKey(board) + cardKey(hole[0]) + cardKey(hole[1]));
  }
  // The five board cards with EMPTY_HAND, for evaluate7(board + hole cards).
  static HandKey boardKey(const int* board) {
    const auto& k = hand_tables::cards;
    return (EMPTY_HAND + k[board[0] & 0xFF]) + (k[board[1] & 0xFF] + k[board[2] & 0xFF]) +
           (k[board[3] & 0xFF] + k[board[4] & 0xFF]);
  }
  // The subset loop itself, uncached: the reference the fast path is held to.
  static int bestHandRankBySubsets(const int* sevenCards);

  // Table-driven values, equal to the best five-card subset; no allocation.
  // Cards must be distinct real cards.
  static int evaluate7(const int* c) {
    const auto& k = hand_tables::cards;
    // Summed as a tree: the adds need not wait on each other.
    const HandKey hand = ((EMPTY_HAND + k[c[0] & 0xFF]) + (k[c[1] & 0xFF] + k[c[2] & 0xFF])) +
                         ((k[c[3] & 0xFF] + k[c[4] & 0xFF]) + (k[c[5] & 0xFF] + k[c[6] & 0xFF]));
    return evaluate7(hand);
  }
  // Five, six or seven cards.
  static int evaluate(const int* cards, int count);

  // Hands built a card at a time: a shared board is added once, and each
  // player's hole cards on top of it. EMPTY_HAND starts every hand once.
  static constexpr HandKey EMPTY_HAND = {0x3333ULL << 32, 0};
  static HandKey cardKey(int card) { return hand_tables::cards[card & 0xFF]; }
  static HandKey handKey(const int* cards, int count) {
    HandKey hand = EMPTY_HAND;
    for (int i = 0; i < count; ++i) hand += cardKey(cards[i]);
    return hand;
  }
  // The value of a hand of exactly seven cards.
  static int evaluate7(HandKey hand) {
    if ((hand[0] & FLUSHED) != 0) [[unlikely]]
      return hand_tables::flush[flushSlot(hand)];
    return hand_tables::sevenValues[rankSlot(static_cast<uint32_t>(hand[0]))];
  }
  // The two steps of evaluate7, for callers that walk many hands and know
  // which step applies. A suit's counter starts at 3, so bit 3 of its nibble
  // is set from the fifth card of that suit on.
  static constexpr uint64_t FLUSHED = 0x8888ULL << 32;
  // Seven cards with no flush: the entry of sevenValues for their rank part
  // (the low half of lane 0).
  static uint32_t rankSlot(uint32_t rankKey) {
    return rankKey + static_cast<uint32_t>(hand_tables::sevenOffsets[rankKey >> hand_tables::ROW_BITS]);
  }
  // Seven cards with a flush: the entry of flush for that suit's ranks.
  // The suit is found from the flush bits shifted down to one per nibble,
  // not from the masked word the caller tested: the test then stays a plain
  // test, one instruction fewer on the path every hand without a flush takes.
  static uint32_t flushSlot(HandKey hand) {
    const unsigned suit = static_cast<unsigned>(__builtin_ctzll(hand[0] >> 35 & 0x1111)) >> 2;
    return static_cast<uint32_t>(hand[1] >> (16 * suit)) & 0x1FFF;
  }
  // Five cards none of whose suits holds three: no two more cards can make
  // a flush with them.
  static bool noFlushPossible(HandKey fiveCards) {
    return (((fiveCards[0] >> 32) + 0x2222) & 0x8888) == 0;
  }
  // Five or six cards.
  static int evaluateFewer(HandKey hand) {
    if ((hand[0] & FLUSHED) != 0) return hand_tables::flush[flushSlot(hand)];
    return hand_tables::lookup(hand_tables::fewerOffsets, hand_tables::fewerValues, static_cast<uint32_t>(hand[0]));
  }

  static int getRankValue(int value) { return (value >> 20) & 15; }
  // "" for a value with no category.
  static std::string getRankName(int value);
  static std::string KickerString(int winnerValue, int runnerUpValue);
  static std::string cardNameInRank(int value, int field);
  static std::string pluralNameInRank(int value, int field);

  // The category names used by reports ("Straight Flush", ... "High Card").
  static const char* categoryName(int category);
};

}  // namespace lumi
