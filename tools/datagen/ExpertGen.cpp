// expert_equity: the expert opponents' table of chances against the top
// share of hands. Hands are put in order by their chance against one random
// hand (hole_card_odds_1, made before this); a class's place is the share of
// the 1,326 hands stronger than it plus half its own. For each class and each
// share f = 1/50 .. 1 the chance of a random hand of the class against a hand
// drawn evenly from the classes whose place is within f (at least the top
// class), over 5-card boards dealt from what is left; ties count half.
#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>
#include <vector>

#include "DataGen.h"
#include "ai/ExpertData.h"
#include "ai/Statistics.h"
#include "engine/Deck.h"
#include "engine/HandRanking.h"
#include "platform/Resources.h"

namespace lumi::datagen {
namespace {

constexpr uint64_t DEFAULT_SEED = 0x45585045525421ULL;
constexpr int TRIALS = 60000;

struct Combo {
  int a, b, hand;
};

}  // namespace

int makeExpert(const Options& o) {
  Resources::SetRoot(o.out);
  Statistics::Init();
  std::vector<Combo> combos;
  std::array<double, ExpertData::CLASSES> strength{};
  for (int i = 0; i < 52; ++i) {
    for (int j = i + 1; j < 52; ++j) {
      const int a = Deck::deck0[static_cast<size_t>(i)], b = Deck::deck0[static_cast<size_t>(j)];
      const int hand = ExpertData::classOf(a, b);
      combos.push_back({a, b, hand});
      strength[static_cast<size_t>(hand)] +=
          Statistics::holeCardOdds()[0][static_cast<size_t>(Statistics::getPairIndex(a, b))]->win /
          ExpertData::combosOf(hand);
    }
  }
  std::vector<int> order(ExpertData::CLASSES);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    return strength[static_cast<size_t>(x)] > strength[static_cast<size_t>(y)];
  });
  ExpertData::Table table;
  std::array<int, ExpertData::CLASSES> rankOf{};
  double before = 0;
  for (size_t r = 0; r < order.size(); ++r) {
    const int hand = order[r];
    rankOf[static_cast<size_t>(hand)] = static_cast<int>(r);
    const double n = ExpertData::combosOf(hand);
    table.topShare[static_cast<size_t>(hand)] = static_cast<float>((before + n / 2) / 1326.0);
    before += n;
  }
  // Combos strongest class first, so a range is a prefix.
  std::stable_sort(combos.begin(), combos.end(), [&](const Combo& x, const Combo& y) {
    return rankOf[static_cast<size_t>(x.hand)] < rankOf[static_cast<size_t>(y.hand)];
  });
  std::array<int, ExpertData::STEPS> prefix{};
  for (int i = 0; i < ExpertData::STEPS; ++i) {
    const double f = (i + 1.0) / ExpertData::STEPS;
    int n = 0;
    while (n < static_cast<int>(combos.size()) &&
           (n == 0 || table.topShare[static_cast<size_t>(combos[static_cast<size_t>(n)].hand)] <= f + 1e-9 ||
            combos[static_cast<size_t>(n)].hand == combos[static_cast<size_t>(n - 1)].hand)) {
      ++n;
    }
    prefix[static_cast<size_t>(i)] = n;
  }
  const uint64_t seed = o.seedGiven ? o.seed : DEFAULT_SEED;
  const int trials = std::max(200, static_cast<int>(TRIALS * o.scale));
  std::vector<std::vector<Combo>> members(ExpertData::CLASSES);
  for (const auto& c : combos) members[static_cast<size_t>(c.hand)].push_back(c);
  parallelFor(ExpertData::CLASSES, o.jobs, [&](int hand) {
    const auto& mine = members[static_cast<size_t>(hand)];
    for (int i = 0; i < ExpertData::STEPS; ++i) {
      Rng rng(mix(seed, static_cast<uint64_t>(hand) * 64 + static_cast<uint64_t>(i)));
      const int n = prefix[static_cast<size_t>(i)];
      double score = 0;
      int done = 0;
      while (done < trials) {
        const Combo& h = mine[rng.below(static_cast<uint32_t>(mine.size()))];
        const Combo& v = combos[rng.below(static_cast<uint32_t>(n))];
        if (v.a == h.a || v.a == h.b || v.b == h.a || v.b == h.b) continue;
        int board[5];
        int dealt = 0;
        while (dealt < 5) {
          const int c = Deck::deck0[rng.below(52)];
          bool used = c == h.a || c == h.b || c == v.a || c == v.b;
          for (int k = 0; k < dealt; ++k) used = used || board[k] == c;
          if (!used) board[dealt++] = c;
        }
        int cards[7] = {h.a, h.b, board[0], board[1], board[2], board[3], board[4]};
        const int x = HandRanking::evaluate7(cards);
        cards[0] = v.a;
        cards[1] = v.b;
        const int y = HandRanking::evaluate7(cards);
        score += x > y ? 1 : x == y ? 0.5 : 0;
        ++done;
      }
      table.equity[static_cast<size_t>(hand)][static_cast<size_t>(i)] = static_cast<float>(score / trials);
    }
  });
  writeFile(o.out / (std::string(ExpertData::RESOURCE) + ".bytes"), ExpertData::encode(table));
  progress(o, std::string(ExpertData::RESOURCE) + ": " + std::to_string(ExpertData::CLASSES) + " classes x " +
                  std::to_string(ExpertData::STEPS) + " shares, " + std::to_string(trials) + " deals each");
  return 0;
}

}  // namespace lumi::datagen
