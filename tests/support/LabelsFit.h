#pragma once
// The screens' tests: every shown label under a root fits its box, no more
// lines than its height holds (lines as the lobby's widgets break them).
#include <gtest/gtest.h>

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

}  // namespace lumi::test
