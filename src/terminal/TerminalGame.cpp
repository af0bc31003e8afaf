#include "terminal/TerminalGame.h"

#include <algorithm>
#include <cctype>

#include "ai/AIData.h"
#include "engine/AppConfig.h"
#include "engine/Deck.h"
#include "engine/Game.h"
#include "engine/TableSetup.h"
#include "lobby/AdManager.h"
#include "lobby/Bankroll.h"
#include "lobby/Tables.h"
#include "platform/FrameLoop.h"
#include "platform/RewardedAds.h"
#include "platform/Scenes.h"
#include "table/RaisePresets.h"
#include "terminal/TerminalCashier.h"
#include "terminal/TerminalPages.h"
#include "terminal/TerminalPresentation.h"
#include "tournament/TournamentLobby.h"
#include "ui/Iris.h"
#include "util/Log.h"
#include "util/StringUtils.h"

namespace lumi::terminal {
namespace {

constexpr int TABLES = Tables::NUM_TABLES;

std::string moneyAt(int table, int64_t chips) { return Tables::MoneyText(table, chips); }

std::string tableName(int table) { return table == 0 ? std::string("Grandma's Table") : "Table " + std::to_string(table); }

// "A♠" style, with the suit's style.
std::pair<std::string, Style> cardText(int code) {
  // Code 0 marks an empty slot; two blanks keep the width of an ordinary card.
  if (code == 0) return {"  ", Style::Dim};
  const std::string name = Deck::fullCardName(code);
  std::string rank = name.substr(0, name.size() - 1);
  if (rank == "T") rank = "10";
  switch (name.back()) {
    case 's': return {rank + "♠", Style::BlackCard};
    case 'c': return {rank + "♣", Style::BlackCard};
    case 'h': return {rank + "♥", Style::RedCard};
    case 'd': return {rank + "♦", Style::RedCard};
    default: return {name, Style::Normal};
  }
}

// Draws a card as "[A♠]" (framed in gold when it makes the winning hand)
// and returns the column after it.
int drawCard(TextGrid& g, int x, int y, int code, bool faceUp, bool winning = false) {
  const Style frame = winning ? Style::Win : Style::Dim;
  g.put(x, y, winning ? "«" : "[", frame);
  if (!faceUp) {
    g.put(x + 1, y, "##", Style::CardBack);
  } else {
    auto [text, style] = cardText(code);
    // Pads short text to the two columns that the frame is spaced for.
    if (TextGrid::width(text) < 2) text = " " + text;
    g.put(x + 1, y, text, style);
    // Moves the closing frame along for wide text. "10♠" takes three columns, so x grows by 1 and
    // the returned column is five past the start instead of four.
    x += TextGrid::width(text) - 2;
  }
  g.put(x + 3, y, winning ? "»" : "]", frame);
  return x + 4;
}

}  // namespace

// The lobby's side of a terminal table: the bankroll and cookies are the
// lobby's; alerts, ads and the scene change are the terminal's own.
class TerminalGame::Host : public TableHost {
 public:
  static constexpr const char* COOKIES_TEXT =
      "Grandma has no cookies left. She bakes three more an hour after the last one, or right away if you watch an ad.";
  Host(TerminalGame& game, TableHost& lobby) : game_(game), lobby_(lobby) {}
  bool hasInitialScene() const override { return true; }
  TableWallet& wallet() override { return lobby_.wallet(); }
  bool useCookie() override { return lobby_.useCookie(); }
  // The lobby's offer, as the window's "Out of Cookies" panel makes it.
  void offerCookieAd() override {
    Iris::ShowConfirmationAlert(COOKIES_TEXT, "WATCH AN AD", [this] { lobby_.viewAd(AdManager::AD_FOR_COOKIES); });
  }
  void showLobbyAlert(const std::string& text, bool /*reloadLobby*/) override { game_.alerts_.push_back(text); }
  void pushGameBoard() override { game_.openTable(); }
  void hideLeagueRanking() override {}
  // The local ad plays over the terminal as over the window.
  void viewAd(int reason) override { lobby_.viewAd(reason); }
  void promptToDoubleLeaguePoints() override { lobby_.promptToDoubleLeaguePoints(); }
  std::optional<std::string> leagueUsername() const override { return lobby_.leagueUsername(); }

 private:
  TerminalGame& game_;
  TableHost& lobby_;
};

TerminalGame::TerminalGame(TableHost& lobby)
    : lobby_(lobby), host_(std::make_unique<Host>(*this, lobby)), previousTournamentHost_(TournamentLobby::host()) {}

TerminalGame::~TerminalGame() {
  pages_.clear();
  if (root_ != nullptr) root_->FinishDestroy();
  if (TournamentLobby::host() == host_.get()) TournamentLobby::host() = previousTournamentHost_;
}

bool TerminalGame::sitDown(int table) {
  notice_.clear();
  if (AppConfig::usingMTT()) {
    notice_ = "The tournament edition has no cash tables: choose a tournament (0 to 4).";
    return false;
  }
  std::string error;
  if (!AIData::loaded() && !AIData::tryLoad(error)) {
    notice_ = "The game's data could not be loaded, so no table can open: " + error;
    return false;
  }
  // The lobby's own setup (the bots of the chosen level, the roster, the
  // hand history), with the terminal standing in for its screens.
  TableSetup setup = Tables::Setup();
  setup.host = host_.get();
  const size_t alertsBefore = alerts_.size();
  if (!Game::OpenTable(table, std::move(setup)) || game_ == nullptr) {
    // The engine's own refusals (bankroll, cookies) come as alerts.
    if (alerts_.size() == alertsBefore) notice_ = "The table is not ready yet. Try again in a moment.";
    return false;
  }
  return true;
}

TableHost& TerminalGame::tableHost() const { return *host_; }

void TerminalGame::EnsureLobbyScene() {
  if (!Scenes::IsRegistered(LOBBY_SCENE)) Scenes::Register(LOBBY_SCENE, [] {});
  if (Scenes::CurrentName().empty() && Scenes::PendingName().empty()) Scenes::LoadNow(LOBBY_SCENE);
}

void TerminalGame::showTournamentLobby() {
  // Its tables open through the terminal, on the lobby's own bankroll.
  TournamentLobby::host() = host_.get();
  Scenes::LoadNow(TournamentLobby::SCENE);
  refreshTournamentPlace();
}

// The stats bar counts her place again on a new screen; the terminal's table
// and lobby are no scenes of their own, so it is told.
void TerminalGame::refreshTournamentPlace() {
  if (TournamentHud::singleton() != nullptr) TournamentHud::singleton()->stats.refreshRankNextFrame();
}

void TerminalGame::openTable() {
  if (root_ != nullptr) {
    // The tournament moves her to another table from inside this one.
    view_->onClosed = nullptr;
    SceneObject::Destroy(root_);
    root_ = nullptr;
    view_ = nullptr;
    game_ = nullptr;
    reopen_ = true;
    return;
  }
  if (AppConfig::usingMTT()) refreshTournamentPlace();
  root_ = Scenes::CreateRoot("TerminalTable");
  // The game's screens reload the scene under them (an alert closing, a
  // reward paid); the terminal's table is no scene and stays through that.
  Scenes::DontDestroyOnLoad(root_);
  view_ = root_->Add<TerminalPresentation>();
  view_->onClosed = [this] { closing_ = true; };
  game_ = root_->Add<Game>(*view_, Game::openingSetup());
  clearRaise();
}

void TerminalGame::closeTable() {
  closing_ = false;
  const int table = Game::shared().tableNum;
  if (AppConfig::usingMTT()) {
    // Her tournament chips stay in the tournament; its lobby shows it again.
    notice_ = Tournament::tournamentIsActive() ? "You left the tournament's table: Enter or its number resumes it." : "";
  } else {
    int64_t chips = tableLeft ? tableLeft() : game_->stack(0);
    // Grandma's chips are the table's own and stay there.
    if (table == 0) chips = game_->stack(0);
    notice_ = "You left " + tableName(table) + " with " + moneyAt(table, chips) + ".";
  }
  root_->FinishDestroy();
  root_ = nullptr;
  view_ = nullptr;
  game_ = nullptr;
  typed_.clear();
  raiseTo_ = 0;
  // The tournament lobby starts again, to show a finished tournament's result.
  if (AppConfig::usingMTT()) showTournamentLobby();
  if (lobbyShown) lobbyShown();
}

void TerminalGame::frame(float dt) {
  if (closing_) closeTable();
  forgetRaiseOutOfTurn();
  if (game_ != nullptr) {
    for (int seat = 1; seat < Game::SEATS; ++seat) {
      const std::string& name = game_->setup().seats[static_cast<size_t>(seat)].name;
      if (!name.empty()) view_->names[static_cast<size_t>(seat)] = name;
    }
  }
  FrameLoop::Main().RunFrame(dt);
  if (reopen_) {
    reopen_ = false;
    openTable();
  }
  if (!pages_.empty()) pages_.back()->frame(dt);
  if (AppConfig::usingMTT() && game_ == nullptr && pages_.empty() && Scenes::PendingName().empty() &&
      Scenes::CurrentName() != TournamentLobby::SCENE) {
    showTournamentLobby();
  }
  if (closing_) closeTable();
  forgetRaiseOutOfTurn();
}

bool TerminalGame::heroToAct() const {
  return game_ != nullptr && game_->waitingForHero() && !game_->folded[0] && !Game::shared().handOver;
}

// A raise staged or typed belongs to the decision it was made at: once her
// turn has passed it is gone, so later streets and hands start from C.
void TerminalGame::forgetRaiseOutOfTurn() {
  if (game_ == nullptr || heroToAct()) return;
  raiseTo_ = 0;
  typed_.clear();
  typing_ = false;
}

void TerminalGame::key(int code) {
  if (!alerts_.empty()) {
    if (code == keys::Enter || code == keys::Escape || code == ' ') alerts_.pop_front();
    return;
  }
  // The ad on screen (the dice's, the cookies', a replay's, the freeroll's):
  // only its close box, as on the phone.
  if (SceneObject* ad = Scenes::FindRoot(LocalRewardedAds::PANEL)) {
    if (code == keys::Escape || code == 'x' || code == 'X') CashierPage::Press(ad->FindDeep("Close"));
    return;
  }
  // The game's own alert (the cashier's, the store's credit) holds the keys
  // while it is up, as in the window.
  if (Iris::alertVisible()) {
    // Return presses its button; an alert without one closes on it.
    if (code == keys::Enter || code == ' ') {
      if (!Iris::KeyAccept()) Iris::KeyDismiss();
    }
    if (code == keys::Escape) Iris::KeyDismiss();
    return;
  }
  if (!pages_.empty()) {
    Page& page = *pages_.back();
    page.key(code);
    if (page.opened) {
      pages_.push_back(std::move(page.opened));
    } else if (page.closed) {
      pages_.pop_back();
    }
    return;
  }
  if (game_ != nullptr) {
    tableKey(code);
  } else {
    lobbyKey(code);
  }
}

void TerminalGame::openPage(std::unique_ptr<Page> page) { pages_.push_back(std::move(page)); }

void TerminalGame::lobbyKey(int code) {
  if (AppConfig::usingMTT()) {
    tournamentKey(code);
    return;
  }
  if (code == keys::Up) selected_ = (selected_ + TABLES - 1) % TABLES;
  if (code == keys::Down) selected_ = (selected_ + 1) % TABLES;
  if (code >= '0' && code <= '7') {
    selected_ = code - '0';
    sitDown(selected_);
  }
  if (code == keys::Enter) sitDown(selected_);
  if (code == 'h' || code == 'H') openPage(std::make_unique<LastHandsPage>());
  if (code == 's' || code == 'S') openPage(std::make_unique<StatisticsPage>());
  if (code == 'c' || code == 'C' || code == '$') openPage(std::make_unique<CashierPage>());
  // Quitting is its own key: an Esc too many must not end the game.
  if (code == 'q' || code == 'Q') quit_ = true;
}

void TerminalGame::takeAction() {
  typed_.clear();
  typing_ = false;
  game_->TakeAction();
  // What was staged is bet now; the next decision starts from C.
  raiseTo_ = 0;
}

void TerminalGame::clearRaise() {
  raiseTo_ = 0;
  typed_.clear();
  typing_ = false;
  if (game_ == nullptr || view_ == nullptr) return;
  // Back to what the table staged for her turn: the check or the call.
  const int owed = game_->callLevel - game_->investmentInStage[0];
  view_->hero.isRaising = false;
  view_->hero.checkMarkShowing = owed <= 0;
  view_->hero.amountToPush = owed <= 0 ? 0 : std::min(owed, game_->stack(0));
}

// Limits the wanted total and stages the difference from what she has already put in. With a call
// level of 40, a minimum raise of 20, 10 already in and 490 left, totals run from 60 to 500.
// Typing 50 therefore stages 60 and pushes 50 chips; typing 9999 stages 500 and pushes 490.
// tableKey calls this only when canRaise holds.
void TerminalGame::stageRaiseTo(int total) {
  const Game::RaiseOptions o = game_->raiseOptions(0);
  const int already = game_->investmentInStage[0];
  const int lowest = game_->callLevel + o.minRaise;
  const int highest = already + o.allIn;
  raiseTo_ = std::clamp(total, lowest, highest);
  view_->setHeroPush(raiseTo_ - already);
  view_->hero.isRaising = true;
}

void TerminalGame::tableKey(int code) {
  TerminalPresentation& v = *view_;
  // A message holds the keyboard while it is up, as in the window.
  if (!v.confirmations.empty()) {
    if (code == keys::Enter || code == 'y' || code == 'Y') {
      v.pressConfirmation();
    } else if (code == keys::Escape || code == 'n' || code == 'N') {
      v.confirmations.pop_back();
    }
    return;
  }
  if (!v.messages.empty()) {
    if (code == keys::Enter || code == keys::Escape || code == ' ') v.messages.pop_front();
    return;
  }
  Game& g = *game_;
  const bool myTurn = heroToAct();
  const bool canRaise = myTurn && !Game::shared().raiseDisabled && g.raiseOptions(0).open &&
                        v.control(TableControl::Raise) == ControlState::Shown;
  if (typing_) {
    // An amount to raise to, typed after A and closed by Enter (or C).
    if (code >= '0' && code <= '9') {
      if (canRaise && typed_.size() < 9) typed_.push_back(static_cast<char>(code));
      return;
    }
    if (code == keys::Backspace) {
      if (!typed_.empty()) typed_.pop_back();
      return;
    }
    if (code == keys::Enter) {
      if (!typed_.empty() && canRaise) stageRaiseTo(StringUtils::toInt(typed_, 0));
      typed_.clear();
      typing_ = false;
      return;
    }
  }
  if (code >= '1' && code <= '4') {
    // The presets, as the window's row beside the raise control.
    if (canRaise) {
      RaisePresets presets;
      presets.game = &g;
      const int size = presets.RaiseFor(static_cast<RaisePresets::Preset>(code - '1'));
      if (size > 0) stageRaiseTo(g.callLevel + size);
    }
    return;
  }
  if (code == keys::Enter) {
    if (myTurn) takeAction();
    return;
  }
  switch (code) {
    case 'f':
    case 'F':
      if (v.control(TableControl::Fold) == ControlState::Shown && !Game::shared().foldDisabled && !g.folded[0]) {
        clearRaise();
        g.FoldHand();
      }
      break;
    case 'c':
    case 'C':
      if (myTurn) {
        if (typing_ && !typed_.empty() && canRaise) stageRaiseTo(StringUtils::toInt(typed_, 0));
        takeAction();
      }
      break;
    case 'h':
    case 'H':
      openPage(std::make_unique<LastHandsPage>());
      break;
    case 'a':
    case 'A':
      if (canRaise) {
        typing_ = true;
        typed_.clear();
      }
      break;
    case 'r':
    case 'R':
      if (canRaise) {
        const Game::RaiseOptions o = g.raiseOptions(0);
        // From no raise the first press is the smallest; each more adds as much again.
        stageRaiseTo(raiseTo_ == 0 ? g.callLevel + o.minRaise : raiseTo_ + std::max(o.minRaise, o.unit));
      }
      break;
    case 'p':
    case 'P':
      // Its own key: a C pressed once too often must not spend a replay.
      if (g.replayOfferShowing()) g.TakeAction();
      break;
    case 'n':
    case 'N':
      if (v.control(TableControl::StartReplay) == ControlState::Shown) {
        g.ReplayStarted();
      } else if (!v.leaveText.empty() && v.control(TableControl::Leave) == ControlState::Shown) {
        g.LeaveTableImmediately();
      } else if (v.control(TableControl::NewHand) == ControlState::Shown) {
        g.NewHand();
      }
      break;
    case keys::Escape:
      if (raiseTo_ != 0 || typing_) {
        clearRaise();
      } else {
        g.LeaveTable();
      }
      break;
    default:
      break;
  }
}

std::string TerminalGame::money(int64_t chips) const {
  // Tournament chips are no money: counted as the tournament's table counts them.
  if (AppConfig::usingMTT()) return StringUtils::NumericAbbreviation(chips);
  return moneyAt(Game::shared().tableNum, chips);
}

TextGrid TerminalGame::render(int cols, int rows) const {
  TextGrid g(cols, rows);
  if (cols < MIN_COLS || rows < MIN_ROWS) {
    const std::string need = "The table needs a terminal of at least " + std::to_string(MIN_COLS) + " × " +
                             std::to_string(MIN_ROWS) + ".";
    const std::string have = "This one is " + std::to_string(cols) + " × " + std::to_string(rows) + ": make it larger.";
    std::vector<std::string> lines = Wrap(need, std::max(cols - 2, 10));
    for (const std::string& l : Wrap(have, std::max(cols - 2, 10))) lines.push_back(l);
    for (size_t i = 0; i < lines.size(); ++i) g.put(1, static_cast<int>(i), lines[i], Style::Bold);
    return g;
  }
  if (!pages_.empty()) {
    pages_.back()->render(g);
  } else if (game_ != nullptr) {
    renderTable(g);
  } else {
    renderLobby(g);
  }
  renderAlert(g);
  if (SceneObject* ad = Scenes::FindRoot(LocalRewardedAds::PANEL)) {
    const auto text = [ad](const char* name) {
      const SceneObject* o = ad->FindDeep(name);
      const TextLabel* l = o != nullptr ? o->Get<TextLabel>() : nullptr;
      return l != nullptr ? l->text : std::string();
    };
    Panel(g, {text("Headline"), text("Body"), text("Countdown"), text("Note")}, "Esc close the ad");
  }
  return g;
}

void TerminalGame::renderLobby(TextGrid& g) const {
  if (AppConfig::usingMTT()) {
    renderTournamentLobby(g);
    return;
  }
  const int cx = g.cols() / 2;
  g.centre(cx, 1, "Lumivale Poker", Style::Title);
  if (bankroll) g.centre(cx, 3, Bankroll::LabelText(bankroll()), Style::Bold);
  const int x = cx - 26;
  g.put(x, 5, "    Table               Blinds            Buy-in", Style::Dim);
  for (int t = 0; t < TABLES; ++t) {
    std::string buyIn = moneyAt(t, Tables::BuyIn(t));
    if (t == 0) {
      // Grandma's table costs a cookie; they come back on a timer.
      const int cookies = Tables::NumCookies();
      buyIn = cookies > 0 ? std::to_string(cookies) + (cookies == 1 ? " cookie" : " cookies")
                          : "cookies in " + CookieTimer::TimerText(std::max(0, CookieTimer::SECONDS_FOR_NEW_COOKIES -
                                                                                   CookieTimer::SecondsSinceLastCookieEaten()));
    }
    const bool chosen = t == selected_;
    const Style s = chosen ? Style::Turn : Style::Normal;
    const int y = 6 + t;
    g.fill(x, y, 54, 1, s);
    g.put(x, y, chosen ? " ▸ " : "   ", s);
    g.put(x + 4, y, std::to_string(t) + "  " + tableName(t), s);
    g.put(x + 24, y, Tables::BlindsText(t), s);
    g.put(x + 42, y, buyIn, s);
  }
  const std::vector<std::string> lines = Wrap(notice_, g.cols() - 8);
  for (size_t i = 0; i < lines.size() && i < 4; ++i) g.centre(cx, 15 + static_cast<int>(i), lines[i], Style::Bold);
  g.put(1, g.rows() - 1, "↑↓ Enter or 0-7 sit down  C cashier  H last hands  S statistics  Q quit", Style::Key);
}

void TerminalGame::renderTable(TextGrid& g) const {
  const Game& game = *game_;
  const TerminalPresentation& v = *view_;
  const int cols = g.cols(), rows = g.rows(), cx = cols / 2;
  const bool mtt = AppConfig::usingMTT();
  g.put(1, 0,
        tableName(Game::shared().tableNum) + "  ·  Blinds " + money(game.currentSmallBlind()) + "/" + money(game.currentBigBlind()),
        Style::Title);
  if (!mtt && Game::shared().tableNum >= 1 && bankroll) {
    const std::string bank = Bankroll::LabelText(bankroll());
    g.put(cols - 1 - TextGrid::width(bank), 0, bank, Style::Dim);
  }
  g.box(0, 1, cols, rows - 3, Style::Felt);
  if (mtt) {
    // The tournament's stats bar: her place at the top, the rest under the felt.
    const std::vector<std::string> bar = tournamentBar();
    if (!bar.empty()) g.put(cols - 1 - TextGrid::width(bar[0]), 0, bar[0], Style::Turn);
    std::string rest;
    for (size_t i = 1; i < bar.size(); ++i) rest += (rest.empty() ? "" : "   ·   ") + bar[i];
    g.centre(cx, rows - 2, TextGrid::fit(rest, cols - 2), Style::Dim);
  }

  // Seats round the table: 1 the hero's left, then clockwise to 5 on her right.
  struct Place {
    int x, y;
  };
  const int w = 24, h = 5;
  const int midY = rows / 2 - 3;
  // The lower side seats stay clear of the hero's on a short terminal.
  const int lowY = std::min(midY + 3, rows - 8 - h);
  const Place places[Game::SEATS] = {{cx - 15, rows - 8},
                                     {2, lowY},
                                     {2, 3},
                                     {cx - w / 2, 2},
                                     {cols - 2 - w, 3},
                                     {cols - 2 - w, lowY}};
  const bool handLive = !Game::shared().handOver && game.handPlayed;
  const int acting = handLive && !game.newHandBeingStarted ? game.determineActionsN : -1;
  for (int seat = 0; seat < Game::SEATS; ++seat) {
    const size_t s = static_cast<size_t>(seat);
    if (seat > 0 && !v.seatShown[s]) continue;
    const int bw = seat == 0 ? 30 : w;
    const Place p = places[seat];
    // An all-in seat waits for the board without a turn of its own.
    const bool turn = seat == acting && !game.folded[s] && (seat == 0 ? heroToAct() : game.stack(seat) > 0);
    g.box(p.x, p.y, bw, h, turn ? Style::Turn : Style::Dim);
    // Whose turn it is reads in the text too, not only in the frame's colour.
    std::string name = (turn ? "▶ " : "") + (seat == 0 ? std::string("You") : v.names[s]);
    if (v.dealerButton == seat) name += "  (D)";
    const std::string mark = !turn ? "" : seat == 0 ? "YOUR TURN" : "thinking…";
    const int markWidth = TextGrid::width(mark);
    g.put(p.x + 2, p.y + 1, TextGrid::fit(name, bw - 4 - (markWidth > 0 ? markWidth + 1 : 0)),
          turn ? Style::Turn : Style::Bold);
    if (turn) g.put(p.x + bw - 2 - markWidth, p.y + 1, mark, Style::Turn);
    g.put(p.x + 2, p.y + 2, money(game.stack(seat)), Style::Normal);
    std::string act = v.actionTexts[s];
    const int bet = v.bets[s];
    if (bet > 0) act += (act.empty() ? "" : " ") + money(bet);
    if (seat == 0 && heroToAct()) {
      // What she has in, then what C would do: "$5  CALL $30".
      const int owed = std::min(game.callLevel - game.investmentInStage[0], game.stack(0));
      const std::string staged =
          raiseTo_ > 0 ? "RAISE TO " + money(raiseTo_) : owed > 0 ? "CALL " + money(owed) : std::string("CHECK");
      act = (bet > 0 ? money(bet) + "  " : std::string()) + staged;
    }
    if (!act.empty()) {
      act = TextGrid::fit(act, bw - 12);
      g.put(p.x + bw - 2 - TextGrid::width(act), p.y + 2, act, Style::Key);
    }
    const int c1 = v.cards[static_cast<size_t>(5 + 2 * seat)], c2 = v.cards[static_cast<size_t>(6 + 2 * seat)];
    if (c1 != 0 || c2 != 0) {
      const bool faceUp = seat == 0 || v.cardsShown[s];
      const auto wins = [&](int slot) {
        return std::find(v.winningSlots.begin(), v.winningSlots.end(), slot) != v.winningSlots.end();
      };
      int x = drawCard(g, p.x + 2, p.y + 3, c1, faceUp, wins(5 + 2 * seat));
      drawCard(g, x, p.y + 3, c2, faceUp, wins(6 + 2 * seat));
    } else if (seat > 0 && game.folded[s] && handLive) {
      g.put(p.x + 2, p.y + 3, "folded", Style::Dim);
    }
  }

  // The board, the pot and the table's message in the middle.
  int x = cx - 12;
  for (int i = 0; i < 5; ++i) {
    const int card = v.cards[static_cast<size_t>(i)];
    const bool winning = std::find(v.winningSlots.begin(), v.winningSlots.end(), i) != v.winningSlots.end();
    x = card != 0 ? drawCard(g, x, midY, card, true, winning) : (g.put(x, midY, "[  ]", Style::Dim), x + 4);
    ++x;
  }
  // The pot counts the bets of the street as they go in.
  if (handLive && game.currentPot > 0) {
    g.centre(cx, midY + 1, "Pot " + money(game.currentPot), Style::Bold);
  } else if (v.potTextShown) {
    g.centre(cx, midY + 1, "Pot " + money(v.pot), Style::Bold);
  }
  const int msgWidth = std::max(cols - 2 * (w + 4), 20);
  // A showdown of several pots leaves its summary, one line a pot.
  const std::vector<std::string> lines = Wrap(v.handSummary.empty() ? v.boardMessage : v.handSummary, msgWidth);
  const size_t room = v.handSummary.empty() ? 3 : 5;
  for (size_t i = 0; i < lines.size() && i < room; ++i) g.centre(cx, midY + 3 + static_cast<int>(i), lines[i], Style::Win);
  if (!v.leaveText.empty() && v.control(TableControl::Leave) != ControlState::Hidden) {
    const std::vector<std::string> leave = Wrap(TerminalWords(v.leaveText), msgWidth);
    // Under the result, kept off the hero's seat (the gap goes first).
    const int heroTop = rows - 8;
    int below = midY + 3 + static_cast<int>(std::min(lines.size(), room)) + 1;
    const int needed = static_cast<int>(std::min<size_t>(leave.size(), 2));
    if (below + needed > heroTop) below = std::max(midY + 2, heroTop - needed);
    for (int i = 0; i < needed; ++i) g.centre(cx, below + i, leave[static_cast<size_t>(i)], Style::Title);
  }
  if (typing_) g.put(cx + 16, rows - 6, "Raise to: " + typed_ + "▏", Style::Turn);
  if (heroToAct() && !typing_ && !Game::shared().raiseDisabled && game.raiseOptions(0).open &&
      v.control(TableControl::Raise) == ControlState::Shown) {
    // The presets, as the window's row beside the raise control: the total
    // each would bet, the one staged lit, one that is not legal now dimmed.
    RaisePresets presets;
    presets.game = game_;
    std::vector<std::pair<std::string, Style>> parts;
    for (int p = 0; p < RaisePresets::COUNT; ++p) {
      const int size = presets.RaiseFor(static_cast<RaisePresets::Preset>(p));
      const int total = game.callLevel + size;
      std::string text = std::to_string(p + 1) + " " + RaisePresets::Text(static_cast<RaisePresets::Preset>(p));
      if (size > 0) text += " " + money(total);
      parts.push_back({text, size <= 0 ? Style::Dim : total == raiseTo_ ? Style::Turn : Style::Key});
    }
    int width = 0;
    for (const auto& part : parts) width += TextGrid::width(part.first) + 3;
    int px = cx - (width - 3) / 2;
    // On the felt's lower edge, clear of every seat at any size.
    g.put(px - 1, rows - 3, std::string(static_cast<size_t>(width - 1), ' '));
    for (const auto& [text, style] : parts) px = g.put(px, rows - 3, text, style) + 3;
  }
  g.put(1, rows - 1, TextGrid::fit(helpLine(), cols - 2), Style::Key);
}

std::string TerminalGame::helpLine() const {
  const Game& g = *game_;
  const TerminalPresentation& v = *view_;
  std::string help;
  const auto add = [&](const std::string& s) { help += (help.empty() ? "" : "   ") + s; };
  const bool myTurn = heroToAct();
  if (g.replayOfferShowing()) add("P replay this hand");
  if (myTurn) {
    const int owed = g.callLevel - g.investmentInStage[0];
    if (typing_) {
      add("type the total, Enter");
    } else if (raiseTo_ > 0) {
      add("C raise to " + money(raiseTo_));
    } else {
      add(owed > 0 ? "C call " + money(std::min(owed, g.stack(0))) : std::string("C check"));
    }
    if (!typing_ && !Game::shared().raiseDisabled && g.raiseOptions(0).open && v.control(TableControl::Raise) == ControlState::Shown)
      add("R raise (1-4 presets, A amount)");
  }
  if (v.control(TableControl::Fold) == ControlState::Shown && !Game::shared().foldDisabled && !g.folded[0]) add("F fold");
  if (v.control(TableControl::StartReplay) == ControlState::Shown) {
    add("N start the replay");
  } else if (!v.leaveText.empty() && v.control(TableControl::Leave) == ControlState::Shown) {
    add("N leave");
  } else if (v.control(TableControl::NewHand) == ControlState::Shown) {
    add("N next hand");
  }
  if (!myTurn) add("H last hands");
  add(raiseTo_ > 0 || typing_ ? "Esc cancel" : "Esc leave");
  if (!myTurn && g.waitingForHero() == false && !Game::shared().handOver && game_->handPlayed) {
    const int n = g.determineActionsN;
    if (n > 0 && n < Game::SEATS) help = v.names[static_cast<size_t>(n)] + " is thinking…   " + help;
  }
  return help;
}

void TerminalGame::renderAlert(TextGrid& g) const {
  std::string text;
  std::string buttons;
  if (!alerts_.empty()) {
    text = alerts_.front();
    buttons = "Enter OK";
  } else if (view_ != nullptr && !view_->confirmations.empty()) {
    text = view_->confirmations.back().text;
    buttons = "Enter " + view_->confirmations.back().button + (view_->confirmations.back().forced ? "" : "   Esc close");
  } else if (view_ != nullptr && !view_->messages.empty()) {
    text = view_->messages.front();
    buttons = "Enter OK";
  } else if (Iris::alertVisible() && Iris::singleton() != nullptr) {
    const Iris& iris = *Iris::singleton();
    const std::string title = iris.title != nullptr && iris.title->object()->ActiveInHierarchy() ? iris.title->text : "";
    text = (title.empty() ? "" : title + "\n\n") + (iris.message != nullptr ? iris.message->text : "");
    const std::vector<std::string> labels = Iris::ButtonLabels();
    buttons = labels.empty() ? "" : "Enter " + labels.front();
    if (iris.CloseBoxShowing()) buttons += std::string(buttons.empty() ? "" : "   ") + "Esc close";
  } else {
    return;
  }
  const int width = std::min(60, g.cols() - 4);
  std::vector<std::string> lines = Wrap(TerminalWords(text), width - 4);
  if (lines.size() > static_cast<size_t>(g.rows() - 6)) lines.resize(static_cast<size_t>(g.rows() - 6));
  const int height = static_cast<int>(lines.size()) + 4;
  const int x = (g.cols() - width) / 2, y = (g.rows() - height) / 2;
  g.fill(x, y, width, height, Style::Alert);
  g.box(x, y, width, height, Style::Alert);
  for (size_t i = 0; i < lines.size(); ++i) g.put(x + 2, y + 1 + static_cast<int>(i), lines[i], Style::Alert);
  g.put(x + width - 2 - TextGrid::width(buttons), y + height - 2, buttons, Style::Alert);
}

}  // namespace lumi::terminal
