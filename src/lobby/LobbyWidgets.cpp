/*
 * Builds the pieces the lobby's screens share, from a new scene root down to a hidden message
 * panel. TapButton and the panel's close box both get their behaviour from OnTap, so the press and
 * release sounds and the double-tap guard are set in one place. Text is fitted by measuring:
 * FitToLines shrinks a label's font until LinesOf and the line height agree with its box. Panel
 * puts these together and binds keys to the same actions as its buttons, so a tap and a key press
 * have the same effect.
 */
#include "lobby/LobbyWidgets.h"

#include "platform/Keys.h"
#include "platform/Scenes.h"
#include "platform/Util.h"
#include "ui/Iris.h"
#include "ui/PersistentSound.h"
#include "ui/Widgets.h"

namespace lumi::lobbyui {

// Callers get the canvas, not the root: a screen's own component goes on canvas->parent().
SceneObject* Screen(const std::string& name, Color room) {
  // The interface's persistent root comes first: the alert and the buttons' click.
  Iris::Get();
  SceneObject* root = Scenes::CreateRoot(name);
  root->AddChild("Camera")->Add<Camera>()->background = room;
  SceneObject* canvas = root->AddChild("Canvas");
  canvas->Add<Canvas>();
  return canvas;
}

// Handlers already on the object are kept and these are added to them. An empty action leaves a
// control that only makes its sounds.
void OnTap(SceneObject* object, std::function<void()> action) {
  auto* handlers = object->GetOrAdd<PointerHandlers>();
  // The lobbies' buttons open screens, ads and purchases: a double tap
  // presses one of them once.
  handlers->guardSecondTap = true;
  handlers->Add(PointerEventType::Down, [](const PointerEvent&) { PersistentSound::ClickPress(); });
  handlers->Add(PointerEventType::Click, [action = std::move(action)](const PointerEvent&) {
    PersistentSound::ClickRelease();
    if (action) action();
  });
}

SceneObject* TapButton(SceneObject* parent, const std::string& name, const std::string& picture, Vec2 anchor, Vec2 at,
                       Vec2 size, const std::string& text, std::function<void()> action, float fontSize) {
  SceneObject* b = widgets::Button(parent, name, picture, anchor, at, size, text, fontSize);
  // A text too long for the button gets a smaller font instead of a second line.
  FitToLines(widgets::ButtonLabel(b), 1);
  OnTap(b, std::move(action));
  return b;
}

void OnBack(SceneObject* owner, std::function<void()> action) {
  KeyMap::Map(Key::Escape, BACK);
  KeyActions::Bind(BACK, owner, std::move(action));
}

int LinesOf(const TextLabel* label) {
  if (label == nullptr || label->text.empty()) return 0;
  return static_cast<int>(label->ComputeLayout().lines.size());
}

// Takes 7% off the font a step and measures again, since a smaller font also wraps differently: 36
// goes to 33.5, then 31.1. It gives up once the size is 8 or less, or after 40 steps, so a very
// long text can still overflow. A box without a height is judged by its lines alone, and 2% over
// the height is let through.
void FitToLines(TextLabel* label, int maxLines) {
  if (label == nullptr || label->text.empty()) return;
  const float height = label->BoxSize().y;
  for (int i = 0; i < 40 && label->fontSize > 8; ++i) {
    const int lines = LinesOf(label);
    const float needed = static_cast<float>(lines) * TextMeasurer::Current().LineHeight(label->fontSize);
    if (lines <= maxLines && (height <= 0 || needed <= height * 1.02f)) return;
    label->fontSize *= 0.93f;
  }
}

SceneObject* Panel(SceneObject* canvas, const std::string& name, const std::string& title, const std::string& text,
                   const std::vector<PanelButton>& buttons, TextLabel** message) {
  using namespace widgets;
  SceneObject* dimmer = Element(canvas, name, {0.5f, 0.5f}, {0, 0}, {0, 0});
  dimmer->Get<RectTransform>()->Stretch();
  auto* shade = dimmer->Add<Sprite>();
  shade->drawBlank = true;
  shade->color = {0, 0, 0, 0.6f};
  // The dimmer takes the touches meant for the screen beneath.
  dimmer->Add<PointerHandlers>()->Add(PointerEventType::Click, [](const PointerEvent&) {});
  // 430 high with buttons, 330 without: the extra 100 is the strip the buttons stand in.
  const float height = 330 + (buttons.empty() ? 0.0f : 100.0f);
  SceneObject* box = Box(dimmer, "Box", {0.5f, 0.5f}, {0, 40}, {620, height}, PANEL_FILL, PANEL_BORDER);
  TextLabel* titleLabel = Label(box, "Title", {0.5f, 1}, {0, -50}, {560, 60}, title, 36, GOLD, true);
  FitToLines(titleLabel, 1);
  TextLabel* body = Label(box, "Message", {0.5f, 1}, {0, -170}, {560, 170}, text, 28, WHITE);
  // Fitted once, for the text given here. A caller that later puts a longer text in the message
  // label has to fit it again.
  FitToLines(body, 4);
  if (message != nullptr) *message = body;
  const float width = buttons.size() > 1 ? 260.0f : 320.0f;
  for (size_t i = 0; i < buttons.size(); ++i) {
    // One button stands in the middle; two stand at -145 and 145, which with a width of 260 leaves
    // 30 between them. The spacing is meant for two at most: a third would be centred at 435,
    // beyond the box's edge at 310.
    const float x = buttons.size() == 1 ? 0.0f : (static_cast<float>(i) - 0.5f) * 290.0f;
    // Copied out of the caller's list, which may be gone by the time the button is tapped.
    auto action = buttons[i].action;
    const bool closes = buttons[i].closes;
    TapButton(box, "Button" + std::to_string(i), i == 0 ? "buttons/button_new_hand" : "buttons/button_plain",
              {0.5f, 0}, {x, 70}, {width, 84}, buttons[i].label, [dimmer, action, closes] {
                // Hidden first, so an action that shows this panel again leaves it up.
                if (closes) dimmer->SetActive(false);
                if (action) action();
              });
  }
  SceneObject* close = Element(box, "Close", {1, 1}, {-10, -10}, {64, 64});
  close->Add<Sprite>("buttons/button_close");
  OnTap(close, [dimmer] { dimmer->SetActive(false); });
  // Return presses the first button and Esc closes, as in every message; the
  // bindings answer only while the panel is up.
  std::function<void()> first;
  if (!buttons.empty()) {
    first = [dimmer, action = buttons[0].action, closes = buttons[0].closes] {
      if (closes) dimmer->SetActive(false);
      if (action) action();
    };
  } else {
    first = [dimmer] { dimmer->SetActive(false); };
  }
  // A message whose close box is hidden can only be answered: Esc presses its button.
  MessageKeys(dimmer, first, [dimmer, close, first] {
    if (close->activeSelf()) {
      dimmer->SetActive(false);
    } else {
      first();
    }
  });
  dimmer->SetActive(false);
  return dimmer;
}

}  // namespace lumi::lobbyui
