#include "terminal/TerminalGame.h"

#include <algorithm>
#include <cctype>

#include "ai/AIData.h"
#include "engine/AppConfig.h"
#include "engine/Deck.h"
#include "engine/Game.h"
#include "engine/TableSetup.h"
#include "lobby/Bankroll.h"
#include "lobby/Tables.h"
#include "platform/FrameLoop.h"
#include "platform/Scenes.h"
#include "terminal/TerminalPresentation.h"
#include "util/Log.h"
#include "util/StringUtils.h"

namespace lumi::terminal {
namespace {

constexpr int TABLES = Tables::NUM_TABLES;

std::string moneyAt(int table, int64_t chips) { return Tables::MoneyText(table, chips); }

std::string tableName(int table) { return table == 0 ? std::string("Grandma's Table") : "Table " + std::to_string(table); }

// "A♠" style, with the suit's style.
std::pair<std::string, Style> cardText(int code) {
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
    if (TextGrid::width(text) < 2) text = " " + text;
    g.put(x + 1, y, text, style);
    x += TextGrid::width(text) - 2;
  }
  g.put(x + 3, y, winning ? "»" : "]", frame);
  return x + 4;
}

// Lines of at most width columns, broken at spaces.
std::vector<std::string> wrap(const std::string& text, int width) {
  std::vector<std::string> lines;
  for (const std::string& para : StringUtils::splitByChar(text, '\n')) {
    std::string line;
    for (const std::string& word : StringUtils::splitByChar(para, ' ')) {
      if (word.empty()) continue;
      if (!line.empty() && TextGrid::width(line) + 1 + TextGrid::width(word) > width) {
        lines.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

// The lobby's side of a terminal table: the bankroll and cookies are the
// lobby's; alerts, ads and the scene change are the terminal's own.
class TerminalGame::Host : public TableHost {
 public:
  Host(TerminalGame& game, TableHost& lobby) : game_(game), lobby_(lobby) {}
  bool hasInitialScene() const override { return true; }
  TableWallet& wallet() override { return lobby_.wallet(); }
  bool useCookie() override { return lobby_.useCookie(); }
  void offerCookieAd() override {
    game_.alerts_.push_back("Grandma has no cookies left for now. They come back with time.");
  }
  void showLobbyAlert(const std::string& text, bool /*reloadLobby*/) override { game_.alerts_.push_back(text); }
  void pushGameBoard() override { game_.openTable(); }
  void hideLeagueRanking() override {}
  void viewAd(int reason) override {
    game_.alerts_.push_back(reason == Game::AD_FOR_REPLAY
                                ? "Your replays are used up, and rewarded ads cannot be shown in a terminal."
                                : "Rewarded ads cannot be shown in a terminal.");
  }
  void promptToDoubleLeaguePoints() override { lobby_.promptToDoubleLeaguePoints(); }
  std::optional<std::string> leagueUsername() const override { return lobby_.leagueUsername(); }

 private:
  TerminalGame& game_;
  TableHost& lobby_;
};

TerminalGame::TerminalGame(TableHost& lobby) : lobby_(lobby), host_(std::make_unique<Host>(*this, lobby)) {}

TerminalGame::~TerminalGame() {
  if (root_ != nullptr) root_->FinishDestroy();
}

bool TerminalGame::sitDown(int table) {
  notice_.clear();
  if (AppConfig::usingMTT()) {
    notice_ = "The tournaments play in the window only; the terminal seats you at the cash tables of the classic game.";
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

void TerminalGame::openTable() {
  root_ = Scenes::CreateRoot("TerminalTable");
  view_ = root_->Add<TerminalPresentation>();
  view_->onClosed = [this] { closing_ = true; };
  game_ = root_->Add<Game>(*view_, Game::openingSetup());
  clearRaise();
}

void TerminalGame::closeTable() {
  closing_ = false;
  const int table = Game::tableNum;
  int64_t chips = tableLeft ? tableLeft() : game_->stack(0);
  // Grandma's chips are the table's own and stay there.
  if (table == 0) chips = game_->stack(0);
  notice_ = "You left " + tableName(table) + " with " + moneyAt(table, chips) + ".";
  root_->FinishDestroy();
  root_ = nullptr;
  view_ = nullptr;
  game_ = nullptr;
  typed_.clear();
  raiseTo_ = 0;
  if (lobbyShown) lobbyShown();
}

void TerminalGame::frame(float dt) {
  if (closing_) closeTable();
  if (game_ != nullptr) {
    for (int seat = 1; seat < Game::SEATS; ++seat) {
      const std::string& name = game_->setup().seats[static_cast<size_t>(seat)].name;
      if (!name.empty()) view_->names[static_cast<size_t>(seat)] = name;
    }
  }
  FrameLoop::Main().RunFrame(dt);
  if (closing_) closeTable();
}

void TerminalGame::key(int code) {
  if (!alerts_.empty()) {
    if (code == keys::Enter || code == keys::Escape || code == ' ') alerts_.pop_front();
    return;
  }
  if (game_ != nullptr) {
    tableKey(code);
  } else {
    lobbyKey(code);
  }
}

void TerminalGame::lobbyKey(int code) {
  if (code == keys::Up) selected_ = (selected_ + TABLES - 1) % TABLES;
  if (code == keys::Down) selected_ = (selected_ + 1) % TABLES;
  if (code >= '0' && code <= '7') {
    selected_ = code - '0';
    sitDown(selected_);
  }
  if (code == keys::Enter) sitDown(selected_);
  if (code == 'q' || code == 'Q' || code == keys::Escape) quit_ = true;
}

void TerminalGame::clearRaise() {
  raiseTo_ = 0;
  typed_.clear();
  if (game_ == nullptr || view_ == nullptr) return;
  // Back to what the table staged for her turn: the check or the call.
  const int owed = game_->callLevel - game_->investmentInStage[0];
  view_->hero.isRaising = false;
  view_->hero.checkMarkShowing = owed <= 0;
  view_->hero.amountToPush = owed <= 0 ? 0 : std::min(owed, game_->stack(0));
}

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
  const bool myTurn = g.waitingForHero() && !g.folded[0] && !Game::handOver;
  const bool canRaise = myTurn && !Game::raiseDisabled && g.raiseOptions(0).open &&
                        v.control(TableControl::Raise) == ControlState::Shown;
  if (code >= '0' && code <= '9') {
    if (canRaise && typed_.size() < 9) typed_.push_back(static_cast<char>(code));
    return;
  }
  if (code == keys::Backspace) {
    if (!typed_.empty()) typed_.pop_back();
    return;
  }
  if (code == keys::Enter) {
    if (!typed_.empty()) {
      if (canRaise) stageRaiseTo(StringUtils::toInt(typed_, 0));
      typed_.clear();
    } else if (myTurn) {
      g.TakeAction();
    }
    return;
  }
  switch (code) {
    case 'f':
    case 'F':
      if (v.control(TableControl::Fold) == ControlState::Shown && !Game::foldDisabled && !g.folded[0]) {
        clearRaise();
        g.FoldHand();
      }
      break;
    case 'c':
    case 'C':
      if (myTurn) {
        if (!typed_.empty() && canRaise) stageRaiseTo(StringUtils::toInt(typed_, 0));
        typed_.clear();
        g.TakeAction();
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
      if (raiseTo_ != 0 || !typed_.empty()) {
        clearRaise();
      } else {
        g.LeaveTable();
      }
      break;
    default:
      break;
  }
}

std::string TerminalGame::money(int64_t chips) const { return moneyAt(Game::tableNum, chips); }

TextGrid TerminalGame::render(int cols, int rows) const {
  TextGrid g(cols, rows);
  if (cols < MIN_COLS || rows < MIN_ROWS) {
    const std::string need = "The table needs a terminal of at least " + std::to_string(MIN_COLS) + " × " +
                             std::to_string(MIN_ROWS) + ".";
    const std::string have = "This one is " + std::to_string(cols) + " × " + std::to_string(rows) + ": make it larger.";
    std::vector<std::string> lines = wrap(need, std::max(cols - 2, 10));
    for (const std::string& l : wrap(have, std::max(cols - 2, 10))) lines.push_back(l);
    for (size_t i = 0; i < lines.size(); ++i) g.put(1, static_cast<int>(i), lines[i], Style::Bold);
    return g;
  }
  if (game_ != nullptr) {
    renderTable(g);
  } else {
    renderLobby(g);
  }
  renderAlert(g);
  return g;
}

void TerminalGame::renderLobby(TextGrid& g) const {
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
  const std::vector<std::string> lines = wrap(notice_, g.cols() - 8);
  for (size_t i = 0; i < lines.size() && i < 4; ++i) g.centre(cx, 15 + static_cast<int>(i), lines[i], Style::Bold);
  g.put(1, g.rows() - 1, "↑↓ choose   Enter or 0-7 sit down   Q quit", Style::Key);
}

void TerminalGame::renderTable(TextGrid& g) const {
  const Game& game = *game_;
  const TerminalPresentation& v = *view_;
  const int cols = g.cols(), rows = g.rows(), cx = cols / 2;
  const bool mtt = AppConfig::usingMTT();
  g.put(1, 0,
        tableName(Game::tableNum) + "  ·  Blinds " + money(game.currentSmallBlind()) + "/" + money(game.currentBigBlind()),
        Style::Title);
  if (!mtt && Game::tableNum >= 1 && bankroll) {
    const std::string bank = Bankroll::LabelText(bankroll());
    g.put(cols - 1 - TextGrid::width(bank), 0, bank, Style::Dim);
  }
  g.box(0, 1, cols, rows - 3, Style::Felt);

  // Seats round the table: 1 the hero's left, then clockwise to 5 on her right.
  struct Place {
    int x, y;
  };
  const int w = 24, h = 5;
  const int midY = rows / 2 - 3;
  const Place places[Game::SEATS] = {{cx - 15, rows - 8},
                                     {2, midY + 3},
                                     {2, 3},
                                     {cx - w / 2, 2},
                                     {cols - 2 - w, 3},
                                     {cols - 2 - w, midY + 3}};
  const bool handLive = !Game::handOver && game.handPlayed;
  const int acting = handLive && !game.newHandBeingStarted ? game.determineActionsN : -1;
  for (int seat = 0; seat < Game::SEATS; ++seat) {
    const size_t s = static_cast<size_t>(seat);
    if (seat > 0 && !v.seatShown[s]) continue;
    const int bw = seat == 0 ? 30 : w;
    const Place p = places[seat];
    const bool turn = seat == acting && !game.folded[s];
    g.box(p.x, p.y, bw, h, turn ? Style::Turn : Style::Dim);
    std::string name = seat == 0 ? std::string("You") : v.names[s];
    if (v.dealerButton == seat) name += "  (D)";
    g.put(p.x + 2, p.y + 1, TextGrid::fit(name, bw - 4), turn ? Style::Turn : Style::Bold);
    g.put(p.x + 2, p.y + 2, money(game.stack(seat)), Style::Normal);
    std::string act = v.actionTexts[s];
    const int bet = v.bets[s];
    if (bet > 0) act += (act.empty() ? "" : " ") + money(bet);
    if (seat == 0 && raiseTo_ > 0) {
      act = "RAISE TO " + money(raiseTo_);
    } else if (seat == 0 && act == "CALL" && bet == 0 && v.hero.amountToPush > 0) {
      act += " " + money(v.hero.amountToPush);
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
  if (v.potTextShown) g.centre(cx, midY + 1, "Pot " + money(v.pot), Style::Bold);
  const int msgWidth = std::max(cols - 2 * (w + 4), 20);
  // A showdown of several pots leaves its summary, one line a pot.
  const std::vector<std::string> lines = wrap(v.handSummary.empty() ? v.boardMessage : v.handSummary, msgWidth);
  const size_t room = v.handSummary.empty() ? 3 : 5;
  for (size_t i = 0; i < lines.size() && i < room; ++i) g.centre(cx, midY + 3 + static_cast<int>(i), lines[i], Style::Win);
  if (!v.leaveText.empty() && v.control(TableControl::Leave) != ControlState::Hidden) {
    const std::vector<std::string> leave = wrap(v.leaveText, msgWidth);
    const int below = midY + 3 + static_cast<int>(std::min(lines.size(), room)) + 1;
    for (size_t i = 0; i < leave.size() && i < 2; ++i) g.centre(cx, below + static_cast<int>(i), leave[i], Style::Title);
  }
  if (!typed_.empty()) g.put(cx + 16, rows - 6, "Raise to: " + typed_ + "▏", Style::Turn);
  g.put(1, rows - 1, TextGrid::fit(helpLine(), cols - 2), Style::Key);
}

std::string TerminalGame::helpLine() const {
  const Game& g = *game_;
  const TerminalPresentation& v = *view_;
  std::string help;
  const auto add = [&](const std::string& s) { help += (help.empty() ? "" : "   ") + s; };
  const bool myTurn = g.waitingForHero() && !g.folded[0] && !Game::handOver;
  if (g.replayOfferShowing()) add("P replay this hand");
  if (myTurn) {
    const int owed = g.callLevel - g.investmentInStage[0];
    if (raiseTo_ > 0) {
      add("C raise to " + money(raiseTo_));
    } else {
      add(owed > 0 ? "C call " + money(std::min(owed, g.stack(0))) : std::string("C check"));
    }
    if (!Game::raiseDisabled && g.raiseOptions(0).open && v.control(TableControl::Raise) == ControlState::Shown)
      add("R raise (or type an amount, Enter)");
  }
  if (v.control(TableControl::Fold) == ControlState::Shown && !Game::foldDisabled && !g.folded[0]) add("F fold");
  if (v.control(TableControl::StartReplay) == ControlState::Shown) {
    add("N start the replay");
  } else if (!v.leaveText.empty() && v.control(TableControl::Leave) == ControlState::Shown) {
    add("N leave");
  } else if (v.control(TableControl::NewHand) == ControlState::Shown) {
    add("N next hand");
  }
  add(raiseTo_ > 0 || !typed_.empty() ? "Esc cancel the raise" : "Esc leave");
  if (!myTurn && g.waitingForHero() == false && !Game::handOver && game_->handPlayed) {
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
  } else {
    return;
  }
  const int width = std::min(60, g.cols() - 4);
  std::vector<std::string> lines = wrap(text, width - 4);
  if (lines.size() > static_cast<size_t>(g.rows() - 6)) lines.resize(static_cast<size_t>(g.rows() - 6));
  const int height = static_cast<int>(lines.size()) + 4;
  const int x = (g.cols() - width) / 2, y = (g.rows() - height) / 2;
  g.fill(x, y, width, height, Style::Alert);
  g.box(x, y, width, height, Style::Alert);
  for (size_t i = 0; i < lines.size(); ++i) g.put(x + 2, y + 1 + static_cast<int>(i), lines[i], Style::Alert);
  g.put(x + width - 2 - TextGrid::width(buttons), y + height - 2, buttons, Style::Alert);
}

}  // namespace lumi::terminal
