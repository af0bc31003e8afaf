#include "engine/BlindSeats.h"

#include <cstddef>

namespace lumi {
namespace {

constexpr int SEATS = 6;

int nextDealtIn(int seat, const std::array<bool, 6>& dealtIn) {
  for (int k = 1; k <= SEATS; ++k) {
    const int s = ((seat + k) % SEATS + SEATS) % SEATS;
    if (dealtIn[static_cast<size_t>(s)]) return s;
  }
  return -1;
}

bool seated(int seat, const std::array<bool, 6>& dealtIn) {
  return seat >= 0 && seat < SEATS && dealtIn[static_cast<size_t>(seat)];
}

BlindSeats fromButton(int button, const std::array<bool, 6>& dealtIn, int players) {
  BlindSeats b;
  b.button = button;
  b.smallBlind = players == 2 ? button : nextDealtIn(button, dealtIn);
  b.bigBlind = players < 2 ? -1 : nextDealtIn(b.smallBlind, dealtIn);
  return b;
}

}  // namespace

BlindSeats NextBlindSeats(const BlindSeats& last, const std::array<bool, 6>& dealtIn) {
  int players = 0;
  for (bool d : dealtIn) players += d ? 1 : 0;
  if (players == 0) return last;
  if (last.bigBlind < 0 || players < 2) return fromButton(nextDealtIn(last.button, dealtIn), dealtIn, players);
  BlindSeats b;
  b.bigBlind = nextDealtIn(last.bigBlind, dealtIn);
  if (players == 2) {
    b.button = b.smallBlind = nextDealtIn(b.bigBlind, dealtIn);
    return b;
  }
  b.smallBlind = last.bigBlind;
  b.smallBlindDead = !seated(b.smallBlind, dealtIn);
  b.button = last.smallBlind;
  // Someone sat down in between, or the last hand was heads-up: the seats
  // the rule points at no longer line up, so the button moves on one seat.
  if (b.button < 0 || b.button == b.smallBlind || b.button == b.bigBlind) {
    return fromButton(nextDealtIn(last.button, dealtIn), dealtIn, players);
  }
  return b;
}

}  // namespace lumi
