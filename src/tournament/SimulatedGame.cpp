#include "tournament/SimulatedGame.h"

#include <algorithm>

#include "engine/Game.h"

namespace lumi {

namespace {

// Chips a seat can actually put in.
int take(SimulatedGame::Stacks& stacks, SimulatedGame::Stacks& put, int seat, int amount) {
  const auto s = static_cast<size_t>(seat);
  const int chips = std::clamp(amount, 0, std::max(stacks[s], 0));
  stacks[s] -= chips;
  put[s] += chips;
  return chips;
}

}  // namespace

int SimulatedGame::simulateStreet(Bits& random, Stacks& stacks, Flags& folded, Stacks& put, int raiseAmount, int bb,
                                  double chanceOfRaise, double chanceOfCall) {
  for (int i = 0; i < SEATS; ++i) {
    const auto si = static_cast<size_t>(i);
    if (folded[si]) continue;
    if (random.random0() >= chanceOfRaise) continue;
    // A seat that is all in has nothing to raise with.
    if (stacks[si] <= 0) continue;
    // The raiser opens the street's betting: what the table's rule allows a
    // seat that owes nothing, clamped to the size asked for.
    Game::BetSituation bet;
    bet.chips = stacks[si];
    bet.bigBlind = bb;
    const Game::RaiseOptions legal = Game::raiseOptionsFor(bet);
    const int size = legal.open ? std::clamp(raiseAmount, legal.minRaise, legal.maxRaise) : 0;
    int total = take(stacks, put, i, size);
    for (int j = 0; j < SEATS; ++j) {
      const auto sj = static_cast<size_t>(j);
      if (j == i || folded[sj]) continue;
      // A seat all in stays in the hand whatever it draws.
      if (random.random0() < chanceOfCall || stacks[sj] <= 0) {
        total += take(stacks, put, j, size);
      } else {
        folded[sj] = true;
      }
    }
    return total;
  }
  return 0;
}

void SimulatedGame::simulate(Bits& random, Stacks& stacks, int sb, int bb, int antes) {
  Stacks put{};
  Flags folded{};
  int pot = take(stacks, put, 0, sb) + take(stacks, put, 1, bb);
  for (int s = 2; s < SEATS; ++s) pot += take(stacks, put, s, antes);
  pot += simulatePreflop(random, stacks, folded, put, 3 * bb, bb, 0.25, 0.25);
  pot += simulatePostflop(random, stacks, folded, put, pot / 2, bb, 0.5, 0.5);
  pot += simulatePostflop(random, stacks, folded, put, pot / 2, bb, 0.25, 0.25);
  pot += simulatePostflop(random, stacks, folded, put, pot, bb, 0.25, 0.25);

  // Each winner drawn takes from every seat at most what she put in; the
  // rest is contested by the players left who put in more.
  Stacks owed = put;
  Flags eligible{};
  for (int s = 0; s < SEATS; ++s) eligible[static_cast<size_t>(s)] = !folded[static_cast<size_t>(s)];
  int lastWinner = -1;
  while (true) {
    std::array<int, SEATS> list{};
    int n = 0;
    for (int s = 0; s < SEATS; ++s) {
      if (eligible[static_cast<size_t>(s)] && owed[static_cast<size_t>(s)] > 0) list[static_cast<size_t>(n++)] = s;
    }
    if (n == 0) break;
    int pick = static_cast<int>(random.random0() * n);
    if (pick >= n) pick = n - 1;
    const int w = list[static_cast<size_t>(pick)];
    const int level = owed[static_cast<size_t>(w)];
    for (int s = 0; s < SEATS; ++s) {
      const int part = std::min(owed[static_cast<size_t>(s)], level);
      owed[static_cast<size_t>(s)] -= part;
      stacks[static_cast<size_t>(w)] += part;
    }
    eligible[static_cast<size_t>(w)] = false;
    lastWinner = w;
  }
  // Chips of folded seats above every live stake are dead money: they go
  // to the live seat with the largest stake.
  int deepest = lastWinner;
  for (int s = 0; s < SEATS; ++s) {
    if (!folded[static_cast<size_t>(s)] && (deepest < 0 || put[static_cast<size_t>(s)] > put[static_cast<size_t>(deepest)]))
      deepest = s;
  }
  for (int s = 0; s < SEATS; ++s) {
    const auto ss = static_cast<size_t>(s);
    if (owed[ss] == 0) continue;
    stacks[static_cast<size_t>(deepest >= 0 ? deepest : s)] += owed[ss];
    owed[ss] = 0;
  }
}

}  // namespace lumi
