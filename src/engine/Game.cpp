// The table's construction, its statics and the queue callbacks every step
// is chained with.
#include <stdexcept>

#include "engine/Game.h"
#include "engine/HandRecorder.h"
#include "platform/FrameLoop.h"

namespace lumi {

float Game::FOLD_DELAY = 0.5f;
float Game::TURN_DELAY = 0.5f;
float Game::SHORT_DELAY = 0.5f;
Game* Game::singleton = nullptr;
bool Game::handOver = false;
bool Game::raiseDisabled = false;
bool Game::foldDisabled = false;
int Game::playerFoldedCount = 0;
int Game::lastWinner = -1;

Bits& Game::random() {
  static Bits generator;
  return generator;
}

Game::Game(TablePresentation& presentation, TableSetup setup, std::unique_ptr<OpponentBot> bot)
    : setup_(std::move(setup)), presentation_(&presentation), bot_(std::move(bot)), tournament_(setup_.tournament) {
  if (!bot_ && setup_.makeBot) bot_ = setup_.makeBot();
  if (!bot_) bot_ = std::make_unique<FixedVectorBot>();
  dummyAnimator = &presentation_->turnQueue();
}

Game::~Game() {
  if (singleton == this) singleton = nullptr;
}

std::unique_ptr<Component> Game::Clone() const { throw std::logic_error("a table cannot be cloned"); }

void Game::setBot(std::unique_ptr<OpponentBot> bot) {
  bot_ = bot ? std::move(bot) : std::make_unique<FixedVectorBot>();
}

WorkQueue::Callback Game::callback(Step step) {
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
