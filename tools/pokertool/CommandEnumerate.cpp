// pokertool enumerate: every five- or seven-card hand through the evaluator.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Commands.h"
#include "engine/Deck.h"
#include "engine/HandRanking.h"
#include "platform/Clock.h"

namespace lumi::tool {
namespace {

// What the slow paths (five cards, --check) mark: one array of every value
// for all threads, written with relaxed stores (a byte only ever goes 0 to 1).
struct SeenValues {
  std::unique_ptr<uint8_t, decltype(&std::free)> bytes{static_cast<uint8_t*>(std::calloc(size_t{1} << 24, 1)), &std::free};
  void mark(int value) const {
    std::atomic_ref<uint8_t>(bytes.get()[static_cast<size_t>(value) & 0xFFFFFF]).store(1, std::memory_order_relaxed);
  }
};

// One thread's counts. The fast path marks the table entry that valued each
// hand; the entries give the distinct values once all threads are done.
struct Tally {
  std::array<uint64_t, 10> perCategory{};
  uint64_t mismatches = 0;
  int firstMismatch[7] = {};
  std::vector<uint8_t> rankSeen = std::vector<uint8_t>(hand_tables::sevenSlots, 0);
  std::vector<uint8_t> flushSeen = std::vector<uint8_t>(8192, 0);
  const SeenValues* seen = nullptr;

  void add(int value) {
    ++perCategory[static_cast<size_t>(HandRanking::getRankValue(value))];
    seen->mark(value);
  }
};

// Hands whose first two cards are deck positions a < b: one share of the
// work. The largest share is 1.6% of the seven-card hands, so eight threads
// stay busy to the end.
void enumerateFrom(int a, int b, int size, bool check, Tally& t) {
  const auto& d = Deck::deck0;
  int c[7];
  c[0] = d[static_cast<size_t>(a)];
  c[1] = d[static_cast<size_t>(b)];
  if (size == 5) {
    {
      for (int e = b + 1; e < 52; ++e) {
        c[2] = d[static_cast<size_t>(e)];
        for (int f = e + 1; f < 52; ++f) {
          c[3] = d[static_cast<size_t>(f)];
          for (int g = f + 1; g < 52; ++g) {
            c[4] = d[static_cast<size_t>(g)];
            const int v = HandRanking::evaluate(c, 5);
            if (check && v != HandRanking::determineHandRank(c) && t.mismatches++ == 0)
              std::copy(c, c + 5, t.firstMismatch);
            t.add(v);
          }
        }
      }
    }
    return;
  }
  if (check) {
    {
      for (int e = b + 1; e < 52; ++e) {
        c[2] = d[static_cast<size_t>(e)];
        for (int f = e + 1; f < 52; ++f) {
          c[3] = d[static_cast<size_t>(f)];
          for (int g = f + 1; g < 52; ++g) {
            c[4] = d[static_cast<size_t>(g)];
            for (int h = g + 1; h < 52; ++h) {
              c[5] = d[static_cast<size_t>(h)];
              for (int k = h + 1; k < 52; ++k) {
                c[6] = d[static_cast<size_t>(k)];
                const int v = HandRanking::evaluate7(c);
                if (v != HandRanking::bestHandRankBySubsets(c) && t.mismatches++ == 0) std::copy(c, c + 7, t.firstMismatch);
                t.add(v);
              }
            }
          }
        }
      }
    }
    return;
  }
  // Five cards are added a level at a time; the last two come from a list of
  // every pair, ordered by the pair's lower card from the top, so the pairs
  // above the fifth card are a prefix of it. Boards where no suit holds three
  // cannot flush and are valued by their rank part alone.
  struct PairList {
    uint32_t rank[1326];
    uint64_t lane0[1326], lane1[1326];
    int above[53] = {};  // pairs whose lower card is at or above this position
  };
  static const PairList pairs = [&d] {
    PairList p{};
    int n = 0;
    for (int h = 51; h >= 0; --h) {
      for (int k = h + 1; k < 52; ++k) {
        const HandKey both = HandRanking::cardKey(d[static_cast<size_t>(h)]) + HandRanking::cardKey(d[static_cast<size_t>(k)]);
        p.rank[n] = static_cast<uint32_t>(both[0]);
        p.lane0[n] = both[0];
        p.lane1[n] = both[1];
        ++n;
      }
      p.above[h] = n;
    }
    return p;
  }();
  HandKey key[52];
  for (int i = 0; i < 52; ++i) key[i] = HandRanking::cardKey(d[static_cast<size_t>(i)]);
  // Per-category counts packed in one word, a field per category, added in
  // one step per hand and unpacked every few hundred hands. Without a flush
  // only seven categories occur: 9-bit fields, 511 hands a round; otherwise
  // all nine in 7-bit fields, 127 hands a round.
  constexpr int NO_FLUSH[] = {1, 2, 3, 4, 5, 7, 8};
  uint64_t narrow[16] = {}, wide[16] = {};
  for (int category = 1; category <= 9; ++category) narrow[category] = uint64_t{1} << (7 * (category - 1));
  for (int field = 0; field < 7; ++field) wide[NO_FLUSH[field]] = uint64_t{1} << (9 * field);
  uint8_t* const rankHit = t.rankSeen.data();
  uint8_t* const flushHit = t.flushSeen.data();
  const int32_t* const values = hand_tables::sevenValues;
  std::array<uint64_t, 10> perCategory{};
  {
    const HandKey h2 = HandRanking::EMPTY_HAND + key[a] + key[b];
    for (int e = b + 1; e < 52; ++e) {
      const HandKey h3 = h2 + key[e];
      for (int f = e + 1; f < 52; ++f) {
        const HandKey h4 = h3 + key[f];
        for (int g = f + 1; g < 50; ++g) {
          const HandKey h5 = h4 + key[g];
          const int count = pairs.above[g + 1];
          if (HandRanking::noFlushPossible(h5)) {
            const uint32_t ranks5 = static_cast<uint32_t>(h5[0]);
            for (int i = 0; i < count;) {
              const int stop = std::min(count, i + 511);
              uint64_t packed = 0;
#pragma GCC unroll 2
              for (; i < stop; ++i) {
                const uint32_t slot = HandRanking::rankSlot(ranks5 + pairs.rank[i]);
                rankHit[slot] = 1;
                packed += wide[static_cast<unsigned>(values[slot]) >> 20];
              }
              for (int field = 0; field < 7; ++field)
                perCategory[static_cast<size_t>(NO_FLUSH[field])] += packed >> (9 * field) & 511;
            }
          } else {
            for (int i = 0; i < count;) {
              const int stop = std::min(count, i + 127);
              uint64_t packed = 0;
#pragma GCC unroll 2
              for (; i < stop; ++i) {
                const uint64_t lane0 = h5[0] + pairs.lane0[i];
                unsigned v;
                if ((lane0 & HandRanking::FLUSHED) != 0) [[unlikely]] {
                  const uint32_t slot = HandRanking::flushSlot(HandKey{lane0, h5[1] + pairs.lane1[i]});
                  flushHit[slot] = 1;
                  v = static_cast<unsigned>(hand_tables::flush[slot]);
                } else {
                  const uint32_t slot = HandRanking::rankSlot(static_cast<uint32_t>(lane0));
                  rankHit[slot] = 1;
                  v = static_cast<unsigned>(values[slot]);
                }
                packed += narrow[v >> 20];
              }
              for (int field = 0; field < 9; ++field)
                perCategory[static_cast<size_t>(field + 1)] += packed >> (7 * field) & 127;
            }
          }
        }
      }
    }
  }
  for (size_t category = 0; category < 10; ++category) t.perCategory[category] += perCategory[category];
}

int runEnumerate(const std::vector<std::string>& args) {
  int size = 0;
  bool check = false;
  int threads = 1;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "5" || args[i] == "7") {
      size = args[i][0] - '0';
    } else if (args[i] == "--check") {
      check = true;
    } else if (args[i] == "--threads" && i + 1 < args.size()) {
      threads = std::atoi(args[++i].c_str());
      if (threads < 1 || threads > 256) return usageError("enumerate", "--threads wants 1 to 256");
    } else {
      return usageError("enumerate", "unexpected argument '" + args[i] + "'");
    }
  }
  if (size == 0) return usageError("enumerate", "say 5 or 7");

  // The time printed is the wall time of all of it: the threads' tallies
  // made and merged, the distinct values counted.
  SystemClock wall;
  const double start = wall.MonotonicSeconds();
  const bool marksValues = size == 5 || check;
  SeenValues seen;
  if (marksValues && !seen.bytes) return usageError("enumerate", "out of memory");
  std::vector<Tally> tallies(static_cast<size_t>(threads));
  for (Tally& t : tallies) t.seen = &seen;
  std::vector<std::pair<int, int>> shares;  // largest first
  for (int a = 0; a <= 52 - size; ++a)
    for (int b = a + 1; b <= 53 - size; ++b) shares.emplace_back(a, b);
  std::atomic<size_t> nextShare{0};
  // Each thread folds its tally into the total as soon as its shares run
  // out, while the others still work: only the last one's merge is left
  // after the join.
  Tally all;
  std::mutex merging;
  auto work = [&](Tally& t) {
    for (size_t i; (i = nextShare.fetch_add(1, std::memory_order_relaxed)) < shares.size();)
      enumerateFrom(shares[i].first, shares[i].second, size, check, t);
    std::lock_guard<std::mutex> lock(merging);
    for (size_t c = 0; c < 10; ++c) all.perCategory[c] += t.perCategory[c];
    if (t.mismatches > 0 && all.mismatches == 0) std::copy(t.firstMismatch, t.firstMismatch + 7, all.firstMismatch);
    all.mismatches += t.mismatches;
    for (size_t slot = 0; slot < all.rankSeen.size(); ++slot) all.rankSeen[slot] |= t.rankSeen[slot];
    for (size_t slot = 0; slot < all.flushSeen.size(); ++slot) all.flushSeen[slot] |= t.flushSeen[slot];
  };
  std::vector<std::thread> pool;
  for (int i = 1; i < threads; ++i) pool.emplace_back(work, std::ref(tallies[static_cast<size_t>(i)]));
  work(tallies[0]);
  for (auto& th : pool) th.join();
  uint64_t hands = 0, distinct = 0;
  for (uint64_t n : all.perCategory) hands += n;
  if (marksValues) {
    for (size_t v = 0; v < (size_t{1} << 24); ++v) distinct += seen.bytes.get()[v];
  } else {
    // Many entries hold the same value: count each value once, in a set
    // sized to the few thousand there are.
    std::vector<uint32_t> marked(size_t{1} << 16, 0);
    auto count = [&](int32_t value) {
      const uint32_t tagged = static_cast<uint32_t>(value) | 0x80000000u;
      for (size_t h = (static_cast<uint32_t>(value) * 2654435761u) >> 16;; h = (h + 1) & 0xFFFF) {
        if (marked[h] == tagged) return;
        if (marked[h] == 0) {
          marked[h] = tagged;
          ++distinct;
          return;
        }
      }
    };
    for (size_t slot = 0; slot < all.rankSeen.size(); ++slot)
      if (all.rankSeen[slot]) count(hand_tables::sevenValues[slot]);
    for (size_t slot = 0; slot < all.flushSeen.size(); ++slot)
      if (all.flushSeen[slot]) count(hand_tables::flush[slot]);
  }
  const double seconds = wall.MonotonicSeconds() - start;

  for (int category = 9; category >= 1; --category) {
    std::printf("%-16s %10llu\n", HandRanking::categoryName(category),
                static_cast<unsigned long long>(all.perCategory[static_cast<size_t>(category)]));
  }
  std::printf("hands %llu, distinct values %llu, %.3f s (%.1f million hands/s)\n",
              static_cast<unsigned long long>(hands), static_cast<unsigned long long>(distinct), seconds,
              static_cast<double>(hands) / seconds / 1e6);
  if (check) {
    if (all.mismatches != 0) {
      std::string cards;
      for (int i = 0; i < size; ++i) cards += (i ? " " : "") + Deck::fullCardName(all.firstMismatch[i]);
      std::printf("check: %llu hands differ from the five-card rules, first %s\n",
                  static_cast<unsigned long long>(all.mismatches), cards.c_str());
      return 1;
    }
    std::printf("check: every hand equals the best of its five-card subsets\n");
  }
  return 0;
}

const Registrar registrar({"enumerate", "5|7 [--check] [--threads N]",
                           "evaluate every five- or seven-card hand: count per category, distinct values, time; "
                           "--check compares each with the five-card rules",
                           &runEnumerate});

}  // namespace
}  // namespace lumi::tool
