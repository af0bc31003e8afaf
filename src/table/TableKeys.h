#pragma once
// The table's keyboard shortcuts: F fold, C check or call, R raise, 1 to 4
// the raise presets (minimum, half the pot, the pot, all in), N next hand, P
// replay the hand just played, Esc leave. C never takes the replay the action
// control offers after a hand: a check pressed once too often must not spend
// it.
#include "platform/Keys.h"

namespace lumi {

struct TableKeys {
  static constexpr const char* FOLD = "fold";
  static constexpr const char* CHECK_CALL = "check_call";
  static constexpr const char* RAISE = "raise";
  static constexpr const char* NEXT_HAND = "next_hand";
  static constexpr const char* LEAVE = "leave";
  static constexpr const char* REPLAY = "replay";
  static constexpr const char* PRESET_MIN = "raise_min";
  static constexpr const char* PRESET_HALF_POT = "raise_half_pot";
  static constexpr const char* PRESET_POT = "raise_pot";
  static constexpr const char* PRESET_ALL_IN = "raise_all_in";
  static constexpr const char* LAST_HANDS = "last_hands";
  static constexpr const char* PRESETS[4] = {PRESET_MIN, PRESET_HALF_POT, PRESET_POT, PRESET_ALL_IN};

  // The screens that bind these actions map the keys first (again is harmless).
  static void Map() {
    KeyMap::Map(Key::F, FOLD);
    KeyMap::Map(Key::C, CHECK_CALL);
    KeyMap::Map(Key::R, RAISE);
    KeyMap::Map(Key::N, NEXT_HAND);
    KeyMap::Map(Key::Escape, LEAVE);
    KeyMap::Map(Key::P, REPLAY);
    const Key digits[4] = {Key::Digit1, Key::Digit2, Key::Digit3, Key::Digit4};
    for (int i = 0; i < 4; ++i) KeyMap::Map(digits[i], PRESETS[i]);
  }
};

}  // namespace lumi
