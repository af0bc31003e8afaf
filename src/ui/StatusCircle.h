#pragma once
// A small circle tinted to show a state: black (not shown), gray, red, green.
#include "platform/Components.h"

namespace lumi {

class StatusCircle : public ComponentOf<StatusCircle> {
 public:
  Sprite* whiteCircle = nullptr;

  void Start() override { SetBlack(); }
  void SetBlack() { tint({1, 1, 1, 0}); }
  void SetGray() { tint({1, 1, 1, 0.4f}); }
  void SetRed() { tint({1, 0, 0, 0.66f}); }
  void SetGreen() { tint({0, 1, 0, 0.5f}); }

 private:
  void tint(Color c) {
    if (whiteCircle != nullptr) whiteCircle->color = c;
  }
};

}  // namespace lumi
