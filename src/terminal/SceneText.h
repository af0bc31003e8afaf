#pragma once
// What the terminal reads off the window's own screens: a control's text and
// whether a finger could see it.
#include <string>

#include "platform/Components.h"
#include "platform/SceneObject.h"

namespace lumi::terminal {

inline std::string labelOf(const SceneObject* o) {
  if (o == nullptr) return "";
  if (const TextLabel* l = o->Get<TextLabel>()) return l->text;
  if (const TextLabel* l = o->GetInChildren<TextLabel>()) return l->text;
  return "";
}

inline bool shown(const SceneObject* o) { return o != nullptr && !o->destroyed() && o->ActiveInHierarchy(); }

}  // namespace lumi::terminal
