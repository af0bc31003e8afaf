#pragma once
// The table's presentation: what the hand engine asks of the screen, played
// by the seats, the board, the card and chip animators and the controls. Its
// three work queues are animators: a hidden one that paces the turns, the
// card animator and the chip animator. With animations off every step of
// theirs ends on its first frame, so the same code runs headless at speed.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/CustomAnimator.h"
#include "engine/TablePresentation.h"
#include "platform/SceneObject.h"

namespace lumi {

class CardAnimator;
class ChipAnimator;
class GameBoard;
class Opponent;
class Player;
class RaiseButton;
class TableControls;

class TableView : public Component, public TablePresentation {
 public:
  // The table view on show (a replay's while it plays); kept in the session.
  static TableView*& singleton();
  // What leaving the table does (from its setup); empty pops the scene stack.
  std::function<void()> onClose;

  GameBoard* board = nullptr;
  Player* player = nullptr;
  std::array<Opponent*, 5> opponents{};
  CardAnimator* cards = nullptr;
  ChipAnimator* chips = nullptr;
  CustomAnimator* turns = nullptr;
  TableControls* controls = nullptr;
  RaiseButton* raise = nullptr;

  TableView();
  ~TableView() override;
  std::unique_ptr<Component> Clone() const override;
  // A table left during a fast-forward must not leave the other screens
  // without animations and sounds.
  void OnDestroy() override;
  // Every frame: the seat whose turn it is, the pot before the flop, and the
  // hero's hand name.
  void Update(float dt) override;

  WorkQueue& turnQueue() override;
  WorkQueue& cardQueue() override;
  WorkQueue& chipQueue() override;

  void showStack(int seat, int chips) override;
  std::string seatName(int seat) const override;

  void removeAllCards() override;
  void dealCard(int slot, int card) override;
  void showCards(int seat, int card1, int card2) override;
  void foldCards(int seat) override;
  void showActionText(int seat, const std::string& text) override;
  void pushChips(int seat, int amount, const std::string& text) override;
  void resetChipCounters() override;
  void showSeat(int seat, bool shown) override;
  void enableOpponents() override;
  void setReplayTint(bool replaying) override;
  void stageHeroChips(const std::string& text, int amount) override;
  void clearHeroChips() override;
  void gatherBetsToPot() override;
  void setPot(int amount) override;
  void hidePotText() override;
  void moveDealerButton(int seat) override;
  void setBoardMessage(const std::string& text) override;
  void setHandSummary(const std::string& text) override;
  void markWinningCards(const std::vector<int>& slots) override;
  std::vector<ChipPicture> takeChipPictures(bool clearBets) override;
  WorkQueue& collectChipsForWinner(const std::vector<ChipPicture>& chips, int seat, int amount,
                                   int stackAfter) override;
  void setControl(TableControl control, ControlState state) override;
  void setLeaveText(const std::string& text) override;
  void setTapHintOpacity(float opacity) override;
  HeroInput heroInput() const override;
  void showPanel(TablePanel panel) override;
  void setEffects(bool animations, bool sounds) override;
  void showMessage(const std::string& text) override;
  void showConfirmation(const std::string& text, const std::string& button, std::function<void()> action,
                        bool forced) override;
  void closeTable() override;

  // Every queue of the table is empty (tests wait on it).
  bool Idle() const;

 private:
  Opponent* opponent(int seat) const;
  int pictureId(SceneObject* chip);
  // Chip pictures handed to the engine this hand, by the id it knows them by.
  std::map<uint64_t, int> ids_;
  std::map<int, Handle> pictures_;
  int nextId_ = 1;
};

}  // namespace lumi
