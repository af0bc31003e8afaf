// The tournament edition in the terminal: the game's own tournament lobby
// is loaded as in the window (its five tournaments, the running one, the
// stats bar and the result of a finished one) with its tables opening
// here; the terminal draws what it shows and answers its keys.
#include <algorithm>

#include "engine/Game.h"
#include "lobby/AdManager.h"
#include "platform/Scenes.h"
#include "terminal/TerminalCashier.h"
#include "terminal/SceneText.h"
#include "terminal/TerminalGame.h"
#include "terminal/TerminalPages.h"
#include "tournament/TournamentLobby.h"

namespace lumi::terminal {
namespace {


SceneObject* lobbyPart(const std::string& name) {
  TournamentLobby* lobby = TournamentLobby::singleton();
  if (lobby == nullptr || lobby->object() == nullptr || lobby->object()->destroyed()) return nullptr;
  return lobby->object()->FindDeep(name);
}

// The result of a finished tournament, when the lobby shows one.
SceneObject* resultPanel() {
  for (const char* name : {"TournamentEndedCoins", "TournamentEndedNoCoins"}) {
    if (SceneObject* p = lobbyPart(name); shown(p)) return p;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> TerminalGame::tournamentBar() {
  std::vector<std::string> lines;
  if (TournamentHud::singleton() == nullptr) return lines;
  const TournamentStats& s = TournamentHud::singleton()->stats;
  if (shown(s.tournamentInfo)) {
    // The place has no caption of its own on the bar: it reads "Place 12 / 100" here.
    // (before the first count it holds no place yet).
    if (s.rankLabel != nullptr && s.rankLabel->text.find(" / ") != std::string::npos) {
      lines.push_back("Place " + s.rankLabel->text);
    }
    for (const TextLabel* l : {s.blindsLabel, s.averageStackLabel, s.blindsIncreaseLabel}) {
      if (l != nullptr && !l->text.empty()) lines.push_back(l->text);
    }
  } else if (shown(s.callToAction)) {
    lines.push_back(labelOf(s.callToAction));
  }
  for (std::string& l : lines) std::replace(l.begin(), l.end(), '\n', ' ');
  return lines;
}

void TerminalGame::tournamentKey(int code) {
  TournamentLobby* lobby = TournamentLobby::singleton();
  if (lobby == nullptr) {
    if (code == 'q' || code == 'Q') quit_ = true;
    return;
  }
  if (SceneObject* result = resultPanel()) {
    // The result holds the keys until its OK ends the tournament.
    if (code == keys::Enter || code == keys::Escape || code == ' ') CashierPage::Press(result->FindDeep("Close"));
    return;
  }
  const int count = Tournament::NUM_TOURNAMENTS;
  if (code == keys::Up) selected_ = (selected_ + count - 1) % count;
  if (code == keys::Down) selected_ = (selected_ + 1) % count;
  const auto enter = [&](int t) {
    notice_.clear();
    // The freeroll's ad pays out into a table that opens here.
    AdManager::SetReward(AdManager::AD_FOR_FREEROLL, [this] { Tournament::startFreeroll(tableHost()); });
    lobby->SelectTournament(t);
  };
  if (code >= '0' && code < '0' + count) {
    selected_ = code - '0';
    enter(selected_);
  }
  if (code == keys::Enter) enter(std::min(selected_, count - 1));
  if (code == 'c' || code == 'C' || code == '$') openPage(std::make_unique<CashierPage>());
  if (code == 'h' || code == 'H') openPage(std::make_unique<LastHandsPage>());
  if (code == 's' || code == 'S') openPage(std::make_unique<StatisticsPage>());
  // Quitting is its own key: an Esc too many must not end the game.
  if (code == 'q' || code == 'Q') quit_ = true;
}

void TerminalGame::renderTournamentLobby(TextGrid& g) const {
  const int cx = g.cols() / 2;
  g.centre(cx, 0, "Lumivale Poker", Style::Title);
  if (TournamentLobby::singleton() == nullptr) {
    g.centre(cx, 3, "Opening the tournaments…", Style::Dim);
    return;
  }
  g.centre(cx, 1, labelOf(lobbyPart("Title")), Style::Title);
  g.centre(cx, 2, labelOf(lobbyPart("Bankroll")), Style::Bold);
  const std::vector<std::string> bar = tournamentBar();
  // Two to a line: the place and the blinds, then the average and the next rise.
  for (size_t i = 0; i < bar.size() && i < 4; i += 2) {
    const std::string line = bar[i] + (i + 1 < bar.size() ? "   ·   " + bar[i + 1] : "");
    g.centre(cx, 4 + static_cast<int>(i / 2), TextGrid::fit(line, g.cols() - 4), Style::Turn);
  }
  const int x = std::max(1, cx - 38);
  for (int t = 0; t < Tournament::NUM_TOURNAMENTS; ++t) {
    SceneObject* control = lobbyPart("Tournament" + std::to_string(t));
    if (control == nullptr) continue;
    const bool dimmed = shown(control->FindDeep("Fader"));
    const bool chosen = t == selected_;
    const Style s = chosen ? Style::Turn : dimmed ? Style::Dim : Style::Normal;
    const int y = 7 + 3 * t;
    if (chosen) g.fill(x, y, std::min(76, g.cols() - x - 1), 2, s);
    g.put(x, y, chosen ? " ▸ " : "   ", s);
    g.put(x + 4, y, std::to_string(t) + "  " + labelOf(control->FindDeep("Name")), chosen ? s : dimmed ? s : Style::Bold);
    const std::string prize = labelOf(control->FindDeep("Prize"));
    g.put(x + 7, y + 1, prize, chosen || dimmed ? s : Style::Title);
    g.put(x + 7 + TextGrid::width(prize) + 4, y + 1, TerminalWords(labelOf(control->FindDeep("Entry"))), s);
  }
  const std::vector<std::string> lines = Wrap(notice_, g.cols() - 8);
  for (size_t i = 0; i < lines.size() && i < 2; ++i) g.centre(cx, g.rows() - 4 + static_cast<int>(i), lines[i], Style::Bold);
  g.put(1, g.rows() - 1,
        TextGrid::fit("↑↓ Enter or 0-4 enter  C cashier  H last hands  S statistics  Q quit", g.cols() - 2),
        Style::Key);
  if (SceneObject* result = resultPanel()) {
    std::vector<std::string> text = {labelOf(result->FindDeep("Title")), "", labelOf(result->FindDeep("Info1")),
                                     labelOf(result->FindDeep("Info2"))};
    const int width = std::min(60, g.cols() - 4);
    std::vector<std::string> wrapped;
    for (const std::string& t : text) {
      for (const std::string& l : Wrap(t, width - 4)) wrapped.push_back(l);
    }
    const int height = static_cast<int>(wrapped.size()) + 4;
    const int bx = (g.cols() - width) / 2, by = (g.rows() - height) / 2;
    g.fill(bx, by, width, height, Style::Alert);
    g.box(bx, by, width, height, Style::Alert);
    for (size_t i = 0; i < wrapped.size(); ++i) g.put(bx + 2, by + 1 + static_cast<int>(i), wrapped[i], Style::Alert);
    const std::string ok = "Enter " + labelOf(result->FindDeep("Close"));
    g.put(bx + width - 2 - TextGrid::width(ok), by + height - 2, ok, Style::Alert);
  }
}

}  // namespace lumi::terminal
