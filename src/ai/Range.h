#pragma once
// Hand ranges: for each situation a player can be in when it acts (preflop:
// the action, its position among the players left, how many are left and the
// price; postflop: the street, the action, whether it acts last and the
// price), the hole cards that players who acted so were seen to hold. Loaded
// from "ranges_22m"; a range may learn new hands while the game runs.
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "util/Message.h"
#include "util/Pair.h"

namespace lumi {

class Deck;

class Range {
 public:
  // First card, second card.
  using HoleCards = Pair<int, int>;

  static constexpr int MEMORY_LIMIT = 100;
  static constexpr int RATIO_BUCKETS = 23;
  static constexpr int NUM_PREFLOP = 3450;
  static constexpr int NUM_POSTFLOP = 828;
  static constexpr const char* RESOURCE = "ranges_22m";

  Range() = default;
  explicit Range(int index) : rangeIndex(index) {}
  Range(const Range&) = delete;
  Range& operator=(const Range&) = delete;

  int rangeIndex = 0;
  // Oldest first.
  std::vector<HoleCards> seenHoleCards;

  // Nothing known about the player.
  static Range NO_RANGE;
  static std::vector<Range> preflopRanges;
  static std::vector<Range> postflopRanges;

  // Creates every record, then reads "ranges_22m" into them. Throws
  // std::runtime_error naming the resource when it is missing.
  static void init();
  // Reads the records that follow the 4-byte header; a short file leaves the
  // remaining records empty.
  static void read(Message& message);

  // r > 4: 22; r > 2: 21; else r to the nearest multiple of 0.05.
  static int rangeBucket(double callToPotRatio);
  static int preflopRangeIndex(int actionTaken, int preflopPositionInRemaining, int numPlayers, double callToPotRatio);
  static int postflopRangeIndex(int stage, int actionTaken, int isLate, double callToPotRatio);
  // The record at the index; arguments outside the table's ranges are
  // clamped to them, so a lookup never leaves the table.
  static Range& preflopRange(int actionTaken, int preflopPositionInRemaining, int numPlayers, double callToPotRatio);
  static Range& postflopRange(int stage, int actionTaken, int isLate, double callToPotRatio);

  // Appends the pair and forgets the oldest beyond MEMORY_LIMIT.
  void rememberHoleCards(HoleCards holeCards);
  // One remembered pair drawn uniformly (Bits::random), if both its cards are
  // still in the deck; none otherwise, or when the range is empty.
  std::optional<HoleCards> returnRandomPairInRange(const Deck& deck);
  size_t size() const;

 private:
  mutable std::mutex mutex_;
};

}  // namespace lumi
