#include "tournament/TournamentPanels.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/Wallet.h"
#include "animation/CustomAnimator.h"
#include "platform/Components.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "platform/Util.h"
#include "tournament/Tournament.h"
#include "ui/Widgets.h"

namespace lumi {

namespace {
struct TournamentMainState {
  bool tournamentOver = false;
};

TournamentMainState& tournamentMainState() { return Session::Current().state<TournamentMainState>(); }
}  // namespace

bool& TournamentMain::tournamentOver() { return tournamentMainState().tournamentOver; }

namespace {

constexpr Color PANEL{0.08f, 0.12f, 0.22f, 0.96f};
constexpr Color EDGE{1, 0.86f, 0.42f, 1};

// A centred panel with a title, two text labels and a close button.
SceneObject* resultPanel(SceneObject* parent, const std::string& name, const std::string& title, TextLabel*& first,
                         TextLabel*& second, std::function<void()> close) {
  SceneObject* box = widgets::Box(parent, name, {0.5f, 0.5f}, {0, 0}, {620, 560}, PANEL, EDGE, 4);
  widgets::Label(box, "Title", {0.5f, 1}, {0, -60}, {560, 70}, title, 44, widgets::GOLD, true);
  first = widgets::Label(box, "Info1", {0.5f, 1}, {0, -190}, {560, 150}, "", 34, widgets::WHITE, true);
  second = widgets::Label(box, "Info2", {0.5f, 1}, {0, -340}, {560, 150}, "", 28, widgets::WHITE);
  SceneObject* ok = widgets::Button(box, "Close", "", {0.5f, 0}, {0, 70}, {260, 84}, "OK");
  if (auto* sprite = ok->Get<Sprite>()) {
    sprite->drawBlank = true;
    sprite->color = {0.16f, 0.55f, 0.25f, 1};
  }
  ok->Add<PointerHandlers>()->Add(PointerEventType::Click, [close](const PointerEvent&) { close(); });
  widgets::MessageKeys(box, close, close);
  box->SetActive(false);
  return box;
}


}  // namespace

// The sign is dropped before the remainder, since % keeps the sign of a negative number and the
// switch would match no case. For 112 the last two digits are 12, giving "th"; for 122 they are
// 22, whose last digit gives "nd".
std::string TournamentMain::suffixForPlace(int place) {
  // 11, 12 and 13 (and 111, 212...) take "th" whatever their last digit.
  const int lastTwo = (place < 0 ? -place : place) % 100;
  if (lastTwo >= 11 && lastTwo <= 13) return "th";
  switch (lastTwo % 10) {
    case 1:
      return "st";
    case 2:
      return "nd";
    case 3:
      return "rd";
    default:
      return "th";
  }
}

std::string TournamentMain::coinsInfo1(int place) {
  return "You wound up placing " + std::to_string(place) + suffixForPlace(place) + "\nin the tournament!";
}
std::string TournamentMain::coinsInfo2(int prize) {
  return std::to_string(prize) + " chips have been added to your bankroll.";
}
std::string TournamentMain::noCoinsInfo1(int place) {
  return "You wound up placing " + std::to_string(place) + suffixForPlace(place) + "\nin the tournament.";
}
std::string TournamentMain::noCoinsInfo2(int minRank) {
  return "In order to receive winnings from this tournament you would have had to rank at least " +
         std::to_string(minRank) + suffixForPlace(minRank) + ".";
}

void TournamentMain::build(SceneObject* parent) {
  tournamentEndedCoins =
      resultPanel(parent, "TournamentEndedCoins", "Congratulations!", coinsInfo1Label, coinsInfo2Label,
                  [this] { closeResult(); });
  tournamentEndedNoCoins = resultPanel(parent, "TournamentEndedNoCoins", "Tournament Over", noCoinsInfo1Label,
                                       noCoinsInfo2Label, [this] { closeResult(); });
}

int TournamentMain::showResult() {
  Prefs& prefs = Prefs::Current();
  const bool shownBefore = Tournament::tournamentIsActive() && prefs.GetInt(Tournament::RESULT_SHOWN, 0) == 1;
  if (prefs.GetInt("tournamentOver", 0) == 1) {
    tournamentOver() = true;
    prefs.SetInt("tournamentOver", 0);
  }
  if (!tournamentOver() && !shownBefore) return -1;
  Tournament::updateStats();
  const int place = Tournament::numAlive();
  const int prize = Tournament::chipsForPlace(place);
  if (prize != 0) {
    if (tournamentEndedCoins != nullptr) tournamentEndedCoins->SetActive(true);
    if (coinsInfo1Label != nullptr) coinsInfo1Label->text = coinsInfo1(place);
    if (coinsInfo2Label != nullptr) coinsInfo2Label->text = coinsInfo2(prize);
  } else {
    if (tournamentEndedNoCoins != nullptr) tournamentEndedNoCoins->SetActive(true);
    if (noCoinsInfo1Label != nullptr) noCoinsInfo1Label->text = noCoinsInfo1(place);
    if (noCoinsInfo2Label != nullptr) noCoinsInfo2Label->text = noCoinsInfo2(Tournament::minRankForWinnings());
  }
  tournamentOver() = false;
  if (shownBefore) {
    prefs.Save();
    return 0;
  }
  // The result is marked shown in the write that pays the prize: stopped
  // at any moment, the prize is paid exactly once.
  const auto shown = [](Prefs& p) { p.SetInt(Tournament::RESULT_SHOWN, 1); };
  if (prize != 0) {
    Wallet::Current().credit(ChipReason::TournamentPrize, prize, shown);
  } else {
    shown(prefs);
    prefs.Save();
  }
  return prize;
}

// Looks at the panels themselves and keeps no separate flag, so it cannot disagree with what
// closeResult hides.
bool TournamentMain::resultShowing() const {
  return (tournamentEndedCoins != nullptr && tournamentEndedCoins->activeSelf()) ||
         (tournamentEndedNoCoins != nullptr && tournamentEndedNoCoins->activeSelf());
}

// Hides both panels without asking which was open. The tournament is ended here and not in
// showResult, so a result that was shown but never closed can come back.
void TournamentMain::closeResult() {
  if (tournamentEndedCoins != nullptr) tournamentEndedCoins->SetActive(false);
  if (tournamentEndedNoCoins != nullptr) tournamentEndedNoCoins->SetActive(false);
  Tournament::tournamentEnded();
}

// ---- Stats bar ----

std::string TournamentStats::blindsIncreaseText(int s, bool tableOpen, int playerStack) {
  // Without an open table there is no countdown to follow, so the same line tells the stack
  // instead.
  if (!tableOpen) return "Your Stack: " + std::to_string(playerStack);
  // A level that is already due takes effect with the next hand. Otherwise the first three
  // characters of the time are cut: 95 seconds as "00:01:35" becomes "01:35".
  if (s <= 0) return "Blinds Increase Next Hand";
  // The hours-minutes-seconds form without its hours.
  return "Blinds Increase In: " + Util::TimestampFromSeconds(s).substr(3);
}

// Antes are left out while they are 0: 50, 100 and 0 give "Blinds: 50 / 100", and antes of 10 add
// ", Antes: 10".
std::string TournamentStats::blindsText(int smallBlind, int bigBlind, int antes) {
  std::string text = "Blinds: " + std::to_string(smallBlind) + " / " + std::to_string(bigBlind);
  if (antes != 0) text += ", Antes: " + std::to_string(antes);
  return text;
}

// With an empty stack the hero is out, and the number alive stands alone, the same number
// showResult takes as the place. Rank 3 of 40 reads "3 / 40" with chips and "40" without.
std::string TournamentStats::rankText(int rank, int numAlive, int playerStack) {
  if (playerStack == 0) return std::to_string(numAlive);
  return std::to_string(rank) + " / " + std::to_string(numAlive);
}

std::string TournamentStats::averageStackText(int averageStack) {
  return "Average Stack: " + std::to_string(averageStack);
}

namespace {

// Inside the bar's edges, around and between its columns.
constexpr float PAD = 6;

// The label's text in a box width wide: at the preferred size, smaller down
// to the floor while it would take more lines, wrapped at the floor. The
// box takes the lines' height, which is returned.
float fitLines(TextLabel* label, float width, float preferred, float floor, size_t* lineCount = nullptr) {
  auto* rect = label->object()->Get<RectTransform>();
  rect->sizeDelta = {width, 10000};
  label->wrap = true;
  label->fontSize = std::max(preferred, floor);
  size_t lines = label->ComputeLayout().lines.size();
  while (label->fontSize > floor && lines > 1) {
    label->fontSize = std::max(floor, label->fontSize - 1);
    lines = label->ComputeLayout().lines.size();
  }
  // Wrapped even at the floor: as large as it stays on that many lines.
  while (lines > 1 && label->fontSize + 1 <= preferred) {
    label->fontSize += 1;
    if (label->ComputeLayout().lines.size() == lines) continue;
    label->fontSize -= 1;
    break;
  }
  lines = std::max<size_t>(lines, 1);
  // Wrapped at a comma where one can end the first line ("Blinds: 100000 /
  // 200000," over "Antes: 20000"): the widest box that breaks there and
  // keeps the count of lines.
  if (lines > 1 && label->text.find(", ") != std::string::npos) {
    bool found = false;
    for (float w = width; w > width / 2 && !found; w -= width / 50) {
      rect->sizeDelta.x = w;
      const TextLabel::Layout layout = label->ComputeLayout();
      if (layout.lines.size() != lines) continue;
      // The first line's last character that is not a space.
      for (int i = layout.lines[0].firstChar + layout.lines[0].charCount - 1; i >= layout.lines[0].firstChar; --i) {
        const uint32_t c = layout.chars[static_cast<size_t>(i)].codePoint;
        if (c == ' ') continue;
        found = c == ',';
        break;
      }
      if (found) width = w;
    }
  }
  if (lineCount != nullptr) *lineCount = lines;
  const float height = static_cast<float>(lines) * TextMeasurer::Current().LineHeight(label->fontSize);
  rect->sizeDelta = {width, height};
  return height;
}

// The width the label's first line takes.
float textWidth(const TextLabel* label) {
  float left = 0, right = 0;
  bool any = false;
  for (const auto& c : label->ComputeLayout().chars) {
    if (c.line != 0) continue;
    left = any ? std::min(left, c.origin.x) : c.origin.x;
    right = any ? std::max(right, c.origin.x + c.advance) : c.origin.x + c.advance;
    any = true;
  }
  return any ? right - left : 0;
}

void place(TextLabel* label, Vec2 at) { label->object()->Get<RectTransform>()->SetAnchoredPosition(at); }

// A box made by widgets::Box takes a new size; its edges follow.
void resizeBox(SceneObject* box, Vec2 size) {
  auto* rect = box->Get<RectTransform>();
  if (rect->sizeDelta.x == size.x && rect->sizeDelta.y == size.y) return;
  std::vector<std::pair<RectTransform*, Vec2>> children;
  for (const auto& child : box->children()) {
    if (auto* r = child->Get<RectTransform>()) children.emplace_back(r, r->AnchoredPosition());
  }
  rect->sizeDelta = size;
  for (auto& [r, at] : children) {
    if (r->object()->name == "Edge") {
      // The top and bottom edges run across, the sides down.
      if (r->anchorMin.y != 0.5f) {
        r->sizeDelta.x = size.x;
      } else {
        r->sizeDelta.y = size.y;
      }
    }
    r->SetAnchoredPosition(at);
  }
}

}  // namespace

void TournamentStats::build(SceneObject* parent, bool compact) {
  compact_ = compact;
  // The table's corners keep their controls free (TournamentHud::placeAtTable).
  const float width = compact ? 480 : 700;
  bar = widgets::Box(parent, "TournamentStats", {0.5f, 1}, {0, compact ? -52.f : -70.f}, {width, compact ? 100.f : 120.f},
                     PANEL, EDGE, 3);
  TextLabel* call = widgets::Label(bar, "CallToAction", {0.5f, 0.5f}, {0, 0}, {width - 20, 90}, "", 34,
                                   widgets::GOLD, true);
  call->text = "Pick a tournament to enter";
  callToAction = call->object();
  tournamentInfo = bar->AddChild("TournamentInfo");
  tournamentInfo->Add<RectTransform>()->Stretch(0, 0, 0, 0);
  // Placed from the bar's centre by arrange().
  const float font = compact ? 20 : 24;
  rankLabel = widgets::Label(tournamentInfo, "Rank", {0.5f, 0.5f}, {0, 0}, {140, 90}, "", compact ? 36 : 40, widgets::GOLD, true);
  blindsLabel = widgets::Label(tournamentInfo, "Blinds", {0.5f, 0.5f}, {0, 0}, {300, 34}, "", font + 2, widgets::WHITE, true);
  averageStackLabel = widgets::Label(tournamentInfo, "AverageStack", {0.5f, 0.5f}, {0, 0}, {300, 30}, "", font, widgets::WHITE);
  blindsIncreaseLabel =
      widgets::Label(tournamentInfo, "BlindsIncrease", {0.5f, 0.5f}, {0, 0}, {300, 30}, "", font, widgets::WHITE);
  tournamentInfo->SetActive(false);
  animator = bar->Add<CustomAnimator>();
  initialBlindsAlpha = Util::GetAlpha(blindsLabel->object());
  arrange();
}

void TournamentStats::setRoom(float maxWidth, float maxHeight, float scale) {
  maxWidth_ = maxWidth;
  maxHeight_ = maxHeight;
  scale_ = scale > 0 ? scale : 1;
}

Vec2 TournamentStats::size() const { return bar != nullptr ? bar->Get<RectTransform>()->sizeDelta : Vec2{0, 0}; }

void TournamentStats::arrange() {
  if (bar == nullptr || rankLabel == nullptr) return;
  const std::string key = rankLabel->text + "|" + blindsLabel->text + "|" + averageStackLabel->text + "|" +
                          blindsIncreaseLabel->text + "|" + std::to_string(maxWidth_) + "|" + std::to_string(maxHeight_) +
                          "|" + std::to_string(scale_);
  if (key == arranged_) return;
  arranged_ = key;
  // Drawn at scale_, no text under the legible size on the canvas.
  const float floor = TextLabel::MIN_CANVAS_SIZE / scale_;
  const float design = compact_ ? 480 : 700, designHeight = compact_ ? 100 : 120;
  const float room = maxHeight_ > 0 ? maxHeight_ : designHeight;
  const float font = compact_ ? 20 : 24, rankFont = compact_ ? 36 : 40;
  // The place's column beside the lines: at most what the design gives it.
  const float rankColumn = compact_ ? 140 : 170;
  TextLabel* lines[] = {blindsLabel, averageStackLabel, blindsIncreaseLabel};

  // The lines stacked in a column; their height, and whether each took at
  // most two lines.
  auto column = [&](float columnWidth, bool smallest, float* height) {
    const float preferred[] = {font + 2, font, font};
    bool twoAtMost = true;
    float sum = 0;
    for (size_t i = 0; i < 3; ++i) {
      size_t n = 1;
      sum += fitLines(lines[i], columnWidth, smallest ? floor : preferred[i], floor, &n);
      twoAtMost = twoAtMost && n <= 2;
    }
    *height = sum;
    return twoAtMost;
  };
  auto stack = [&](float x, float top) {
    for (TextLabel* label : lines) {
      const float h = label->object()->Get<RectTransform>()->sizeDelta.y;
      place(label, {x, top - h / 2});
      top -= h;
    }
  };
  // Beside: the place on the left, the lines in the rest. Above: the place
  // on a line of its own, the lines beneath it across the bar. Each lays
  // the labels out and gives the bar's height, and whether it reads well
  // in the room: the place on one line, no line in more than two.
  auto beside = [&](float width, bool smallRank, bool smallest, bool* good) {
    size_t rankLines = 1;
    fitLines(rankLabel, rankColumn - 2 * PAD, smallRank ? floor : rankFont, floor, &rankLines);
    const float rankWidth = std::min(rankColumn, textWidth(rankLabel) + 2 * PAD);
    rankLabel->object()->Get<RectTransform>()->sizeDelta.x = rankWidth - 2 * PAD + 1;
    const float columnWidth = width - rankWidth - PAD;
    float linesHeight = 0;
    const bool twoAtMost = column(columnWidth, smallest, &linesHeight);
    const float rankHeight = rankLabel->object()->Get<RectTransform>()->sizeDelta.y;
    const float height = std::max({2 * PAD + linesHeight, 2 * PAD + rankHeight, std::min(designHeight, room)});
    *good = rankLines == 1 && twoAtMost && height <= room;
    place(rankLabel, {-width / 2 + rankWidth / 2, 0});
    stack(-width / 2 + rankWidth + columnWidth / 2, linesHeight / 2);
    return height;
  };
  auto above = [&](float width, bool smallRank, bool smallest, bool* good) {
    size_t rankLines = 1;
    const float rankHeight = fitLines(rankLabel, width - 2 * PAD, smallRank ? floor : rankFont, floor, &rankLines);
    float linesHeight = 0;
    const bool twoAtMost = column(width - 2 * PAD, smallest, &linesHeight);
    const float height = std::max(2 * PAD + rankHeight + linesHeight, std::min(designHeight, room));
    *good = rankLines == 1 && twoAtMost && height <= room;
    const float top = (rankHeight + linesHeight) / 2;
    place(rankLabel, {0, top - rankHeight / 2});
    stack(0, top - rankHeight);
    return height;
  };

  // The design's width first, then all the room there is across; the
  // preferred sizes first, then the lines at the smallest legible size, then
  // the place too. Failing all, the shortest of them.
  struct Try {
    bool besides;
    float width;
    bool smallRank, smallest;
  };
  const float designWidth = maxWidth_ > 0 ? std::min(design, maxWidth_) : design;
  const float widest = maxWidth_ > 0 ? std::max(designWidth, maxWidth_) : design;
  std::vector<Try> tries;
  for (const float width : {designWidth, widest}) {
    for (const auto& [smallRank, smallest] : {std::pair{false, false}, std::pair{false, true}, std::pair{true, true}}) {
      tries.push_back({true, width, smallRank, smallest});
      tries.push_back({false, width, smallRank, smallest});
    }
    if (widest == designWidth) break;
  }
  auto run = [&](const Try& t, bool* good) {
    return t.besides ? beside(t.width, t.smallRank, t.smallest, good) : above(t.width, t.smallRank, t.smallest, good);
  };
  const Try* chosen = nullptr;
  const Try* shortest = nullptr;
  float shortestHeight = 0;
  for (const Try& t : tries) {
    bool good = false;
    const float height = run(t, &good);
    if (good) {
      chosen = &t;
      break;
    }
    if (shortest == nullptr || height < shortestHeight) {
      shortest = &t;
      shortestHeight = height;
    }
  }
  if (chosen == nullptr) chosen = shortest;
  bool good = false;
  const float height = run(*chosen, &good);
  resizeBox(bar, {chosen->width, height});
  if (auto* callRect = callToAction->Get<RectTransform>()) callRect->sizeDelta = {chosen->width - 20, std::min(90.0f, height - 10)};
  if (auto* call = callToAction->Get<TextLabel>()) fitLines(call, chosen->width - 20, 34, floor);
}

void TournamentStats::refresh(bool handOver) {
  const bool running = Tournament::tournamentIsActive();
  if (callToAction != nullptr) callToAction->SetActive(!running);
  if (tournamentInfo != nullptr) tournamentInfo->SetActive(running);
  if (blindsIncreaseLabel != nullptr)
    blindsIncreaseLabel->text =
        blindsIncreaseText(Tournament::secondsUntilNewBlind(), Tournament::tableIsOpened(), Tournament::playerStack());
  if (blindsLabel != nullptr) {
    blindsLabel->text = blindsText(Tournament::smallBlind(), Tournament::bigBlind(), Tournament::antes());
    if (blindsLabel->text != lastBlinds) {
      // New blinds land big and settle, even with animations off.
      if (animator != nullptr) {
        CustomAnimation grow(blindsLabel, 0.25f);
        grow.scale1 = {2.5f, 2.5f, 1};
        grow.scale2 = {1, 1, 1};
        grow.alpha1 = 1;
        grow.alpha2 = initialBlindsAlpha;
        grow.async = true;
        grow.forceAnimation = true;
        animator->AddAnimation(std::move(grow));
      }
      lastBlinds = blindsLabel->text;
    }
  }
  if ((handOver || firstFrame_) && rankLabel != nullptr) {
    rankLabel->text = rankText(Tournament::rank(), Tournament::numAlive(), Tournament::playerStack());
    lastRank = Tournament::rank();
  }
  if (averageStackLabel != nullptr) averageStackLabel->text = averageStackText(Tournament::averageStack());
  arrange();
  firstFrame_ = false;
}

// ---- Prizes panel ----

void TournamentPrizes::build(SceneObject* parent) {
  TextLabel* unused = nullptr;
  // The lambda reads panel when the button is clicked, by which time the assignment has been made.
  panel = resultPanel(parent, "TournamentPrizes", "Prizes", tournamentPrizesInfo, unused, [this] {
    if (panel != nullptr) panel->SetActive(false);
  });
  // The prizes need a single text, so the second label is hidden and the first is made taller, 280
  // instead of 150, to use its room.
  if (unused != nullptr) unused->object()->SetActive(false);
  if (tournamentPrizesInfo != nullptr) {
    auto* rect = tournamentPrizesInfo->object()->Get<RectTransform>();
    rect->sizeDelta = {560, 280};
    rect->SetAnchoredPosition({0, -250});
    tournamentPrizesInfo->fontSize = 30;
  }
}

void TournamentPrizes::showPrizes() {
  // Saved before the panel opens, so the mark holds even if the game is stopped while the prizes
  // are on screen.
  Prefs::Current().SetInt("prizes_shown", 1);
  Prefs::Current().Save();
  if (panel != nullptr) panel->SetActive(true);
  // Read anew at each showing, so the text belongs to the tournament now running.
  if (tournamentPrizesInfo != nullptr) tournamentPrizesInfo->text = Tournament::prizesText();
}

}  // namespace lumi
