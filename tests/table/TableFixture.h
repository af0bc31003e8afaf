#pragma once
// The real table scene built headless: the same seats, animators and
// controls as on screen, driven frame by frame, with a scripted bot and a
// stacked deck where a test needs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ai/Opponents.h"
#include "engine/AppConfig.h"
#include "engine/Deck.h"
#include "engine/Game.h"
#include "engine/PlayerStats.h"
#include "platform/Audio.h"
#include "platform/Keys.h"
#include "platform/PointerInput.h"
#include "platform/Scenes.h"
#include "platform/Settings.h"
#include "support/QuietLobby.h"
#include "support/StubTournament.h"
#include "support/TestSupport.h"
#include "table/CardAnimator.h"
#include "table/ChipAnimator.h"
#include "table/GameBoard.h"
#include "table/GameBoardScene.h"
#include "table/Opponent.h"
#include "table/Player.h"
#include "table/RaiseButton.h"
#include "table/Sounds.h"
#include "table/TableControls.h"
#include "table/TableView.h"
#include "ui/Iris.h"
#include "ui/SceneStack.h"

namespace lumi::test {

// Each opponent seat answers with the next action of its script, or calls.
// The scripts outlive the tables built from them.
class ScriptBot : public OpponentBot {
 public:
  static FixedVectorBot::Scores only(int action) {
    FixedVectorBot::Scores s{};
    s[static_cast<size_t>(action)] = 1;
    return s;
  }
  Action decide(const HandState& hand, const SeatView& me) override {
    const int seat = me.seat;
    auto& script = scripts[seat];
    int action = Game::CALL;
    if (!script.empty()) {
      action = script.front();
      script.pop_front();
    }
    return BotChoice::fromScores(hand, seat, only(action));
  }
  void plan(int seat, std::initializer_list<int> actions) {
    for (int a : actions) scripts[seat].push_back(a);
  }
  std::map<int, std::deque<int>> scripts;
};

class ForwardingBot : public OpponentBot {
 public:
  explicit ForwardingBot(OpponentBot* to) : to_(to) {}
  void handStarting(const HandState& hand) override { to_->handStarting(hand); }
  Action decide(const HandState& hand, const SeatView& me) override { return to_->decide(hand, me); }
  void seatActing(const HandState& hand, int seat, int kind, int raiseBy) override {
    to_->seatActing(hand, seat, kind, raiseBy);
  }
  void seatActed(const HandState& hand, int seat) override { to_->seatActed(hand, seat); }

 private:
  OpponentBot* to_;
};

class BoardTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::SetTableBlinds(1);
    PlayerStats::state().persist = false;
    audio = std::make_shared<SilentAudio>();
    previousAudio = Audio::Set(audio);
    // The table's sound steps go to its sounds, as the app has them.
    Session::Current().provide<TableSoundPlayer>(std::make_unique<SoundsPlayer>());
    PointerInput::Main().SetScreen(720, 1280, 1);
    bot = &script;
    makeBot = [this] { return std::make_unique<ForwardingBot>(&script); };
    roster = Opponents::Roster();
  }
  void TearDown() override {
    // The table goes first, while the audio it may still play to is here.
    Scenes::Reset();
    Audio::Set(previousAudio);
    WorldTest::TearDown();
  }

  // What the tests' tables open with: the fixture's bot and roster, and a
  // count of closings.
  TableSetup tableSetup() {
    TableSetup setup;
    setup.makeBot = makeBot;
    setup.roster = roster;
    setup.onClose = [this] { ++closed; };
    setup.host = host;
    return setup;
  }
  // Builds a cash table and runs its first frames (the seats are filled and
  // the characters seated).
  void build(int tableNum = 1) {
    Game::SetTableBlinds(tableNum);
    TableSetup setup = tableSetup();
    Game::SeatCashTable(setup);
    buildFrom(setup);
  }
  void buildFrom(const TableSetup& setup) {
    root = GameBoardScene::Build(setup);
    view = root->Get<TableView>();
    game = root->Get<Game>();
    board = view->board;
    player = view->player;
    controls = view->controls;
    raise = view->raise;
    frames(12);
  }
  Opponent* seat(int s) const { return view->opponents[static_cast<size_t>(s - 1)]; }

  // Starts a hand; with deckTop those cards are dealt first (the hero's two,
  // then seat 1's, ... then flop, turn and river).
  void startHand(const std::vector<std::string>& deckTop = {}) {
    hands = game->handsCompleted();
    game->NewHand();
    frames(1);
    for (int i = 0; i < 20 && game->newHandBeingStarted; ++i) frames(1);
    if (deckTop.empty()) return;
    std::vector<int> top;
    for (const auto& text : deckTop) top.push_back(Deck::encodeCard(text));
    game->stackDeck(top);
  }
  bool until(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }
  bool untilHeroOrEnd(int maxFrames = 3000) {
    return until([&] { return game->waitingForHero() || game->handsCompleted() > hands; }, maxFrames);
  }
  bool untilHandEnd(int maxFrames = 6000) {
    return until([&] { return game->handsCompleted() > hands && view->Idle(); }, maxFrames);
  }
  // Presses on an object through the pointer, as a finger would: once the
  // control has settled, as a player's deliberate tap lands.
  bool tap(SceneObject* o) {
    if (o == nullptr || !o->ActiveInHierarchy()) return false;
    until(
        [&] {
          TableControls* live = TableView::singleton() != nullptr ? TableView::singleton()->controls : nullptr;
          // A tap on the felt lands on the tap area over it.
          return live == nullptr || (live->PressSettled(o) && live->PressSettled(live->tapArea));
        },
        60);
    PointerInput::Main().ForgetLastTap();
    return tapNow(o);
  }
  // Presses at once, however recently the control changed.
  bool tapNow(SceneObject* o) {
    if (o == nullptr || !o->ActiveInHierarchy()) return false;
    const Vec2 at = PointerInput::Main().ScreenPositionOf(o);
    if (at.x < 0) return false;
    PointerInput::Main().Press(at);
    PointerInput::Main().Release(at);
    return true;
  }
  // The hero presses her action control on every turn until the hand ends.
  void heroCallsThrough() {
    while (untilHeroOrEnd() && game->waitingForHero() && game->handsCompleted() == hands) {
      if (!until([&] { return controls->actionButton->ActiveInHierarchy() && !player->raiseHelpShowing(); }, 400)) {
        // The hint holds the action control until it has played.
        ADD_FAILURE() << "the action control did not come up";
        return;
      }
      ASSERT_TRUE(tap(controls->actionButton));
      ASSERT_TRUE(until([&] { return !game->waitingForHero(); }, 60));
    }
  }
  int stackSum() const {
    int total = 0;
    for (int s = 0; s < 6; ++s) total += game->stack(s);
    return total;
  }
  std::vector<std::string> clips() const {
    std::vector<std::string> out;
    for (const auto& p : audio->played()) out.push_back(p.clip);
    return out;
  }

  SceneObject* root = nullptr;
  TableView* view = nullptr;
  Game* game = nullptr;
  GameBoard* board = nullptr;
  Player* player = nullptr;
  TableControls* controls = nullptr;
  RaiseButton* raise = nullptr;
  ScriptBot script;
  ScriptBot* bot = nullptr;
  std::function<std::unique_ptr<OpponentBot>()> makeBot;
  TableRoster roster;
  std::shared_ptr<SilentAudio> audio;
  std::shared_ptr<Audio> previousAudio;
  int hands = 0;
  int closed = 0;
  // The lobby a test gives its tables, where the hero's chips go; none by default.
  QuietLobby lobby;
  TableHost* host = nullptr;
};

}  // namespace lumi::test
