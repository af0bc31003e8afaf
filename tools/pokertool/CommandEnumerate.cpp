// pokertool enumerate: every five- or seven-card hand through the evaluator.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Commands.h"
#include "engine/Deck.h"
#include "engine/HandRanking.h"
#include "platform/Clock.h"

namespace lumi::tool {
namespace {

struct Tally {
  std::array<uint64_t, 10> perCategory{};
  uint64_t hands = 0;
  uint64_t mismatches = 0;
  int firstMismatch[7] = {};
  std::vector<uint8_t> seen = std::vector<uint8_t>(size_t{1} << 24, 0);

  void add(int value) {
    ++perCategory[static_cast<size_t>(HandRanking::getRankValue(value))];
    seen[static_cast<size_t>(value) & 0xFFFFFF] = 1;
    ++hands;
  }
};

// Hands whose first card is deck position a: one thread's share.
void enumerateFrom(int a, int size, bool check, Tally& t) {
  const auto& d = Deck::deck0;
  int c[7];
  c[0] = d[static_cast<size_t>(a)];
  if (size == 5) {
    for (int b = a + 1; b < 52; ++b) {
      c[1] = d[static_cast<size_t>(b)];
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
    for (int b = a + 1; b < 52; ++b) {
      c[1] = d[static_cast<size_t>(b)];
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
  // Hands mark the table entry that valued them; the entries give the
  // distinct values afterwards.
  std::vector<uint8_t> rankSeen(hand_tables::sevenSlots), flushSeen(8192);
  uint8_t* const rankHit = rankSeen.data();
  uint8_t* const flushHit = flushSeen.data();
  const int32_t* const values = hand_tables::sevenValues;
  std::array<uint64_t, 10> perCategory{};
  const HandKey h1 = HandRanking::EMPTY_HAND + key[a];
  for (int b = a + 1; b < 52; ++b) {
    const HandKey h2 = h1 + key[b];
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
  for (size_t slot = 0; slot < rankSeen.size(); ++slot)
    if (rankSeen[slot]) t.seen[static_cast<size_t>(values[slot])] = 1;
  for (size_t slot = 0; slot < flushSeen.size(); ++slot)
    if (flushSeen[slot]) t.seen[static_cast<size_t>(hand_tables::flush[slot])] = 1;
  for (size_t category = 0; category < 10; ++category) {
    t.perCategory[category] += perCategory[category];
    t.hands += perCategory[category];
  }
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

  std::vector<Tally> tallies(static_cast<size_t>(threads));
  for (Tally& t : tallies) std::fill(t.seen.begin(), t.seen.end(), uint8_t{0});  // touch the pages before the clock
  SystemClock wall;
  const double start = wall.MonotonicSeconds();
  std::atomic<int> nextFirst{0};
  auto work = [&](Tally& t) {
    for (int a; (a = nextFirst.fetch_add(1)) <= 52 - size;) enumerateFrom(a, size, check, t);
  };
  std::vector<std::thread> pool;
  for (int i = 1; i < threads; ++i) pool.emplace_back(work, std::ref(tallies[static_cast<size_t>(i)]));
  work(tallies[0]);
  for (auto& th : pool) th.join();
  const double seconds = wall.MonotonicSeconds() - start;

  Tally& all = tallies[0];
  for (size_t i = 1; i < tallies.size(); ++i) {
    const Tally& t = tallies[i];
    for (size_t c = 0; c < 10; ++c) all.perCategory[c] += t.perCategory[c];
    all.hands += t.hands;
    if (t.mismatches > 0 && all.mismatches == 0) std::copy(t.firstMismatch, t.firstMismatch + 7, all.firstMismatch);
    all.mismatches += t.mismatches;
    for (size_t v = 0; v < all.seen.size(); ++v) all.seen[v] |= t.seen[v];
  }
  uint64_t distinct = 0;
  for (uint8_t s : all.seen) distinct += s;

  for (int category = 9; category >= 1; --category) {
    std::printf("%-16s %10llu\n", HandRanking::categoryName(category),
                static_cast<unsigned long long>(all.perCategory[static_cast<size_t>(category)]));
  }
  std::printf("hands %llu, distinct values %llu, %.3f s (%.1f million hands/s)\n",
              static_cast<unsigned long long>(all.hands), static_cast<unsigned long long>(distinct), seconds,
              static_cast<double>(all.hands) / seconds / 1e6);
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
