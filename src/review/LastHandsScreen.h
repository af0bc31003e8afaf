#pragma once
// "LastHands": the hero's last 50 hands from the hand-history files, newest
// first, each with her result, her cards and the pot, in the scroller. A
// tap on a hand replays it on the table's view. A file that could not be
// read to its end is named, with the line that stopped it.
#include <string>
#include <vector>

#include "platform/SceneId.h"
#include "review/HandList.h"
#include "ui/CustomScroller.h"

namespace lumi::review {

class LastHandsScreen : public CustomScrollerContent {
 public:
  static constexpr SceneId SCENE{"LastHands"};
  static constexpr size_t MAX_HANDS = 50;
  static constexpr float ROW_HEIGHT = 84;

  HandList list;
  TextLabel* notice = nullptr;
  CustomScroller* scroller = nullptr;

  // As a scene of its own, or over the screen shown now (the table).
  static void BuildScene();
  static LastHandsScreen* OpenOver();
  static LastHandsScreen* Build(bool overOthers);

  // The texts of a hand's row: result, cards, pot.
  struct Row {
    std::string result, cards, pot;
  };
  static Row RowFor(const history::Hand& hand);
  // Replays the hand of a row.
  void Choose(int row);

  int ReturnNumberOfCells() override { return static_cast<int>(list.hands.size()); }
  float ReturnSizeForCell(int) override { return ROW_HEIGHT; }
  void CreateContent(SceneObject* cell, int cellNum) override;
  void UpdateContent(SceneObject* cell, int cellNum) override;
  bool HasDivider() override { return true; }

  static void Register();
  // Gives the tables of the current session their HANDS control (and key
  // H), which open this screen over the table.
  static void OfferAtTables();
};

}  // namespace lumi::review
