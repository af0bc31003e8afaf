#pragma once
// The red close box of a screen: a tap closes the screen (pops the scene
// stack), with the interface's click on press and release.
#include "platform/Components.h"

namespace lumi {

class RedCloseBox : public ComponentOf<RedCloseBox> {
 public:
  // Close boxes shown at the moment windowIsOpen was last asked.
  static int& numCloseBoxesEnabled();

  RedCloseBox() = default;
  RedCloseBox(const RedCloseBox& other);
  ~RedCloseBox() override;
  void Awake() override;

  void Close();
  static void PressSound();
  static void ReleaseSound();
  // True while at least one close box is shown.
  static bool windowIsOpen();

  // A close box at an offset from a point of its parent.
  static RedCloseBox* Make(SceneObject* parent, Vec2 anchor, Vec2 at, float size = 72);

 private:
  void enlist();
};

}  // namespace lumi
