/*
 * Turns the recorded hands and the wallet's moves into figures, table results and a bar plot.
 * Compute first adds up the hands table by table, then corrects cash tables by comparing what each
 * sitting did to the bankroll with the hands recorded in that time. Build gathers those results,
 * the bankroll points and the pre-flop rates, and lays them out once, working down from the top
 * for the text and up from the bottom for the plot.
 */
#include "review/StatisticsScreen.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <ctime>

#include "engine/PlayerStats.h"
#include "platform/Scenes.h"
#include "review/ScreenFrame.h"
#include "table/GameBoard.h"
#include "ui/Widgets.h"

namespace lumi::review {

namespace {

// "2026/12/24 05:40:00" (UTC) as Unix seconds; -1 when it does not read so.
int64_t handTime(const std::string& text) {
  std::tm tm{};
  if (std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                  &tm.tm_sec) != 6) {
    return -1;
  }
  // A tm counts years from 1900 and months from 0, so 2026/12 becomes 126 and 11; timegm then
  // reads the fields as UTC whatever the machine's time zone.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return static_cast<int64_t>(timegm(&tm));
}

struct Sitting {
  int table = 0;
  int64_t from = 0, to = 0;  // Unix seconds, both included
  int64_t result = 0;        // what the bankroll got back less the buy-in
};

// Walks the moves in the order given, with open pointing at the buy-in not yet closed. A buy-in's
// chips are expected to be negative, so adding both moves gives the net result: -1000 and then
// 1300 make 300.
std::vector<Sitting> sittings(const std::vector<Wallet::Move>& moves, int64_t chipsOnTable) {
  std::vector<Sitting> out;
  const Wallet::Move* open = nullptr;
  for (const Wallet::Move& m : moves) {
    // The unfinished sitting ends one second before this buy-in, because both ends of a sitting
    // count and a hand in that second belongs to the new one.
    if (m.reason == ChipReason::BuyIn) {
      // A sitting she left with nothing writes no cash-out.
      if (open != nullptr) out.push_back({open->table, open->utc, m.utc - 1, open->chips});
      // Without a table number and a time there is nothing to match hands against, so no sitting
      // opens. A positive start also keeps hands whose time reads as -1 out of every sitting.
      open = m.table >= 1 && m.utc > 0 ? &m : nullptr;
    } else if (m.reason == ChipReason::CashOut) {
      if (open != nullptr && m.table == open->table && m.utc >= open->utc)
        out.push_back({open->table, open->utc, m.utc, open->chips + m.chips});
      open = nullptr;
    }
  }
  // With no chips left on a table, the last buy-in counts as wholly lost and its sitting has no
  // end; with chips still there, the outcome is not known yet and nothing is added.
  if (open != nullptr && chipsOnTable <= 0) out.push_back({open->table, open->utc, INT64_MAX, open->chips});
  return out;
}

}  // namespace

std::string HandStats::Table::handsText() const {
  std::string text = std::to_string(hands) + (hands == 1 ? " hand" : " hands");
  if (cutShort > 0) text += ", " + std::to_string(cutShort) + " cut short";
  return text;
}

HandStats ComputeRecorded() {
  return Compute(ReadHands(HistoryFolder()), Wallet::Moves(), Wallet::Current().chipsOnTable());
}

HandStats Compute(const HandList& list, const std::vector<Wallet::Move>& moves, int64_t chipsOnTable) {
  HandStats s;
  // The list is newest first; tables are told in the order first played.
  for (auto it = list.hands.rbegin(); it != list.hands.rend(); ++it) {
    const history::Hand& hand = *it;
    if (hand.replay) continue;
    ++s.hands;
    if (HeroWon(hand)) {
      ++(WentToShowdown(hand) ? s.wonAtShowdown : s.wonWithout);
      // Pots are compared in cents: a grandma's table pot is not a dollar one.
      const int64_t cents = hand.tournament >= 0 ? -1 : hand.totalPot * hand.centsPerChip;
      // A tournament hand has -1 here, which can't beat the starting 0. The comparison is strict,
      // so of two equal pots the one played first keeps its text. 20 chips at 100 cents each,
      // 2000, beat 500 chips at 1 cent.
      if (cents > s.biggestPot) {
        s.biggestPot = cents;
        s.biggestPotText = hand.money(hand.totalPot);
      }
    }
    auto t = std::find_if(s.tables.begin(), s.tables.end(), [&](const HandStats::Table& x) { return x.table == hand.table; });
    if (t == s.tables.end()) {
      s.tables.push_back({hand.table, 0, 0, {}});
      t = s.tables.end() - 1;
    }
    ++t->hands;
    t->result += HeroResult(hand);
    t->resultText = SignedMoney(hand, t->result);
  }
  // Chips that moved in a sitting beyond its recorded hands: a hand cut by a
  // kill is never written, yet its chips left the table.
  history::Hand cash;  // how a cash table's money is written
  const std::vector<Sitting> sat = sittings(moves, chipsOnTable);
  struct Played {
    const std::string* table;
    int64_t at, result;
  };
  std::vector<Played> played;
  if (!sat.empty()) {
    for (const history::Hand& hand : list.hands) {
      if (!hand.replay && hand.tournament < 0) played.push_back({&hand.table, handTime(hand.time), HeroResult(hand)});
    }
  }
  for (const Sitting& sitting : sat) {
    const std::string name = "Table " + std::to_string(sitting.table);
    int64_t recorded = 0;
    for (const Played& p : played) {
      if (p.at >= sitting.from && p.at <= sitting.to && *p.table == name) recorded += p.result;
    }
    if (sitting.result == recorded) continue;
    auto t = std::find_if(s.tables.begin(), s.tables.end(), [&](const HandStats::Table& x) { return x.table == name; });
    if (t == s.tables.end()) {
      s.tables.push_back({name, 0, 0, {}});
      t = s.tables.end() - 1;
    }
    // A sitting that lost 500 with recorded hands losing 200 adds -300, which brings its share of
    // the table's result to the true -500. A table with no recorded hands still gets a line,
    // reading "0 hands, 1 cut short" after one such sitting.
    t->result += sitting.result - recorded;
    ++t->cutShort;
    t->resultText = SignedMoney(cash, t->result);
  }
  return s;
}

std::vector<float> PlotHeights(const std::vector<BankrollHistory::Point>& points, size_t columns) {
  std::vector<float> out;
  if (points.empty() || columns == 0) return out;
  const size_t n = std::min(columns, points.size());
  std::vector<int64_t> values;
  // Takes the last point of each of n nearly equal stretches. With 100 points and 60 bars, bar 0
  // takes point 0, bar 1 point 2 and bar 59 point 99, so the newest is shown whatever the count.
  // As n is at most the number of points, the index can't fall below 0.
  for (size_t i = 0; i < n; ++i) values.push_back(points[(i + 1) * points.size() / n - 1].chips);
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  // The lowest bar keeps a tenth of the height, so every point shows.
  const double span = static_cast<double>(*hi - *lo);
  // Values 1000, 1500 and 2000 give 0.1, 0.55 and 1. When all are equal the span is 0, and every
  // bar stands at half height instead of dividing by it.
  for (int64_t v : values) {
    out.push_back(span <= 0 ? 0.5f : static_cast<float>(0.1 + 0.9 * static_cast<double>(v - *lo) / span));
  }
  return out;
}

TextLabel* StatisticsScreen::Figure(const std::string& name) const {
  for (const auto& [n, label] : figures) {
    if (n == name) return label;
  }
  return nullptr;
}

namespace {

std::string percent(double value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f%%", value);
  return text;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> FigureRows(const HandStats& s) {
  PlayerStats::Load();
  // VPIP and PFR need a few hands before they say anything.
  const bool enough = PlayerStats::state().preflopActions.size() >= 5;
  return {
      {"Hands played", std::to_string(s.hands)},
      {"VPIP", enough ? percent(PlayerStats::VPIP()) : "-"},
      {"PFR", enough ? percent(PlayerStats::PFR()) : "-"},
      {"Won at showdown", std::to_string(s.wonAtShowdown)},
      {"Won without showdown", std::to_string(s.wonWithout)},
      {"Biggest pot won", s.biggestPotText},
  };
}

StatisticsScreen* StatisticsScreen::Build(bool overOthers) {
  Frame f = MakeFrame(SCENE.str(), "Statistics", overOthers);
  auto* screen = f.root->Add<StatisticsScreen>();
  screen->stats = ComputeRecorded();
  screen->points = BankrollHistory::Read();
  const HandStats& s = screen->stats;
  const std::vector<std::pair<std::string, std::string>> rows = FigureRows(s);
  using namespace widgets;
  float y = -150;
  for (const auto& [name, value] : rows) {
    TextLabel* l = Label(f.canvas, name, {0.5f, 1}, {-120, y}, {400, 46}, name, 28, DIM_TEXT);
    l->align = TextAlign::Left;
    TextLabel* v = Label(f.canvas, name + " value", {0.5f, 1}, {210, y}, {220, 46}, value, 30, WHITE, true);
    v->align = TextAlign::Right;
    screen->figures.push_back({name, v});
    y -= 52;
  }
  y -= 16;
  Label(f.canvas, "TablesTitle", {0.5f, 1}, {0, y}, {640, 44}, "Results by table", 28, GOLD, true);
  y -= 48;
  const size_t shown = std::min<size_t>(s.tables.size(), 5);
  for (size_t i = 0; i < shown; ++i) {
    const HandStats::Table& t = s.tables[i];
    TextLabel* name = Label(f.canvas, "Table" + std::to_string(i), {0.5f, 1}, {-120, y}, {400, 42}, t.table + "  ·  " + t.handsText(),
                            24, DIM_TEXT);
    name->align = TextAlign::Left;
    name->shrinkToFit = true;
    screen->tableNames.push_back(name);
    TextLabel* result = Label(f.canvas, "Table" + std::to_string(i) + " result", {0.5f, 1}, {210, y}, {220, 42},
                              t.resultText, 26, t.result > 0 ? WIN : t.result < 0 ? LOSS : WHITE, true);
    result->align = TextAlign::Right;
    screen->tableLines.push_back(result);
    y -= 44;
  }
  if (s.tables.empty()) Label(f.canvas, "NoTables", {0.5f, 1}, {0, y}, {640, 42}, "No hands played yet.", 24, DIM_TEXT);

  // The plot of her chips: a bar for each stretch of time, oldest at the left.
  Label(f.canvas, "PlotTitle", {0.5f, 0}, {0, 400}, {640, 44}, "Your chips over time", 28, GOLD, true);
  screen->plot = Box(f.canvas, "Plot", {0.5f, 0}, {0, 220}, {640, 300}, ROW, {1, 1, 1, 0.25f}, 2);
  const std::vector<float> heights = PlotHeights(screen->points, PLOT_COLUMNS);
  // Leaves 20 units free at the sides and the bottom of the 640 by 300 box. Sixty bars get a step
  // of 10, each 8 wide with a gap of 2; bar 0 is centred at x 25.
  constexpr float INNER_W = 600, INNER_H = 240;
  const float step = heights.empty() ? 0 : INNER_W / static_cast<float>(heights.size());
  for (size_t i = 0; i < heights.size(); ++i) {
    const float h = std::max(2.0f, heights[i] * INNER_H);
    SceneObject* bar =
        Element(screen->plot, "Bar" + std::to_string(i), {0, 0}, {20 + step * (static_cast<float>(i) + 0.5f), 20 + h / 2},
                {std::max(2.0f, step - 2), h});
    auto* sprite = bar->Add<Sprite>();
    sprite->drawBlank = true;
    sprite->color = GOLD;
    sprite->raycastTarget = false;
    screen->bars.push_back(bar);
  }
  // With no points plotHigh and plotLow stay null and plotNow holds the message, so readers must
  // check the first two.
  if (screen->points.empty()) {
    screen->plotNow = Label(screen->plot, "Empty", {0.5f, 0.5f}, {0, 0}, {600, 60}, "Your chips show here once you play.",
                            24, DIM_TEXT);
  } else {
    // The extremes come from all the points, not the sampled bars, so a short peak between two
    // bars still shows in the labels.
    const auto [lo, hi] = std::minmax_element(screen->points.begin(), screen->points.end(),
                                              [](const auto& a, const auto& b) { return a.chips < b.chips; });
    screen->plotHigh = Label(f.canvas, "PlotHigh", {0.5f, 0}, {-200, 392 - 24}, {240, 30},
                             "High " + GameBoard::MoneyText(hi->chips), 20, DIM_TEXT);
    screen->plotLow = Label(f.canvas, "PlotLow", {0.5f, 0}, {-200, 50}, {240, 30}, "Low " + GameBoard::MoneyText(lo->chips),
                            20, DIM_TEXT);
    screen->plotNow = Label(f.canvas, "PlotNow", {0.5f, 0}, {200, 50}, {240, 30},
                            "Now " + GameBoard::MoneyText(screen->points.back().chips), 22, WHITE, true);
  }
  return screen;
}

void StatisticsScreen::BuildScene() { Build(false); }

StatisticsScreen* StatisticsScreen::OpenOver() { return Build(true); }

void StatisticsScreen::Register() { Scenes::Register(SCENE, &StatisticsScreen::BuildScene); }

}  // namespace lumi::review
