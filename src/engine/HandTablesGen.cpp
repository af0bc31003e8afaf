// Writes the evaluator's tables as C++ source at build time, so the game
// starts with them ready in read-only data instead of building them on first
// use.
//
// Each card adds a 128-bit key (two 64-bit lanes). Lane 0: its rank's
// weight in the low 32 bits and one to its suit's 4-bit counter in the high
// bits; the counters start at 3, so bit 3 of a counter is set exactly when
// that suit has five or more cards. Lane 1: the card's rank bit in its suit's
// 16-bit field, so the sum of the lanes holds each suit's rank mask.
//
// The rank weights are the smallest, rank by rank, for which every way of
// holding up to seven cards (at most four of a rank) sums to its own key; the
// keys stay below 2^25, so a row-displacement table finds each one with a
// shift and two loads: value = values[key + offsets[key >> ROW_BITS]].
//
// With a flush among five to seven cards no full house or four of a kind is
// possible, so the flush suit's mask alone decides the value (8192 entries).
// Otherwise the value depends only on the rank counts. The tests and
// "pokertool enumerate 7 --check" hold every entry to the five-card rules.
//
// Usage: hand_tables_gen OUTPUT.cpp
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr int HIGH_CARD = 1 << 20, PAIR = 2 << 20, TWO_PAIR = 3 << 20, THREE_OF_A_KIND = 4 << 20,
              STRAIGHT = 5 << 20, FLUSH = 6 << 20, FULL_HOUSE = 7 << 20, FOUR_OF_A_KIND = 8 << 20,
              STRAIGHT_FLUSH = 9 << 20;

// Smallest weights, found rank by rank, for which all rank counts of up to
// seven cards have distinct sums; checked again below.
constexpr uint32_t RANK_WEIGHTS[13] = {1,      5,       24,     112,     521,     2247,   9244,
                                       30823, 103066, 250154, 667453, 1526359, 3453520};
constexpr int ROW_BITS = 11;

uint32_t rankWeight(int rank) { return RANK_WEIGHTS[rank - 2]; }

// Rows of 2^ROW_BITS keys, each placed at the first offset where its keys
// land on free entries. The rows the most hands reach go first: packed
// closest together, the entries random hands read share fewer cache lines
// (bench_engine, BM_Evaluate7PrebuiltKeys, about 10% faster than placing the
// fullest rows first). hands[i] is how many hands have the pattern of
// entries[i].
struct RowTable {
  std::vector<int32_t> offsets;
  std::vector<int32_t> values;

  void build(const std::vector<std::pair<uint32_t, int32_t>>& entries, const std::vector<double>& hands) {
    uint32_t maxKey = 0;
    for (const auto& e : entries) maxKey = std::max(maxKey, e.first);
    const size_t rows = (maxKey >> ROW_BITS) + 1;
    std::vector<std::vector<std::pair<uint32_t, int32_t>>> byRow(rows);
    std::vector<double> rowHands(rows, 0);
    for (size_t i = 0; i < entries.size(); ++i) rowHands[entries[i].first >> ROW_BITS] += hands[i];
    for (const auto& e : entries) byRow[e.first >> ROW_BITS].push_back({e.first & ((1u << ROW_BITS) - 1), e.second});
    std::vector<size_t> order(rows);
    for (size_t r = 0; r < rows; ++r) order[r] = r;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rowHands[a] > rowHands[b]; });
    offsets.assign(rows, 0);
    std::vector<uint8_t> used;
    size_t firstFree = 0;
    for (size_t r : order) {
      const auto& row = byRow[r];
      if (row.empty()) continue;
      while (firstFree < used.size() && used[firstFree]) ++firstFree;
      // The row's lowest column must land on a free entry at least.
      for (size_t start = firstFree > row[0].first ? firstFree - row[0].first : 0;; ++start) {
        bool free = true;
        for (const auto& [column, value] : row) {
          if (start + column < used.size() && used[start + column]) {
            free = false;
            break;
          }
        }
        if (!free) continue;
        for (const auto& [column, value] : row) {
          if (start + column >= used.size()) {
            used.resize(start + column + 1, 0);
            values.resize(start + column + 1, 0);
          }
          used[start + column] = 1;
          values[start + column] = value;
        }
        offsets[r] = static_cast<int32_t>(static_cast<int64_t>(start) - static_cast<int64_t>(r << ROW_BITS));
        break;
      }
    }
  }
};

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
  std::vector<double> sevenHands, fewerHands;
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
      // Hands with these rank counts: the ways of choosing each rank's cards from its four suits.
      static constexpr double WAYS[5] = {1, 4, 6, 4, 1};
      double hands = 1;
      for (int r = 0; r < 13; ++r) hands *= WAYS[counts[r]];
      (total == 7 ? sevenHands : fewerHands).push_back(hands);
      return;
    }
    for (int c = 0; c <= std::min(4, remaining); ++c) {
      counts[rankIndex] = c;
      self(self, rankIndex + 1, remaining - c, total + c);
    }
    counts[rankIndex] = 0;
  };
  visit(visit, 0, 7, 0);
  std::vector<uint32_t> keys;
  for (const auto* entries : {&sevenEntries, &fewerEntries}) {
    for (const auto& e : *entries) keys.push_back(e.first);
  }
  std::sort(keys.begin(), keys.end());
  if (std::adjacent_find(keys.begin(), keys.end()) != keys.end() || keys.back() >= (1u << 25)) {
    std::fprintf(stderr, "hand_tables_gen: the rank weights do not give every pattern a key of its own\n");
    return 1;
  }
  RowTable seven, fewer;  // 49205 patterns of seven cards; 6175 of five and 18395 of six
  seven.build(sevenEntries, sevenHands);
  fewer.build(fewerEntries, fewerHands);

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
  writeArray(out, "alignas(64) const int32_t sevenOffsets[]", seven.offsets);
  writeArray(out, "alignas(64) const int32_t sevenValues[]", seven.values);
  std::fprintf(out, "const uint32_t sevenSlots = %zu;\n", seven.values.size());
  writeArray(out, "alignas(64) const int32_t fewerOffsets[]", fewer.offsets);
  writeArray(out, "alignas(64) const int32_t fewerValues[]", fewer.values);
  std::fprintf(stderr, "hand_tables_gen: seven cards %zu rows, %zu entries; five or six %zu rows, %zu entries\n",
               seven.offsets.size(), seven.values.size(), fewer.offsets.size(), fewer.values.size());
  std::fprintf(out, "\n}  // namespace lumi::hand_tables\n");
  if (std::fclose(out) != 0 || std::rename(partial.c_str(), path.c_str()) != 0) {
    std::perror(path.c_str());
    return 1;
  }
  return 0;
}
