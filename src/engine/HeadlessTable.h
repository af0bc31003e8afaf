#pragma once
// A table without a screen: work queues whose pauses take no time, a
// presentation that keeps the state the engine asks it to show (and can
// record every request for tests), and a small driver that owns a table and
// steps frames. Callbacks still run on a later frame than the call that
// queued them, exactly as behind real animations.
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Game.h"
#include "engine/TablePresentation.h"
#include "platform/WorkQueue.h"
#include "platform/SceneObject.h"

namespace lumi {

class InstantQueue : public WorkQueue {
 public:
  explicit InstantQueue(std::string name) : name_(std::move(name)) {}
  void AddDelay(float seconds) override;
  void AddSound(const std::string& name) override;
  void AddEndMethod(Callback callback, const std::string& argument = "") override;
  bool Idle() const override { return items_.empty(); }

  // Plays everything queued before this call; what the callbacks queue
  // waits for the next Pump. Returns the number of items played.
  size_t Pump();
  const std::string& name() const { return name_; }
  // Seconds of pauses played so far (what a real table would have waited).
  double pausedSeconds() const { return pausedSeconds_; }
  // Hears every played pause (sound null) and sound.
  std::function<void(const InstantQueue& queue, float seconds, const std::string* sound)> onPlayed;

 private:
  struct Item {
    enum Kind { Delay, Sound, Call } kind;
    float seconds = 0;
    std::string text;
    Callback callback;
  };
  std::string name_;
  std::deque<Item> items_;
  double pausedSeconds_ = 0;
};

// Hears the requests of the engine that a referee needs, as they are made:
// a hand starting, the button, the cards, chips going in and out, folds.
class TableWatcher {
 public:
  virtual ~TableWatcher() = default;
  virtual void cardsRemoved() {}
  virtual void buttonMoved(int /*seat*/) {}
  virtual void cardDealt(int /*slot*/, int /*card*/) {}
  virtual void chipsPushed(int /*seat*/, int /*amount*/, const std::string& /*text*/) {}
  virtual void cardsFolded(int /*seat*/) {}
  virtual void actionTextShown(int /*seat*/, const std::string& /*text*/) {}
  virtual void chipsCollected(int /*seat*/, int /*amount*/) {}
};

class HeadlessPresentation : public Component, public TablePresentation {
 public:
  HeadlessPresentation();
  std::unique_ptr<Component> Clone() const override;
  // Pumps the three queues once a frame.
  void Update(float dt) override;
  size_t pump();
  bool idle() const;

  WorkQueue& turnQueue() override { return turn_; }
  WorkQueue& cardQueue() override { return card_; }
  WorkQueue& chipQueue() override { return chip_; }
  InstantQueue& instantTurnQueue() { return turn_; }
  InstantQueue& instantCardQueue() { return card_; }
  InstantQueue& instantChipQueue() { return chip_; }

  void showStack(int seat, int chips) override;
  std::string seatName(int seat) const override { return names[static_cast<size_t>(seat)]; }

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
  std::vector<ChipPicture> takeChipPictures(bool clearBets) override;
  WorkQueue& collectChipsForWinner(const std::vector<ChipPicture>& chips, int seat, int amount,
                                   int stackAfter) override;
  void setControl(TableControl control, ControlState state) override;
  void setLeaveText(const std::string& text) override;
  void setTapHintOpacity(float opacity) override;
  HeroInput heroInput() const override { return hero; }
  void showPanel(TablePanel panel) override;
  void setEffects(bool animations, bool sounds) override;
  void showMessage(const std::string& text) override;
  void showConfirmation(const std::string& text, const std::string& button, std::function<void()> action,
                        bool forced) override;
  void closeTable() override;

  // What the raise control does when the hero drags to a total to put in
  // now (call plus raise): the check mark goes and the chips are staged.
  void setHeroPush(int amount);
  // Presses the button of the confirmation on show, if any.
  bool pressConfirmation();
  ControlState control(TableControl c) const;

  // State as a screen would show it.
  std::array<int, Game::SEATS> stacks{};
  std::array<int, Game::SEATS> bets{};
  std::array<bool, Game::SEATS> seatShown{};
  std::array<bool, Game::SEATS> cardsShown{};
  std::array<int, 17> cards{};
  std::array<std::string, Game::SEATS> names{};
  std::array<std::string, Game::SEATS> actionTexts{};
  int pot = 0;
  bool potTextShown = false;
  int dealerButton = -1;
  std::string boardMessage;
  std::string handSummary;
  std::string leaveText;
  float tapHintOpacity = 0;
  bool animations = true, sounds = true;
  bool replayTint = false;
  bool closed = false;
  HeroInput hero;
  std::vector<std::string> alerts;
  std::vector<TablePanel> panels;
  struct Confirmation {
    std::string text, button;
    std::function<void()> action;
    bool forced;
  };
  std::vector<Confirmation> confirmations;

  // Told of the requests it hears about; not owned.
  TableWatcher* watcher = nullptr;

  // With recording on, every request and every played queue item is kept
  // as a line of text ("deal 5 Ah", "push 3 10 POST", "card: pause 3").
  bool recording = false;
  std::vector<std::string> requests;

 private:
  // Builds the line only when recording.
  template <typename Make>
  void note(Make&& make) {
    if (recording) requests.push_back(make());
  }
  InstantQueue turn_{"turn"}, card_{"card"}, chip_{"chip"};
  std::map<TableControl, ControlState> controls_;
};

// A table in a scene root of its own, with the headless presentation.
class HeadlessTable {
 public:
  explicit HeadlessTable(TableSetup setup, std::unique_ptr<OpponentBot> bot = nullptr);
  explicit HeadlessTable(std::unique_ptr<OpponentBot> bot = nullptr, TournamentLink* tournament = nullptr);
  ~HeadlessTable();
  HeadlessTable(const HeadlessTable&) = delete;
  HeadlessTable& operator=(const HeadlessTable&) = delete;

  Game& game() const { return *game_; }
  HeadlessPresentation& view() const { return *view_; }
  SceneObject* root() const { return root_; }

  // Seats the stacks (occupied where above 0) before the table starts.
  void seat(const std::array<int, Game::SEATS>& stacks);
  // Runs frames of the frame loop; frame times go to the fake clock when
  // one is installed.
  void frames(int count, float dt = 1.0f / 60.0f);
  // Frames until done() holds; false if it still does not after maxFrames.
  bool runUntil(const std::function<bool()>& done, int maxFrames, float dt = 1.0f / 60.0f);
  // The hand is settled and the table waits, or is over.
  bool handFinished() const;

 private:
  SceneObject* root_;
  HeadlessPresentation* view_;
  Game* game_;
};

}  // namespace lumi
