// The bots' own bet sizes in whole chip units, the table whose chip is 1
// (grandma's) included.
#include <gtest/gtest.h>

#include "ai/SeatMove.h"

namespace lumi::test {
namespace {

TEST(SeatMove, BetSizesRoundUpToAWholeChipUnit) {
  struct Case {
    double amount;
    int unit;
    int chips;
  };
  const Case cases[] = {
      {12.6, 1, 13},  // a 1.05-pot bet into 12 at a table whose chip is 1
      {12.0, 1, 12},     {12.0000000001, 1, 12}, {0.4, 1, 1},  {10.2, 5, 15},
      {15.0, 5, 15},     {14.99, 5, 15},         {0.0, 5, 0},  {-3.0, 5, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SeatMove::roundUp(c.amount, c.unit), c.chips) << c.amount << " in units of " << c.unit;
}

}  // namespace
}  // namespace lumi::test
