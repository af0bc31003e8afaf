#pragma once
// The screens' tests: every shown label under a root fits its box, no more
// lines than its height holds (lines as the lobby's widgets break them), and
// none is drawn below the smallest legible size on its canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/LobbyWidgets.h"
#include "platform/Components.h"
#include "platform/SceneObject.h"

namespace lumi::test {

inline void ExpectEveryLabelFits(SceneObject* root) {
  std::vector<SceneObject*> todo{root};
  while (!todo.empty()) {
    SceneObject* o = todo.back();
    todo.pop_back();
    for (const auto& child : o->children()) todo.push_back(child.get());
    const auto* label = o->Get<TextLabel>();
    if (label == nullptr || label->text.empty() || !o->ActiveInHierarchy()) continue;
    const float needed = static_cast<float>(lobbyui::LinesOf(label)) * TextMeasurer::Current().LineHeight(label->fontSize);
    EXPECT_LE(needed, label->BoxSize().y * 1.05f) << o->name << ": \"" << label->text << "\"";
  }
}

// The size a label is drawn at in its canvas's units: its laid-out size
// times the scales of its object and every parent up to the canvas.
inline float CanvasFontSize(const TextLabel* label) {
  float scale = 1;
  for (const SceneObject* o = label->object(); o != nullptr && o->Get<Canvas>() == nullptr; o = o->parent()) {
    scale *= o->localScale.y;
  }
  return label->ComputeLayout().fontSize * scale;
}

// Every shown label beneath root, except beneath an object named skip.
inline void ExpectEveryLabelLegible(SceneObject* root, const std::string& skip = "") {
  std::vector<SceneObject*> todo{root};
  while (!todo.empty()) {
    SceneObject* o = todo.back();
    todo.pop_back();
    if (!skip.empty() && o->name == skip) continue;
    for (const auto& child : o->children()) todo.push_back(child.get());
    const auto* label = o->Get<TextLabel>();
    if (label == nullptr || label->text.empty() || !o->ActiveInHierarchy()) continue;
    EXPECT_GE(CanvasFontSize(label), TextLabel::MIN_CANVAS_SIZE - 0.01f) << o->name << ": \"" << label->text << "\"";
  }
}

}  // namespace lumi::test
