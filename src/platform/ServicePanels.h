#pragma once
// The full-screen panels the platform's own services put over the game (the
// ad being watched, the store's confirmation). They are made of the plain
// components, so they need nothing above the platform. Sizes are in the
// canvas's 720 x 1280 reference units.
#include <functional>
#include <string>

#include "platform/Components.h"
#include "platform/Keys.h"

namespace lumi::panels {

// Drawn over every canvas of the game.
inline constexpr int SORTING_ORDER = 30000;

// A canvas root that survives scene loads while it is shown. Its backdrop
// fills the screen and takes every touch, so nothing behind it is pressed.
SceneObject* ModalCanvas(const std::string& name, Color backdrop);
// A plain rectangle, its centre at an offset from an anchor of its parent.
SceneObject* Box(SceneObject* parent, const std::string& name, Vec2 at, Vec2 size, Color fill, Vec2 anchor = {0.5f, 0.5f});
// Wrapped text in its own rectangle.
TextLabel* Label(SceneObject* parent, const std::string& name, Vec2 at, Vec2 size, const std::string& text, float fontSize,
                 Color colour, bool bold = false, Vec2 anchor = {0.5f, 0.5f});
// A box with a bold caption that runs onClick when it is clicked.
SceneObject* Button(SceneObject* parent, const std::string& name, Vec2 at, Vec2 size, const std::string& text, Color fill,
                    Color textColour, std::function<void()> onClick, Vec2 anchor = {0.5f, 0.5f});

// Holds the keyboard while its panel is up, so the game's shortcuts wait;
// Esc runs onEscape. Put it on the panel's root.
class KeyboardGrab : public ComponentOf<KeyboardGrab>, public TextReceiver {
 public:
  std::function<void()> onEscape;
  void Awake() override { TextFocus::Take(this, object()); }
  void OnDestroy() override { TextFocus::Release(this); }
  void OnTextInput(const std::string&) override {}
  void OnEditingKey(Key key) override {
    if (key == Key::Escape && onEscape) onEscape();
  }
};

}  // namespace lumi::panels
