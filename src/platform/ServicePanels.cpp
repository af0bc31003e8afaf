/*
 * Assembles panels as trees of scene objects: ModalCanvas makes the root, and Box, Label and
 * Button hang children under the parent they are given. The raw pointers returned are not owned by
 * the caller, since the root belongs to the scene list.
 */
#include "platform/ServicePanels.h"

#include "platform/Scenes.h"

namespace lumi::panels {

SceneObject* ModalCanvas(const std::string& name, Color backdrop) {
  SceneObject* root = Scenes::CreateRoot(name);
  // CreateRoot has already listed the root, so this only marks it persistent.
  Scenes::DontDestroyOnLoad(root);
  root->Add<Canvas>()->sortingOrder = SORTING_ORDER;
  SceneObject* back = root->AddChild("Backdrop");
  back->Add<RectTransform>()->Stretch();
  auto* sprite = back->Add<Sprite>();
  sprite->drawBlank = true;
  sprite->color = backdrop;
  return root;
}

SceneObject* Box(SceneObject* parent, const std::string& name, Vec2 at, Vec2 size, Color fill, Vec2 anchor) {
  SceneObject* o = parent->AddChild(name);
  auto* rect = o->Add<RectTransform>();
  // One point serves as both anchors, so sizeDelta is the full size and does not stretch with the
  // parent.
  rect->anchorMin = rect->anchorMax = anchor;
  rect->sizeDelta = size;
  rect->SetAnchoredPosition(at);
  auto* sprite = o->Add<Sprite>();
  sprite->drawBlank = true;
  sprite->color = fill;
  return o;
}

TextLabel* Label(SceneObject* parent, const std::string& name, Vec2 at, Vec2 size, const std::string& text, float fontSize,
                 Color colour, bool bold, Vec2 anchor) {
  SceneObject* o = parent->AddChild(name);
  auto* rect = o->Add<RectTransform>();
  rect->anchorMin = rect->anchorMax = anchor;
  rect->sizeDelta = size;
  rect->SetAnchoredPosition(at);
  auto* label = o->Add<TextLabel>(text, fontSize);
  label->color = colour;
  label->bold = bold;
  label->wrap = true;
  return label;
}

SceneObject* Button(SceneObject* parent, const std::string& name, Vec2 at, Vec2 size, const std::string& text, Color fill,
                    Color textColour, std::function<void()> onClick, Vec2 anchor) {
  SceneObject* button = Box(parent, name, at, size, fill, anchor);
  SceneObject* caption = button->AddChild("Label");
  caption->Add<RectTransform>()->Stretch(8, 4, 8, 4);
  // The caption's size follows the button's height: 100 units tall gives 42.
  auto* label = caption->Add<TextLabel>(text, size.y * 0.42f);
  label->color = textColour;
  label->bold = true;
  // The callback is moved into the handler and lives as long as it does. An empty one is allowed,
  // and the click then does nothing.
  button->Add<PointerHandlers>()->Add(PointerEventType::Click, [onClick = std::move(onClick)](const PointerEvent&) {
    if (onClick) onClick();
  });
  return button;
}

}  // namespace lumi::panels
