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

#include "util/LRU.h"

namespace lumi {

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

  static constexpr int32_t BEST_CACHE_CAPACITY = 100000;

  // Seven card codes packed one byte each, in the order hole 0, hole 1,
  // board 0..4: the same cards in another order make another key.
  struct KeyHash {
    size_t operator()(uint64_t key) const {
      return static_cast<size_t>((key ^ (key >> 29)) * 0x9E3779B97F4A7C15ULL >> 16);
    }
  };
  using BestCache = LRU<uint64_t, int32_t, KeyHash>;
  // Created by init, but findBestHandRank does not consult it: the
  // table-driven evaluation is cheaper than a look-up.
  static std::unique_ptr<BestCache> bestCache;

  // Creates bestCache (empty) and builds the evaluator's tables.
  static void init();

  // Five cards in ascending rank; equal ranks keep their input order.
  static std::array<int, 5> sort5Hand(const int* cards);
  static bool isFlushed(const int* cards);
  // cards sorted by rank; without includeFlush the suits are ignored.
  static int determineHandRank0(const int* sortedCards, bool includeFlush);
  static int determineHandRank(const int* cards);

  // The 21 five-card subsets: for i < j, every card but positions i and j.
  static std::array<std::array<int, 5>, 21> createPermutations(const int* sevenCards);
  static std::array<std::array<int, 5>, 21> createPermutations(const int* hole, const int* board);

  // Best of the 21 subsets, by evaluate7. All seven must be real cards.
  static int findBestHandRank(const int* hole, const int* board);
  // The subset loop itself, uncached: the reference the fast path is held to.
  static int bestHandRankBySubsets(const int* sevenCards);

  // Table-driven values, equal to the best five-card subset; no allocation.
  // Cards must be distinct real cards.
  static int evaluate7(const int* cards);
  // Five, six or seven cards.
  static int evaluate(const int* cards, int count);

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
