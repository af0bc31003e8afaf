// The preflop odds tables "hole_card_odds_1" to "_5": for each of the 1,326
// two-card hands, the chance of beating k random hands (k = 1 to 5; a tie is
// not a win) and the second statistic, the average hand-category margin over
// the opponents beaten, as the game's simulation defines them.
//
// All hands of one of the 169 classes (a pair, or two ranks suited or
// offsuit) share their values. Each class is simulated for TRIALS deals of
// a board and five opponents; the first k opponents of a deal give the
// estimate for k, so one deal serves all five tables. With 40 million deals
// the standard error of a chance is at most 0.5 / sqrt(TRIALS) = 0.00008,
// so 0.002 is 25 standard errors away; the margins' largest standard error
// (reported at the end of a run) is under 0.0004, five standard errors
// from 0.002. "datagen check-odds" enumerates every board and opponent hand
// against one opponent and compares the first table with those exact values.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DataGen.h"
#include "ai/Statistics.h"
#include "engine/Deck.h"
#include "engine/HandRanking.h"
#include "util/Message.h"

namespace lumi::datagen {
namespace {

constexpr int CLASSES = 169;
constexpr int OPPONENTS = 5;
constexpr int64_t TRIALS = 40'000'000;
constexpr int CHUNKS = 40;  // per class, each with its own seed
constexpr uint64_t DEFAULT_SEED = 20240611;

int card(int rankIndex, int suit) { return (15 - rankIndex) * 16 + suit; }  // rank index: ace 0 .. deuce 12

// The class of a hand, 13 * row + column of its chart cell, and one hand
// that stands for it.
int classOf(int c1, int c2) {
  const int k1 = 15 - c1 / 16, k2 = 15 - c2 / 16;
  const int h = std::min(k1, k2), l = std::max(k1, k2);
  const bool suited = (c1 & 15) == (c2 & 15);
  return h == l ? 13 * h + h : suited ? 13 * h + l : 13 * l + h;
}

std::array<int, 2> representative(int cls) {
  const int row = cls / 13, col = cls % 13;
  if (row == col) return {card(row, 0), card(row, 1)};
  if (row < col) return {card(row, 0), card(col, 0)};  // suited
  return {card(col, 0), card(row, 1)};                 // offsuit
}

// Per table: wins, and over deals the sums of B (opponents beaten), M (their
// margins) and of M^2, M*B, B^2 for the margin's standard error.
struct Tally {
  std::array<int64_t, OPPONENTS> wins{}, beaten{}, margin{}, mm{}, mb{}, bb{};
  void add(const Tally& o) {
    for (size_t k = 0; k < OPPONENTS; ++k) {
      wins[k] += o.wins[k];
      beaten[k] += o.beaten[k];
      margin[k] += o.margin[k];
      mm[k] += o.mm[k];
      mb[k] += o.mb[k];
      bb[k] += o.bb[k];
    }
  }
};

Tally simulate(int cls, int64_t trials, uint64_t seed) {
  const auto hole = representative(cls);
  int deck[52];
  int n = 0;
  for (int c : Deck::deck0) {
    if (c != hole[0] && c != hole[1]) deck[n++] = c;
  }
  Rng rng(seed);
  Tally t;
  int hero[7] = {hole[0], hole[1]};
  int villain[7];
  for (int64_t trial = 0; trial < trials; ++trial) {
    constexpr int NEEDED = 5 + 2 * OPPONENTS;
    for (int i = 0; i < NEEDED; ++i) {
      const int j = i + static_cast<int>(rng.below(static_cast<uint32_t>(n - i)));
      std::swap(deck[i], deck[j]);
    }
    for (int b = 0; b < 5; ++b) hero[2 + b] = villain[2 + b] = deck[b];
    const int heroRank = HandRanking::evaluate7(hero);
    const int heroCategory = HandRanking::getRankValue(heroRank);
    bool winning = true;
    int beaten = 0;
    int64_t margin = 0;
    for (int o = 0; o < OPPONENTS; ++o) {
      villain[0] = deck[5 + 2 * o];
      villain[1] = deck[6 + 2 * o];
      const int rank = HandRanking::evaluate7(villain);
      if (rank < heroRank) {
        const int d = heroCategory - HandRanking::getRankValue(rank);
        ++beaten;
        margin += d;
      } else {
        winning = false;
      }
      // The first o + 1 opponents make the table for o + 1.
      const auto k = static_cast<size_t>(o);
      if (winning) ++t.wins[k];
      t.beaten[k] += beaten;
      t.margin[k] += margin;
      t.mm[k] += margin * margin;
      t.mb[k] += margin * beaten;
      t.bb[k] += beaten * beaten;
    }
  }
  return t;
}

std::string tableBytes(const std::vector<Statistics::Odds>& perClass) {
  Message m;
  for (int a = 0; a < 52; ++a) {
    for (int b = a + 1; b < 52; ++b) {
      const int c1 = Deck::deck0[static_cast<size_t>(a)], c2 = Deck::deck0[static_cast<size_t>(b)];
      const auto& odds = perClass[static_cast<size_t>(classOf(c1, c2))];
      m.write4Bytes(Statistics::getPairIndex(c1, c2));
      m.write4Bytes(static_cast<int32_t>(std::lround(odds.win * 10000)));
      m.write4Bytes(static_cast<int32_t>(std::lround(odds.second * 10000)));
    }
  }
  const Bytes bytes = m.returnBytes();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

int makeOdds(const Options& o) {
  const uint64_t seed = o.seedGiven ? o.seed : DEFAULT_SEED;
  const auto trials = static_cast<int64_t>(static_cast<double>(TRIALS) * o.scale);
  const int64_t perChunk = (trials + CHUNKS - 1) / CHUNKS;
  std::vector<Tally> chunks(static_cast<size_t>(CLASSES * CHUNKS));
  parallelFor(CLASSES * CHUNKS, o.jobs, [&](int task) {
    const int cls = task / CHUNKS, chunk = task % CHUNKS;
    chunks[static_cast<size_t>(task)] = simulate(cls, perChunk, mix(mix(seed, static_cast<uint64_t>(cls)), static_cast<uint64_t>(chunk)));
  });
  const double total = static_cast<double>(perChunk) * CHUNKS;
  double worstWinError = 0, worstMarginError = 0;
  for (int k = 1; k <= OPPONENTS; ++k) {
    std::vector<Statistics::Odds> perClass(CLASSES);
    for (int cls = 0; cls < CLASSES; ++cls) {
      Tally t;
      for (int c = 0; c < CHUNKS; ++c) t.add(chunks[static_cast<size_t>(cls * CHUNKS + c)]);
      const auto i = static_cast<size_t>(k - 1);
      const double p = static_cast<double>(t.wins[i]) / total;
      const double beaten = static_cast<double>(t.beaten[i]);
      const double m = beaten > 0 ? static_cast<double>(t.margin[i]) / beaten : 0.0;
      perClass[static_cast<size_t>(cls)] = {p, m};
      worstWinError = std::max(worstWinError, std::sqrt(p * (1 - p) / total));
      if (beaten > 0) {
        // A ratio of two sums over deals: its variance is that of M - m B
        // per deal, divided by deals x (mean B)^2.
        const double spread = (static_cast<double>(t.mm[i]) - 2 * m * static_cast<double>(t.mb[i]) +
                               m * m * static_cast<double>(t.bb[i])) / total;
        const double meanBeaten = beaten / total;
        worstMarginError = std::max(worstMarginError, std::sqrt(spread / total) / meanBeaten);
      }
    }
    writeFile(o.out / ("hole_card_odds_" + std::to_string(k) + ".bytes"), tableBytes(perClass));
  }
  char line[200];
  std::snprintf(line, sizeof line,
                "hole_card_odds_1..5: %lld deals per class; largest standard error %.5f (chance), about %.5f (margin)",
                static_cast<long long>(total), worstWinError, worstMarginError);
  progress(o, line);
  return 0;
}

namespace {

struct Exact {
  int64_t deals = 0, wins = 0, beaten = 0, margin = 0;
};

// Every board and every opponent hand against one hand of the class.
Exact enumerateOne(int cls, int firstBoardCard) {
  const auto hole = representative(cls);
  int rest[50];
  int n = 0;
  for (int c : Deck::deck0) {
    if (c != hole[0] && c != hole[1]) rest[n++] = c;
  }
  Exact e;
  int hero[7] = {hole[0], hole[1]};
  int villain[7];
  bool used[50] = {};
  const int a = firstBoardCard;
  used[a] = true;
  for (int b = a + 1; b < n; ++b) {
    used[b] = true;
    for (int c = b + 1; c < n; ++c) {
      used[c] = true;
      for (int d = c + 1; d < n; ++d) {
        used[d] = true;
        for (int f = d + 1; f < n; ++f) {
          used[f] = true;
          const int board[5] = {rest[a], rest[b], rest[c], rest[d], rest[f]};
          for (int i = 0; i < 5; ++i) hero[2 + i] = villain[2 + i] = board[i];
          const int heroRank = HandRanking::evaluate7(hero);
          const int heroCategory = HandRanking::getRankValue(heroRank);
          for (int x = 0; x < n; ++x) {
            if (used[x]) continue;
            villain[0] = rest[x];
            for (int y = x + 1; y < n; ++y) {
              if (used[y]) continue;
              villain[1] = rest[y];
              const int rank = HandRanking::evaluate7(villain);
              ++e.deals;
              if (rank < heroRank) {
                ++e.wins;
                ++e.beaten;
                e.margin += heroCategory - HandRanking::getRankValue(rank);
              }
            }
          }
          used[f] = false;
        }
        used[d] = false;
      }
      used[c] = false;
    }
    used[b] = false;
  }
  return e;
}

}  // namespace

int checkOddsExact(const Options& o) {
  const auto bytes = [&] {
    std::FILE* f = std::fopen((o.out / "hole_card_odds_1.bytes").c_str(), "rb");
    if (f == nullptr) throw std::runtime_error("cannot read " + (o.out / "hole_card_odds_1.bytes").string());
    Bytes b;
    int ch;
    while ((ch = std::fgetc(f)) != EOF) b.push_back(static_cast<uint8_t>(ch));
    std::fclose(f);
    return b;
  }();
  Message message(bytes);
  const auto table = Statistics::readHoleCardOdds(message, "hole_card_odds_1");
  std::vector<Exact> parts(static_cast<size_t>(CLASSES * 46));
  parallelFor(CLASSES * 46, o.jobs, [&](int task) {
    parts[static_cast<size_t>(task)] = enumerateOne(task / 46, task % 46);
  });
  double worstWin = 0, worstMargin = 0;
  int worstWinClass = 0, worstMarginClass = 0;
  for (int cls = 0; cls < CLASSES; ++cls) {
    Exact e;
    for (int p = 0; p < 46; ++p) {
      const auto& part = parts[static_cast<size_t>(cls * 46 + p)];
      e.deals += part.deals;
      e.wins += part.wins;
      e.beaten += part.beaten;
      e.margin += part.margin;
    }
    const double win = static_cast<double>(e.wins) / static_cast<double>(e.deals);
    const double margin = e.beaten > 0 ? static_cast<double>(e.margin) / static_cast<double>(e.beaten) : 0.0;
    const auto hole = representative(cls);
    const auto& stored = *table[static_cast<size_t>(Statistics::getPairIndex(hole[0], hole[1]))];
    if (std::abs(stored.win - win) > worstWin) {
      worstWin = std::abs(stored.win - win);
      worstWinClass = cls;
    }
    if (std::abs(stored.second - margin) > worstMargin) {
      worstMargin = std::abs(stored.second - margin);
      worstMarginClass = cls;
    }
    if (!o.quiet && (cls % 13 == 0 || cls == CLASSES - 1)) {
      std::printf("%s%s: exact %.5f %.5f, stored %.4f %.4f\n", Deck::fullCardName(hole[0]).c_str(),
                  Deck::fullCardName(hole[1]).c_str(), win, margin, stored.win, stored.second);
    }
  }
  const auto w = representative(worstWinClass), m = representative(worstMarginClass);
  std::printf("hole_card_odds_1 against exact enumeration: largest difference %.5f (chance, %s%s), %.5f (margin, %s%s)\n",
              worstWin, Deck::fullCardName(w[0]).c_str(), Deck::fullCardName(w[1]).c_str(), worstMargin,
              Deck::fullCardName(m[0]).c_str(), Deck::fullCardName(m[1]).c_str());
  return worstWin <= 0.002 && worstMargin <= 0.002 ? 0 : 1;
}

}  // namespace lumi::datagen
