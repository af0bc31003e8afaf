#include "terminal/TerminalPresentation.h"

#include "table/TableControls.h"

namespace lumi::terminal {

void PacedQueue::AddDelay(float seconds) {
  if (seconds > 0) items_.push_back(Item{seconds, nullptr, {}});
}

// The terminal has no speaker; a sound takes no time.
void PacedQueue::AddSound(const std::string& /*name*/) {}

void PacedQueue::AddEndMethod(Callback callback, const std::string& argument) {
  if (callback) items_.push_back(Item{0, std::move(callback), argument});
}

void PacedQueue::Pump(float dt) {
  waited_ += dt;
  // Only what was queued before this frame plays now.
  size_t budget = items_.size();
  while (budget > 0 && !items_.empty()) {
    Item& front = items_.front();
    if (!front.callback) {
      const float length = front.seconds * pace;
      if (waited_ < length) return;
      waited_ -= length;
      items_.pop_front();
    } else {
      Item item = std::move(front);
      items_.pop_front();
      item.callback(item.argument);
    }
    --budget;
  }
  // An idle queue starts its next pause from when it is queued.
  if (items_.empty()) waited_ = 0;
}

void TerminalPresentation::Update(float dt) {
  turn_.Pump(dt);
  card_.Pump(dt);
  chip_.Pump(dt);
}

WorkQueue& TerminalPresentation::collectChipsForWinner(const std::vector<ChipPicture>& chips, int seat, int amount,
                                                       int stackAfter) {
  HeadlessPresentation::collectChipsForWinner(chips, seat, amount, stackAfter);
  return chip_;
}

void TerminalPresentation::setEffects(bool animationsOn, bool soundsOn) {
  HeadlessPresentation::setEffects(animationsOn, soundsOn);
  // Fast-forward and "animations off" play the pauses quickly, as the window does.
  const float pace = animationsOn ? 1.0f : 0.15f;
  turn_.pace = card_.pace = chip_.pace = pace;
}

void TerminalPresentation::showMessage(const std::string& text) {
  HeadlessPresentation::showMessage(text);
  messages.push_back(text);
}

void TerminalPresentation::showPanel(TablePanel panel) {
  HeadlessPresentation::showPanel(panel);
  messages.push_back(TableControls::PanelTitle(panel) + "\n\n" + TableControls::PanelText(panel));
}

void TerminalPresentation::closeTable() {
  HeadlessPresentation::closeTable();
  if (onClosed) onClosed();
}

}  // namespace lumi::terminal
