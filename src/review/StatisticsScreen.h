#pragma once
// "Statistics": hands played, VPIP and PFR (the pre-flop record the game
// keeps), hands won at a showdown and without one, the biggest pot she
// won, her result at each table (all from the hand history), and a plot of
// her chips over time drawn as bars.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/BankrollHistory.h"
#include "engine/Wallet.h"
#include "platform/Components.h"
#include "platform/SceneId.h"
#include "review/HandList.h"

namespace lumi::review {

struct HandStats {
  int64_t hands = 0;
  int64_t wonAtShowdown = 0, wonWithout = 0;
  int64_t biggestPot = 0;
  std::string biggestPotText = "-";
  struct Table {
    std::string table;
    int64_t hands = 0;
    int64_t result = 0;
    std::string resultText;
    // Sittings whose chips moved beyond their recorded hands (a hand cut by
    // a kill or left mid-hand); their difference is in the result.
    int64_t cutShort = 0;
    // "12 hands", "12 hands, 1 cut short".
    std::string handsText() const;
  };
  // In the order the tables were first played at (oldest first).
  std::vector<Table> tables;
};
// Replayed hands are not her chips: they are left out. With the wallet's
// moves, each cash-table sitting (a buy-in to its cash-out, or to the next
// buy-in when she left nothing) counts what the bankroll really got back;
// the last sitting is still open while chipsOnTable is above 0.
HandStats Compute(const HandList& list, const std::vector<Wallet::Move>& moves = {}, int64_t chipsOnTable = 0);
// From the hand history and the wallet's record in the data folder.
HandStats ComputeRecorded();

// The figures by name and as shown ("VPIP", "23%"), in the screen's order;
// VPIP and PFR come from the game's pre-flop record.
std::vector<std::pair<std::string, std::string>> FigureRows(const HandStats& stats);

// The bars of the plot: at most `columns` of them, each the chips at the
// end of its stretch of points, as a share (0..1) of the plot's height
// between a floor under the lowest point and the highest.
std::vector<float> PlotHeights(const std::vector<BankrollHistory::Point>& points, size_t columns);

class StatisticsScreen : public ComponentOf<StatisticsScreen> {
 public:
  static constexpr SceneId SCENE{"Statistics"};
  static constexpr size_t PLOT_COLUMNS = 60;

  HandStats stats;
  std::vector<BankrollHistory::Point> points;
  // The figures' values by their names ("Hands played", "VPIP", ...).
  std::vector<std::pair<std::string, TextLabel*>> figures;
  // Each table's line: its name and hands, and its result.
  std::vector<TextLabel*> tableNames;
  std::vector<TextLabel*> tableLines;
  SceneObject* plot = nullptr;
  std::vector<SceneObject*> bars;
  TextLabel* plotHigh = nullptr;
  TextLabel* plotLow = nullptr;
  TextLabel* plotNow = nullptr;

  TextLabel* Figure(const std::string& name) const;

  static void BuildScene();
  static StatisticsScreen* OpenOver();
  static StatisticsScreen* Build(bool overOthers);
  static void Register();
};

}  // namespace lumi::review
