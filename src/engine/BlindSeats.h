#pragma once
// Who has the button and who posts the blinds, by the dead-button rule: the
// big blind moves on to the next seat dealt in, and the small blind and the
// button follow onto the seats the big blind and the small blind just left,
// even when those players have gone (a dead small blind, a dead button), so
// nobody skips a big blind and nobody posts one twice. Heads-up the button
// posts the small blind, and the big blind still moves on one seat.
#include <array>

namespace lumi {

struct BlindSeats {
  int button = -1;      // may be an empty seat: a dead button
  int smallBlind = -1;  // where the small blind is due
  bool smallBlindDead = false;  // nobody sits there: no small blind is posted
  int bigBlind = -1;    // -1 before the first hand at a table
};

// The seats for the next hand from the last hand's and the seats dealt in
// (0 to 5). Without a last hand (bigBlind < 0) the button moves on from
// last.button to the next seat dealt in and the blinds follow it.
BlindSeats NextBlindSeats(const BlindSeats& last, const std::array<bool, 6>& dealtIn);

}  // namespace lumi
