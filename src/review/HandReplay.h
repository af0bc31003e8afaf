#pragma once
// A recorded hand played again street by street on the table's own view,
// driven from the hand's text alone: no engine bets, no stack or bankroll
// changes. Each step deals a street and plays its actions; the last pays
// the pots and shows the cards that were shown.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/HandHistory.h"
#include "platform/Components.h"

namespace lumi {
class TableView;
}

namespace lumi::review {

class HandReplay : public ComponentOf<HandReplay> {
 public:
  static constexpr const char* ROOT = "HandReplay";
  static constexpr const char* NEXT_KEY = "replay_next";

  history::Hand hand;
  TableView* view = nullptr;
  TextLabel* streetText = nullptr;
  TextLabel* handText = nullptr;
  SceneObject* next = nullptr;
  // The steps: the streets dealt, then the result.
  std::vector<std::string> steps;
  // Steps played so far (the first is played on opening).
  int played = 0;
  // What each seat's stack shows now (table seats 0..5).
  std::array<int64_t, 6> stacks{};

  // Opens over the screen shown now (which comes back on BACK).
  static HandReplay* Open(const history::Hand& hand);
  // Queues the next step; false when the hand is over.
  bool Next();
  bool Finished() const { return played >= static_cast<int>(steps.size()); }
  // Every action queued has been played on the view.
  bool Idle() const { return pending_.empty(); }
  // Actions are played this far apart, so each seat's chips have landed
  // before its next bet (a bet's label counts what has landed).
  static constexpr float ACTION_SECONDS = 0.35f;
  void Update(float dt) override;
  // The table seat of a named player; -1 when the hand has none.
  int SeatOf(const std::string& player) const;
  // The hand's table number for its felt ("Table 3" -> 3, grandma's 0).
  static int TableNumber(const std::string& table);
  // The name as a seat shows it, without the " (seat N)" that tells repeats apart.
  static std::string DisplayName(const std::string& player);
  // A street's heading as the replay steps through it ("PRE-FLOP", "FLOP", ...).
  static const char* StreetName(history::Street street);
  // The actions after the betting: shown cards, pots collected, bets returned.
  static bool EndsTheHand(history::Action::Kind kind);

 private:
  void playStreet(history::Street street);
  void playResult();
  void put(int seat, int64_t chips, const std::string& text);
  void gather();
  void later(std::function<void()> action);
  std::array<int64_t, 6> inStreet_{};
  int64_t pot_ = 0;
  std::deque<std::function<void()>> pending_;
  float wait_ = 0;
};

}  // namespace lumi::review
