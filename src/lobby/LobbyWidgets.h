#pragma once
// The parts the lobby's screens are made of: a screen with its room colour
// and canvas, buttons that click, labels that fit their box, and panels
// over the screen.
#include <functional>
#include <string>
#include <vector>

#include "platform/Components.h"

namespace lumi::lobbyui {

inline constexpr Color ROOM{0.05f, 0.07f, 0.09f, 1};
inline constexpr Color PANEL_FILL{0.07f, 0.09f, 0.11f, 0.96f};
inline constexpr Color PANEL_BORDER{0.85f, 0.7f, 0.35f, 0.9f};

// A new scene root with a camera showing the room colour; returns its canvas.
SceneObject* Screen(const std::string& name, Color room = ROOM);
// A picture button that clicks and runs action when tapped.
SceneObject* TapButton(SceneObject* parent, const std::string& name, const std::string& picture, Vec2 anchor, Vec2 at,
                       Vec2 size, const std::string& text, std::function<void()> action, float fontSize = 0);
// Makes a whole object a control: a tap anywhere on it runs action.
void OnTap(SceneObject* object, std::function<void()> action);
// Esc on the desktop: the screen's way back (closing it, or its panel).
inline constexpr const char* BACK = "back";
void OnBack(SceneObject* owner, std::function<void()> action);
// Shrinks the label's font until its text takes at most maxLines lines in
// its box (and fits the box's height).
void FitToLines(TextLabel* label, int maxLines);
// The number of lines the label's text takes in its box.
int LinesOf(const TextLabel* label);
// A hidden panel over the screen: a dimmer that takes the touches, a box
// with a title, a message and buttons (label, action; a null action only
// closes the panel). Returns the dimmer, the object to show; message
// receives the message label.
struct PanelButton {
  std::string label;
  std::function<void()> action;
  // The button hides the panel before its action runs.
  bool closes = true;
};
SceneObject* Panel(SceneObject* canvas, const std::string& name, const std::string& title, const std::string& text,
                   const std::vector<PanelButton>& buttons, TextLabel** message = nullptr);

}  // namespace lumi::lobbyui
