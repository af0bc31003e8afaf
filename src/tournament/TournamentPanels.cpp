#include "tournament/TournamentPanels.h"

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

// Sets a label's text on one line of its box, smaller when it would wrap.
void setOnOneLine(TextLabel* label, const std::string& text, float largest) {
  if (label == nullptr || label->text == text) return;
  label->text = text;
  label->fontSize = largest;
  while (label->fontSize > 10 && label->ComputeLayout().lines.size() > 1) label->fontSize -= 1;
}

}  // namespace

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

bool TournamentMain::resultShowing() const {
  return (tournamentEndedCoins != nullptr && tournamentEndedCoins->activeSelf()) ||
         (tournamentEndedNoCoins != nullptr && tournamentEndedNoCoins->activeSelf());
}

void TournamentMain::closeResult() {
  if (tournamentEndedCoins != nullptr) tournamentEndedCoins->SetActive(false);
  if (tournamentEndedNoCoins != nullptr) tournamentEndedNoCoins->SetActive(false);
  Tournament::tournamentEnded();
}

// ---- Stats bar ----

std::string TournamentStats::blindsIncreaseText(int s, bool tableOpen, int playerStack) {
  if (!tableOpen) return "Your Stack: " + std::to_string(playerStack);
  if (s <= 0) return "Blinds Increase Next Hand";
  // The hours-minutes-seconds form without its hours.
  return "Blinds Increase In: " + Util::TimestampFromSeconds(s).substr(3);
}

std::string TournamentStats::blindsText(int smallBlind, int bigBlind, int antes) {
  std::string text = "Blinds: " + std::to_string(smallBlind) + " / " + std::to_string(bigBlind);
  if (antes != 0) text += ", Antes: " + std::to_string(antes);
  return text;
}

std::string TournamentStats::rankText(int rank, int numAlive, int playerStack) {
  if (playerStack == 0) return std::to_string(numAlive);
  return std::to_string(rank) + " / " + std::to_string(numAlive);
}

std::string TournamentStats::averageStackText(int averageStack) {
  return "Average Stack: " + std::to_string(averageStack);
}

void TournamentStats::build(SceneObject* parent, bool compact) {
  // The table's corners keep their controls free (TournamentHud::placeAtTable).
  const float width = compact ? 480 : 700;
  bar = widgets::Box(parent, "TournamentStats", {0.5f, 1}, {0, compact ? -52.f : -70.f}, {width, compact ? 100.f : 120.f},
                     PANEL, EDGE, 3);
  TextLabel* call = widgets::Label(bar, "CallToAction", {0.5f, 0.5f}, {0, 0}, {width - 20, 90}, "", 34,
                                   widgets::GOLD, true);
  setOnOneLine(call, "Pick a tournament to enter", 34);
  callToAction = call->object();
  tournamentInfo = bar->AddChild("TournamentInfo");
  tournamentInfo->Add<RectTransform>()->Stretch(0, 0, 0, 0);
  const float rankWidth = compact ? 140 : 170;
  const float textWidth = width - rankWidth - 20;
  const float textX = rankWidth / 2;
  const float font = compact ? 20 : 24;
  rankLabel = widgets::Label(tournamentInfo, "Rank", {0, 0.5f}, {rankWidth / 2 + 6, 0}, {rankWidth, 90}, "",
                             compact ? 28 : 40, widgets::GOLD, true);
  blindsLabel = widgets::Label(tournamentInfo, "Blinds", {0.5f, 1}, {textX, compact ? -22.f : -28.f}, {textWidth, 34},
                               "", font + 2, widgets::WHITE, true);
  averageStackLabel = widgets::Label(tournamentInfo, "AverageStack", {0.5f, 0.5f}, {textX, 0}, {textWidth, 30}, "",
                                     font, widgets::WHITE);
  blindsIncreaseLabel = widgets::Label(tournamentInfo, "BlindsIncrease", {0.5f, 0}, {textX, compact ? 22.f : 26.f},
                                       {textWidth, 30}, "", font, widgets::WHITE);
  tournamentInfo->SetActive(false);
  animator = bar->Add<CustomAnimator>();
  initialBlindsAlpha = Util::GetAlpha(blindsLabel->object());
}

void TournamentStats::refresh(bool handOver) {
  const float font = bar != nullptr && bar->Get<RectTransform>()->sizeDelta.x < 600 ? 20 : 24;
  const bool running = Tournament::tournamentIsActive();
  if (callToAction != nullptr) callToAction->SetActive(!running);
  if (tournamentInfo != nullptr) tournamentInfo->SetActive(running);
  setOnOneLine(blindsIncreaseLabel,
               blindsIncreaseText(Tournament::secondsUntilNewBlind(), Tournament::tableIsOpened(), Tournament::playerStack()),
               font);
  if (blindsLabel != nullptr) {
    setOnOneLine(blindsLabel, blindsText(Tournament::smallBlind(), Tournament::bigBlind(), Tournament::antes()), font + 2);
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
    setOnOneLine(rankLabel, rankText(Tournament::rank(), Tournament::numAlive(), Tournament::playerStack()), font + 16);
    lastRank = Tournament::rank();
  }
  setOnOneLine(averageStackLabel, averageStackText(Tournament::averageStack()), font);
  firstFrame_ = false;
}

// ---- Prizes panel ----

void TournamentPrizes::build(SceneObject* parent) {
  TextLabel* unused = nullptr;
  panel = resultPanel(parent, "TournamentPrizes", "Prizes", tournamentPrizesInfo, unused, [this] {
    if (panel != nullptr) panel->SetActive(false);
  });
  if (unused != nullptr) unused->object()->SetActive(false);
  if (tournamentPrizesInfo != nullptr) {
    auto* rect = tournamentPrizesInfo->object()->Get<RectTransform>();
    rect->sizeDelta = {560, 280};
    rect->SetAnchoredPosition({0, -250});
    tournamentPrizesInfo->fontSize = 30;
  }
}

void TournamentPrizes::showPrizes() {
  Prefs::Current().SetInt("prizes_shown", 1);
  Prefs::Current().Save();
  if (panel != nullptr) panel->SetActive(true);
  if (tournamentPrizesInfo != nullptr) tournamentPrizesInfo->text = Tournament::prizesText();
}

}  // namespace lumi
