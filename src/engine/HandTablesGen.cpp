// Writes the evaluator's tables as C++ source at build time, so the game
// starts with them ready in read-only data instead of building them on first
// use.
//
// Each card adds a 128-bit key (two 64-bit lanes). Lane 0: its rank's weight
// 5^(rank-2) in the low 32 bits (a card count per rank in base 5, unique for
// any hand of up to seven cards) and one to its suit's 4-bit counter in the
// high bits; the counters start at 3, so bit 3 of a counter is set exactly
// when that suit has five or more cards. Lane 1: the card's rank bit in its
// suit's 16-bit field, so the sum of the lanes holds each suit's rank mask.
//
// With a flush among five to seven cards no full house or four of a kind is
// possible, so the flush suit's mask alone decides the value (8192 entries).
// Otherwise the value depends only on the rank counts, looked up through a
// minimal-probe perfect hash of the base-5 key. The tests and "pokertool
// enumerate 7 --check" hold every entry to the five-card rules.
//
// Usage: hand_tables_gen OUTPUT.cpp
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int HIGH_CARD = 1 << 20, PAIR = 2 << 20, TWO_PAIR = 3 << 20, THREE_OF_A_KIND = 4 << 20,
              STRAIGHT = 5 << 20, FLUSH = 6 << 20, FULL_HOUSE = 7 << 20, FOUR_OF_A_KIND = 8 << 20,
              STRAIGHT_FLUSH = 9 << 20;

// Hash-and-displace: the top bucketBits of key * multiplier pick a
// displacement, the next slotBits a slot; slot + displacement is the entry.
struct RankTable {
  int bucketBits, slotBits;
  uint64_t multiplier = 0;
  std::vector<uint16_t> displacement;
  std::vector<int32_t> values;

  RankTable(int buckets, int slots)
      : bucketBits(buckets), slotBits(slots), displacement(size_t{1} << buckets), values(size_t{1} << slots) {}

  uint32_t slotMask() const { return (1u << slotBits) - 1; }
  uint32_t bucketOf(uint64_t h) const { return static_cast<uint32_t>(h >> (64 - bucketBits)); }
  uint32_t slotOf(uint64_t h) const { return static_cast<uint32_t>(h >> (64 - bucketBits - slotBits)) & slotMask(); }

  // The fullest buckets are placed first, each at the smallest displacement
  // whose slots are all free.
  bool build(const std::vector<std::pair<uint32_t, int32_t>>& entries, uint64_t mult) {
    multiplier = mult;
    std::fill(displacement.begin(), displacement.end(), 0);
    std::fill(values.begin(), values.end(), 0);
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
      for (uint32_t d = 0; d <= slotMask() && d <= 0xFFFF && !placed; ++d) {
        bool free = true;
        for (uint32_t slot : slots) {
          if (used[(slot + d) & slotMask()]) {
            free = false;
            break;
          }
        }
        if (!free) continue;
        for (size_t k = 0; k < slots.size(); ++k) {
          const uint32_t at = (slots[k] + d) & slotMask();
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
    // A fixed sequence of odd multipliers keeps the tables the same on every build.
    uint64_t mult = 0x9E3779B97F4A7C15ULL;
    for (int attempt = 0; attempt < 64; ++attempt) {
      if (build(entries, mult | 1)) return;
      mult = mult * 6364136223846793005ULL + 1442695040888963407ULL;
    }
    throw std::logic_error("no perfect hash found");
  }
};

uint32_t rankWeight(int rank) {
  uint32_t w = 1;
  for (int r = 2; r < rank; ++r) w *= 5;
  return w;
}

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

int flushValue(uint32_t mask) {
  if (const int high = straightHigh(mask)) return STRAIGHT_FLUSH + (high << 16);
  return FLUSH + topRanks(mask, 5);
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
  if (quads != 0) return FOUR_OF_A_KIND + (quads << 16) + (topRanks(without({quads}), 1) << 12);
  if (trips != 0 && (secondTrips != 0 || numPairs > 0)) {
    const int pair = std::max(secondTrips, pairs[0]);
    return FULL_HOUSE + (trips << 16) + (pair << 12);
  }
  if (const int high = straightHigh(present)) return STRAIGHT + (high << 16);
  if (trips != 0) return THREE_OF_A_KIND + (trips << 8) + topRanks(without({trips}), 2);
  if (numPairs >= 2) return TWO_PAIR + (pairs[0] << 8) + (pairs[1] << 4) + topRanks(without({pairs[0], pairs[1]}), 1);
  if (numPairs == 1) return PAIR + (pairs[0] << 12) + topRanks(without({pairs[0]}), 3);
  return HIGH_CARD + topRanks(present, 5);
}

template <typename T>
void writeArray(FILE* out, const char* decl, const std::vector<T>& values) {
  std::fprintf(out, "%s = {", decl);
  for (size_t i = 0; i < values.size(); ++i) {
    std::fprintf(out, "%s%lld,", i % 16 == 0 ? "\n" : "", static_cast<long long>(values[i]));
  }
  std::fprintf(out, "\n};\n");
}

void writeRankTable(FILE* out, const char* name, const RankTable& t) {
  std::fprintf(out, "alignas(64) const RankTable<%d, %d> %s = {%lluULL, {", t.bucketBits, t.slotBits, name,
               static_cast<unsigned long long>(t.multiplier));
  for (size_t i = 0; i < t.displacement.size(); ++i) std::fprintf(out, "%s%u,", i % 16 == 0 ? "\n" : "", t.displacement[i]);
  std::fprintf(out, "}, {");
  for (size_t i = 0; i < t.values.size(); ++i) std::fprintf(out, "%s%d,", i % 16 == 0 ? "\n" : "", t.values[i]);
  std::fprintf(out, "}};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hand_tables_gen OUTPUT.cpp\n");
    return 2;
  }
  std::vector<int32_t> flush(8192, 0);
  for (uint32_t mask = 0; mask < 8192; ++mask) {
    const int bits = __builtin_popcount(mask);
    if (bits >= 5 && bits <= 7) flush[mask] = flushValue(mask);
  }
  // Rank patterns: counts 0..4 per rank summing to 7 in one table, to 5 or 6
  // in the other.
  std::vector<std::pair<uint32_t, int32_t>> sevenEntries, fewerEntries;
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
      (total == 7 ? sevenEntries : fewerEntries).emplace_back(key, rankPatternValue(byRank));
      return;
    }
    for (int c = 0; c <= std::min(4, remaining); ++c) {
      counts[rankIndex] = c;
      self(self, rankIndex + 1, remaining - c, total + c);
    }
    counts[rankIndex] = 0;
  };
  visit(visit, 0, 7, 0);
  auto seven = std::make_unique<RankTable>(13, 16);  // 49205 patterns of seven cards
  auto fewer = std::make_unique<RankTable>(12, 15);  // 6175 of five cards and 18395 of six
  try {
    seven->buildOrThrow(sevenEntries);
    fewer->buildOrThrow(fewerEntries);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "hand_tables_gen: %s\n", e.what());
    return 1;
  }

  const std::string path = argv[1];
  const std::string partial = path + ".part";
  FILE* out = std::fopen(partial.c_str(), "w");
  if (!out) {
    std::perror(partial.c_str());
    return 1;
  }
  std::fprintf(out, "// Made by hand_tables_gen at build time.\n#include \"engine/HandRanking.h\"\n\n");
  std::fprintf(out, "namespace lumi::hand_tables {\n\n");
  std::fprintf(out, "alignas(64) const HandKey cards[256] = {");
  for (int code = 0; code < 256; ++code) {
    const int rank = (code >> 4) - 1, suit = code & 15;
    uint64_t key = 0, mask = 0;
    if (rank >= 2 && rank <= 14 && suit < 4) {
      key = rankWeight(rank) + (1ULL << (32 + 4 * suit));
      mask = 1ULL << (16 * suit + rank - 2);
    }
    std::fprintf(out, "%s{%lluULL, %lluULL},", code % 4 == 0 ? "\n" : " ", static_cast<unsigned long long>(key),
                 static_cast<unsigned long long>(mask));
  }
  std::fprintf(out, "\n};\n\n");
  writeArray(out, "alignas(64) const int32_t flush[8192]", flush);
  std::fprintf(out, "\n");
  writeRankTable(out, "seven", *seven);
  writeRankTable(out, "fewer", *fewer);
  std::fprintf(out, "\n}  // namespace lumi::hand_tables\n");
  if (std::fclose(out) != 0 || std::rename(partial.c_str(), path.c_str()) != 0) {
    std::perror(path.c_str());
    return 1;
  }
  return 0;
}
