// pokertool odds: the chance that two hole cards win (ties are not wins)
// and the second statistic, by simulation, and before the flop also from
// the game's tables.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Commands.h"
#include "ai/Statistics.h"
#include "engine/Bits.h"
#include "engine/Deck.h"
#include "platform/Clock.h"

namespace lumi::tool {
namespace {

// Cards written together ("AsKd", "Qh7c2d"); false with the reason when the
// text is not exactly count cards.
bool readCards(const std::string& what, const std::string& text, size_t minCount, size_t maxCount,
               std::vector<int>& cards, std::string& why) {
  // Every card takes two characters, so an odd length can't be whole cards; halving the length
  // gives the card count to hold against the limits. "AsK" fails on the odd length, "AsKdQh" as a
  // hole because 3 is above 2.
  if (text.size() % 2 != 0 || text.size() / 2 < minCount || text.size() / 2 > maxCount) {
    why = what + " '" + text + "' should be " +
          (minCount == maxCount ? std::to_string(minCount) : std::to_string(minCount) + " to " + std::to_string(maxCount)) +
          " cards written together, like AsKd";
    return false;
  }
  for (size_t i = 0; i < text.size(); i += 2) {
    const int code = Deck::parseCard(text.substr(i, 2));
    if (code == 0) {
      why = what + " '" + text + "': '" + text.substr(i, 2) +
            "' is not a card (a rank 2-9, T, J, Q, K or A, then a suit c, h, d or s)";
      return false;
    }
    // Appends without clearing, so calling this for the hole and then for the board leaves the
    // hole at indexes 0 and 1 and the board from 2. After a failure the cards read before the bad
    // one stay in the vector.
    cards.push_back(code);
  }
  return true;
}

int runOdds(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  int64_t opponents = 1, trials = 100000;
  bool seeded = false;
  int64_t seed = 0, threads = 1;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--opponents") {
      // optionNumber moves i onto the option's value and the loop's own ++i then moves past it, so
      // a value such as a negative seed is never taken for an option.
      if (!optionNumber(args, i, 1, 9, opponents)) return usageError("odds", "--opponents wants 1 to 9");
    } else if (a == "--trials") {
      // The simulation counts its trials in an int: more are refused, not wrapped.
      if (!optionNumber(args, i, 1, INT32_MAX, trials)) {
        return usageError("odds", "--trials wants 1 to " + std::to_string(INT32_MAX) + " (what the counters hold)");
      }
    } else if (a == "--threads") {
      if (!optionNumber(args, i, 1, 256, threads)) return usageError("odds", "--threads wants 1 to 256");
    } else if (a == "--seed") {
      if (!optionNumber(args, i, INT64_MIN, INT64_MAX, seed)) return usageError("odds", "--seed wants a number");
      seeded = true;
    } else if (!a.empty() && a[0] == '-') {
      return usageError("odds", "unknown option '" + a + "'");
    } else {
      // An empty argument also lands here and is refused later by readCards, since it holds 0
      // cards.
      positional.push_back(a);
    }
  }
  if (positional.empty() || positional.size() > 2) return usageError("odds", "give the hole cards and, if any, the board");
  std::vector<int> cards;
  std::string why;
  if (!readCards("HOLE", positional[0], 2, 2, cards, why)) return usageError("odds", why);
  if (positional.size() == 2 && !readCards("BOARD", positional[1], 3, 5, cards, why)) return usageError("odds", why);
  // Each card is compared with those before it and the later one is blamed. With AsKd and As7c2d
  // the match is found at i = 2, so the message names BOARD.
  for (size_t i = 0; i < cards.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (cards[i] == cards[j]) {
        return usageError("odds", std::string(i < 2 ? "HOLE" : "BOARD") + " repeats the card " + Deck::fullCardName(cards[i]));
      }
    }
  }
  const std::array<int, 2> hole{cards[0], cards[1]};
  // Board places not yet dealt stay 0, the value readCards refuses as a card, so 0 can mark an
  // empty place both for the simulation and in the text printed below.
  std::array<int, 5> board{};
  for (size_t i = 2; i < cards.size(); ++i) board[i - 2] = cards[i];

  // 9.0e15 lies below 2^53, where a double still holds whole numbers exactly. The chosen seed is
  // printed with the result, so the run can be repeated with --seed.
  if (!seeded) seed = static_cast<int64_t>(SystemClock().SeededUniform() * 9.0e15) + 1;
  std::string boardText;
  for (int c : board) boardText += c != 0 ? Deck::fullCardName(c) : "";
  std::printf("%s%s, board %s, %ld opponent%s\n", Deck::fullCardName(hole[0]).c_str(), Deck::fullCardName(hole[1]).c_str(),
              boardText.empty() ? "--" : boardText.c_str(), opponents, opponents == 1 ? "" : "s");
  // The trials go in blocks of a fixed size, each from a generator of its
  // own (the first from the seed itself), so a seed gives the same result
  // whatever the number of threads. The time is the wall time of them all.
  constexpr int64_t BLOCK = int64_t{1} << 20;
  // Rounds up, so a part block counts: 100000 trials make 1 block, 3000000 make 3.
  const int64_t blocks = (trials + BLOCK - 1) / BLOCK;
  // One slot for each block, sized before the threads start and not resized after. A slot is
  // written only by the thread that drew its block, so the tallies need no lock.
  std::vector<Statistics::OddsTally> tallies(static_cast<size_t>(blocks));
  std::atomic<int64_t> nextBlock{0};
  std::string failure;
  std::mutex failureLock;
  auto work = [&] {
    // fetch_add gives each block number to one thread only, and a thread stops once it draws a
    // number past the end. Relaxed order is enough because only the counter is shared this way;
    // the joins make the tallies visible to the caller.
    for (int64_t b; (b = nextBlock.fetch_add(1, std::memory_order_relaxed)) < blocks;) {
      Bits source;
      // The product is taken unsigned, where overflow wraps by definition. The multiplier is odd,
      // so different block numbers give different products and no two blocks share a seed.
      source.setSeed(b == 0 ? seed : seed ^ static_cast<int64_t>(0x9E3779B97F4A7C15ull * static_cast<uint64_t>(b)));
      // The last block takes what is left: of 3000000 trials, blocks 0 and 1 take 1048576 each and
      // block 2 takes 902848.
      const int n = static_cast<int>(std::min(BLOCK, trials - b * BLOCK));
      // An exception leaving a thread's function would end the whole program, so its message is
      // kept and reported after the joins. The thread goes on to further blocks, and a later
      // failure replaces the message.
      try {
        tallies[static_cast<size_t>(b)] = Statistics::simulateOdds(n, hole, board, static_cast<int>(opponents), source);
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> hold(failureLock);
        failure = e.what();
      }
    }
  };
  SystemClock wall;
  const double start = wall.MonotonicSeconds();
  std::vector<std::thread> pool;
  // Counts from 1 because the calling thread works too: 8 threads asked for with 3 blocks start 2
  // more, as others would find nothing to draw.
  for (int64_t i = 1; i < std::min(threads, blocks); ++i) pool.emplace_back(work);
  work();
  for (auto& th : pool) th.join();
  Statistics::OddsTally total;
  for (const auto& t : tallies) total += t;
  const double seconds = wall.MonotonicSeconds() - start;
  // One failed block spoils the whole result, since its trials would be missing from the total, so
  // nothing is printed as odds.
  if (!failure.empty()) return usageError("odds", failure);
  const auto odds = total.odds();
  // The standard error is that of a share p over n trials, sqrt(p(1-p)/n): a win rate of 0.5 over
  // 100000 trials gives about 0.0016.
  std::printf("simulated: win %.4f  second %.4f  (%ld trials, seed %lld, standard error %.4f)\n", odds.win, odds.second,
              trials, static_cast<long long>(seed), std::sqrt(odds.win * (1 - odds.win) / static_cast<double>(trials)));
  std::printf("speed:     %.3f s, %.1f million trials/s, %ld thread%s\n", seconds,
              static_cast<double>(trials) / seconds / 1e6, std::min(threads, blocks), std::min(threads, blocks) == 1 ? "" : "s");
  if (boardText.empty() && opponents <= Statistics::MAX_TABLE_OPPONENTS) {
    // The simulated odds are already out, so a table that can't be loaded only changes this line
    // and the exit code stays 0.
    try {
      Statistics::Init();
      const auto table = Statistics::determineOdds(1000, hole, board, static_cast<int>(opponents));
      std::printf("table:     win %.4f  second %.4f  (hole_card_odds_%ld)\n", table.win, table.second, opponents);
    } catch (const std::exception& e) {
      std::printf("table:     unavailable (%s)\n", e.what());
    }
  }
  return 0;
}

const Registrar registrar({"odds", "HOLE [BOARD] [--opponents N] [--trials N] [--seed S] [--threads N]",
                           "the chance that HOLE (two cards, like AsKd) beats N random hands (ties are not wins) and "
                           "the average hand-category margin over the hands it beats, by simulation; before the flop "
                           "also the game's table value; --threads N shares the trials out, the same result for a seed whatever N",
                           &runOdds});

}  // namespace
}  // namespace lumi::tool
