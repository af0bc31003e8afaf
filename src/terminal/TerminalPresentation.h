#pragma once
// The table as the terminal shows it: the headless presentation's state,
// but with queues that take their pauses in real time, so the bots think and
// the cards come out at the pace of the window.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/HeadlessTable.h"

namespace lumi::terminal {

// A work queue that plays its items in order and waits out each pause on
// the clock the frames bring.
class PacedQueue : public WorkQueue {
 public:
  void AddDelay(float seconds) override;
  void AddSound(const std::string& name) override;
  void AddEndMethod(Callback callback, const std::string& argument = "") override;
  bool Idle() const override { return items_.empty(); }
  // Plays what is due after dt more seconds; what a callback queues waits
  // at least for the next frame, as behind the window's animations.
  void Pump(float dt);
  // Pauses count for this share of their length (0 plays them at once).
  float pace = 1;

 private:
  struct Item {
    float seconds = 0;
    WorkQueue::Callback callback;
    std::string argument;
  };
  std::deque<Item> items_;
  float waited_ = 0;
};

class TerminalPresentation : public HeadlessPresentation {
 public:
  WorkQueue& turnQueue() override { return turn_; }
  WorkQueue& cardQueue() override { return card_; }
  WorkQueue& chipQueue() override { return chip_; }
  void Update(float dt) override;
  WorkQueue& collectChipsForWinner(const std::vector<ChipPicture>& chips, int seat, int amount,
                                   int stackAfter) override;
  void setEffects(bool animations, bool sounds) override;
  void showMessage(const std::string& text) override;
  void showPanel(TablePanel panel) override;
  void closeTable() override;
  void markWinningCards(const std::vector<int>& slots) override { winningSlots = slots; }
  void removeAllCards() override {
    HeadlessPresentation::removeAllCards();
    winningSlots.clear();
  }

  // The cards that make the winning hand, by slot, framed at the showdown.
  std::vector<int> winningSlots;
  // Messages waiting to be read, oldest first (confirmations stay in the
  // base's list and are answered through it).
  std::deque<std::string> messages;
  std::function<void()> onClosed;

 private:
  PacedQueue turn_, card_, chip_;
};

}  // namespace lumi::terminal
