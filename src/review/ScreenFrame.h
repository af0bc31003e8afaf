#pragma once
// What the review screens share: a root with its camera and canvas, the
// title, the BACK control and Esc. A screen opens either as a scene of its
// own (from the lobby's menus) or over the screen shown now (over a table
// that must keep its hand): then the roots shown are hidden, so they
// neither draw nor hear a key nor run a frame, and come back as it closes.
#include <functional>
#include <string>
#include <vector>

#include "platform/Components.h"

namespace lumi::review {

inline constexpr Color BACKDROP{0.04f, 0.05f, 0.06f, 1};
inline constexpr Color ROW{0.09f, 0.11f, 0.13f, 0.95f};
inline constexpr Color WIN{0.55f, 0.95f, 0.5f, 1};
inline constexpr Color LOSS{1, 0.55f, 0.5f, 1};
inline constexpr Color DIM_TEXT{1, 1, 1, 0.7f};
inline constexpr const char* BACK_KEY = "back";

// On a screen opened over others: the roots it hid, shown again as it goes.
class Overlay : public ComponentOf<Overlay> {
 public:
  std::vector<Handle> hidden;
  void OnDestroy() override;
};

struct Frame {
  SceneObject* root = nullptr;
  SceneObject* canvas = nullptr;
  TextLabel* title = nullptr;
  SceneObject* back = nullptr;
};

// A screen's root named `name`; with overOthers the roots shown now are
// hidden until it closes. BACK and Esc close it. No title with an empty
// one; no camera when the screen brings its own.
Frame MakeFrame(const std::string& name, const std::string& title, bool overOthers, bool camera = true);
// Closes a screen: an overlay goes and uncovers what it hid; a scene of its
// own goes back down the screens' history.
void Close(SceneObject* root);

}  // namespace lumi::review
