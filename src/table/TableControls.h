#pragma once
// The table's controls and panels on the screen's canvas: the hero's action
// control (check, call, bet, raise, or the replay), the new-hand,
// fast-forward, start-replay and leave controls, the leave text with its
// tap-anywhere, the replay offers and the tap-to-start hint. Whatever the
// table has to say in a box (introductions, hints, confirmations) goes
// through the game's one alert.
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
class RaisePresets;

// A text for a panel from outside the table (the tournament's prizes),
// provided to the session by whoever owns it; empty keeps the table's own.
class TablePanelTexts {
 public:
  virtual ~TablePanelTexts() = default;
  virtual std::string panelText(TablePanel panel) = 0;
};

class TableControls : public Component {
 public:
  Game* game = nullptr;
  Player* player = nullptr;
  RaiseButton* raise = nullptr;
  RaisePresets* presets = nullptr;
  SceneObject* canvas = nullptr;
  SceneObject* actionButton = nullptr;
  // What the action control reads while a replay is offered.
  TextLabel* replayLabel = nullptr;
  SceneObject* checkMark = nullptr;
  SceneObject* fastForward = nullptr;
  SceneObject* newHand = nullptr;
  SceneObject* startReplay = nullptr;
  SceneObject* leaveButton = nullptr;
  // Opens the last hands (when the game has that screen).
  SceneObject* lastHands = nullptr;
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

  ~TableControls() override;
  std::unique_ptr<Component> Clone() const override;
  void Update(float dt) override;

  void Set(TableControl control, ControlState state);
  ControlState State(TableControl control) const;
  bool CheckMarkShowing() const;
  void SetLeaveText(const std::string& text);
  void SetTapHintOpacity(float opacity);

  // The table's alerts: an introduction or hint with its title, a message,
  // a confirmation with its one button (forced: no close box).
  static void ShowPanel(TablePanel panel);
  static void ShowMessage(const std::string& text);
  static void ShowConfirmation(const std::string& text, const std::string& button, std::function<void()> action,
                               bool forced);

  void PressAction();
  void PressNewHand();
  void PressFastForward();
  void PressStartReplay();
  void PressLeave();
  void TapTable();

  // The named key actions of the front end.
  void KeyFold();
  void KeyCheckCall();
  void KeyReplay();
  void KeyRaise();
  // Keys 1 to 4: the raise presets in their order.
  void KeyPreset(int preset);
  void KeyNextHand();
  void KeyLeave();

  // A press on a control that changed what it does (appeared, or its label
  // changed) less than SETTLE_SECONDS ago is a second tap meant for what was
  // there before: the pointer's presses are ignored until it has settled.
  static constexpr float SETTLE_SECONDS = 0.4f;
  bool PressSettled(SceneObject* control);
  // Adds a pointer press handler that waits for the control to settle.
  void OnPress(SceneObject* control, std::function<void()> action);

  static std::string TableInfo();
  static std::string PanelTitle(TablePanel panel);
  static std::string PanelText(TablePanel panel);

 private:
  void show(SceneObject* o, ControlState state);
  std::map<TableControl, ControlState> states_;
  // Fade-outs still playing, by the object they fade.
  std::map<uint64_t, StepGroup> fades_;
  int shownBigBlind_ = -1;
  // What each guarded control did when last seen, and since when.
  struct Watch {
    Handle control;
    std::string doing;
    float since = -1000;
  };
  std::vector<Watch> watched_;
  float clock_ = 0;
  void watch(Watch& w);
};

}  // namespace lumi
