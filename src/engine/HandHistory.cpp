/*
 * Turns played hands into PokerStars-style text and parses such text back into Hand values. Write
 * walks the action list once for the body and again for the per-seat summary, printing street
 * headings as the actions reach them. Read splits the text into lines and gives each hand to a new
 * HandReader, which moves Read's own line index forward as it parses. Amounts are held in chips,
 * and both directions convert them with the hand's tournament and centsPerChip fields, so those
 * must be set before any amount is formatted or parsed.
 */
#include "engine/HandHistory.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

namespace lumi::history {
namespace {

// Write starts each hand with this text, Read recognises a hand by it, and the reader takes its
// length as the offset of the hand number.
constexpr const char* SITE = "PokerStars Hand #";
// Written inside the table's quotes, straight after the name, and cut off again by the reader,
// which sets the replay flag instead.
constexpr const char* REPLAY_MARK = " (replay)";

// Used for the "folded on the ..." summary text; the caller words a preflop fold itself, so
// Preflop does not need a name here.
const char* streetName(Street s) {
  switch (s) {
    case Street::Flop: return "Flop";
    case Street::Turn: return "Turn";
    case Street::River: return "River";
    default: return "Flop";
  }
}

// Greedy conversion: the parts run from large to small and include the subtractive pairs, so 14
// takes X and then IV to give "XIV". The order of the table matters. Anything below 1 takes no
// part and gives "0".
std::string roman(int n) {
  static const std::pair<int, const char*> parts[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                                                      {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                                                      {5, "V"},    {4, "IV"},   {1, "I"}};
  std::string out;
  for (const auto& [value, text] : parts) {
    while (n >= value) {
      out += text;
      n -= value;
    }
  }
  return out.empty() ? "0" : out;
}

int fromRoman(const std::string& text) {
  int total = 0, last = 0;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    int v = 0;
    switch (*it) {
      case 'I': v = 1; break;
      case 'V': v = 5; break;
      case 'X': v = 10; break;
      case 'L': v = 50; break;
      case 'C': v = 100; break;
      case 'D': v = 500; break;
      case 'M': v = 1000; break;
      default: return -1;
    }
    total += v < last ? -v : v;
    last = std::max(last, v);
  }
  return total;
}

std::string cards(const std::vector<std::string>& list) {
  std::string out = "[";
  for (size_t i = 0; i < list.size(); ++i) out += (i > 0 ? " " : "") + list[i];
  return out + "]";
}

// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is not scanned.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// A tournament number of 0 or more means plain chip counts. Otherwise chips become dollars, with
// cents shown only when they are not zero: at 1 cent a chip, 250 chips give "$2.50" and 5 chips
// "$0.05"; at 100 cents, 5 chips give "$5".
std::string Hand::money(int64_t chips) const {
  if (tournament >= 0) return std::to_string(chips);
  const int64_t cents = chips * centsPerChip;
  std::string out = "$" + std::to_string(cents / 100);
  if (cents % 100 != 0) {
    const int64_t c = cents % 100;
    out += (c < 10 ? ".0" : ".") + std::to_string(c);
  }
  return out;
}

std::string Write(const Hand& h) {
  std::ostringstream o;
  const std::string blinds = h.money(h.smallBlind) + "/" + h.money(h.bigBlind);
  o << SITE << h.number << ": ";
  if (h.tournament >= 0) {
    o << "Tournament #" << h.tournament << ", ";
    // Three forms, which the reader tells apart: both zero is a freeroll, a positive buy-in is
    // written as "1000+0 ", and a negative buy-in writes nothing between the comma and the game's
    // name.
    if (h.buyIn == 0 && h.fee == 0) {
      o << "Freeroll  ";
    } else if (h.buyIn > 0) {
      o << h.buyIn << "+" << h.fee << " ";
    }
    o << "Hold'em No Limit - Level " << roman(h.level) << " (" << blinds << ")";
  } else {
    o << "Hold'em No Limit (" << blinds << " USD)";
  }
  o << " - " << h.time << " UTC\n";
  o << "Table '" << h.table << (h.replay ? REPLAY_MARK : "") << "' 6-max Seat #" << h.button << " is the button\n";
  for (const Seat& s : h.seats) o << "Seat " << s.number << ": " << s.name << " (" << h.money(s.stack) << " in chips)\n";

  Street street = Street::Preflop;
  bool holeCards = false, showdown = false;
  // Prints the hole cards heading once, however often it is called. Holding it back until the
  // first action that is not a post keeps blinds and antes above it.
  const auto dealtLine = [&] {
    if (holeCards) return;
    holeCards = true;
    o << "*** HOLE CARDS ***\n";
    if (!h.hero.empty() && !h.heroCards[0].empty()) o << "Dealt to " << h.hero << " [" << h.heroCards[0] << " " << h.heroCards[1] << "]\n";
  };
  // Moves forward one street at a time, printing each heading passed, so a board run out after an
  // all-in still gets every street it has cards for. A street the board is too short for is passed
  // over without a line.
  const auto boardTo = [&](Street s) {
    while (street < s && street < Street::River) {
      street = static_cast<Street>(static_cast<int>(street) + 1);
      const size_t n = street == Street::Flop ? 3 : street == Street::Turn ? 4 : 5;
      if (h.board.size() < n) continue;
      if (street == Street::Flop) {
        o << "*** FLOP *** " << cards({h.board.begin(), h.board.begin() + 3}) << "\n";
      } else {
        o << "*** " << (street == Street::Turn ? "TURN" : "RIVER") << " *** "
          << cards({h.board.begin(), h.board.begin() + static_cast<long>(n) - 1}) << " [" << h.board[n - 1] << "]\n";
      }
    }
  };
  for (const Action& a : h.actions) {
    const bool post = a.kind == Action::Kind::SmallBlind || a.kind == Action::Kind::BigBlind || a.kind == Action::Kind::Ante;
    if (!post) dealtLine();
    // Actions marked Showdown do not bring out the rest of the board by themselves; the first Show
    // below does that.
    if (a.street != Street::Showdown) boardTo(a.street);
    // The remaining streets must be printed before the showdown heading, and the flag keeps that
    // heading to one per hand however many players show.
    if (a.kind == Action::Kind::Show && !showdown) {
      boardTo(Street::River);
      showdown = true;
      o << "*** SHOW DOWN ***\n";
    }
    const std::string allIn = a.allIn ? " and is all-in" : "";
    switch (a.kind) {
      case Action::Kind::SmallBlind: o << a.player << ": posts small blind " << h.money(a.amount) << allIn << "\n"; break;
      case Action::Kind::BigBlind: o << a.player << ": posts big blind " << h.money(a.amount) << allIn << "\n"; break;
      case Action::Kind::Ante: o << a.player << ": posts the ante " << h.money(a.amount) << allIn << "\n"; break;
      case Action::Kind::Fold: o << a.player << ": folds\n"; break;
      case Action::Kind::Check: o << a.player << ": checks\n"; break;
      case Action::Kind::Call: o << a.player << ": calls " << h.money(a.amount) << allIn << "\n"; break;
      case Action::Kind::Bet: o << a.player << ": bets " << h.money(a.amount) << allIn << "\n"; break;
      case Action::Kind::Raise:
        o << a.player << ": raises " << h.money(a.amount) << " to " << h.money(a.to) << allIn << "\n";
        break;
      case Action::Kind::Uncalled: o << "Uncalled bet (" << h.money(a.amount) << ") returned to " << a.player << "\n"; break;
      case Action::Kind::Show:
        o << a.player << ": shows [" << a.cards[0] << " " << a.cards[1] << "] (" << a.text << ")\n";
        break;
      // The pot number picks the wording: negative is a lone "pot", 0 the "main pot", and 2 would
      // be "side pot-2". The reader's action method maps the words back to the same numbers.
      case Action::Kind::Collect:
        o << a.player << " collected " << h.money(a.amount) << " from "
          << (a.pot < 0 ? std::string("pot") : a.pot == 0 ? std::string("main pot") : "side pot-" + std::to_string(a.pot))
          << "\n";
        break;
    }
  }
  // Covers a hand whose actions are all posts, or which has none; otherwise the heading is already
  // out and this does nothing.
  dealtLine();

  o << "*** SUMMARY ***\n";
  o << "Total pot " << h.money(h.totalPot);
  // The split is listed only when there is more than one pot, so a hand with a single pot reads
  // back with an empty pots list and just its total.
  if (h.pots.size() > 1) {
    o << " Main pot " << h.money(h.pots[0]) << ".";
    for (size_t i = 1; i < h.pots.size(); ++i) o << " Side pot-" << i << " " << h.money(h.pots[i]) << ".";
  }
  o << " | Rake " << h.money(0) << "\n";
  if (!h.board.empty()) o << "Board " << cards(h.board) << "\n";

  // Each seat's part in the hand, as trackers read it.
  std::map<std::string, int64_t> won;
  // These point into h.actions, which stays unchanged for the whole call. If a player has several
  // such actions, the last one is kept.
  std::map<std::string, const Action*> shown, folded;
  std::string smallBlind, bigBlind;
  for (const Action& a : h.actions) {
    // Summed, because one player can collect the main pot and side pots in separate actions.
    if (a.kind == Action::Kind::Collect) won[a.player] += a.amount;
    if (a.kind == Action::Kind::Show) shown[a.player] = &a;
    if (a.kind == Action::Kind::Fold) folded[a.player] = &a;
    // Only the first poster of each blind gets the label in the summary.
    if (a.kind == Action::Kind::SmallBlind && smallBlind.empty()) smallBlind = a.player;
    if (a.kind == Action::Kind::BigBlind && bigBlind.empty()) bigBlind = a.player;
  }
  for (const Seat& s : h.seats) {
    o << "Seat " << s.number << ": " << s.name;
    if (s.number == h.button) o << " (button)";
    if (s.name == smallBlind) o << " (small blind)";
    if (s.name == bigBlind) o << " (big blind)";
    // A fold is looked for first, then shown cards, and last a win without showing; a seat with
    // none of these ends after its position labels.
    if (auto f = folded.find(s.name); f != folded.end()) {
      const Street st = f->second->street;
      o << (st == Street::Preflop ? std::string(" folded before Flop") : std::string(" folded on the ") + streetName(st));
    } else if (auto sh = shown.find(s.name); sh != shown.end()) {
      const Action& a = *sh->second;
      o << " showed [" << a.cards[0] << " " << a.cards[1] << "] and ";
      if (won.count(s.name) != 0) {
        o << "won (" << h.money(won[s.name]) << ") with " << a.text;
      } else {
        o << "lost with " << a.text;
      }
    } else if (won.count(s.name) != 0) {
      o << " collected (" << h.money(won[s.name]) << ")";
    }
    o << "\n";
  }
  // The last line is already ended, so this leaves two blank lines. The reader needs the first to
  // accept the hand as whole, and Read skips the second.
  o << "\n\n";
  return o.str();
}

namespace {

// Reads one hand; lines[i] is its first line. Advances i past it.
class HandReader {
 public:
  // Keeps references, so both arguments must outlive the reader, and the caller's index moves
  // along with it.
  HandReader(const std::vector<std::string>& lines, size_t& i) : lines_(lines), i_(i) {}

  // Expects the current line to start with SITE, which Read has checked, and a freshly made Hand,
  // since optional fields are set only when the text has them. The order is header, table line,
  // seats, actions, summary. On failure the index stays near the line that could not be read, for
  // the error report.
  bool read(Hand& h, std::string& error) {
    const std::string& head = lines_[i_];
    size_t p = std::string(SITE).size();
    h.number = number(head, p);
    if (h.number < 0 || head.compare(p, 2, ": ") != 0) return fail("the hand's number is not readable", error);
    p += 2;
    // The last dash is the one before the time; a tournament header has an earlier one before
    // "Level".
    const size_t dash = head.rfind(" - ");
    if (dash == std::string::npos || dash < p || !endsWith(head, " UTC")) return fail("the hand's time is missing", error);
    // The 3 skips " - " and the 4 drops " UTC".
    h.time = head.substr(dash + 3, head.size() - dash - 3 - 4);
    std::string game = head.substr(p, dash - p);
    if (startsWith(game, "Tournament #")) {
      size_t q = 12;
      h.tournament = number(game, q);
      const size_t lv = game.find(" - Level ");
      if (h.tournament < 0 || lv == std::string::npos) return fail("the tournament header is not readable", error);
      const size_t open = game.find(" (", lv);
      if (open == std::string::npos) return fail("the blinds are missing", error);
      h.level = fromRoman(game.substr(lv + 9, open - lv - 9));
      // ", 1000+0 Hold'em", ", Freeroll  Hold'em" or (older files) ", Hold'em".
      const size_t holdem = game.find("Hold'em No Limit");
      // The number reader left q at the comma, so q + 2 skips ", ". For "Tournament #7, 1000+0
      // Hold'em No Limit" the entry is "1000+0 ".
      const std::string entry = holdem != std::string::npos && q + 2 <= holdem ? game.substr(q + 2, holdem - q - 2) : std::string();
      if (startsWith(entry, "Freeroll")) {
        h.buyIn = 0;
      } else if (const size_t plus = entry.find('+'); plus != std::string::npos) {
        // Parsing stops at the first character that is not a digit, so "1000+0 " gives a buy-in of
        // 1000 and, from after the plus, a fee of 0.
        h.buyIn = std::atoll(entry.c_str());
        h.fee = std::atoll(entry.c_str() + plus + 1);
      }
      game = game.substr(open);
    } else if (startsWith(game, "Hold'em No Limit (")) {
      // Cuts the 16 characters of "Hold'em No Limit", so both kinds of header leave text starting
      // with " (" for the shared blinds parsing below.
      game = game.substr(16);
    } else {
      return fail("only No Limit Hold'em hands are read", error);
    }
    // " ($5/$10 USD)" or " (10/20)"
    const size_t slash = game.find('/');
    const size_t close = game.find(')');
    if (game.size() < 4 || game.compare(0, 2, " (") != 0 || slash == std::string::npos || close == std::string::npos)
      return fail("the blinds are not readable", error);
    // The blinds stay as text for now: turning them into chips needs centsPerChip, which is known
    // only once the table line is read.
    smallText_ = game.substr(2, slash - 2);
    std::string big = game.substr(slash + 1, close - slash - 1);
    if (endsWith(big, " USD")) big.resize(big.size() - 4);
    bigText_ = big;

    if (!next()) return fail("the hand ends after its header", error);
    const std::string& table = lines_[i_];
    // Taking the first and the last quote keeps an apostrophe inside the table's name, as in
    // "Grandma's Table".
    const size_t q1 = table.find('\''), q2 = table.rfind('\'');
    const size_t seat = table.find(" Seat #");
    if (!startsWith(table, "Table '") || q2 <= q1 || seat == std::string::npos || !endsWith(table, " is the button"))
      return fail("the table line is not readable", error);
    h.table = table.substr(q1 + 1, q2 - q1 - 1);
    // The mark has to come off before the name is compared below, or a replay would get the wrong
    // chip value.
    if (endsWith(h.table, REPLAY_MARK)) {
      h.replay = true;
      h.table.resize(h.table.size() - std::string(REPLAY_MARK).size());
    }
    // The chip value is not in the text, so it follows from the table's name. With 1 cent a chip
    // "$0.02" is 2 chips; with 100 it is not a whole chip and is refused.
    h.centsPerChip = h.table == "Grandma's Table" ? 1 : 100;
    size_t b = seat + 7;
    h.button = static_cast<int>(number(table, b));
    if (!amount(h, smallText_, h.smallBlind) || !amount(h, bigText_, h.bigBlind)) return fail("the blinds are not readable", error);

    // Seats.
    while (next() && startsWith(lines_[i_], "Seat ") && lines_[i_].find(" in chips)") != std::string::npos) {
      const std::string& l = lines_[i_];
      size_t k = 5;
      Seat s;
      s.number = static_cast<int>(number(l, k));
      // The last " (" opens the stack, so a player's name may contain one itself.
      const size_t open = l.rfind(" (");
      if (s.number < 1 || l.compare(k, 2, ": ") != 0 || open == std::string::npos || open < k + 2)
        return fail("a seat line is not readable", error);
      s.name = l.substr(k + 2, open - k - 2);
      // Drops the 10 characters of " in chips)", so "Seat 3: P1 (1500 in chips)" leaves "1500".
      const std::string chips = l.substr(open + 2, l.size() - open - 2 - 10);
      if (!amount(h, chips, s.stack)) return fail("a seat's stack is not readable", error);
      h.seats.push_back(s);
    }
    if (h.seats.empty()) return fail("the hand has no seats", error);
    if (atEnd()) return fail("the hand is cut short", error);

    // Action lines do not name their street; each takes the one set by the latest heading.
    Street street = Street::Preflop;
    // The seat loop stopped on the first line that is not a seat, so the body starts there without
    // stepping first. The normal way out is the summary heading; running off the end is an error.
    for (; !atEnd(); next()) {
      const std::string& l = lines_[i_];
      if (l == "*** SUMMARY ***") return summary(h, error);
      if (l.empty()) return fail("the hand ends before its summary", error);
      if (l == "*** HOLE CARDS ***") continue;
      if (startsWith(l, "Dealt to ")) {
        const size_t open = l.rfind(" [");
        if (open == std::string::npos || l.back() != ']') return fail("the hole cards are not readable", error);
        h.hero = l.substr(9, open - 9);
        const std::vector<std::string> c = cardList(l.substr(open + 1));
        if (c.size() != 2) return fail("the hole cards are not two cards", error);
        h.heroCards = {c[0], c[1]};
        continue;
      }
      if (startsWith(l, "*** FLOP *** ")) {
        street = Street::Flop;
        h.board = cardList(l.substr(13));
        if (h.board.size() != 3) return fail("the flop is not three cards", error);
        continue;
      }
      if (startsWith(l, "*** TURN *** ") || startsWith(l, "*** RIVER *** ")) {
        street = l[4] == 'T' ? Street::Turn : Street::River;
        // The last bracket holds the street's new card. If there is none, the sum wraps to 0, the
        // whole line goes to cardList, and its leading asterisk makes the result empty, so the
        // check below refuses it.
        const size_t last = l.rfind(" [");
        const std::vector<std::string> c = cardList(l.substr(last + 1));
        if (c.size() != 1) return fail("a street's new card is not readable", error);
        h.board.push_back(c[0]);
        // Exact sizes catch a skipped or repeated street: a river straight after the flop makes 4
        // cards, not 5.
        if (h.board.size() != (street == Street::Turn ? 4u : 5u)) return fail("the board does not add up", error);
        continue;
      }
      if (l == "*** SHOW DOWN ***") {
        street = Street::Showdown;
        continue;
      }
      Action a;
      a.street = street;
      if (!action(h, l, a)) return fail("not understood: \"" + l + "\"", error);
      h.actions.push_back(a);
    }
    return fail("the hand is cut short before its summary", error);
  }

  size_t line() const { return i_; }

 private:
  // Starts on the summary heading and steps to the total pot line. Returns true only after passing
  // the blank line that closes the hand.
  bool summary(Hand& h, std::string& error) {
    if (!next()) return fail("the summary is cut short", error);
    const std::string& l = lines_[i_];
    if (!startsWith(l, "Total pot ") || l.find(" | Rake ") == std::string::npos) return fail("the total pot is not readable", error);
    // "Total pot $300 Main pot $200. Side pot-1 $100. | Rake $0"
    std::istringstream words(l.substr(0, l.find(" | Rake ")));
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.size() < 3 || !amount(h, w[2], h.totalPot)) return fail("the total pot is not readable", error);
    // Pots come in groups of three words after the total, such as "Side", "pot-1", "$100.", and
    // the closing dot must go before the amount is parsed.
    for (size_t k = 3; k + 2 < w.size(); k += 3) {
      const bool named = (w[k] == "Main" && w[k + 1] == "pot") || (w[k] == "Side" && startsWith(w[k + 1], "pot-"));
      std::string value = w[k + 2];
      if (!named || value.empty() || value.back() != '.') return fail("a side pot is not readable", error);
      value.pop_back();
      int64_t v = 0;
      if (!amount(h, value, v)) return fail("a side pot is not readable", error);
      h.pots.push_back(v);
    }
    // The board and the seats' lines, up to the blank line that closes the hand.
    while (next()) {
      if (lines_[i_].empty()) {
        // Leaves the index after the blank line for the next hand. The result is ignored because
        // the text may properly end here.
        next();
        return true;
      }
      // Board and seat lines are checked only by how they start and nothing is taken from them;
      // the board and actions were read from the body above.
      if (!startsWith(lines_[i_], "Board [") && !startsWith(lines_[i_], "Seat "))
        return fail("the summary has a line it does not expect", error);
    }
    return fail("the hand is cut short in its summary", error);
  }

  // Turns one body line into an Action whose street the caller has set. It tries the lines that
  // have no "Name: " first, then looks for the player and the verb. False means not understood,
  // and the action may then be half filled, so the caller drops it.
  bool action(const Hand& h, const std::string& l, Action& a) {
    using K = Action::Kind;
    if (startsWith(l, "Uncalled bet (")) {
      const size_t close = l.find(") returned to ");
      if (close == std::string::npos) return false;
      a.kind = K::Uncalled;
      a.player = l.substr(close + 14);
      return amount(h, l.substr(14, close - 14), a.amount);
    }
    // "Name collected $90 from pot"
    for (const Seat& s : h.seats) {
      if (startsWith(l, s.name + " collected ")) {
        const std::string rest = l.substr(s.name.size() + 11);
        const size_t from = rest.find(" from ");
        if (from == std::string::npos) return false;
        a.kind = K::Collect;
        a.player = s.name;
        const std::string pot = rest.substr(from + 6);
        if (pot == "pot") {
          a.pot = -1;
        } else if (pot == "main pot") {
          a.pot = 0;
        } else if (startsWith(pot, "side pot-")) {
          // Text without a number parses as 0, which is refused here because 0 stands for the main
          // pot.
          a.pot = std::atoi(pot.c_str() + 9);
          if (a.pot <= 0) return false;
        } else {
          return false;
        }
        return amount(h, rest.substr(0, from), a.amount);
      }
    }
    // "Name: verb ..." with the longest seated name that fits.
    const Seat* who = nullptr;
    // One name plus ": " can begin another: with seats "A" and "A: B", the line "A: B: folds" fits
    // both, and only the longer leaves "folds".
    for (const Seat& s : h.seats) {
      if (startsWith(l, s.name + ": ") && (who == nullptr || s.name.size() > who->name.size())) who = &s;
    }
    if (who == nullptr) return false;
    a.player = who->name;
    std::string rest = l.substr(who->name.size() + 2);
    // Removed before the verbs are matched, since an amount must fill all of the text it is given.
    if (endsWith(rest, " and is all-in")) {
      a.allIn = true;
      rest.resize(rest.size() - 14);
    }
    if (rest == "folds") return (a.kind = K::Fold), true;
    if (rest == "checks") return (a.kind = K::Check), true;
    // Sets the kind and reads everything after the prefix as the amount, so trailing words make
    // the line fail.
    const auto word = [&](const std::string& prefix, K kind) {
      if (!startsWith(rest, prefix)) return false;
      a.kind = kind;
      return amount(h, rest.substr(prefix.size()), a.amount);
    };
    if (startsWith(rest, "posts small blind ")) return word("posts small blind ", K::SmallBlind);
    if (startsWith(rest, "posts big blind ")) return word("posts big blind ", K::BigBlind);
    if (startsWith(rest, "posts the ante ")) return word("posts the ante ", K::Ante);
    if (startsWith(rest, "calls ")) return word("calls ", K::Call);
    if (startsWith(rest, "bets ")) return word("bets ", K::Bet);
    // The first amount is the one after "raises" and the second the one after "to", the same pair
    // Write prints from amount and to.
    if (startsWith(rest, "raises ")) {
      const size_t to = rest.find(" to ");
      if (to == std::string::npos) return false;
      a.kind = K::Raise;
      return amount(h, rest.substr(7, to - 7), a.amount) && amount(h, rest.substr(to + 4), a.to);
    }
    if (startsWith(rest, "shows [")) {
      const size_t close = rest.find(']');
      if (close == std::string::npos) return false;
      // Position 6 is the opening bracket, and close - 5 characters take in the closing one, as
      // cardList wants both.
      const std::vector<std::string> c = cardList(rest.substr(6, close - 5));
      if (c.size() != 2) return false;
      a.kind = K::Show;
      a.cards = {c[0], c[1]};
      const size_t open = rest.find(" (", close);
      // The hand's description is optional; without it the cards still count as shown and the text
      // is left alone.
      if (open != std::string::npos && rest.back() == ')') a.text = rest.substr(open + 2, rest.size() - open - 3);
      return true;
    }
    return false;
  }

  // Splits "[As Kd]" into "As" and "Kd". Text without both brackets gives an empty list, which
  // callers refuse through their size checks.
  static std::vector<std::string> cardList(const std::string& text) {
    std::vector<std::string> out;
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return out;
    std::istringstream in(text.substr(1, text.size() - 2));
    for (std::string c; in >> c;) out.push_back(c);
    return out;
  }

  // "$5", "$0.02", "1500": chips; false when not an amount.
  static bool amount(const Hand& h, const std::string& text, int64_t& out) {
    std::string t = text;
    const bool dollars = !t.empty() && t[0] == '$';
    // The dollar sign must agree with the kind of game: required in cash games, refused in
    // tournaments. The tournament number therefore has to be read first.
    if (dollars != (h.tournament < 0)) return false;
    if (dollars) t = t.substr(1);
    // At most 16 digits keeps whole * 100 below 10^18, within the range of int64_t.
    if (t.empty() || t.size() > 16) return false;
    int64_t whole = 0, cents = 0;
    size_t i = 0;
    // The cast is needed because isdigit is undefined for negative char values.
    for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) != 0; ++i) whole = whole * 10 + (t[i] - '0');
    if (i == 0) return false;
    if (i < t.size()) {
      // Cents must be a dot and exactly two digits that end the text, so "$0.5" is refused, and so
      // is any fraction in a tournament.
      if (!dollars || t[i] != '.' || t.size() != i + 3 || std::isdigit(static_cast<unsigned char>(t[i + 1])) == 0 ||
          std::isdigit(static_cast<unsigned char>(t[i + 2])) == 0)
        return false;
      cents = (t[i + 1] - '0') * 10 + (t[i + 2] - '0');
    }
    if (!dollars) return (out = whole), true;
    const int64_t total = whole * 100 + cents;
    if (total % h.centsPerChip != 0) return false;
    out = total / h.centsPerChip;
    return true;
  }

  // Reads digits from p and leaves p on the first character not taken; -1 means there was no
  // digit. Stopping at 18 digits keeps the value from overflowing.
  static int64_t number(const std::string& s, size_t& p) {
    int64_t v = 0;
    const size_t start = p;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p])) != 0 && p - start < 18) v = v * 10 + (s[p++] - '0');
    return p == start ? -1 : v;
  }
  static bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }
  // Steps one line and tells whether there is one. At the end the index equals the line count, so
  // lines_ must not be read after a false result.
  bool next() {
    ++i_;
    return i_ < lines_.size();
  }
  bool atEnd() const { return i_ >= lines_.size(); }
  // Always returns false, so a caller can set the error and give up in one return statement.
  bool fail(const std::string& why, std::string& error) const {
    error = why;
    return false;
  }

  const std::vector<std::string>& lines_;
  size_t& i_;
  std::string smallText_, bigText_;
};

}  // namespace

// Stops at the first problem but keeps the hands read before it, so a result can hold both hands
// and an error. Text that is empty or all blank lines gives no hands and no error.
ReadResult Read(const std::string& text) {
  ReadResult result;
  std::vector<std::string> lines;
  {
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
      // Windows line ends leave a carriage return, which would keep a blank line from counting as
      // empty and break the checks on how a line ends.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    // A hand is whole only with the blank line after it; a text that stops
    // right after a summary line was cut.
    if (!text.empty() && text.back() != '\n') lines.push_back("\x01");
  }
  size_t i = 0;
  while (i < lines.size()) {
    if (lines[i].empty()) {
      ++i;
      continue;
    }
    if (!startsWith(lines[i], SITE)) {
      result.error = result.hands.empty() ? "not a hand history (no hand starts here)" : "a line outside any hand";
      // Set only when no hand came before the stray line, meaning the text is probably another
      // format and not a damaged history.
      result.otherFormat = result.hands.empty();
      result.errorLine = static_cast<int>(i) + 1;
      return result;
    }
    Hand h;
    std::string error;
    const size_t start = i;
    HandReader reader(lines, i);
    if (!reader.read(h, error)) {
      result.error = "hand starting at line " + std::to_string(start + 1) + ": " + error;
      // The reader may have run one past the last line, so the index is held to the last one
      // before it becomes a count from 1.
      result.errorLine = static_cast<int>(std::min(i, lines.size() - 1)) + 1;
      return result;
    }
    result.hands.push_back(std::move(h));
  }
  return result;
}

}  // namespace lumi::history
