#pragma once
// Where things sit on the felt, in the felt's world units (the camera shows
// 7.2 by 12.8 of them on a 9:16 screen, y up, smaller z nearer), and the
// sizes of the pictures. Seat 0 is the hero at the bottom; seats 1 to 5 go
// clockwise from her left.
#include <algorithm>
#include <array>

#include "platform/Math.h"

namespace lumi::TableLayout {

inline constexpr float CAMERA_HALF_HEIGHT = 6.4f;
inline constexpr Vec2 FELT_SIZE{7.2f, 12.8f};
inline constexpr float FELT_DEPTH = 20;

// A face-up card at scale 1 (the board's cards); the hero's are twice that.
inline constexpr Vec2 CARD_SIZE{1.15f, 1.61f};
// The small backs and the showdown faces are drawn at this share of a card.
inline constexpr float SMALL_CARD = 0.3f;
// Shadows reach a little past their card.
inline constexpr float SHADOW_GROWTH = 1.05f;
inline constexpr float CHIP_SIZE = 0.5f;
// Where a chip's face sits over its shadow: a little up and left, in front.
inline constexpr Vec3 CHIP_FACE_OFFSET{-0.025f, 0.035f, 0};

inline constexpr Vec3 POT{0, 2.05f, -2};
inline constexpr Vec3 POT_TEXT{0, 1.42f, -6};
inline constexpr Vec3 MESSAGE{0, -1.8f, -9};
// The message stays between the lower seats' name plates and below their
// shown cards; longer texts shrink to fit.
inline constexpr Vec2 MESSAGE_BOX{3.6f, 0.72f};
// The showdown's summary, where the pot was, between the board's cards and
// the upper seats' cards.
inline constexpr Vec3 SUMMARY{0, 1.85f, -9};
inline constexpr Vec2 SUMMARY_BOX{3.9f, 1.22f};
// The hero's dealer place when she deals (the cards come from her side).
inline constexpr Vec3 HERO_DEALER{0.3f, -3.4f, 0};

struct OpponentSeat {
  Vec3 place;         // the portrait's centre
  Vec3 nameAt;        // name label, relative to the place
  Vec3 stackAt;       // stack label, relative to the place
  Vec3 actionAt;      // action message, relative to the place
  Vec3 betAt;         // where the bet chips land (world)
  Vec3 betTextAt;     // the bet label (world)
  Vec3 dealerAt;      // the dealer button's place (world)
  // The two face-down cards (world position, z rotation), then where they
  // are shown and where they are thrown.
  std::array<Vec3, 2> holeCards;
  std::array<float, 2> holeRotation;
  std::array<Vec3, 2> showdownCards;
  std::array<float, 2> showdownRotation;
};

inline constexpr float PORTRAIT = 1.2f;
// An opponent's name plate, and the box its name and stack are kept in.
inline constexpr Vec2 NAME_PLATE{1.45f, 0.66f};
inline constexpr Vec2 NAME_BOX{1.3f, 0.32f};
inline constexpr float HOLE_SCALE = 1.4f;
inline constexpr float SHOWDOWN_SCALE = 2.05f;

inline const std::array<OpponentSeat, 5>& OpponentSeats() {
  static const std::array<OpponentSeat, 5> seats = {{
      // Seat 1, the hero's left.
      {{-2.72f, -1.05f, 0.5f}, {0, -0.8f, -1}, {0, -1.1f, -1}, {0, -0.3f, -1.2f},
       {-1.62f, -1.02f, 0}, {-1.62f, -1.55f, -6}, {-1.95f, -1.95f, -0.5f},
       {{{-1.98f, -0.86f, 0}, {-1.72f, -0.9f, -0.01f}}}, {{-14, -4}},
       {{{-1.98f, -0.95f, -4}, {-1.5f, -0.95f, -4.01f}}}, {{-6, 4}}},
      // Seat 2, upper left.
      {{-2.72f, 3.0f, 0.5f}, {0, -0.8f, -1}, {0, -1.1f, -1}, {0, -0.3f, -1.2f},
       {-1.55f, 3.45f, 0}, {-1.55f, 2.95f, -6}, {-1.8f, 4.3f, -0.5f},
       {{{-2.05f, 2.42f, 0}, {-1.8f, 2.38f, -0.01f}}}, {{-16, -6}},
       {{{-1.78f, 3.02f, -4}, {-1.3f, 3.02f, -4.01f}}}, {{-6, 4}}},
      // Seat 3, across the table.
      {{0, 4.95f, 0.5f}, {-1.45f, 0.17f, -1}, {-1.45f, -0.15f, -1}, {0, -0.3f, -1.2f},
       {0, 3.62f, 0}, {0.9f, 3.62f, -6}, {-1.05f, 4.0f, -0.5f},
       {{{0.9f, 4.8f, 0}, {1.15f, 4.76f, -0.01f}}}, {{-8, 6}},
       {{{0.95f, 4.7f, -4}, {1.43f, 4.7f, -4.01f}}}, {{-4, 4}}},
      // Seat 4, upper right.
      {{2.72f, 3.0f, 0.5f}, {0, -0.8f, -1}, {0, -1.1f, -1}, {0, -0.3f, -1.2f},
       {1.55f, 3.45f, 0}, {1.55f, 2.95f, -6}, {1.8f, 4.3f, -0.5f},
       {{{1.8f, 2.38f, 0}, {2.05f, 2.42f, -0.01f}}}, {{6, 16}},
       {{{1.3f, 3.02f, -4}, {1.78f, 3.02f, -4.01f}}}, {{-4, 6}}},
      // Seat 5, the hero's right.
      {{2.72f, -1.05f, 0.5f}, {0, -0.8f, -1}, {0, -1.1f, -1}, {0, -0.3f, -1.2f},
       {1.62f, -1.02f, 0}, {1.62f, -1.55f, -6}, {1.95f, -1.95f, -0.5f},
       {{{1.72f, -0.9f, 0}, {1.98f, -0.86f, -0.01f}}}, {{4, 14}},
       {{{1.5f, -0.95f, -4}, {1.98f, -0.95f, -4.01f}}}, {{-4, 6}}},
  }};
  return seats;
}

// The hero's seat.
inline constexpr Vec3 HERO_CARD_0{-2.0f, -4.61f, 0};
inline constexpr Vec3 HERO_CARD_1{-0.6f, -4.56f, -0.01f};
inline constexpr float TABLET_HERO_CARD_LIFT = 0.1f;
inline constexpr Vec3 HERO_STACK{-0.9f, -2.42f, -3};
// Her staged chips, relative to her stack: one row just above her stack
// label, between the lower seats' name plates and below their bet labels,
// clear of the controls on a tablet; the fifth denomination and beyond share
// the last place.
inline constexpr std::array<Vec3, 5> HERO_STAGED_COLUMNS{{
    {0, 0.18f, 0}, {0.6f, 0.18f, 0}, {1.2f, 0.18f, 0}, {1.8f, 0.18f, 0}, {1.8f, 0.18f, 0}}};
// Her stack label, below the staged chips and above her cards.
inline constexpr Vec3 HERO_STACK_TEXT{-0.9f, -2.72f, -6};
// Her bet lies in front of her, towards the pot, its label beside it.
inline constexpr Vec3 HERO_BET{-0.45f, -1.08f, 0};
inline constexpr Vec3 HERO_BET_TEXT{0.5f, -1.08f, -6};
// The name of her hand, along the foot of her cards.
inline constexpr Vec3 HERO_HAND_NAME{-1.3f, -6.0f, -7};
inline constexpr Vec3 HERO_DEALER_BUTTON{1.5f, -2.5f, -0.5f};

// On a screen taller than 9:16 the felt keeps its width and the room shows
// above and below it. The hero's seat (cards, stack, staged chips, the name of
// her hand) comes down a quarter of that extra height, towards her controls at
// the foot of the screen; her bet stays by the pot.
inline float TallScreenHeroDrop(int widthPixels, int heightPixels) {
  if (widthPixels <= 0 || heightPixels <= 0) return 0;
  const float shown = FELT_SIZE.x * static_cast<float>(heightPixels) / static_cast<float>(widthPixels);
  return std::max(0.0f, 0.25f * (shown - FELT_SIZE.y));
}

// World units per canvas unit of the 720 by 1280 reference canvas.
inline constexpr float CANVAS_TO_WORLD = 0.01f;

}  // namespace lumi::TableLayout
