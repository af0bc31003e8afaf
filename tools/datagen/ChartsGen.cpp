// The preflop opening charts: how often each hand is played when first to
// enter the pot, per seat, for a six-handed game of 50 to 100 big blinds.
// The ranges follow modern solver-based opening strategies, simplified to
// quarters where a solver mixes: tight under the gun (LJ, about a fifth of
// hands), widening through HJ and CO, and wide on the button and in the small
// blind (about half of all hands). They are written in the usual range
// notation and expanded here into the 13x13 grids the game reads.
#include <array>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>

#include "DataGen.h"

namespace lumi::datagen {
namespace {

// "hand[:frequency]" items. "77+" pairs from 77 up; "K9s+" K9s up to KQs;
// "K5s-K2s" a run of kickers; a frequency applies to every hand of the item.
const std::map<std::string, std::string>& openingRanges() {
  static const std::map<std::string, std::string> ranges = {
      {"LJ",
       "55+ 44:0.5 33:0.5 22:0.25 A2s+ K8s+ K7s:0.5 K6s:0.5 K5s:0.25 Q9s+ Q8s:0.5 J9s+ T9s T8s:0.5 98s 87s:0.75 "
       "76s:0.25 65s:0.25 ATo+ KJo+ KTo:0.25 QJo:0.25"},
      {"HJ",
       "22+ A2s+ K6s+ K5s:0.5 Q8s+ J8s+ T8s+ 98s 97s:0.25 87s 76s:0.75 65s:0.75 54s:0.25 ATo+ A9o:0.25 KTo+ QJo "
       "QTo:0.25 JTo:0.25"},
      {"CO",
       "22+ A2s+ K5s+ K4s-K2s:0.25 Q7s+ Q6s:0.5 Q5s:0.25 J8s+ J7s:0.5 T8s+ T7s:0.5 98s 97s 96s:0.5 87s 86s:0.75 76s "
       "75s:0.5 65s 64s:0.5 54s 53s:0.25 A9o+ A8o:0.25 A7o:0.25 A5o:0.25 A4o:0.25 KTo+ K9o:0.25 QTo+ JTo T9o:0.25"},
      {"BTN",
       "22+ A2s+ K2s+ Q4s+ Q3s-Q2s:0.5 J4s+ J3s-J2s:0.25 T6s+ T5s:0.5 95s+ 85s+ 74s+ 64s+ 63s:0.5 53s+ 43s 32s:0.25 "
       "A5o+ A4o-A2o:0.25 K8o+ K7o:0.5 K6o-K5o:0.25 Q9o+ Q8o:0.5 J9o+ J8o:0.5 T9o T8o:0.75 98o 97o:0.25 87o:0.5 "
       "76o:0.25"},
      {"SB",
       "22+ A2s+ K2s+ Q2s+ J4s+ J3s-J2s:0.5 T6s+ T5s:0.5 96s+ 95s:0.5 85s+ 75s+ 74s:0.5 64s+ 63s:0.5 53s+ 43s "
       "42s:0.25 32s:0.25 A2o+ K7o+ K6o-K5o:0.5 K4o:0.25 Q8o+ Q7o:0.5 J8o+ T8o+ 98o 97o:0.5 87o:0.75 76o:0.5 "
       "65o:0.25"},
  };
  return ranges;
}

int rankOf(char c) {
  static const std::string letters = "AKQJT98765432";
  const size_t i = letters.find(c);
  if (i == std::string::npos) throw std::invalid_argument(std::string("not a rank: ") + c);
  return static_cast<int>(i);  // ace 0 .. deuce 12, the charts' index
}

using Grid = std::array<std::array<double, 13>, 13>;

// Sets one hand: pairs on the diagonal, suited at [high][low], offsuit at
// [low][high] (high is the smaller index).
void set(Grid& g, int a, int b, char kind, double f) {
  const int h = std::min(a, b), l = std::max(a, b);
  if (h == l) {
    g[static_cast<size_t>(h)][static_cast<size_t>(h)] = f;
  } else if (kind == 's') {
    g[static_cast<size_t>(h)][static_cast<size_t>(l)] = f;
  } else {
    g[static_cast<size_t>(l)][static_cast<size_t>(h)] = f;
  }
}

void apply(Grid& g, std::string item) {
  double f = 1.0;
  if (const size_t colon = item.find(':'); colon != std::string::npos) {
    f = std::stod(item.substr(colon + 1));
    item = item.substr(0, colon);
  }
  const bool plus = !item.empty() && item.back() == '+';
  if (plus) item.pop_back();
  std::string last;
  if (const size_t dash = item.find('-'); dash != std::string::npos) {
    last = item.substr(dash + 1);
    item = item.substr(0, dash);
  }
  if (item.size() < 2) throw std::invalid_argument("bad range item " + item);
  const int a = rankOf(item[0]), b = rankOf(item[1]);
  const char kind = item.size() > 2 ? item[2] : 'p';
  if (a == b) {
    // Pairs: "77+" runs up to aces.
    for (int r = a; r >= (plus ? 0 : a); --r) set(g, r, r, 'p', f);
    return;
  }
  int lowEnd = b;
  if (plus) lowEnd = a + 1;  // up to one below the top card
  if (!last.empty()) lowEnd = rankOf(last[1]);
  const int from = std::min(b, lowEnd), to = std::max(b, lowEnd);
  for (int k = from; k <= to; ++k) set(g, a, k, kind, f);
}

}  // namespace

std::string chartText(const std::string& seat) {
  const auto it = openingRanges().find(seat);
  if (it == openingRanges().end()) throw std::invalid_argument("no chart for " + seat);
  Grid g{};
  std::istringstream items(it->second);
  std::string item;
  while (items >> item) apply(g, item);
  std::string text;
  char cell[16];
  for (size_t row = 0; row < 13; ++row) {
    for (size_t col = 0; col < 13; ++col) {
      std::snprintf(cell, sizeof cell, "%.2f", g[row][col]);
      text += cell;
      if (col < 12) text += '\t';
    }
    if (row < 12) text += '\n';
  }
  return text;
}

double chartShare(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  double combos = 0;
  for (int row = 0; row < 13 && std::getline(lines, line); ++row) {
    std::istringstream cells(line);
    double v = 0;
    for (int col = 0; col < 13 && cells >> v; ++col) combos += v * (row == col ? 6 : row < col ? 4 : 12);
  }
  return combos / 1326.0;
}

int makeCharts(const Options& o) {
  for (const char* seat : {"BTN", "SB", "LJ", "HJ", "CO"}) {
    const std::string text = chartText(seat);
    writeFile(o.out / "charts" / (std::string(seat) + ".txt"), text);
    char line[80];
    std::snprintf(line, sizeof line, "charts/%s: plays %.1f%% of hands first in", seat, 100 * chartShare(text));
    progress(o, line);
  }
  return 0;
}

}  // namespace lumi::datagen
