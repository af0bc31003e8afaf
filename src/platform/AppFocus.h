#pragma once
// The app losing and regaining the focus (the window, or the phone sending
// it to the background), and quitting, which counts as losing it: whoever
// keeps a clock or unsaved state listens.
#include <functional>

namespace lumi {

class AppFocus {
 public:
  // Told false when the focus goes and true when it comes back; only
  // changes are told.
  static void Listen(std::function<void(bool inFocus)> listener);
  static void Changed(bool inFocus);
  static bool InFocus();
};

}  // namespace lumi
