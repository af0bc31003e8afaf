/*
 * Turns tab-separated chart text into one grid per seat and answers how often a two-card hand is
 * played from it. Loading writes the parsed grid into a shared static array and lookups read that
 * array, so init() or loadChart() has to run first; until then the answers are 0. A cell that is
 * absent or unreadable also counts as 0, so a gap in a chart comes out as not playing.
 */
#include "ai/Charts.h"

#include <charconv>
#include <string_view>

#include "engine/Deck.h"
#include "platform/Util.h"
#include "util/Log.h"

namespace lumi {

std::array<Charts::Grid, Charts::SLOTS> Charts::charts{};

void Charts::clear() { charts = {}; }

void Charts::init() {
  for (int slot : {BTN, SB, LJ, HJ, CO}) loadChart(NAMES[slot], slot);
}

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Single precision, as the charts were written; anything else reads as 0.
double cellValue(std::string_view cell) {
  cell = trim(cell);
  float value = 0;
  const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  // The number has to fill the whole cell: "0.5" gives 0.5, while "0.5x" stops early and gives 0.
  if (ec != std::errc() || end != cell.data() + cell.size() || cell.empty()) return 0;
  return static_cast<double>(value);
}

}  // namespace

Charts::Grid Charts::parse(const std::string& text) {
  Grid grid{};
  std::string_view rest(text);
  for (int row = 0; row < SIZE; ++row) {
    const size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    for (int column = 0; column < SIZE; ++column) {
      const size_t tab = line.find('\t');
      grid[static_cast<size_t>(row)][static_cast<size_t>(column)] = cellValue(line.substr(0, tab));
      // A short row keeps the zeros the grid started with in its remaining cells.
      if (tab == std::string_view::npos) break;
      line.remove_prefix(tab + 1);
    }
    if (eol == std::string_view::npos) break;
    rest.remove_prefix(eol + 1);
  }
  return grid;
}

bool Charts::loadChart(const std::string& name, int slot) {
  const auto text = Util::LoadResourceString("charts/" + name);
  if (!text) {
    // The seat then folds whenever this chart decides; the game goes on.
    logging::warning("chart \"charts/" + name + "\" is missing; that seat will not open from its chart");
    return false;
  }
  charts[static_cast<size_t>(slot)] = parse(*text);
  return true;
}

double Charts::actionPercent(int chart, int card1, int card2) {
  if (chart == -1) chart = LJ;
  if (chart < 0 || chart >= SLOTS) return 0;
  const int k1 = rankIndex(card1), k2 = rankIndex(card2);
  // The smaller index is the higher rank. Ace and king (0 and 1) read grid[0][1] when suited and
  // grid[1][0] when not; a pair reads the same cell either way.
  const int h = k1 < k2 ? k1 : k2;
  const int l = k1 < k2 ? k2 : k1;
  if (h < 0 || l >= SIZE) return 0;
  const auto& grid = charts[static_cast<size_t>(chart)];
  if (Deck::returnSuit(card1) != Deck::returnSuit(card2)) return grid[static_cast<size_t>(l)][static_cast<size_t>(h)];
  return grid[static_cast<size_t>(h)][static_cast<size_t>(l)];
}

}  // namespace lumi
