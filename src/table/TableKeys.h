#pragma once
// The table's keyboard shortcuts: F fold, C check or call, R raise, N next
// hand, Esc leave.
#include "platform/Keys.h"

namespace lumi {

struct TableKeys {
  static constexpr const char* FOLD = "fold";
  static constexpr const char* CHECK_CALL = "check_call";
  static constexpr const char* RAISE = "raise";
  static constexpr const char* NEXT_HAND = "next_hand";
  static constexpr const char* LEAVE = "leave";

  // The screens that bind these actions map the keys first (again is harmless).
  static void Map() {
    KeyMap::Map(Key::F, FOLD);
    KeyMap::Map(Key::C, CHECK_CALL);
    KeyMap::Map(Key::R, RAISE);
    KeyMap::Map(Key::N, NEXT_HAND);
    KeyMap::Map(Key::Escape, LEAVE);
  }
};

}  // namespace lumi
