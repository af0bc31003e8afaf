// The button and the blinds when players bust: the big blind moves on one
// seat, the small blind and the button follow it even onto empty seats.
#include <gtest/gtest.h>

#include "engine/BlindSeats.h"

namespace lumi::test {
namespace {

// Feeds NextBlindSeats the last hand's seats and the players dealt in now, and checks the button,
// both blinds and the dead small blind flag it returns. dealtIn builds the six-seat flags from a
// list of seat numbers, and a seat left out of the list stays false.
std::array<bool, 6> dealtIn(std::initializer_list<int> seats) {
  std::array<bool, 6> d{};
  for (int s : seats) d[static_cast<size_t>(s)] = true;
  return d;
}

TEST(BlindSeats, TheBigBlindNeverSkipsTheSeatDueIt) {
  struct Case {
    const char* what;
    BlindSeats last;
    std::array<bool, 6> in;
    int button, smallBlind;
    bool dead;
    int bigBlind;
  };
  // Button on 1, small blind on 2 and live, big blind on 3: the first rows change only who is
  // still in.
  const BlindSeats normal{1, 2, false, 3};
  // With seat 3 out, the small blind still moves to 3 but is marked dead, and seat 4 pays the big
  // blind. Heads-up, button and small blind share a seat. In the last row -1 stands for blinds not
  // yet posted.
  const Case cases[] = {
      {"nobody left", normal, dealtIn({0, 1, 2, 3, 4, 5}), 2, 3, false, 4},
      {"the big blind busted: a dead small blind", normal, dealtIn({0, 1, 2, 4, 5}), 2, 3, true, 4},
      {"the small blind busted: a dead button", normal, dealtIn({0, 1, 3, 4, 5}), 2, 3, false, 4},
      {"the button busted", normal, dealtIn({0, 2, 3, 4, 5}), 2, 3, false, 4},
      {"the seat due the big blind busted", normal, dealtIn({0, 1, 2, 3, 5}), 2, 3, false, 5},
      {"after a dead small blind the button is dead", BlindSeats{2, 3, true, 4}, dealtIn({0, 1, 2, 4, 5}), 3, 4, false, 5},
      {"going heads-up the last big blind takes the button", BlindSeats{2, 4, false, 0}, dealtIn({0, 4}), 0, 0, false, 4},
      {"heads-up, the last big blind busted", BlindSeats{2, 4, false, 0}, dealtIn({2, 4}), 4, 4, false, 2},
      {"heads-up the button goes back and forth", BlindSeats{0, 0, false, 4}, dealtIn({0, 4}), 4, 4, false, 0},
      {"the first hand: the button moves on from where it was", BlindSeats{5, -1, false, -1}, dealtIn({0, 2, 4}), 0, 2, false, 4},
  };
  for (const Case& c : cases) {
    const BlindSeats b = NextBlindSeats(c.last, c.in);
    EXPECT_EQ(b.button, c.button) << c.what;
    EXPECT_EQ(b.smallBlind, c.smallBlind) << c.what;
    EXPECT_EQ(b.smallBlindDead, c.dead) << c.what;
    EXPECT_EQ(b.bigBlind, c.bigBlind) << c.what;
  }
}

}  // namespace
}  // namespace lumi::test
