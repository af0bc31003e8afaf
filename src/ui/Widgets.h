#pragma once
// Small builders for the table's interface elements on a canvas (sizes in
// the 720 by 1280 reference units) and its labels on the felt.
#include <functional>
#include <string>

#include "platform/Components.h"

namespace lumi::widgets {

inline constexpr Color WHITE{1, 1, 1, 1};
inline constexpr Color GOLD{1, 0.86f, 0.42f, 1};

// An element anchored to a point of its parent (0..1 from the lower left),
// its centre at an offset from there.
SceneObject* Element(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 at, Vec2 size);
// A picture button with a bold label over it, shrunk to fit when it is long.
SceneObject* Button(SceneObject* parent, const std::string& name, const std::string& picture, Vec2 anchor, Vec2 at,
                    Vec2 size, const std::string& text, float fontSize = 0);
// The label of a button made by Button.
TextLabel* ButtonLabel(SceneObject* button);
TextLabel* Label(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 at, Vec2 size, const std::string& text,
                 float fontSize, Color colour, bool bold = false);
// A plain box with a border, for panels.
SceneObject* Box(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 at, Vec2 size, Color fill, Color border,
                 float borderWidth = 3);
// A label on the felt (world units), shrunk to fit its box when it is long.
TextLabel* WorldLabel(SceneObject* parent, const std::string& name, Vec3 at, const std::string& text, float fontSize,
                      Color colour, bool bold = false, Vec2 box = {2.4f, 0.45f});

// The one rule for a message's keys: while `panel` is up, Return runs
// `confirm` (its first button) and Esc runs `close`. Bindings made later by
// a screen beneath still come first only where they are newer and live.
void MessageKeys(SceneObject* panel, std::function<void()> confirm, std::function<void()> close);

}  // namespace lumi::widgets
