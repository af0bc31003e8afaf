/*
 * Draws the pages that open over the terminal's lobby or table: the list of last hands, the replay
 * of one hand and the statistics, with the text helpers they share. The three pages take their
 * data when they are constructed; key() then changes only a small state (the chosen row, the step,
 * the flags) and render() draws the whole page anew from it. A page never opens or removes a page
 * itself: it sets closed, or leaves a new page in opened, for its holder to act on. In the replay
 * one counter, played_, decides which actions, cards and result may be seen.
 */
#include "terminal/TerminalPages.h"

#include <algorithm>
#include <cstring>

#include "review/HandReplay.h"
#include "review/LastHandsScreen.h"
#include "table/GameBoard.h"
#include "terminal/TerminalGame.h"
#include "util/StringUtils.h"

namespace lumi::terminal {

using Kind = history::Action::Kind;
using history::Street;

// Turns a two-character code, rank then suit, into text and colour: "Td" gives "10♦" in red. A
// code of any other length gives empty text, which drawCard takes as a card not dealt; an unknown
// suit shows the code as it is.
std::pair<std::string, Style> CardText(const std::string& card) {
  if (card.size() != 2) return {"", Style::Dim};
  const std::string rank = card[0] == 'T' ? std::string("10") : std::string(1, card[0]);
  switch (card[1]) {
    case 's': return {rank + "♠", Style::BlackCard};
    case 'c': return {rank + "♣", Style::BlackCard};
    case 'h': return {rank + "♥", Style::RedCard};
    case 'd': return {rank + "♦", Style::RedCard};
    default: return {card, Style::Normal};
  }
}

// Breaks text into lines of at most width, filling each greedily; runs of spaces become one, and
// newlines in the text are kept as breaks. The width must be at least 1, or the loop that cuts
// long words would take nothing off and never end. With width 5, "abcdefgh ij" gives "abcde",
// "fgh" and "ij".
std::vector<std::string> Wrap(const std::string& text, int width) {
  std::vector<std::string> lines;
  for (const std::string& para : StringUtils::splitByChar(text, '\n')) {
    std::string line;
    for (std::string word : StringUtils::splitByChar(para, ' ')) {
      if (word.empty()) continue;
      // A word wider than a line (an address) is cut where the line ends.
      while (TextGrid::width(word) > width) {
        // What stands on the line so far goes out first, so that the pieces of the long word keep
        // their place after it.
        if (!line.empty()) lines.push_back(line);
        line.clear();
        size_t cut = 0;
        for (int n = 0; n < width && cut < word.size(); ++n) {
          // Takes the first byte of a character and then its UTF-8 continuation bytes (10xxxxxx),
          // so a cut never falls inside a character.
          ++cut;
          while (cut < word.size() && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) ++cut;
        }
        lines.push_back(word.substr(0, cut));
        word = word.substr(cut);
      }
      if (word.empty()) continue;
      // The 1 is the space that would join them: "fgh" and "ij" need 3 + 1 + 2 = 6 columns, too
      // many for 5.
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

// Puts the terminal's keys in place of the window's taps. Only the first match of each phrase is
// replaced, and case counts. Call it once per text: the cashier's phrase is still found in its own
// replacement, so a second pass would add the note again.
std::string TerminalWords(std::string text) {
  const std::pair<const char*, const char*> words[] = {{"Tap anywhere to leave", "Press N to leave"},
                                                       {"Tap anywhere", "Press N"},
                                                       {"Tap the table", "Press N"},
                                                       {"tap to resume", "Enter resumes"},
                                                       {"Visit the Cashier", "Visit the Cashier (C in the lobby)"}};
  for (const auto& [from, to] : words) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, std::strlen(from), to);
  }
  return text;
}

// Draws a centred box with the wrapped text and the keys at its lower right. The wrap width leaves
// a border and a blank column on each side.
void Panel(TextGrid& g, const std::vector<std::string>& text, const std::string& keysText) {
  const int width = std::min(60, g.cols() - 4);
  std::vector<std::string> lines;
  for (const std::string& t : text) {
    for (const std::string& l : Wrap(t, width - 4)) lines.push_back(l);
  }
  // The 4 extra rows are the two borders, a blank row and the row of keys. Three lines make a
  // height of 7: on 24 rows the box starts at row 8, the text takes 9 to 11 and the keys 13.
  const int height = static_cast<int>(lines.size()) + 4;
  const int x = (g.cols() - width) / 2, y = (g.rows() - height) / 2;
  // The fill comes before the border and the text, since it would wipe them out afterwards.
  g.fill(x, y, width, height, Style::Alert);
  g.box(x, y, width, height, Style::Alert);
  for (size_t i = 0; i < lines.size(); ++i) g.put(x + 2, y + 1 + static_cast<int>(i), lines[i], Style::Alert);
  g.put(x + width - 2 - TextGrid::width(keysText), y + height - 2, keysText, Style::Alert);
}

namespace {

// "[A♠]", or "[  ]" for a card not dealt yet; returns the column after it.
int drawCard(TextGrid& g, int x, int y, const std::string& card) {
  auto [text, style] = CardText(card);
  if (text.empty()) text = "  ";
  if (TextGrid::width(text) < 2) text = " " + text;
  g.put(x, y, "[", Style::Dim);
  x = g.put(x + 1, y, text, style);
  return g.put(x, y, "]", Style::Dim);
}

// Writes on the bottom row, which the pages keep clear of their lists, with a column free at each
// side.
void helpLine(TextGrid& g, const std::string& text) { g.put(1, g.rows() - 1, TextGrid::fit(text, g.cols() - 2), Style::Key); }

}  // namespace

// ---- the last hands ----

LastHandsPage::LastHandsPage() : list_(review::ReadHands(review::HistoryFolder(), review::LastHandsScreen::MAX_HANDS)) {}

// Up and Down wrap round the list: with 5 hands, Up from row 0 gives (0 + 4) % 5 = 4. The checks
// on count keep an empty list from a modulo by zero and from opening a hand that is not there.
void LastHandsPage::key(int code) {
  const int count = static_cast<int>(list_.hands.size());
  if (code == keys::Escape || code == 'h' || code == 'H') {
    closed = true;
  } else if (code == keys::Up && count > 0) {
    selected_ = (selected_ + count - 1) % count;
  } else if (code == keys::Down && count > 0) {
    selected_ = (selected_ + 1) % count;
  } else if ((code == keys::Enter || code == ' ') && count > 0) {
    // The replay gets its own copy of the hand, so it doesn't depend on this list staying alive.
    opened = std::make_unique<ReplayPage>(list_.hands[static_cast<size_t>(selected_)]);
  }
}

void LastHandsPage::render(TextGrid& g) const {
  const int cx = g.cols() / 2;
  g.centre(cx, 0, "Last Hands", Style::Title);
  const int x = std::max(1, cx - 38);
  g.put(x, 2, "    HAND   TABLE             RESULT      CARDS            POT", Style::Dim);
  std::vector<std::string> notes;
  if (list_.hands.empty()) notes.push_back("No hands played yet.");
  for (const std::string& p : list_.problems) notes.push_back(p);
  std::vector<std::string> noteLines;
  for (const std::string& n : notes) {
    for (const std::string& l : Wrap(n, g.cols() - 4)) noteLines.push_back(l);
  }
  // At most four lines of notes, so that a long list of problems can't crowd out the hands.
  if (noteLines.size() > 4) noteLines.resize(4);
  // The notes sit just above a blank row and the help line, and the list gives up a row for each.
  // On 24 rows with two lines of notes, bottom is 20, so the hands have rows 3 to 19.
  const int top = 3, bottom = g.rows() - 2 - static_cast<int>(noteLines.size());
  const int room = std::max(1, bottom - top);
  const int count = static_cast<int>(list_.hands.size());
  // The chosen row stays in sight.
  const int first = std::clamp(selected_ - room / 2, 0, std::max(0, count - room));
  // The window keeps the chosen row near the middle except at the ends of the list. With 30 hands
  // and room for 19, choosing 15 starts at 15 - 9 = 6, while choosing 28 would start at 19 and is
  // held to 11, so the last row is hand 29.
  for (int i = first; i < count && i - first < room; ++i) {
    const history::Hand& hand = list_.hands[static_cast<size_t>(i)];
    const review::LastHandsScreen::Row row = review::LastHandsScreen::RowFor(hand);
    const bool chosen = i == selected_;
    const int y = top + i - first;
    const int64_t result = review::HeroResult(hand);
    const Style s = chosen ? Style::Turn : Style::Normal;
    // Paints the whole bar first, so the gaps between the columns are highlighted too.
    if (chosen) g.fill(x, y, std::min(78, g.cols() - x - 1), 1, s);
    g.put(x, y, chosen ? " ▸ " : "   ", s);
    g.put(x + 4, y, "#" + std::to_string(hand.number), s);
    g.put(x + 11, y, TextGrid::fit(hand.table, 17), s);
    // The chosen row keeps the bar's style; win and loss colours show only on the others.
    g.put(x + 29, y, row.result, chosen ? s : result > 0 ? Style::Win : result < 0 ? Style::RedCard : Style::Normal);
    g.put(x + 41, y, TextGrid::fit(row.cards, 16), s);
    g.put(x + 58, y, row.pot, s);
  }
  for (size_t i = 0; i < noteLines.size(); ++i) g.put(2, bottom + static_cast<int>(i), noteLines[i], Style::Bold);
  helpLine(g, count > 0 ? "↑↓ choose   Enter replay the hand   Esc back" : "Esc back");
}

// ---- a hand's replay ----

namespace {

std::string who(const history::Hand& hand, const std::string& player) {
  return player == hand.hero ? std::string("You") : review::HandReplay::DisplayName(player);
}

// Puts one action into a sentence, with the verb in the form for "You" or for a named player.
// Verbs followed by an amount or cards carry their own trailing space.
std::string describe(const history::Hand& hand, const history::Action& a) {
  const std::string name = who(hand, a.player);
  const bool you = a.player == hand.hero;
  const auto verb = [you](const char* mine, const char* theirs) { return std::string(you ? mine : theirs); };
  const std::string allIn = a.allIn ? " (all in)" : "";
  switch (a.kind) {
    case Kind::SmallBlind: return name + verb(" post", " posts") + " the small blind " + hand.money(a.amount);
    case Kind::BigBlind: return name + verb(" post", " posts") + " the big blind " + hand.money(a.amount);
    case Kind::Ante: return name + verb(" post", " posts") + " an ante of " + hand.money(a.amount);
    case Kind::Fold: return name + verb(" fold", " folds");
    case Kind::Check: return name + verb(" check", " checks");
    case Kind::Call: return name + verb(" call ", " calls ") + hand.money(a.amount) + allIn;
    case Kind::Bet: return name + verb(" bet ", " bets ") + hand.money(a.amount) + allIn;
    case Kind::Raise:
      return name + verb(" raise ", " raises ") + hand.money(a.amount) + " to " + hand.money(a.to) + allIn;
    case Kind::Uncalled: return "Uncalled " + hand.money(a.amount) + " returned to " + (you ? "you" : name);
    case Kind::Show: {
      std::string cards;
      for (const std::string& c : a.cards) cards += (cards.empty() ? "" : " ") + CardText(c).first;
      return name + verb(" show ", " shows ") + cards + (a.text.empty() ? "" : " (" + a.text + ")");
    }
    case Kind::Collect: {
      // A negative pot means the hand had no numbered pots to tell apart, 0 is the main pot, and 2
      // reads "side pot 2".
      const std::string pot = a.pot < 0 ? "the pot" : a.pot == 0 ? "the main pot" : "side pot " + std::to_string(a.pot);
      return name + verb(" collect ", " collects ") + hand.money(a.amount) + " from " + pot;
    }
  }
  return name;
}

}  // namespace

ReplayPage::ReplayPage(history::Hand hand) : hand_(std::move(hand)) {
  // The steps of the window's replay: each street the hand reached, then the result.
  steps_.push_back(review::HandReplay::StreetName(Street::Preflop));
  // Reads hand_, not the parameter, which has been moved from. The board's size tells how far the
  // hand got: four cards give preflop, flop, turn and the result, while a hand with no board has
  // just two steps.
  const size_t boardCards = hand_.board.size();
  if (boardCards >= 3) steps_.push_back(review::HandReplay::StreetName(Street::Flop));
  if (boardCards >= 4) steps_.push_back(review::HandReplay::StreetName(Street::Turn));
  if (boardCards >= 5) steps_.push_back(review::HandReplay::StreetName(Street::River));
  steps_.push_back(review::WentToShowdown(hand_) ? "SHOWDOWN" : "RESULT");
}

// Goes one step on; false at the last step, so played_ never runs past steps_. It counts from 1:
// render() reads steps_[played_ - 1].
bool ReplayPage::next() {
  if (played_ >= static_cast<int>(steps_.size())) return false;
  ++played_;
  return true;
}

void ReplayPage::key(int code) {
  if (code == keys::Escape) {
    closed = true;
  } else if (code == 'n' || code == 'N' || code == 'c' || code == 'C' || code == ' ' || code == keys::Enter) {
    next();
  }
}

// Lists the actions that may be seen at the current step, with a heading before the first one of
// each street. A street without actions gets no heading.
std::vector<std::string> ReplayPage::lines() const {
  const bool result = played_ >= static_cast<int>(steps_.size());
  // The street the step shown has reached (the result shows every action).
  const int street = played_ - 1;
  std::vector<std::string> out;
  int shownStreet = -1;
  for (const history::Action& a : hand_.actions) {
    const int s = static_cast<int>(a.street);
    // The street's enum value is compared with the step, so at step 2 actions with values up to 1
    // pass. Actions that end the hand wait for the result step whatever their street, or they
    // would give the outcome away.
    if (!result && (review::HandReplay::EndsTheHand(a.kind) || s > street)) continue;
    if (s != shownStreet && s <= 3 && !review::HandReplay::EndsTheHand(a.kind)) {
      out.push_back(std::string("— ") + review::HandReplay::StreetName(a.street) + " —");
      shownStreet = s;
    }
    out.push_back(describe(hand_, a));
  }
  return out;
}

void ReplayPage::render(TextGrid& g) const {
  const int cols = g.cols(), rows = g.rows();
  const bool result = played_ >= static_cast<int>(steps_.size());
  g.put(1, 0, "Replay of hand #" + std::to_string(hand_.number) + (hand_.replay ? " (a replay)" : ""), Style::Title);
  const std::string& step = steps_[static_cast<size_t>(played_ - 1)];
  g.put(cols - 1 - TextGrid::width(step), 0, step, Style::Title);
  g.put(1, 1, hand_.table + "  ·  Blinds " + hand_.money(hand_.smallBlind) + "/" + hand_.money(hand_.bigBlind), Style::Dim);

  // The seats as the hand was dealt: her cards face up, others' when shown.
  int y = 3;
  for (const history::Seat& s : hand_.seats) {
    const bool hero = s.name == hand_.hero;
    std::string name = hero ? std::string("You") : review::HandReplay::DisplayName(s.name);
    if (s.number == hand_.button) name += "  (D)";
    g.put(2, y, TextGrid::fit(name, 24), hero ? Style::Bold : Style::Normal);
    g.put(28, y, hand_.money(s.stack), Style::Normal);
    std::array<std::string, 2> cards;
    if (hero) cards = hand_.heroCards;
    // Shown cards are looked up only at the result, so until then the other seats are drawn face
    // down.
    if (result) {
      for (const history::Action& a : hand_.actions) {
        if (a.kind == Kind::Show && a.player == s.name) cards = a.cards;
      }
    }
    int x = 40;
    for (const std::string& c : cards) {
      if (c.empty()) {
        g.put(x, y, "[##]", Style::CardBack);
        x += 4;
      } else {
        x = drawCard(g, x, y, c);
      }
    }
    ++y;
  }

  // The board dealt up to the step shown.
  const size_t dealt = result ? hand_.board.size() : played_ >= 4 ? 5 : played_ == 3 ? 4 : played_ == 2 ? 3 : 0;
  int x = 2;
  y += 1;
  g.put(x, y, "Board", Style::Dim);
  x = 9;
  // Five places are always drawn, empty ones as "[  ]". Because the result is tested first, a hand
  // that ended on the flop shows three cards at its third step, not four. The board's size is
  // checked as well before a card is read.
  for (size_t i = 0; i < 5; ++i) x = drawCard(g, x, y, i < dealt && i < hand_.board.size() ? hand_.board[i] : "") + 1;
  if (result) {
    g.put(x + 2, y, "Pot " + hand_.money(hand_.totalPot), Style::Bold);
  }

  // The actions so far; the newest stay in sight.
  std::vector<std::string> all = lines();
  // The seats push the list down: six seats put the board on row 10 and the actions from row 12,
  // leaving 10 rows of 24. Of 14 lines, the first 4 are then dropped.
  const int top = y + 2, room = std::max(1, rows - 2 - top);
  const size_t first = all.size() > static_cast<size_t>(room) ? all.size() - static_cast<size_t>(room) : 0;
  for (size_t i = first; i < all.size(); ++i) {
    // Headings are known by the dash that lines() puts in front, so the two must change together.
    const bool head = all[i].rfind("— ", 0) == 0;
    g.put(2, top + static_cast<int>(i - first), TextGrid::fit(all[i], cols - 4), head ? Style::Title : Style::Normal);
  }
  helpLine(g, result ? "Esc back" : "N next street   Esc back");
}

// ---- the statistics ----

StatisticsPage::StatisticsPage()
    : stats_(review::ComputeRecorded()),
      figures_(review::FigureRows(stats_)),
      points_(BankrollHistory::Read()) {}

void StatisticsPage::key(int code) {
  if (code == keys::Escape || code == 's' || code == 'S') closed = true;
}

// The figures stand on the left, up to column 36, and the chart from column 40 on; values are
// placed by their width so that they end in line.
void StatisticsPage::render(TextGrid& g) const {
  const int cols = g.cols(), rows = g.rows();
  g.centre(cols / 2, 0, "Statistics", Style::Title);
  int y = 2;
  for (const auto& [name, value] : figures_) {
    g.put(2, y, name, Style::Dim);
    g.put(36 - TextGrid::width(value), y, value, Style::Bold);
    ++y;
  }
  y += 1;
  g.put(2, y++, "Results by table", Style::Title);
  if (stats_.tables.empty()) g.put(2, y++, "No hands played yet.", Style::Dim);
  // Five tables at most, and fewer on a low screen, so the rows stay above the help line.
  for (size_t i = 0; i < stats_.tables.size() && i < 5 && y < rows - 2; ++i) {
    const review::HandStats::Table& t = stats_.tables[i];
    g.put(2, y, TextGrid::fit(t.table + "  ·  " + t.handsText(), 24), Style::Normal);
    g.put(36 - TextGrid::width(t.resultText), y, t.resultText,
          t.result > 0 ? Style::Win : t.result < 0 ? Style::RedCard : Style::Normal);
    ++y;
  }

  // Her chips over time: a bar a stretch, in eighths of a row.
  const int px = 40, pw = cols - px - 2, ph = std::min(12, rows - 8), py = 3;
  g.put(px, 2, "Your chips over time", Style::Title);
  // The box is two rows higher than the plot, for its borders. At 80 by 24 it is 38 columns wide
  // and 14 rows high, with 36 by 12 inside.
  g.box(px, py, pw, ph + 2, Style::Dim);
  const int inner = pw - 2;
  const std::vector<float> heights =
      review::PlotHeights(points_, std::min<size_t>(review::StatisticsScreen::PLOT_COLUMNS, static_cast<size_t>(inner)));
  if (points_.empty()) {
    g.centre(px + pw / 2, py + ph / 2, "Your chips show here once you play.", Style::Dim);
  } else {
    static const char* const EIGHTHS[9] = {" ", "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
    // Whole columns only, so the bars are equally wide: 10 bars in 36 columns get 3 each and leave
    // 6 blank at the right.
    const int width = std::max(1, inner / static_cast<int>(heights.size()));
    for (size_t i = 0; i < heights.size(); ++i) {
      // Rounds to the nearest eighth, and keeps at least one so that the lowest stretch still
      // shows a bar. With 12 rows a height of 0.53 gives 51 eighths: six full rows and then "▃".
      const int eighths = std::max(1, static_cast<int>(heights[i] * static_cast<float>(ph * 8) + 0.5f));
      for (int row = 0; row < ph; ++row) {
        const int level = std::clamp(eighths - row * 8, 0, 8);
        // Rows are drawn from the bottom up, so after the first empty one nothing is left of this
        // bar.
        if (level == 0) break;
        for (int w = 0; w < width; ++w) {
          g.put(px + 1 + static_cast<int>(i) * width + w, py + ph - row, EIGHTHS[level], Style::Title);
        }
      }
    }
    // Both iterators are read below, which needs at least one point; the branch for an empty
    // history sees to that.
    const auto [lo, hi] = std::minmax_element(points_.begin(), points_.end(),
                                              [](const auto& a, const auto& b) { return a.chips < b.chips; });
    g.put(px, py + ph + 2, "High " + GameBoard::MoneyText(hi->chips) + "   Low " + GameBoard::MoneyText(lo->chips), Style::Dim);
    // The last point recorded is taken as the present amount.
    const std::string now = "Now " + GameBoard::MoneyText(points_.back().chips);
    g.put(px + pw - TextGrid::width(now), py + ph + 2, now, Style::Bold);
  }
  helpLine(g, "Esc back");
}

}  // namespace lumi::terminal
