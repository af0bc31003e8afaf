#include "ui/Widgets.h"

#include "platform/Keys.h"

namespace lumi::widgets {

SceneObject* Element(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 at, Vec2 size) {
  SceneObject* o = parent->AddChild(name);
  auto* rect = o->Add<RectTransform>();
  // Equal anchors make sizeDelta the element's actual size, so it does not stretch with its
  // parent.
  rect->anchorMin = rect->anchorMax = anchor;
  rect->sizeDelta = size;
  rect->SetAnchoredPosition(at);
  return o;
}

SceneObject* Button(SceneObject* parent, const std::string& name, const std::string& picture, Vec2 anchor, Vec2 at,
                    Vec2 size, const std::string& text, float fontSize) {
  SceneObject* b = Element(parent, name, anchor, at, size);
  b->Add<Sprite>(picture);
  // ButtonLabel finds the label by this name, so the two must change together.
  SceneObject* l = b->AddChild("Label");
  l->Add<RectTransform>()->Stretch(12, 6, 12, 10);
  // Without a font size the label takes 0.36 of the button's height: 36 for a height of 100.
  auto* label = l->Add<TextLabel>(text, fontSize > 0 ? fontSize : size.y * 0.36f);
  label->color = WHITE;
  label->bold = true;
  // A longer label than the button was made for shrinks rather than overflows.
  label->shrinkToFit = true;
  return b;
}

// Gives null for a null button, and for one without a "Label" child or without text on it.
TextLabel* ButtonLabel(SceneObject* button) {
  SceneObject* l = button != nullptr ? button->Find("Label") : nullptr;
  return l != nullptr ? l->Get<TextLabel>() : nullptr;
}

TextLabel* Label(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 at, Vec2 size, const std::string& text,
                 float fontSize, Color colour, bool bold) {
  SceneObject* o = Element(parent, name, anchor, at, size);
  auto* label = o->Add<TextLabel>(text, fontSize);
  label->color = colour;
  label->bold = bold;
  label->wrap = true;
  return label;
}

SceneObject* Box(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 at, Vec2 size, Color fill, Color border,
                 float borderWidth) {
  SceneObject* box = Element(parent, name, anchor, at, size);
  auto* back = box->Add<Sprite>();
  back->drawBlank = true;
  back->color = fill;
  const float w = borderWidth;
  // Each edge is moved inwards by half its thickness, so the border lies inside the box: at a
  // width of 3 the top line is centred 1.5 below the top and its outer side is flush with it.
  const struct {
    Vec2 anchor, at, size;
  } edges[] = {{{0.5f, 1}, {0, -w / 2}, {size.x, w}},
               {{0.5f, 0}, {0, w / 2}, {size.x, w}},
               {{0, 0.5f}, {w / 2, 0}, {w, size.y}},
               {{1, 0.5f}, {-w / 2, 0}, {w, size.y}}};
  for (const auto& e : edges) {
    auto* line = Element(box, "Edge", e.anchor, e.at, e.size)->Add<Sprite>();
    line->drawBlank = true;
    line->color = border;
    // Leaves the pointer to the fill behind the edges.
    line->raycastTarget = false;
  }
  return box;
}

TextLabel* WorldLabel(SceneObject* parent, const std::string& name, Vec3 at, const std::string& text, float fontSize,
                      Color colour, bool bold, Vec2 box) {
  SceneObject* o = parent->AddChild(name);
  o->localPosition = at;
  auto* label = o->Add<TextLabel>(text, fontSize);
  label->color = colour;
  label->bold = bold;
  // There is no RectTransform here, so the label carries its own box for the text to shrink into.
  label->box = box;
  label->shrinkToFit = true;
  return label;
}

void MessageKeys(SceneObject* panel, std::function<void()> confirm, std::function<void()> close) {
  static constexpr const char* CONFIRM = "message_confirm";
  static constexpr const char* CLOSE = "message_close";
  KeyMap::Map(Key::Return, CONFIRM);
  KeyMap::Map(Key::Escape, CLOSE);
  KeyActions::Bind(CONFIRM, panel, std::move(confirm));
  KeyActions::Bind(CLOSE, panel, std::move(close));
}

}  // namespace lumi::widgets
