/*
 * Runs a whole poker table with nothing drawn and no real waiting. The game gets a view that keeps
 * what it is told in plain fields, writes requests down as lines of text and passes some of them
 * to an optional watcher. Delays, sounds and callbacks go into three queues, which the view
 * empties once a frame, so a chain of callbacks moves forward by frames and not by seconds. The
 * table object puts view and game under one root and steps the shared frame loop until a condition
 * holds.
 */
#include "engine/HeadlessTable.h"

#include <stdexcept>

#include "engine/Deck.h"
#include "platform/Clock.h"
#include "platform/FrameLoop.h"
#include "platform/Scenes.h"

namespace lumi {

// A pause of zero or less is dropped, so it neither counts in Pump() nor reaches onPlayed.
void InstantQueue::AddDelay(float seconds) {
  if (seconds <= 0) return;
  items_.push_back(Item{Item::Delay, seconds, {}, {}});
}

void InstantQueue::AddSound(const std::string& name) { items_.push_back(Item{Item::Sound, 0, name, {}}); }

// Empty callbacks are turned away here, which is why Pump() can call item.callback without testing
// it.
void InstantQueue::AddEndMethod(Callback callback, const std::string& argument) {
  if (!callback) return;
  items_.push_back(Item{Item::Call, 0, argument, std::move(callback)});
}

// Plays only what was queued on entry: the count is taken first, so an item added by a callback
// waits for the next pump, and a callback that queues itself again cannot loop forever. The empty
// check covers a callback that removes items.
size_t InstantQueue::Pump() {
  const size_t count = items_.size();
  for (size_t i = 0; i < count && !items_.empty(); ++i) {
    // The item leaves the queue before it runs, so its callback may add to or empty items_ without
    // touching the item in use.
    Item item = std::move(items_.front());
    items_.pop_front();
    switch (item.kind) {
      case Item::Delay:
        // No time passes for a delay; its length is only added up.
        pausedSeconds_ += item.seconds;
        if (onPlayed) onPlayed(*this, item.seconds, nullptr);
        break;
      case Item::Sound:
        if (onPlayed) onPlayed(*this, 0, &item.text);
        break;
      case Item::Call:
        item.callback(item.text);
        break;
    }
  }
  return count;
}

HeadlessPresentation::HeadlessPresentation() {
  for (int seat = 0; seat < Game::SEATS; ++seat) {
    names[static_cast<size_t>(seat)] = seat == 0 ? "You" : "Player " + std::to_string(seat);
    // Seats start as shown, so showSeat() records nothing for a seat until it is first hidden.
    seatShown[static_cast<size_t>(seat)] = true;
  }
  // One hook serves all three queues and tells them apart by name. It holds this, so the view must
  // stay at its address while the queues can play. recording is read as each item plays, not when
  // it is queued.
  auto played = [this](const InstantQueue& queue, float seconds, const std::string* sound) {
    if (!recording) return;
    if (sound != nullptr) {
      requests.push_back(queue.name() + ": sound " + *sound);
      return;
    }
    // Pauses read as whole or fractional seconds without trailing zeros.
    std::string text = std::to_string(seconds);
    while (!text.empty() && text.back() == '0') text.pop_back();
    // 2 seconds prints as "2.000000", is cut to "2." and ends as "2"; 0.5 ends as "0.5".
    if (!text.empty() && text.back() == '.') text.pop_back();
    requests.push_back(queue.name() + ": pause " + text);
  };
  turn_.onPlayed = played;
  card_.onPlayed = played;
  chip_.onPlayed = played;
}

std::unique_ptr<Component> HeadlessPresentation::Clone() const {
  throw std::logic_error("a table view cannot be cloned");
}

// The frame's length plays no part: each update is one pump, however long the frame.
void HeadlessPresentation::Update(float /*dt*/) { pump(); }

size_t HeadlessPresentation::pump() { return turn_.Pump() + card_.Pump() + chip_.Pump(); }

bool HeadlessPresentation::idle() const { return turn_.Idle() && card_.Idle() && chip_.Idle(); }

void HeadlessPresentation::showStack(int seat, int chips) {
  stacks[static_cast<size_t>(seat)] = chips;
  note([&] { return std::string("stack " + std::to_string(seat) + " " + std::to_string(chips)); });
}

// The watcher is called before the cards are cleared, so it can still read the old ones. Clearing
// cardsShown lets showCards() work again for each seat.
void HeadlessPresentation::removeAllCards() {
  if (watcher != nullptr) watcher->cardsRemoved();
  cards = {};
  cardsShown = {};
  note([&] { return std::string("remove cards"); });
}

void HeadlessPresentation::dealCard(int slot, int card) {
  if (watcher != nullptr) watcher->cardDealt(slot, card);
  cards[static_cast<size_t>(slot)] = card;
  note([&] { return std::string("deal " + std::to_string(slot) + " " + Deck::fullCardName(card)); });
  // The hero's fold button appears when her second card has landed.
  if (slot == 6) {
    Game::shared().foldDisabled = false;
    controls_[TableControl::Fold] = ControlState::Shown;
  }
}

// Only the first call for a seat counts until removeAllCards().
void HeadlessPresentation::showCards(int seat, int card1, int card2) {
  if (cardsShown[static_cast<size_t>(seat)]) return;
  cardsShown[static_cast<size_t>(seat)] = true;
  note([&] {
    return std::string("show " + std::to_string(seat) + " " + Deck::fullCardName(card1) + " " +
                       Deck::fullCardName(card2));
  });
}

void HeadlessPresentation::foldCards(int seat) {
  if (watcher != nullptr) watcher->cardsFolded(seat);
  // Seat n holds slots 5 + 2n and 6 + 2n: seat 0 has 5 and 6, seat 3 has 11 and 12. Slots 0 to 4
  // belong to no seat.
  cards[static_cast<size_t>(5 + 2 * seat)] = 0;
  cards[static_cast<size_t>(6 + 2 * seat)] = 0;
  if (seat != 0) actionTexts[static_cast<size_t>(seat)] = "FOLD";
  note([&] { return std::string("fold " + std::to_string(seat)); });
}

void HeadlessPresentation::showActionText(int seat, const std::string& text) {
  if (watcher != nullptr) watcher->actionTextShown(seat, text);
  actionTexts[static_cast<size_t>(seat)] = text;
  note([&] { return std::string("text " + std::to_string(seat) + " " + text); });
}

// Adds to the seat's bet but leaves stacks and pot alone; those change through showStack(),
// gatherBetsToPot() and setPot(). The hero's label changes here only for posts and antes, so a
// text set by stageHeroChips() stays, while her staged amount is cleared.
void HeadlessPresentation::pushChips(int seat, int amount, const std::string& text) {
  if (watcher != nullptr) watcher->chipsPushed(seat, amount, text);
  bets[static_cast<size_t>(seat)] += amount;
  if (seat != 0 || text == "POST" || text == "ANTES") actionTexts[static_cast<size_t>(seat)] = text;
  if (seat == 0) hero.amountToPush = 0;
  note([&] { return std::string("push " + std::to_string(seat) + " " + std::to_string(amount) + " " + text); });
}

void HeadlessPresentation::resetChipCounters() { bets = {}; }

void HeadlessPresentation::showSeat(int seat, bool shown) {
  // Only changes are worth a line: the table start shows every seat it fills.
  if (seatShown[static_cast<size_t>(seat)] == shown) return;
  seatShown[static_cast<size_t>(seat)] = shown;
  note([&] { return std::string(std::string(shown ? "show seat " : "hide seat ") + std::to_string(seat)); });
}

void HeadlessPresentation::enableOpponents() {
  for (int seat = 1; seat < Game::SEATS; ++seat) actionTexts[static_cast<size_t>(seat)].clear();
}

void HeadlessPresentation::setReplayTint(bool replaying) { replayTint = replaying; }

void HeadlessPresentation::stageHeroChips(const std::string& text, int amount) {
  hero.amountToPush = amount;
  actionTexts[0] = text;
}

void HeadlessPresentation::clearHeroChips() { hero.amountToPush = 0; }

// Hides the check mark in both places that hold it, the control map and the hero's flag, as
// setControl() does.
void HeadlessPresentation::setHeroPush(int amount) {
  controls_[TableControl::CheckMark] = ControlState::Hidden;
  hero.checkMarkShowing = false;
  hero.amountToPush = amount;
}

// Bets of 10, 20 and 20 add 50 to the pot and go back to 0. With no bets the pot stays as it is,
// but a "gather 0" line is still noted.
void HeadlessPresentation::gatherBetsToPot() {
  int gathered = 0;
  for (int& bet : bets) {
    gathered += bet;
    bet = 0;
  }
  if (gathered > 0) pot += gathered;
  note([&] { return std::string("gather " + std::to_string(gathered)); });
}

void HeadlessPresentation::setPot(int amount) {
  pot = amount;
  potTextShown = amount != 0;
}

void HeadlessPresentation::hidePotText() { potTextShown = false; }

void HeadlessPresentation::moveDealerButton(int seat) {
  if (watcher != nullptr) watcher->buttonMoved(seat);
  dealerButton = seat;
  note([&] { return std::string("button " + std::to_string(seat)); });
}

void HeadlessPresentation::setBoardMessage(const std::string& text) {
  boardMessage = text;
  if (!text.empty()) note([&] { return std::string("message " + text); });
}

void HeadlessPresentation::setHandSummary(const std::string& text) {
  handSummary = text;
  if (!text.empty()) note([&] { return std::string("summary " + text); });
}

std::vector<ChipPicture> HeadlessPresentation::takeChipPictures(bool clearBets) {
  if (clearBets) bets = {};
  return {};
}

// The stack is set to stackAfter, not raised by amount, and is already new when the watcher is
// called. The returned queue lets the caller add steps that play at a later pump.
WorkQueue& HeadlessPresentation::collectChipsForWinner(const std::vector<ChipPicture>& /*chips*/, int seat,
                                                       int amount, int stackAfter) {
  stacks[static_cast<size_t>(seat)] = stackAfter;
  if (watcher != nullptr) watcher->chipsCollected(seat, amount);
  note([&] { return std::string("collect " + std::to_string(seat) + " " + std::to_string(amount)); });
  return chip_;
}

void HeadlessPresentation::setControl(TableControl control, ControlState state) {
  controls_[control] = state;
  if (control == TableControl::CheckMark) hero.checkMarkShowing = state == ControlState::Shown;
}

// A control that was never set reads as hidden, and looking it up adds no entry.
ControlState HeadlessPresentation::control(TableControl c) const {
  auto it = controls_.find(c);
  return it == controls_.end() ? ControlState::Hidden : it->second;
}

void HeadlessPresentation::setLeaveText(const std::string& text) {
  leaveText = text;
  note([&] { return std::string("leave text " + text); });
}

void HeadlessPresentation::setTapHintOpacity(float opacity) { tapHintOpacity = opacity; }

void HeadlessPresentation::showPanel(TablePanel panel) { panels.push_back(panel); }

void HeadlessPresentation::setEffects(bool animationsOn, bool soundsOn) {
  animations = animationsOn;
  sounds = soundsOn;
}

void HeadlessPresentation::showMessage(const std::string& text) {
  alerts.push_back(text);
  note([&] { return std::string("alert " + text); });
}

void HeadlessPresentation::showConfirmation(const std::string& text, const std::string& button,
                                            std::function<void()> action, bool forced) {
  confirmations.push_back(Confirmation{text, button, std::move(action), forced});
  note([&] { return std::string("confirm " + text + " [" + button + "]"); });
}

// Answers the newest confirmation. It is taken off the list before its action runs, so an action
// may open another one without losing it.
bool HeadlessPresentation::pressConfirmation() {
  if (confirmations.empty()) return false;
  auto action = std::move(confirmations.back().action);
  confirmations.pop_back();
  if (action) action();
  return true;
}

void HeadlessPresentation::closeTable() {
  closed = true;
  note([&] { return std::string("close table"); });
}

HeadlessTable::HeadlessTable(TableSetup setup, std::unique_ptr<OpponentBot> bot) {
  root_ = Scenes::CreateRoot("HeadlessTable");
  // The view comes first because the game is built with a reference to it.
  view_ = root_->Add<HeadlessPresentation>();
  game_ = root_->Add<Game>(*view_, std::move(setup), std::move(bot));
}

namespace {

TableSetup forTournament(TournamentLink* tournament) {
  TableSetup setup;
  setup.tournament = tournament;
  return setup;
}

}  // namespace

HeadlessTable::HeadlessTable(std::unique_ptr<OpponentBot> bot, TournamentLink* tournament)
    : HeadlessTable(forTournament(tournament), std::move(bot)) {}

HeadlessTable::~HeadlessTable() {
  if (root_ != nullptr) root_->FinishDestroy();
}

void HeadlessTable::seat(const std::array<int, Game::SEATS>& stacks) { game_->setup().seatStacks(stacks); }

void HeadlessTable::frames(int count, float dt) {
  auto* fake = dynamic_cast<FakeClock*>(&Clock::Current());
  for (int i = 0; i < count; ++i) {
    // A fake clock moves before the frame runs, so code in that frame already reads the new time.
    // With any other clock only dt is passed on.
    if (fake != nullptr) fake->Advance(dt);
    FrameLoop::Main().RunFrame(dt);
  }
}

// Tests before each frame and once after the last, so a condition already true costs no frame, and
// a maxFrames of 0 still gives one test.
bool HeadlessTable::runUntil(const std::function<bool()>& done, int maxFrames, float dt) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    frames(1, dt);
  }
  return done();
}

// The game's flags are not enough: items still queued in the view could go on to change the table.
bool HeadlessTable::handFinished() const { return Game::shared().handOver && game_->handPlayed && view_->idle(); }

}  // namespace lumi
