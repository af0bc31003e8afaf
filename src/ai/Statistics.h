#pragma once
// The chance that a hand wins: from shipped tables before the flop
// ("hole_card_odds_1" to "_5", against 1 to 5 random hands), by Monte-Carlo
// simulation from the flop on, memoised by the exact cards. Ties are never
// wins. A second estimate deals the opponents from their remembered ranges.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "util/LRU.h"
#include "util/Message.h"

namespace lumi {

class Bits;
class Range;

class Statistics {
 public:
  // The chance of winning, and the second statistic: for a simulation the
  // average hand-category margin over the opponents beaten; for the tables
  // the value stored beside the chance.
  struct Odds {
    double win = 0;
    double second = 0;
    bool operator==(const Odds&) const = default;
  };

  static constexpr int NUM_PAIRS = 1326;
  static constexpr int MAX_TABLE_OPPONENTS = 5;
  static constexpr int32_t ODDS_CACHE_CAPACITY = 100000;
  static constexpr int RANGE_TRIALS = 1000;
  static constexpr const char* RESOURCE_PREFIX = "hole_card_odds_";

  // The seven card codes packed one byte each (hole 0, hole 1, board 0..4),
  // standing for the text key "c1_c2_b0_b1_b2_b3_b4": the same cards in
  // another order are another key, and trials and opponents are not in it.
  struct KeyHash {
    size_t operator()(uint64_t key) const {
      return static_cast<size_t>((key ^ (key >> 29)) * 0x9E3779B97F4A7C15ULL >> 16);
    }
  };
  using OddsCache = LRU<uint64_t, Odds, KeyHash>;

  using OddsTables = std::array<std::vector<std::optional<Odds>>, MAX_TABLE_OPPONENTS>;
  // Table k - 1 holds the odds against k opponents, by pair index (the
  // session's, loaded by Init).
  static const OddsTables& holeCardOdds();
  // The session's memo of simulated odds; null before Init or the first
  // simulation.
  static OddsCache* oddsCache();
  static bool initialized();

  // Once per session: the odds cache and the tables. Throws std::runtime_error when a table is missing or damaged.
  static void Init();
  static void loadHoleCardOdds();
  // Reads one table (1,326 records: pair index, win and second x 10,000).
  static std::vector<std::optional<Odds>> readHoleCardOdds(Message& message, const std::string& name);

  // Deck order position 4 * (rank - 2) + suit, deuce of clubs 0 .. ace of
  // spades 51.
  static int deckPosition(int card) { return 4 * ((card >> 4) - 3) + (card & 15); }
  // j * (103 - j) / 2 + (k - j - 1) for positions j < k: 0 .. 1,325. Throws
  // std::out_of_range for two equal cards or a code that is not a card.
  static int getPairIndex(int card1, int card2);

  static uint64_t cacheKey(const std::array<int, 2>& holeCards, const std::array<int, 5>& publicCards);

  // Before the flop the table value (numOpponents 1 to 5, else
  // std::invalid_argument); after it n simulated trials, cached.
  static Odds determineOdds(int n, const std::array<int, 2>& holeCards, const std::array<int, 5>& publicCards,
                            int numOpponents);
  // One uncached estimate, drawing from the table's generator (or source).
  static Odds determineOdds0(int n, const std::array<int, 2>& holeCards, const std::array<int, 5>& publicCards,
                             int numOpponents);
  static Odds determineOdds0(int n, const std::array<int, 2>& holeCards, const std::array<int, 5>& publicCards,
                             int numOpponents, Bits& source);
  // What a simulation counted, so that runs on several threads add up to
  // one estimate.
  struct OddsTally {
    int64_t trials = 0, wins = 0, beaten = 0, marginSum = 0;
    OddsTally& operator+=(const OddsTally& o) {
      trials += o.trials, wins += o.wins, beaten += o.beaten, marginSum += o.marginSum;
      return *this;
    }
    Odds odds() const;
  };
  static OddsTally simulateOdds(int n, const std::array<int, 2>& holeCards, const std::array<int, 5>& publicCards,
                                int numOpponents, Bits& source);
  // The chance of beating every opponent when each is dealt from its range
  // (with probability size / MEMORY_LIMIT), else at random; 1,000 trials.
  static double determineOddsWithRanges(const std::array<int, 2>& holeCards, const std::array<int, 5>& publicCards,
                                        const std::vector<Range*>& opponentRanges);

  // Back to the state before Init: no cached odds and no tables; the next
  // Init loads the tables again.
  static void Reset();
};

}  // namespace lumi
