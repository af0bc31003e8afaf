#pragma once
// The table scene's board: shows the characters it was set up with, keeps
// the chip denominations, shows the pot and the message line, moves the
// dealer button, sweeps the bets into the pot at the end of a betting round
// and pays the pot to the winner.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/TableSetup.h"
#include "platform/Components.h"
#include "table/CardAnimator.h"
#include "table/ChipAnimator.h"

namespace lumi {

class Opponent;
class Player;
class Game;

class GameBoard : public ComponentOf<GameBoard> {
 public:
  static constexpr int PILE_SLOTS = 12;
  static constexpr float PICTURE_ALPHA = 0.79607844f;
  static constexpr float POT_ALPHA = 0.9019608f;

  static const std::array<int, ChipAnimator::DENOMINATIONS>& chipValuesAll();

  TextLabel* message = nullptr;
  // Shown behind the message while it has text.
  SceneObject* messageBackdrop = nullptr;
  Player* player = nullptr;
  std::array<Opponent*, 5> opponents{};
  Vec3 potLoc;
  TextLabel* potText = nullptr;
  // The showdown's pots, in the middle of the felt once they are paid.
  TextLabel* summary = nullptr;
  SceneObject* summaryBackdrop = nullptr;
  std::array<Vec3, 6> dealerButtons{};
  SceneObject* dealerButton = nullptr;
  SceneObject* felt = nullptr;
  Game* game = nullptr;
  // Parent of every chip on the felt.
  SceneObject* chips = nullptr;

  // Pot piles: chips in each slot and their denomination index.
  std::array<int, PILE_SLOTS> chipCounts{};
  std::array<int, PILE_SLOTS> chipTypes{};
  bool pileSlotsMade = false;
  int currentPot = 0;
  int dealerIndex = 0;
  CardAnimator* cardAnimator = nullptr;
  ChipAnimator* chipAnimator = nullptr;
  std::vector<Handle> chipsInPot;
  // Frames of the opening fade-in; negative when done.
  int updateCount = 0;
  // Who sits where, as the table was set up: names and portraits to show.
  std::array<SeatSetup, 6> seats{};
  // The characters shown (roster indices), by seat; -1 for none.
  std::array<int, 6> seated{-1, -1, -1, -1, -1, -1};

  GameBoard() = default;
  GameBoard(const GameBoard&) = default;
  ~GameBoard() override;

  void Start() override;
  void Update(float dt) override;
  void LateStart();
  void SetChipValues();
  void MoveDealerButton(int seat);
  // The chips of every seat's current bet, opponents first, then the hero;
  // with clear every bet goes back to zero (the chips stay on the felt).
  std::vector<Handle> ReturnAllPushChipsAndClear(bool clear);
  void GatherChipsToPot();
  // The pot's pictures fly to a winner whose stack is now stackAfter; her
  // label counts up from stackAfter - amount as they land.
  ChipAnimator& CollectChipsForWinner(const std::vector<Handle>& chipObjects, int seat, int amount, int stackAfter);
  Opponent* ReturnOpponent(int i) const;
  void SetPot(int amount);
  void SetMessage(const std::string& text);
  void SetSummary(const std::string& text);
  // A new hand: the pot piles go, and any chip still lying on the felt.
  void ClearForNewHand();

  // Money text: "$" and the short amount at tables 1 to 7, the short amount
  // and "¢" at table 0, the short amount alone in tournaments.
  static std::string MoneyText(int64_t amount);
  // A seat's bet label: the amount at the bets' opacity, or hidden for 0.
  static void ShowBetLabel(TextLabel* label, int amount);
  // The target of a chip gathered into pile slot `slot` as its k-th chip.
  static Vec3 PilePlace(Vec3 potLoc, int slot, int k);

 private:
  void showStackOf(int seat, int chips);
};

}  // namespace lumi
