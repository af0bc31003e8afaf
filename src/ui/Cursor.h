#pragma once
// What the text cursor shares with the rest of the interface before the text
// boxes themselves exist: the marker an edited label always ends with, and
// whether the box being edited sits inside the alert.
#include <string>

namespace lumi {

class Cursor {
 public:
  // A space, a line break, 300 spaces and a full stop: the layout then
  // reports a place for the end of the text even after spaces or a break.
  static inline const std::string END_HACK = " \n" + std::string(300, ' ') + ".";
  static inline bool alertShowingCursor = false;
};

}  // namespace lumi
