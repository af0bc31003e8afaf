#pragma once
// A headless table in a fresh world, with bots that follow a script, a
// stacked deck, and helpers to run the hand to a given point.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/AppConfig.h"
#include "engine/Deck.h"
#include "engine/Game.h"
#include "engine/HeadlessTable.h"
#include "engine/PlayerStats.h"
#include "support/StubTournament.h"
#include "support/TestSupport.h"

namespace lumi::test {

// Each opponent seat answers its turns with the next score vector of its
// script, or with CALL when the script has run out.
class ScriptedBot : public OpponentBot {
 public:
  using Scores = FixedVectorBot::Scores;
  static Scores only(int action) {
    Scores s{};
    s[static_cast<size_t>(action)] = 1;
    return s;
  }
  Action decide(const HandState& hand, const SeatView& me) override {
    const int seat = me.seat;
    turns.push_back(seat);
    auto& script = scripts[seat];
    Scores scores = only(Game::CALL);
    if (!script.empty()) {
      scores = script.front();
      script.pop_front();
    }
    return BotChoice::fromScores(hand, seat, scores);
  }
  void plan(int seat, std::initializer_list<int> actions) {
    for (int a : actions) scripts[seat].push_back(only(a));
  }
  std::map<int, std::deque<Scores>> scripts;
  std::vector<int> turns;
};

class TableTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::SetTableBlinds(1);
    auto scripted = std::make_unique<ScriptedBot>();
    bot = scripted.get();
    table = std::make_unique<HeadlessTable>(std::move(scripted));
    table->view().recording = true;
  }
  void TearDown() override {
    table.reset();
    WorldTest::TearDown();
  }

  Game& game() { return table->game(); }
  HeadlessPresentation& view() { return table->view(); }

  // Seats the stacks and runs the table start; the first hand's button will
  // move on from seat buttonBefore.
  void open(const std::array<int, Game::SEATS>& stacks, int buttonBefore) {
    table->seat(stacks);
    table->frames(1);
    game().placeButton(buttonBefore);
  }

  // Starts a hand and stops when the deck has been shuffled but nothing is
  // dealt; if deckTop is given, those cards go on top (seat 0's two cards
  // first, then seat 1's, ... seat 5's, then flop, turn and river).
  void startHand(const std::vector<std::string>& deckTop = {}) {
    markHandStart();
    game().NewHand();
    ASSERT_TRUE(table->runUntil([&] { return !game().newHandBeingStarted; }, 20));
    if (deckTop.empty()) return;
    std::vector<int> top;
    for (const auto& text : deckTop) top.push_back(Deck::encodeCard(text));
    game().stackDeck(top);
  }

  // Frames until the dispatcher waits for the hero, or the hand is over.
  bool untilHeroOrEnd(int maxFrames = 2000) {
    return table->runUntil([&] { return game().waitingForHero() || game().handsCompleted() > handsAtStart_; },
                           maxFrames);
  }
  bool untilHandEnd(int maxFrames = 4000) {
    return table->runUntil([&] { return game().handsCompleted() > handsAtStart_; }, maxFrames);
  }
  void markHandStart() { handsAtStart_ = game().handsCompleted(); }

  // The hero presses her action control (check or call, or the raise she
  // has set) on every turn until the hand is over.
  void heroCallsThrough() {
    while (untilHeroOrEnd() && game().waitingForHero()) {
      game().TakeAction();
      ASSERT_TRUE(table->runUntil([&] { return !game().waitingForHero(); }, 30));
    }
  }

  int countRequests(const std::string& prefix) const {
    int n = 0;
    for (const auto& line : table->view().requests) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  std::vector<std::string> requestsStarting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : table->view().requests) {
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
  }

  ScriptedBot* bot = nullptr;
  std::unique_ptr<HeadlessTable> table;
  int handsAtStart_ = 0;
};

}  // namespace lumi::test
