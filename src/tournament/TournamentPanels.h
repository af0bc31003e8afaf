#pragma once
// What the tournament shows around its tables: the stats bar (place, blinds,
// average stack, time to the next level), the prizes panel, and the two
// results panels of the tournament lobby. Each panel is built on a canvas
// object and keeps its labels, so screens and tests read the exact texts.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Math.h"
#include "platform/SceneObject.h"

namespace lumi {

class TextLabel;
class CustomAnimator;

// The results side of the tournament lobby.
class TournamentMain {
 public:
  // The hero's table ended and the lobby has yet to show the result.
  static bool& tournamentOver();

  // English ordinal suffixes: 1st 2nd 3rd 4th, 11th 12th 13th, 21st 111th.
  static std::string suffixForPlace(int place);
  static std::string coinsInfo1(int place);
  static std::string coinsInfo2(int prize);
  static std::string noCoinsInfo1(int place);
  static std::string noCoinsInfo2(int minRank);

  // The panels, hidden until a result is shown.
  SceneObject* tournamentEndedCoins = nullptr;
  SceneObject* tournamentEndedNoCoins = nullptr;
  TextLabel* coinsInfo1Label = nullptr;
  TextLabel* coinsInfo2Label = nullptr;
  TextLabel* noCoinsInfo1Label = nullptr;
  TextLabel* noCoinsInfo2Label = nullptr;

  // Builds both panels under parent (a canvas).
  void build(SceneObject* parent);
  // The lobby starts: picks up a finished table and shows its result, paying
  // a prize through credit (the bankroll). A result shown before and not yet
  // closed is shown again, unpaid. Returns the prize paid now (0 for none),
  // or -1 when there was no result to show.
  int showResult();
  bool resultShowing() const;
  // The close control of both panels: the tournament ends.
  void closeResult();
};

// The stats bar above the lobby and the table.
class TournamentStats {
 public:
  static std::string blindsIncreaseText(int secondsUntilNewBlind, bool tableOpen, int playerStack);
  static std::string blindsText(int smallBlind, int bigBlind, int antes);
  static std::string rankText(int rank, int numAlive, int playerStack);
  static std::string averageStackText(int averageStack);

  SceneObject* bar = nullptr;
  SceneObject* callToAction = nullptr;
  SceneObject* tournamentInfo = nullptr;
  TextLabel* rankLabel = nullptr;
  TextLabel* blindsLabel = nullptr;
  TextLabel* averageStackLabel = nullptr;
  TextLabel* blindsIncreaseLabel = nullptr;
  CustomAnimator* animator = nullptr;
  std::string lastBlinds;
  float initialBlindsAlpha = 1;
  int lastRank = -1;

  // compact: the narrow bar at the top of the table screen.
  void build(SceneObject* parent, bool compact = false);
  // Every frame: the texts from the running tournament. handOver says the
  // place may be refreshed.
  void refresh(bool handOver);
  // A new screen shows the bar: the place is refreshed on its first frame.
  void refreshRankNextFrame() { firstFrame_ = true; }
  // The room the bar may take, in its own units, and the scale it is drawn
  // at. The bar takes the size its texts need within it: no text drawn
  // below the smallest legible size (TextLabel::MIN_CANVAS_SIZE on the
  // canvas), a line too long for the bar's width at that size wraps, and a
  // bar too narrow for the place beside the lines puts it above them.
  void setRoom(float maxWidth, float maxHeight, float scale);
  // Lays the labels out for their texts and the room (refresh does it when
  // a text changes).
  void arrange();
  // The size the bar took, in its own units.
  Vec2 size() const;

 private:
  bool firstFrame_ = true;
  bool compact_ = false;
  float maxWidth_ = 0, maxHeight_ = 0, scale_ = 1;
  // The texts and room the labels were last laid out for.
  std::string arranged_;
};

// The prizes panel, shown once per tournament at its first table.
class TournamentPrizes {
 public:
  SceneObject* panel = nullptr;
  TextLabel* tournamentPrizesInfo = nullptr;

  void build(SceneObject* parent);
  // Writes "prizes_shown" and shows the panel with the running tournament's prizes.
  void showPrizes();
};

}  // namespace lumi
