#pragma once
// The table's controls and panels on the screen's canvas: the hero's action
// control (check, call, bet, raise, or the replay), the new-hand,
// fast-forward, start-replay and leave controls, the leave text with its
// tap-anywhere, the replay offers, the tap-to-start hint, and the panels
// shown over the table (introductions, hints, and its alerts until the
// game's own alert exists).
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/CustomAnimator.h"
#include "animation/StepGroup.h"
#include "engine/TablePresentation.h"
#include "platform/Components.h"

namespace lumi {

class Game;
class Player;
class RaiseButton;

class TableControls : public Component {
 public:
  Game* game = nullptr;
  Player* player = nullptr;
  RaiseButton* raise = nullptr;
  SceneObject* canvas = nullptr;
  SceneObject* actionButton = nullptr;
  // What the action control reads while a replay is offered.
  TextLabel* replayLabel = nullptr;
  SceneObject* checkMark = nullptr;
  SceneObject* fastForward = nullptr;
  SceneObject* newHand = nullptr;
  SceneObject* startReplay = nullptr;
  SceneObject* leaveButton = nullptr;
  SceneObject* leavePanel = nullptr;
  TextLabel* leaveText = nullptr;
  // Takes taps on the table while the overlay is hidden.
  SceneObject* tapArea = nullptr;
  SceneObject* replayOffer = nullptr;
  TextLabel* replayOfferText = nullptr;
  SceneObject* replayAdOffer = nullptr;
  TextLabel* tapHint = nullptr;
  // The table's name and blinds, kept up as the blinds rise.
  TextLabel* tableInfo = nullptr;
  CustomAnimator* animator = nullptr;

  // A button on a panel.
  struct Button {
    std::string label;
    std::function<void()> action;
  };
  struct PanelContent {
    std::string title;
    std::string text;
    std::vector<Button> buttons;
    // A forced panel has no way out but its buttons.
    bool forced = false;
  };

  ~TableControls() override;
  std::unique_ptr<Component> Clone() const override;
  void Update(float dt) override;

  void Set(TableControl control, ControlState state);
  ControlState State(TableControl control) const;
  bool CheckMarkShowing() const;
  void SetLeaveText(const std::string& text);
  void SetTapHintOpacity(float opacity);

  void ShowPanel(TablePanel panel);
  void ShowMessage(const std::string& text);
  void ShowConfirmation(const std::string& text, const std::string& button, std::function<void()> action, bool forced);
  void ShowPanel(PanelContent content);
  bool PanelShowing() const { return panel_.get() != nullptr; }
  // The panel on show, and its text (for tests and the keyboard).
  SceneObject* CurrentPanel() const { return panel_.get(); }
  const PanelContent* CurrentPanelContent() const { return panel_.get() != nullptr ? &current_ : nullptr; }
  // Presses the panel's button (0 is the first); false when there is none.
  bool PressPanelButton(size_t index);
  // Closes a panel that is not forced without pressing anything.
  bool DismissPanel();

  void PressAction();
  void PressNewHand();
  void PressFastForward();
  void PressStartReplay();
  void PressLeave();
  void TapTable();

  // The named key actions of the front end.
  void KeyFold();
  void KeyCheckCall();
  void KeyRaise();
  void KeyNextHand();
  void KeyLeave();

  static std::string TableInfo();
  static std::string PanelTitle(TablePanel panel);
  static std::string PanelText(TablePanel panel);

 private:
  void show(SceneObject* o, ControlState state);
  void buildPanel();
  void closePanel();
  std::map<TableControl, ControlState> states_;
  // Fade-outs still playing, by the object they fade.
  std::map<uint64_t, StepGroup> fades_;
  Handle panel_;
  PanelContent current_;
  std::deque<PanelContent> waiting_;
  int shownBigBlind_ = -1;
};

}  // namespace lumi
