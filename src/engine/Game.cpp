// The table's construction, its shared state and the queue callbacks every step
// is chained with.
#include <stdexcept>

#include "engine/Game.h"
#include "engine/HandRecorder.h"
#include "platform/FrameLoop.h"
#include "platform/Session.h"

namespace lumi {

GameState& Game::shared() { return Session::Current().state<GameState>(); }

// The tournament link is read from setup_, as the parameter has been moved from by then; this
// relies on setup_ being declared before tournament_.
Game::Game(TablePresentation& presentation, TableSetup setup, std::unique_ptr<OpponentBot> bot)
    : setup_(std::move(setup)), presentation_(&presentation), bot_(std::move(bot)), tournament_(setup_.tournament) {
  if (!bot_ && setup_.makeBot) bot_ = setup_.makeBot();
  if (!bot_) bot_ = std::make_unique<FixedVectorBot>();
  dummyAnimator = &presentation_->turnQueue();
}

Game::~Game() {
  // Another table may have registered itself since; its entry must stay.
  if (shared().singleton == this) shared().singleton = nullptr;
}

std::unique_ptr<Component> Game::Clone() const { throw std::logic_error("a table cannot be cloned"); }

void Game::setBot(std::unique_ptr<OpponentBot> bot) {
  // A null bot is replaced, so bot() can dereference without a check.
  bot_ = bot ? std::move(bot) : std::make_unique<FixedVectorBot>();
}

WorkQueue::Callback Game::callback(Step step) {
  // The queue may hold this callback longer than the table lives. alive_ dies with the table, so
  // the weak copy tells whether this may still be used.
  std::weak_ptr<int> alive = alive_;
  return [this, alive, step](const std::string&) {
    if (alive.expired()) return;
    (this->*step)();
  };
}

void Game::later(float seconds, Step step) {
  std::weak_ptr<int> alive = alive_;
  FrameLoop::Main().Invoke(object(), seconds, [this, alive, step] {
    if (alive.expired()) return;
    (this->*step)();
  });
}

}  // namespace lumi
