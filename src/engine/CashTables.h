#pragma once
// The eight cash tables' blinds and buy-ins: table 0 is grandma's (a cookie,
// no chips), tables 1 to 7 take 50 big blinds from the bankroll. The table
// plays these blinds, the lobby shows them and the wallet takes the buy-in.
#include <algorithm>
#include <array>
#include <cstdint>

namespace lumi {

struct CashTables {
  struct Blinds {
    int small, big;
  };
  static constexpr int COUNT = 8;
  static constexpr int BUY_IN_BIG_BLINDS = 50;
  static constexpr std::array<Blinds, COUNT> BLINDS{
      {{1, 2}, {5, 10}, {10, 20}, {50, 100}, {100, 200}, {1000, 2000}, {10000, 20000}, {100000, 200000}}};

  // Out-of-range numbers read as the nearest table.
  static constexpr Blinds blinds(int table) { return BLINDS[static_cast<size_t>(std::clamp(table, 0, COUNT - 1))]; }
  static constexpr int64_t BuyIn(int table) {
    return table <= 0 ? 0 : static_cast<int64_t>(BUY_IN_BIG_BLINDS) * blinds(table).big;
  }
};

}  // namespace lumi
