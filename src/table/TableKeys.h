#pragma once
// The table's keyboard shortcuts: F fold, C check or call, R raise, N next
// hand, P replay the hand just played, Esc leave. C never takes the replay the
// action control offers after a hand: a check pressed once too often must
// not spend it.
#include "platform/Keys.h"

namespace lumi {

struct TableKeys {
  static constexpr const char* FOLD = "fold";
  static constexpr const char* CHECK_CALL = "check_call";
  static constexpr const char* RAISE = "raise";
  static constexpr const char* NEXT_HAND = "next_hand";
  static constexpr const char* LEAVE = "leave";
  static constexpr const char* REPLAY = "replay";

  // The screens that bind these actions map the keys first (again is harmless).
  static void Map() {
    KeyMap::Map(Key::F, FOLD);
    KeyMap::Map(Key::C, CHECK_CALL);
    KeyMap::Map(Key::R, RAISE);
    KeyMap::Map(Key::N, NEXT_HAND);
    KeyMap::Map(Key::Escape, LEAVE);
    KeyMap::Map(Key::P, REPLAY);
  }
};

}  // namespace lumi
