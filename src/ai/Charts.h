#pragma once
// Preflop opening charts: per seat, the fraction of the time each two-card
// hand is played when the player is first to enter the pot. A chart is a
// 13x13 grid by rank index (ace 0 .. deuce 12): suited hands above the
// diagonal, offsuit below, pairs on it.
#include <array>
#include <string>

namespace lumi {

class Charts {
 public:
  static constexpr int SLOTS = 6;
  static constexpr int SIZE = 13;
  // Slot of each chart file; slot 2 has none and stays zero.
  static constexpr int BTN = 0, SB = 1, LJ = 3, HJ = 4, CO = 5;
  static constexpr const char* NAMES[SLOTS] = {"BTN", "SB", "", "LJ", "HJ", "CO"};

  using Grid = std::array<std::array<double, SIZE>, SIZE>;
  static std::array<Grid, SLOTS> charts;

  // Loads "charts/BTN", "SB", "LJ", "HJ" and "CO" into their slots.
  static void init();
  // Loads one chart; false (the slot left as it was) when the resource is
  // missing.
  static bool loadChart(const std::string& name, int slot);
  // Parses chart text into a grid: lines by LF or CR LF, cells by tab; a
  // cell that is not a number reads as 0, cells beyond the grid are ignored.
  static Grid parse(const std::string& text);

  // Ace 0, king 1, ... deuce 12.
  static int rankIndex(int card) { return 15 - card / 16; }
  // The chart's fraction for two hole cards; chart -1 reads the "LJ" chart.
  static double actionPercent(int chart, int card1, int card2);
  static double actionPercent(int chart, const std::array<int, 2>& holeCards) {
    return actionPercent(chart, holeCards[0], holeCards[1]);
  }

  // Back to all zeros.
  static void clear();
};

}  // namespace lumi
