// The table-driven evaluator behind HandRanking::evaluate7, findBestHandRank
// and evaluate.
//
// Each card adds a 64-bit key: its rank's weight 5^(rank-2) in the low 32 bits
// (a card count per rank in base 5, unique for any hand of up to seven cards)
// and one to its suit's 4-bit counter in the high bits. The counters start at
// 3, so bit 3 of a counter is set exactly when that suit has five or more
// cards. A per-suit rank mask, OR-ed together, gives the flush cards.
//
// With a flush among five to seven cards no full house or four of a kind is
// possible, so the flush suit's mask alone decides the value (8192-entry
// table). Otherwise the value depends only on the rank counts, looked up
// through a minimal-probe perfect hash of the base-5 key built at start-up.
// The tests and "pokertool enumerate 7 --check" hold every entry to the
// five-card rules (the best of the 21 subsets).
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "engine/HandRanking.h"

namespace lumi {
namespace {

constexpr uint64_t SUIT_BASE = 0x3333ULL << 32;
constexpr uint32_t FLUSH_BITS = 0x8888;

// Perfect hash of a rank key: the top BUCKET_BITS of key * multiplier pick a
// displacement, the next SLOT_BITS a slot; slot + displacement is the entry.
// Perfect hash of a rank key: the top BUCKET_BITS of key * multiplier pick a
// displacement, the next SLOT_BITS a slot; slot + displacement is the entry.
template <int BUCKET_BITS, int SLOT_BITS>
struct RankTable {
  static constexpr uint32_t SLOT_MASK = (1u << SLOT_BITS) - 1;
  uint64_t multiplier;
  std::array<uint16_t, size_t{1} << BUCKET_BITS> displacement;
  std::array<int32_t, size_t{1} << SLOT_BITS> values;

  static uint32_t bucketOf(uint64_t h) { return static_cast<uint32_t>(h >> (64 - BUCKET_BITS)); }
  static uint32_t slotOf(uint64_t h) { return static_cast<uint32_t>(h >> (64 - BUCKET_BITS - SLOT_BITS)) & SLOT_MASK; }

  int32_t lookup(uint32_t key) const {
    const uint64_t h = static_cast<uint64_t>(key) * multiplier;
    return values[(slotOf(h) + displacement[bucketOf(h)]) & SLOT_MASK];
  }

  // Greedy hash-and-displace: the fullest buckets are placed first, each at the
  // smallest displacement whose slots are all free.
  bool build(const std::vector<std::pair<uint32_t, int32_t>>& entries, uint64_t mult) {
    multiplier = mult;
    displacement.fill(0);
    std::vector<std::vector<uint32_t>> buckets(displacement.size());
    for (uint32_t i = 0; i < entries.size(); ++i) buckets[bucketOf(entries[i].first * mult)].push_back(i);
    std::vector<uint32_t> order(buckets.size());
    for (uint32_t b = 0; b < order.size(); ++b) order[b] = b;
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return buckets[a].size() > buckets[b].size(); });
    std::vector<uint8_t> used(values.size(), 0);
    std::vector<uint32_t> slots, sorted;
    for (uint32_t b : order) {
      const auto& members = buckets[b];
      if (members.empty()) break;
      slots.clear();
      for (uint32_t i : members) slots.push_back(slotOf(entries[i].first * mult));
      sorted = slots;
      std::sort(sorted.begin(), sorted.end());
      if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return false;
      bool placed = false;
      for (uint32_t d = 0; d <= SLOT_MASK && d <= 0xFFFF && !placed; ++d) {
        bool free = true;
        for (uint32_t slot : slots) {
          if (used[(slot + d) & SLOT_MASK]) {
            free = false;
            break;
          }
        }
        if (!free) continue;
        for (size_t k = 0; k < slots.size(); ++k) {
          const uint32_t at = (slots[k] + d) & SLOT_MASK;
          used[at] = 1;
          values[at] = entries[members[k]].second;
        }
        displacement[b] = static_cast<uint16_t>(d);
        placed = true;
      }
      if (!placed) return false;
    }
    return true;
  }

  void buildOrThrow(const std::vector<std::pair<uint32_t, int32_t>>& entries) {
    // A fixed sequence of odd multipliers keeps the tables the same on every run.
    uint64_t mult = 0x9E3779B97F4A7C15ULL;
    for (int attempt = 0; attempt < 64; ++attempt) {
      if (build(entries, mult | 1)) return;
      mult = mult * 6364136223846793005ULL + 1442695040888963407ULL;
    }
    throw std::logic_error("hand evaluator: no perfect hash found");
  }
};

// Key and mask side by side, so one vector add combines both: distinct cards
// never share a mask bit, so adding the masks is the same as OR-ing them.
using CardEntry = uint64_t __attribute__((vector_size(16)));
constexpr CardEntry EMPTY_HAND = {SUIT_BASE, 0};

uint32_t rankWeight(int rank) {
  uint32_t w = 1;
  for (int r = 2; r < rank; ++r) w *= 5;
  return w;
}

int code(int rank, int suit) { return (rank + 1) * 16 + suit; }

// The highest straight in a 13-bit rank mask (bit r - 2 for rank r), or 0.
int straightHigh(uint32_t mask) {
  for (int high = 14; high >= 6; --high) {
    const uint32_t run = 0x1Fu << (high - 6);
    if ((mask & run) == run) return high;
  }
  constexpr uint32_t WHEEL = 0x100Fu;  // A, 2, 3, 4, 5
  return (mask & WHEEL) == WHEEL ? 5 : 0;
}

// Up to n ranks present in mask, highest first, as consecutive 4-bit fields.
int topRanks(uint32_t mask, int n) {
  int fields = 0;
  for (int r = 14; r >= 2 && n > 0; --r) {
    if (mask & (1u << (r - 2))) {
      fields = fields * 16 + r;
      --n;
    }
  }
  return fields;
}

// The best five of suited cards given by their rank mask (five to seven bits).
int flushValue(uint32_t mask) {
  if (const int high = straightHigh(mask)) return HandRanking::STRAIGHT_FLUSH + (high << 16);
  return HandRanking::FLUSH + topRanks(mask, 5);
}

// The best five of five to seven cards without a flush, from their rank counts
// (counts[r] for r = 2..14), following the order of the five-card rules.
int rankPatternValue(const int* counts) {
  uint32_t present = 0;
  int quads = 0, trips = 0, secondTrips = 0, pairs[3] = {}, numPairs = 0;
  for (int r = 14; r >= 2; --r) {
    const int c = counts[r];
    if (c > 0) present |= 1u << (r - 2);
    if (c == 4) {
      quads = r;
    } else if (c == 3) {
      (trips == 0 ? trips : secondTrips) = r;
    } else if (c == 2 && numPairs < 3) {
      pairs[numPairs++] = r;
    }
  }
  auto without = [present](std::initializer_list<int> ranks) {
    uint32_t m = present;
    for (int r : ranks) m &= ~(1u << (r - 2));
    return m;
  };
  if (quads != 0) return HandRanking::FOUR_OF_A_KIND + (quads << 16) + (topRanks(without({quads}), 1) << 12);
  if (trips != 0 && (secondTrips != 0 || numPairs > 0)) {
    const int pair = std::max(secondTrips, pairs[0]);
    return HandRanking::FULL_HOUSE + (trips << 16) + (pair << 12);
  }
  if (const int high = straightHigh(present)) return HandRanking::STRAIGHT + (high << 16);
  if (trips != 0) return HandRanking::THREE_OF_A_KIND + (trips << 8) + topRanks(without({trips}), 2);
  if (numPairs >= 2) {
    return HandRanking::TWO_PAIR + (pairs[0] << 8) + (pairs[1] << 4) + topRanks(without({pairs[0], pairs[1]}), 1);
  }
  if (numPairs == 1) return HandRanking::PAIR + (pairs[0] << 12) + topRanks(without({pairs[0]}), 3);
  return HandRanking::HIGH_CARD + topRanks(present, 5);
}

// In static storage, so the hot path addresses them directly.
struct Tables {
  alignas(64) std::array<CardEntry, 256> cards;
  std::array<int32_t, 8192> flush;
  RankTable<13, 16> seven;  // 49205 rank patterns of seven cards
  RankTable<12, 15> fewer;  // 6175 of five cards and 18395 of six

  void build() {
    for (int rank = 2; rank <= 14; ++rank) {
      for (int suit = 0; suit < 4; ++suit) {
        cards[static_cast<size_t>(code(rank, suit))] =
            CardEntry{rankWeight(rank) + (1ULL << (32 + 4 * suit)), 1ULL << (16 * suit + rank - 2)};
      }
    }
    // Flush masks: the best five of the suited cards, straight flushes included.
    for (uint32_t mask = 0; mask < 8192; ++mask) {
      const int bits = __builtin_popcount(mask);
      if (bits >= 5 && bits <= 7) flush[mask] = flushValue(mask);
    }
    // Rank patterns: counts 0..4 per rank summing to 7 in one table, to 5
    // or 6 in the other.
    std::vector<std::pair<uint32_t, int32_t>> sevenEntries, fewerEntries;
    sevenEntries.reserve(49205);
    fewerEntries.reserve(24570);
    int counts[13] = {};
    auto visit = [&](auto&& self, int rankIndex, int remaining, int total) -> void {
      if (rankIndex == 13) {
        if (total < 5) return;
        int byRank[15] = {};
        uint32_t key = 0;
        for (int r = 0; r < 13; ++r) {
          byRank[r + 2] = counts[r];
          key += static_cast<uint32_t>(counts[r]) * rankWeight(r + 2);
        }
        const int value = rankPatternValue(byRank);
        (total == 7 ? sevenEntries : fewerEntries).emplace_back(key, value);
        return;
      }
      for (int c = 0; c <= std::min(4, remaining); ++c) {
        counts[rankIndex] = c;
        self(self, rankIndex + 1, remaining - c, total + c);
      }
      counts[rankIndex] = 0;
    };
    visit(visit, 0, 7, 0);
    seven.buildOrThrow(sevenEntries);
    fewer.buildOrThrow(fewerEntries);
  }
};

Tables tablesStorage;
std::atomic<bool> tablesReady{false};
std::once_flag tablesOnce;

[[gnu::noinline, gnu::cold]] void buildTables() {
  std::call_once(tablesOnce, [] {
    tablesStorage.build();
    tablesReady.store(true, std::memory_order_release);
  });
}

inline const Tables& tables() {
  if (!tablesReady.load(std::memory_order_acquire)) [[unlikely]]
    buildTables();
  return tablesStorage;
}

inline int finish(const Tables& t, uint64_t key, uint64_t mask, bool seven) {
  const auto suitBits = static_cast<uint32_t>(key >> 32) & FLUSH_BITS;
  if (suitBits != 0) {
    const int suit = __builtin_ctz(suitBits) >> 2;
    return t.flush[(mask >> (16 * suit)) & 0x1FFF];
  }
  const auto rankKey = static_cast<uint32_t>(key);
  return seven ? t.seven.lookup(rankKey) : t.fewer.lookup(rankKey);
}

inline int valueOfSeven(int c0, int c1, int c2, int c3, int c4, int c5, int c6) {
  const Tables& t = tables();
  const auto& k = t.cards;
  // Summed as a tree: the adds need not wait on each other.
  const CardEntry hand = ((EMPTY_HAND + k[c0 & 0xFF]) + (k[c1 & 0xFF] + k[c2 & 0xFF])) +
                         ((k[c3 & 0xFF] + k[c4 & 0xFF]) + (k[c5 & 0xFF] + k[c6 & 0xFF]));
  return finish(t, hand[0], hand[1], true);
}

}  // namespace

int HandRanking::evaluate7(const int* c) { return valueOfSeven(c[0], c[1], c[2], c[3], c[4], c[5], c[6]); }

// Beside evaluate7 so that it is the same code, not a call to it. bestCache
// is not consulted: a look-up costs more than the evaluation, even when it
// hits (bench_engine, BM_Showdown*).
int HandRanking::findBestHandRank(const int* hole, const int* board) {
  return valueOfSeven(hole[0], hole[1], board[0], board[1], board[2], board[3], board[4]);
}

int HandRanking::evaluate(const int* c, int count) {
  if (count == 7) return evaluate7(c);
  if (count < 5 || count > 7) throw std::invalid_argument("evaluate needs five to seven cards");
  const Tables& t = tables();
  CardEntry hand = EMPTY_HAND;
  for (int i = 0; i < count; ++i) hand += t.cards[c[i] & 0xFF];
  return finish(t, hand[0], hand[1], false);
}

}  // namespace lumi
