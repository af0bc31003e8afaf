// pokertool odds: the chance that two hole cards win (ties are not wins)
// and the second statistic, by simulation, and before the flop also from
// the game's tables.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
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
  // Two characters make a card, so "AsKd" has length 4 and counts as 2. An odd length is refused
  // before any card is parsed.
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
    // Cards are appended without clearing, which lets the caller read the hole and then the board
    // into one list.
    cards.push_back(code);
  }
  return true;
}

int runOdds(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  int64_t opponents = 1, trials = 100000;
  bool seeded = false;
  int64_t seed = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--opponents") {
      if (!optionNumber(args, i, 1, 9, opponents)) return usageError("odds", "--opponents wants 1 to 9");
    } else if (a == "--trials") {
      // The simulation counts its trials in an int: more are refused, not wrapped.
      if (!optionNumber(args, i, 1, INT32_MAX, trials)) {
        return usageError("odds", "--trials wants 1 to " + std::to_string(INT32_MAX) + " (what the counters hold)");
      }
    } else if (a == "--seed") {
      if (!optionNumber(args, i, INT64_MIN, INT64_MAX, seed)) return usageError("odds", "--seed wants a number");
      seeded = true;
    } else if (!a.empty() && a[0] == '-') {
      // Anything else starting with a dash is refused here, so a mistyped option is not taken for
      // cards.
      return usageError("odds", "unknown option '" + a + "'");
    } else {
      positional.push_back(a);
    }
  }
  if (positional.empty() || positional.size() > 2) return usageError("odds", "give the hole cards and, if any, the board");
  std::vector<int> cards;
  std::string why;
  if (!readCards("HOLE", positional[0], 2, 2, cards, why)) return usageError("odds", why);
  // A board needs 3 to 5 cards; before the flop the argument is left out altogether.
  if (positional.size() == 2 && !readCards("BOARD", positional[1], 3, 5, cards, why)) return usageError("odds", why);
  for (size_t i = 0; i < cards.size(); ++i) {
    // Each card is compared with those before it, across hole and board. The first two entries are
    // the hole, so for hole AsKd and board As7c2d the repeat is found at index 2 and reported for
    // BOARD.
    for (size_t j = 0; j < i; ++j) {
      if (cards[i] == cards[j]) {
        return usageError("odds", std::string(i < 2 ? "HOLE" : "BOARD") + " repeats the card " + Deck::fullCardName(cards[i]));
      }
    }
  }
  const std::array<int, 2> hole{cards[0], cards[1]};
  // Undealt places stay 0, which is not a card code: a flop fills three places and leaves two
  // zeros.
  std::array<int, 5> board{};
  for (size_t i = 2; i < cards.size(); ++i) board[i - 2] = cards[i];

  // Without --seed a positive seed is drawn and printed with the result, so the same run can be
  // asked for again.
  if (!seeded) seed = static_cast<int64_t>(SystemClock().SeededUniform() * 9.0e15) + 1;
  Bits source;
  source.setSeed(seed);
  std::string boardText;
  // Skips the zeros, so an empty text means that no board was given; the table lookup further down
  // relies on this too.
  for (int c : board) boardText += c != 0 ? Deck::fullCardName(c) : "";
  std::printf("%s%s, board %s, %ld opponent%s\n", Deck::fullCardName(hole[0]).c_str(), Deck::fullCardName(hole[1]).c_str(),
              boardText.empty() ? "--" : boardText.c_str(), opponents, opponents == 1 ? "" : "s");
  SystemClock wall;
  const double start = wall.MonotonicSeconds();
  // Both casts keep their values, because the options were limited to INT32_MAX trials and 9
  // opponents.
  const auto odds = Statistics::determineOdds0(static_cast<int>(trials), hole, board, static_cast<int>(opponents), source);
  // Taken right after the simulation, so loading and reading the tables does not count in the
  // speed.
  const double seconds = wall.MonotonicSeconds() - start;
  // The standard error of a proportion is the root of p(1-p)/n: a win chance of 0.5 over 100000
  // trials gives about 0.0016.
  std::printf("simulated: win %.4f  second %.4f  (%ld trials, seed %lld, standard error %.4f)\n", odds.win, odds.second,
              trials, static_cast<long long>(seed), std::sqrt(odds.win * (1 - odds.win) / static_cast<double>(trials)));
  std::printf("speed:     %.3f s, %.1f million trials/s\n", seconds, static_cast<double>(trials) / seconds / 1e6);
  // The tables apply only before the flop and up to a set number of opponents; otherwise the
  // simulated line stands alone.
  if (boardText.empty() && opponents <= Statistics::MAX_TABLE_OPPONENTS) {
    // A failure to load or read the tables becomes a printed line and not an error: the simulated
    // result is already out, and the command still returns 0.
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

const Registrar registrar({"odds", "HOLE [BOARD] [--opponents N] [--trials N] [--seed S]",
                           "the chance that HOLE (two cards, like AsKd) beats N random hands (ties are not wins) and "
                           "the average hand-category margin over the hands it beats, by simulation; before the flop "
                           "also the game's table value",
                           &runOdds});

}  // namespace
}  // namespace lumi::tool
