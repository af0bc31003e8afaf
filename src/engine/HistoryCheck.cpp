/*
 * Re-plays poker hand histories from text and records a fault, with its line number, wherever the
 * lines disagree with each other or with the rules of play. CheckText splits the text and builds
 * one HandCheck per hand header; that object moves the shared line index forward through header,
 * seats, betting lines and summary, and then settles the pots. The betting lines update running
 * stacks, street amounts and the bet to match, so the lines must be read in order. TableMemory
 * carries final stacks and blind seats from one hand to the next at the same table. JudgeBestHand
 * scores the shown cards to decide who should win each pot.
 */
#include "engine/HistoryCheck.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

namespace lumi::history {
namespace {

// The rank is the character's place in the string plus 2: '2' gives 2, 'T' at place 8 gives 10 and
// 'A' gives 14. Unknown characters give -1, which callers must test for, because fiveValue uses
// ranks as array indexes.
int rankOf(char c) {
  const std::string ranks = "23456789TJQKA";
  const size_t i = ranks.find(c);
  return i == std::string::npos ? -1 : static_cast<int>(i) + 2;
}

// The numbers carry no order between suits; fiveValue compares them for equality alone.
int suitOf(char c) {
  const std::string suits = "cdhs";
  const size_t i = suits.find(c);
  return i == std::string::npos ? -1 : static_cast<int>(i);
}

// Five cards' value: category, then the ranks that decide within it.
long long fiveValue(const std::array<int, 5>& ranks, const std::array<int, 5>& suits) {
  // Indexed directly by rank, so slots 0 and 1 stay unused and each rank passed in must lie in 2
  // to 14.
  std::array<int, 15> count{};
  for (int r : ranks) ++count[static_cast<size_t>(r)];
  const bool flush = std::all_of(suits.begin(), suits.end(), [&](int s) { return s == suits[0]; });
  std::array<int, 5> sorted = ranks;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  int straightHigh = 0;
  // With five different ranks, a gap of 4 between highest and lowest leaves room for nothing but a
  // run: 9 8 7 6 5 gives 9 - 5 = 4. A pair would break that reasoning, hence the test for
  // neighbours first.
  if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
    if (sorted[0] - sorted[4] == 4) straightHigh = sorted[0];
    // Sorted, the hand is 14 5 4 3 2, so the gap test above misses it. It counts as five high,
    // which places it below a straight to the six.
    if (sorted[0] == 14 && sorted[1] == 5) straightHigh = 5;  // the wheel
  }
  // Ranks ordered by how often they appear, then by rank.
  std::vector<std::pair<int, int>> groups;
  for (int r = 14; r >= 2; --r) {
    if (count[static_cast<size_t>(r)] > 0) groups.emplace_back(count[static_cast<size_t>(r)], r);
  }
  // The sort must be stable: groups enter from ace down, and equal counts keep that order. K K 7 7
  // A becomes (2,13), (2,7), (1,14), so the higher pair is compared before the lower and the
  // kicker comes last.
  std::stable_sort(groups.begin(), groups.end(), [](auto a, auto b) { return a.first > b.first; });
  int category = 0;
  // Tested from the strongest category down, since a hand can satisfy several tests: a full house
  // also has three of a kind. Reading groups[1] relies on a second rank being present, which holds
  // when the biggest group has three cards or fewer.
  if (straightHigh && flush) category = 8;
  else if (groups[0].first == 4) category = 7;
  else if (groups[0].first == 3 && groups[1].first == 2) category = 6;
  else if (flush) category = 5;
  else if (straightHigh) category = 4;
  else if (groups[0].first == 3) category = 3;
  else if (groups[0].first == 2 && groups[1].first == 2) category = 2;
  else if (groups[0].first == 2) category = 1;
  // The value is a six-digit number in base 15: the category, then up to five ranks. Ranks stop at
  // 14, so no digit carries into the next. A pair of kings with A 7 2 gives the digits 1 13 14 7 2
  // 0, which is 1466355.
  long long value = category;
  // A straight is decided by its top card alone. Writing out the ranks would let the ace of the
  // wheel count as 14, so four zeros fill the other places instead.
  if (straightHigh) {
    value = value * 15 + straightHigh;
    for (int i = 1; i < 5; ++i) value *= 15;
    return value;
  }
  size_t n = 0;
  for (const auto& g : groups) {
    value = value * 15 + g.second;
    ++n;
  }
  // Padding brings each value to the same number of digits. Without it, a hand with few groups,
  // such as a full house, would come out smaller than a high card with five.
  for (; n < 5; ++n) value *= 15;
  return value;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

constexpr const char* HEAD = "PokerStars Hand #";

// The order matters: newRound compares these numbers to catch a street that repeats or goes back,
// and roundName uses them as indexes.
enum Round { PREFLOP = 0, FLOP, TURN, RIVER, SHOWDOWN };
const char* roundName(int r) {
  static const char* names[] = {"preflop", "the flop", "the turn", "the river", "the showdown"};
  return names[r];
}

// A player's running account. stack + total stays equal to start throughout the hand, since put
// and uncalled move the same chips between the two. Winnings wait in collected and are added to
// the stack in finish.
struct Player {
  int seat = 0;
  std::string name;
  int64_t start = 0, stack = 0;
  // Antes are left out here, because they do not count towards matching a bet; total includes
  // them.
  int64_t street = 0;  // put in on this street
  int64_t total = 0;   // put in in the whole hand
  int64_t collected = 0;
  // Stays -1 until the player posts an ante or blind; canPost then falls back on the starting
  // stack.
  int64_t afterAnte = -1;  // the stack once the antes are in
  bool folded = false, acted = false, shown = false;
  int64_t actedAt = 0;  // the bet to match once the player last acted
  // -1 means the player did not fold; otherwise the Round of the fold, checked against the
  // summary's wording.
  int foldRound = -1;
  std::vector<std::string> cards;
};

// What the next hand at a table is checked against.
struct TableMemory {
  std::map<std::string, int64_t> ends;  // each player's stack at the end
  std::map<std::string, int> seats;
  // 0 when nobody posted a big blind, in which case the next hand's blinds are not compared with
  // this one.
  int bigBlindSeat = 0;
  int smallBlindSeat = 0;  // where the small blind was due (0 when not known)
};

// One hand, re-played line by line.
class HandCheck {
 public:
  // Lines, index, results and table memories are held by reference. Moving i_ therefore moves the
  // caller's own index, and the object must not outlive those four.
  HandCheck(const std::vector<std::string>& lines, size_t& i, FileCheck& out, std::map<std::string, TableMemory>& tables)
      : L_(lines), i_(i), out_(out), tables_(tables) {}

  // Each stage runs only if the one before it could be read. A hand that stops early still counts
  // in hands, and it is clean only if the fault list did not grow.
  void run() {
    const size_t faultsBefore = out_.faults.size();
    if (readHead() && readSeats()) {
      if (body()) summary();
    }
    // Skip to the blank line that ends the hand.
    while (i_ < L_.size() && !L_[i_].empty() && !(i_ > first_ && startsWith(L_[i_], HEAD))) ++i_;
    // whole_ is set at the end of summary, so a hand cut short neither has its pots judged nor
    // changes what the next hand at the table is compared with.
    if (whole_) finish();
    ++out_.hands;
    if (out_.faults.size() == faultsBefore) ++out_.cleanHands;
  }

 private:
  // --- reading -------------------------------------------------------------

  void fault(const char* kind, const std::string& text, size_t line) {
    // Indexes count from 0 and reported lines from 1. Faults found before the header's number is
    // read carry the number -1.
    out_.faults.push_back({number_, static_cast<int>(line) + 1, kind, text});
    ++out_.byKind[kind];
  }
  // The index can stand one past the last line when the text ends inside a hand, so it is held to
  // the last line.
  void fault(const char* kind, const std::string& text) { fault(kind, text, std::min(i_, L_.size() - 1)); }

  // Besides parsing, this feeds the smallest chip unit of the hand: amounts of 50 and then 75
  // leave 25. The payout check in finish uses it as the odd chip. Zero is skipped because it says
  // nothing about chip size.
  bool amount(const std::string& text, int64_t& v) {
    if (!readAmount(text, v)) return false;
    if (v > 0) unit_ = unit_ == 0 ? v : std::gcd(unit_, v);
    return true;
  }
  // Cash amounts become cents and tournament amounts stay whole chips: "$2.50" gives 250, "$3"
  // gives 300, and a tournament's "1500" gives 1500. On failure v keeps its old value.
  bool readAmount(const std::string& text, int64_t& v) const {
    std::string t = text;
    const bool dollars = !t.empty() && t[0] == '$';
    // A dollar sign must be present in a cash game and absent in a tournament, so cash_ has to be
    // set before the first amount is read.
    if (dollars != cash_) return false;
    if (dollars) t.erase(0, 1);
    // Fifteen characters at most keep whole * 100 + cents well inside 64 bits.
    if (t.empty() || t.size() > 15) return false;
    size_t k = 0;
    int64_t whole = 0;
    for (; k < t.size() && std::isdigit(static_cast<unsigned char>(t[k])) != 0; ++k) whole = whole * 10 + (t[k] - '0');
    if (k == 0) return false;
    // The comma expression assigns v only when the digits reach the end of the text, so "15x" is
    // refused.
    if (!dollars) return k == t.size() && ((v = whole), true);
    int64_t cents = 0;
    if (k < t.size()) {
      // Cents must be a point and exactly two digits; "$1.5" and "$1.505" are both refused.
      if (t.size() != k + 3 || t[k] != '.' || !std::isdigit(static_cast<unsigned char>(t[k + 1])) ||
          !std::isdigit(static_cast<unsigned char>(t[k + 2])))
        return false;
      cents = (t[k + 1] - '0') * 10 + (t[k + 2] - '0');
    }
    v = whole * 100 + cents;
    return true;
  }
  // The reverse of readAmount, for fault texts. Whole dollars lose their cents, and cents below
  // ten need the extra zero: 205 becomes "$2.05".
  std::string money(int64_t v) const {
    if (!cash_) return std::to_string(v);
    std::string s = "$" + std::to_string(v / 100);
    if (v % 100 != 0) s += (v % 100 < 10 ? ".0" : ".") + std::to_string(v % 100);
    return s;
  }
  // A malformed list comes back empty, so callers detect it by the number of cards. The cards
  // themselves are not validated here; freshCard does that.
  static std::vector<std::string> cardList(const std::string& text) {
    std::vector<std::string> out;
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return out;
    std::istringstream in(text.substr(1, text.size() - 2));
    for (std::string c; in >> c;) out.push_back(c);
    return out;
  }
  // Hands over the current line without moving on; callers advance i_ themselves. It fails at the
  // end of the text, at a blank line and at the next hand's header, so a missing blank line cannot
  // make one hand swallow another.
  bool line(std::string& l) {
    if (i_ >= L_.size() || L_[i_].empty() || (i_ > first_ && startsWith(L_[i_], HEAD))) return false;
    l = L_[i_];
    return true;
  }

  bool readHead() {
    first_ = i_;
    const std::string& h = L_[i_];
    size_t p = std::string(HEAD).size();
    int64_t n = 0;
    // No more than 18 digits are read, which keeps the number inside 64 bits. A longer one then
    // fails the test for ": " that follows.
    const size_t digits = p;
    while (p < h.size() && std::isdigit(static_cast<unsigned char>(h[p])) != 0 && p - digits < 18) n = n * 10 + (h[p++] - '0');
    if (p == digits || h.compare(p, 2, ": ") != 0) return fault(fault::UNREADABLE, "the hand's number is not readable"), false;
    number_ = n;
    // Each search starts where the previous one ended and passes npos along, so testing close
    // alone covers the whole chain.
    const size_t game = h.find("Hold'em No Limit");
    const size_t open = game == std::string::npos ? game : h.find(" (", game);
    const size_t slash = open == std::string::npos ? open : h.find('/', open);
    const size_t close = slash == std::string::npos ? slash : h.find(')', slash);
    if (close == std::string::npos || !endsWith(h, " UTC")) return fault(fault::UNREADABLE, "the header is not readable"), false;
    tournament_ = h.find(": Tournament #") != std::string::npos;
    // The id is the text between the 14 characters of the marker and the first comma.
    if (tournament_) tournamentId_ = h.substr(h.find(": Tournament #") + 14, h.find(',') - h.find(": Tournament #") - 14);
    std::string big = h.substr(slash + 1, close - slash - 1);
    if (endsWith(big, " USD")) big.resize(big.size() - 4);
    // This must come before the blinds are read, since amount checks the dollar sign against it.
    cash_ = !tournament_;
    if (!amount(h.substr(open + 2, slash - open - 2), smallBlind_) || !amount(big, bigBlind_))
      return fault(fault::UNREADABLE, "the blinds are not readable"), false;
    ++i_;
    std::string t;
    if (!line(t)) return fault(fault::UNREADABLE, "the hand ends after its header"), false;
    // Searching from the end lets a table name contain quotes. A result below 7 means that the
    // only quote found is the opening one at place 6.
    const size_t q2 = t.rfind('\'');
    const size_t seat = t.find("' ", 6);
    const size_t hash = t.rfind(" Seat #");
    if (!startsWith(t, "Table '") || q2 < 7 || hash == std::string::npos || seat == std::string::npos || !endsWith(t, " is the button"))
      return fault(fault::UNREADABLE, "the table line is not readable"), false;
    table_ = t.substr(7, q2 - 7);
    // A replayed hand is checked by itself: it is not compared with the last hand at the table and
    // leaves no memory behind.
    replay_ = endsWith(table_, " (replay)");
    button_ = std::atoi(t.c_str() + hash + 7);
    ++i_;
    return true;
  }

  // Reads seat lines until one has another shape. The seats are then sorted, and players_ keeps
  // its size from there on, so the Player pointers handed out by later methods remain valid.
  bool readSeats() {
    std::string l;
    while (line(l) && startsWith(l, "Seat ") && endsWith(l, " in chips)")) {
      Player p;
      p.seat = std::atoi(l.c_str() + 5);
      const size_t colon = l.find(": ");
      // The last " (" is taken, so a name may contain brackets. The 12 characters subtracted below
      // are that opening plus " in chips)".
      const size_t open = l.rfind(" (");
      if (p.seat < 1 || p.seat > 10 || colon == std::string::npos || open <= colon)
        return fault(fault::UNREADABLE, "a seat line is not readable"), false;
      p.name = l.substr(colon + 2, open - colon - 2);
      if (!amount(l.substr(open + 2, l.size() - open - 12), p.start))
        return fault(fault::UNREADABLE, "a seat's stack is not readable"), false;
      p.stack = p.start;
      for (const Player& q : players_) {
        // Names are keys in the payment and memory maps, and seats decide whose turn it is, so
        // either one appearing twice would make the rest of the hand ambiguous.
        if (q.seat == p.seat || q.name == p.name) return fault(fault::UNREADABLE, "seat " + std::to_string(p.seat) + " or its name is taken twice"), false;
      }
      seatLine_[p.name] = i_;
      players_.push_back(p);
      ++i_;
    }
    if (players_.empty()) return fault(fault::UNREADABLE, "the hand has no seats"), false;
    std::sort(players_.begin(), players_.end(), [](const Player& a, const Player& b) { return a.seat < b.seat; });
    return true;
  }

  Player* byName(const std::string& name) {
    for (Player& p : players_) {
      if (p.name == name) return &p;
    }
    return nullptr;
  }
  // The seated name a line starts with, followed by sep (the longest that fits).
  Player* speaker(const std::string& l, const std::string& sep) {
    Player* who = nullptr;
    for (Player& p : players_) {
      if (startsWith(l, p.name + sep) && (who == nullptr || p.name.size() > who->name.size())) who = &p;
    }
    return who;
  }
  // This test has an effect: a valid card is entered in seen_, and asking again for the same card
  // returns false. Call it once for each card that comes out. A malformed card is not entered.
  bool freshCard(const std::string& c) {
    return c.size() == 2 && rankOf(c[0]) >= 0 && suitOf(c[1]) >= 0 && seen_.insert(c).second;
  }

  // --- turns -----------------------------------------------------------------

  int live() const {
    int n = 0;
    for (const Player& p : players_) n += p.folded ? 0 : 1;
    return n;
  }
  // Decides who still owes an action, and with it turn order and the end of a street. Posting a
  // blind does not set acted, so the big blind keeps its option when everyone just calls.
  bool needsAction(const Player& p) const {
    if (p.folded || p.stack == 0 || live() < 2) return false;
    if (p.acted && p.street >= level_) return false;
    // Alone with chips: only what the others put in is left to match.
    bool otherCanAct = false;
    int64_t othersIn = 0;
    for (const Player& q : players_) {
      if (&q == &p || q.folded) continue;
      otherCanAct = otherCanAct || q.stack > 0;
      // With everyone else all-in, the amount to match is what they really put in, not level_. If
      // the small blind is all-in for 30 against a big blind of 100, nothing is owed. If the big
      // blind is all-in for 60 and the small blind has 50 in, the small blind must still act.
      othersIn = std::max(othersIn, q.street);
    }
    return otherCanAct || p.street < othersIn;
  }
  bool closed() const {
    return std::none_of(players_.begin(), players_.end(), [&](const Player& p) { return needsAction(p); });
  }
  // The first player from seat `from` on (round the table) who must act.
  const Player* due() const {
    // Seats run from 1 to 10 and wrap round: starting at 9, the order is 9, 10, 1, 2 and so on.
    // Empty seats match no player and are passed over.
    for (int k = 0; k < 10; ++k) {
      const int seat = (from_ - 1 + k) % 10 + 1;
      for (const Player& p : players_) {
        if (p.seat == seat && needsAction(p)) return &p;
      }
    }
    return nullptr;
  }
  // Several kinds of line can end a street, so the first one checks and the flag silences the rest
  // until newRound. The check has to run before uncalled takes chips back, or the bettor could
  // seem to owe a call.
  void closeRound() {
    if (roundChecked_) return;
    roundChecked_ = true;
    if (closed()) return;
    const Player* d = due();
    fault(fault::STREET_CUT, std::string(roundName(round_)) + " ends before " + (d ? d->name : std::string("everyone")) + " acted");
  }
  // The old street is judged first, while its amounts still stand. actedAt needs no reset, because
  // act ignores it for a player whose acted flag is false.
  void newRound(int r) {
    closeRound();
    if (r <= round_) fault(fault::UNREADABLE, std::string(roundName(r)) + " comes again or out of order");
    round_ = r;
    roundChecked_ = false;
    level_ = 0;
    fullRaise_ = bigBlind_;
    for (Player& p : players_) {
      p.street = 0;
      p.acted = false;
    }
    from_ = button_ % 10 + 1;
  }

  // The next listed seat after `seat`, round the table.
  int after(int seat) const {
    // Going up to k = 10 comes back to the starting seat itself, so a lone player is his own
    // successor. 0 is returned only when no listed seat matches.
    for (int k = 1; k <= 10; ++k) {
      const int s = (seat - 1 + k) % 10 + 1;
      for (const Player& p : players_) {
        if (p.seat == s) return s;
      }
    }
    return 0;
  }
  const Player* atSeat(int seat) const {
    for (const Player& p : players_) {
      if (p.seat == seat) return &p;
    }
    return nullptr;
  }
  // Looks at the chips held before any blind was taken, because this is asked after the posts have
  // been read. A player whose ante took the whole stack cannot owe a blind.
  bool canPost(int seat) const {
    const Player* p = atSeat(seat);
    return p != nullptr && (p->afterAnte < 0 ? p->start : p->afterAnte) > 0;
  }

  // Who posts the blinds: in the hand itself, and against the last hand at
  // the table when only busted players have left it since (dead button: the
  // big blind moves on one seat, the small blind and the button follow onto
  // the seats it and the small blind left, even when those are empty).
  void checkBlinds() {
    // Called at the first line that is not a post, or at the summary when nothing else follows the
    // posts.
    if (blindsChecked_) return;
    blindsChecked_ = true;
    const size_t at = std::min(i_, L_.size() - 1);
    const int n = static_cast<int>(players_.size());
    if (n < 2) {
      fault(fault::BLIND_SEAT, "a hand is dealt to one player", at);
      return;
    }
    const auto name = [&](int seat) { const Player* p = atSeat(seat); return p ? p->name : "seat " + std::to_string(seat); };
    int sbDue = 0, bbDue = 0;
    bool bbOptional = false;  // the seat after the button may be the big blind, all in on its ante
    // With two players the button itself posts the small blind and the other player the big blind.
    if (n == 2) {
      if (atSeat(button_) == nullptr) fault(fault::BLIND_SEAT, "heads-up, the button is on an empty seat", at);
      sbDue = button_;
      bbDue = after(button_);
    } else {
      // With seats 2, 5 and 8 and the button on 2, a posted small blind is due from 5 and the big
      // blind from 8. If no small blind is posted, the big blind is expected from seat 5, or from
      // 8 when 5 has no chips left after the ante.
      const int first = after(button_);
      if (sb_ != 0) {
        sbDue = first;
        bbDue = after(first);
      } else {
        bbDue = canPost(first) ? first : after(first);
        bbOptional = !canPost(first);
      }
    }
    if (sb_ != 0 && sb_ != sbDue) fault(fault::BLIND_SEAT, name(sb_) + " posts the small blind where " + name(sbDue) + " is due", sbLine_);
    if (bb_ != 0 && bb_ != bbDue) fault(fault::BLIND_SEAT, name(bb_) + " posts the big blind where " + name(bbDue) + " is due", bbLine_);
    if (bb_ == 0 && canPost(bbDue) && !bbOptional) fault(fault::BLIND_SEAT, "nobody posts the big blind (" + name(bbDue) + " is due)", at);

    // Once the betting begins a call costs the whole big blind, however much
    // of it was posted.
    level_ = std::max(level_, bigBlind_);
    // A starting value, set before the early returns below so that finish has something to store
    // even when the last hand cannot be used.
    sbPosition_ = sb_;
    const auto memory = tables_.find(tableKey());
    if (replay_ || memory == tables_.end() || memory->second.bigBlindSeat == 0) return;
    const TableMemory& m = memory->second;
    for (const Player& p : players_) {
      const auto s = m.seats.find(p.name);
      if (s == m.seats.end() || s->second != p.seat) return;  // someone sat down: a new order
    }
    // The seat due the big blind keeps it when its ante put it all in.
    const int due = after(m.bigBlindSeat);
    if (bb_ != due && (canPost(due) || bb_ != 0))
      fault(fault::BLIND_SEAT, "the big blind goes to " + name(bb_ == 0 ? due : bb_) + " where " + name(due) + " is due after seat " + std::to_string(m.bigBlindSeat), bb_ ? bbLine_ : at);
    // Heads-up hands are left out, because there the button and the small blind share a seat.
    if (n >= 3) {
      // The position moves on even if its player is gone. After blinds on 3 and 5, this hand has
      // its small blind position at 5 and expects the button on 3. If seat 5 is now empty, storing
      // 5 still lets the next hand expect the button there.
      sbPosition_ = m.bigBlindSeat;
      if (atSeat(m.bigBlindSeat) == nullptr && sb_ != 0)
        fault(fault::BLIND_SEAT, name(sb_) + " posts a small blind that is dead (seat " + std::to_string(m.bigBlindSeat) + " left)", sbLine_);
      if (atSeat(m.bigBlindSeat) != nullptr && canPost(m.bigBlindSeat) && sb_ != m.bigBlindSeat)
        fault(fault::BLIND_SEAT, "the small blind is due from " + name(m.bigBlindSeat) + ", the last big blind", sb_ ? sbLine_ : at);
      // The fault points at first_ + 1, the table line, because that is where the button is named.
      if (m.smallBlindSeat != 0 && button_ != m.smallBlindSeat)
        fault(fault::BLIND_SEAT, "the button is on seat " + std::to_string(button_) + " where seat " + std::to_string(m.smallBlindSeat) + " is due", first_ + 1);
    }
  }
  // The tournament id keeps equal table names in different tournaments apart, and the "T" prefix
  // separates them from cash tables.
  std::string tableKey() const { return (tournament_ ? "T" + tournamentId_ + " " : std::string()) + table_; }

  // --- the body ------------------------------------------------------------

  bool body() {
    std::string l;
    fullRaise_ = bigBlind_;
    from_ = button_ % 10 + 1;
    bool posting = true;
    for (; line(l); ++i_) {
      if (l == "*** SUMMARY ***") {
        // Covers a hand in which the summary directly follows the posts, so that the blinds are
        // still checked.
        if (posting) checkBlinds();
        closeRound();
        ++i_;
        return true;
      }
      const bool post = l.find(": posts ") != std::string::npos;
      if (posting && !post) {
        posting = false;
        checkBlinds();
        // Preflop, the seat after the big blind acts first.
        from_ = (bb_ ? bb_ : sb_ ? sb_ : button_) % 10 + 1;
      }
      if (!posting && post) fault(fault::OUT_OF_TURN, "a blind or ante is posted after the cards are dealt");
      if (l == "*** HOLE CARDS ***") continue;
      if (startsWith(l, "Dealt to ")) {
        const size_t open = l.rfind(" [");
        // Without an opening bracket the list stays empty, and the size test below leaves before
        // open is used to cut out the name.
        const std::vector<std::string> c = open == std::string::npos ? std::vector<std::string>{} : cardList(l.substr(open + 1));
        if (c.size() != 2) {
          fault(fault::UNREADABLE, "the hole cards are not readable");
          continue;
        }
        hero_ = l.substr(9, open - 9);
        heroCards_ = c;
        // Entering the hole cards in seen_ makes the same card a fault if it later appears on the
        // board or in another player's hand.
        for (const std::string& x : c) {
          if (!freshCard(x)) fault(fault::CARD, "the hole card " + x + " is not a card or comes twice");
        }
        continue;
      }
      if (startsWith(l, "*** FLOP *** ") || startsWith(l, "*** TURN *** ") || startsWith(l, "*** RIVER *** ")) {
        // Character 4 is the first letter after "*** ", which tells the three streets apart.
        const int r = l[4] == 'F' ? FLOP : l[4] == 'T' ? TURN : RIVER;
        newRound(r);
        const size_t cut = l.find(" *** ") + 5;
        const std::string rest = l.substr(cut);
        std::vector<std::string> shown, added;
        if (r == FLOP) {
          added = cardList(rest);
          if (added.size() != 3) fault(fault::UNREADABLE, "the flop is not three cards");
        } else {
          // Later streets repeat the board and then add a card, as in "[Ah Kd 2c] [7s]". The last
          // " [" separates the two parts, and the first must equal the board so far.
          const size_t last = rest.rfind(" [");
          shown = cardList(rest.substr(0, last == std::string::npos ? 0 : last));
          added = last == std::string::npos ? std::vector<std::string>{} : cardList(rest.substr(last + 1));
          if (shown != board_ || added.size() != 1) fault(fault::CARD, std::string(roundName(r)) + " does not follow the board so far");
        }
        for (const std::string& x : added) {
          if (!freshCard(x)) fault(fault::CARD, "the board card " + x + " is not a card or comes twice");
          // The card joins the board even after a fault, so the following streets are compared
          // with what the text itself showed.
          board_.push_back(x);
        }
        continue;
      }
      if (l == "*** SHOW DOWN ***") {
        closeRound();
        // Set directly and not through newRound, which would clear the street amounts and open
        // another betting round.
        round_ = SHOWDOWN;
        continue;
      }
      if (startsWith(l, "Uncalled bet (")) {
        closeRound();
        uncalled(l);
        continue;
      }
      if (Player* p = speaker(l, " collected "); p != nullptr) {
        closeRound();
        collect(*p, l.substr(p->name.size() + 11));
        continue;
      }
      Player* p = speaker(l, ": ");
      if (p == nullptr) {
        fault(fault::UNREADABLE, "not understood: \"" + l + "\"");
        continue;
      }
      act(*p, l.substr(p->name.size() + 2));
    }
    fault(fault::UNREADABLE, "the hand is cut short before its summary");
    return false;
  }

  // Moves chips from the stack into the hand; onStreet is false for antes. Chips beyond the stack
  // are cut down after the fault, which keeps later sums consistent. The all-in wording must agree
  // with the stack reaching exactly zero.
  void put(Player& p, int64_t chips, bool allIn, bool onStreet) {
    if (chips > p.stack) {
      fault(fault::AMOUNT, p.name + " puts in " + money(chips) + " with only " + money(p.stack));
      chips = p.stack;
    }
    p.stack -= chips;
    p.total += chips;
    if (onStreet) p.street += chips;
    if (allIn != (p.stack == 0 && chips > 0))
      fault(fault::AMOUNT, p.name + (allIn ? " is called all-in with " + money(p.stack) + " behind" : " goes all-in without saying so"));
  }

  // Handles every "name: action" line. The all-in ending is cut off first, so that the amount is
  // the last thing left in the text.
  void act(Player& p, std::string rest) {
    bool allIn = false;
    if (endsWith(rest, " and is all-in")) {
      allIn = true;
      rest.resize(rest.size() - 14);
    }
    int64_t v = 0, to = 0;
    const auto amountAfter = [&](const std::string& prefix) {
      if (!amount(rest.substr(prefix.size()), v)) {
        fault(fault::UNREADABLE, "the amount of \"" + rest + "\" is not readable");
        return false;
      }
      return true;
    };
    if (startsWith(rest, "posts the ante ")) {
      if (!amountAfter("posts the ante ")) return;
      // The first ante sets the size for the others, unless it took that player's whole stack: it
      // may then be short, and -1 switches the comparison off for this hand. With an ante of 10, a
      // later player holding 4 correctly posts 4.
      if (ante_ == 0) ante_ = v < p.stack ? v : -1;
      if (ante_ > 0 && v != std::min(ante_, p.stack)) fault(fault::AMOUNT, p.name + " posts an ante of " + money(v) + " where the others post " + money(ante_));
      put(p, v, allIn, false);
      p.afterAnte = p.stack;
      return;
    }
    if (startsWith(rest, "posts small blind ") || startsWith(rest, "posts big blind ")) {
      const bool small = rest[6] == 's';
      if (!amountAfter(small ? "posts small blind " : "posts big blind ")) return;
      const int64_t blind = small ? smallBlind_ : bigBlind_;
      if (v != std::min(blind, p.stack)) fault(fault::AMOUNT, p.name + " posts " + money(v) + " for a " + (small ? "small" : "big") + " blind of " + money(blind));
      if ((small ? sb_ : bb_) != 0) fault(fault::BLIND_SEAT, std::string("a second ") + (small ? "small" : "big") + " blind is posted");
      (small ? sb_ : bb_) = p.seat;
      (small ? sbLine_ : bbLine_) = i_;
      // This has to come before put, so that a player whose blind takes the last chip still counts
      // as having been able to post.
      if (p.afterAnte < 0) p.afterAnte = p.stack;
      put(p, v, allIn, true);
      // A big blind posted short still sets the full price: all-in for 60 of 100 leaves 100 to
      // call.
      level_ = std::max(level_, small ? p.street : std::max(p.street, bigBlind_));
      return;
    }
    if (startsWith(rest, "shows [")) {
      closeRound();
      const size_t close = rest.find(']');
      const std::vector<std::string> c = close == std::string::npos ? std::vector<std::string>{} : cardList(rest.substr(6, close - 5));
      if (c.size() != 2) return fault(fault::UNREADABLE, "the shown cards are not readable");
      if (p.folded) fault(fault::WINNER, p.name + " shows after folding");
      for (const std::string& x : c) {
        // The hero's cards are already in seen_ from the deal, so they are matched against
        // heroCards_; freshCard would report them as duplicates.
        const bool own = p.name == hero_ && std::find(heroCards_.begin(), heroCards_.end(), x) != heroCards_.end();
        if (p.name == hero_ && !own) fault(fault::CARD, p.name + " shows " + x + ", not a card dealt to her");
        if (!own && !freshCard(x)) fault(fault::CARD, p.name + " shows " + x + ", which is not a card or is already out");
      }
      p.shown = true;
      p.cards = c;
      return;
    }
    // Fold, check, call, bet or raise: whose turn it is, then the amount.
    if (p.folded || p.stack == 0) {
      fault(fault::OUT_OF_TURN, p.name + (p.folded ? " acts after folding" : " acts while all-in"));
    } else if (!closed()) {
      const Player* d = due();
      if (d != &p) fault(fault::OUT_OF_TURN, p.name + " acts where it is " + (d ? d->name : std::string("nobody")) + "'s turn");
    } else {
      fault(fault::OUT_OF_TURN, p.name + " acts after the betting on " + roundName(round_) + " closed");
    }
    // The turn moves on from the player who acted, even when it was not his turn, so the next line
    // is judged from the hand as written.
    from_ = p.seat % 10 + 1;
    // Both old values are kept before being overwritten, for the reopening test below. With a full
    // raise of 100, a player who acted at 200 may not raise after an all-in to 250 (50 more), but
    // may after a second one to 300 (100 more).
    const bool actedBefore = p.acted;
    const int64_t actedLevel = p.actedAt;
    p.acted = true;
    p.actedAt = level_;
    if (rest == "folds") {
      p.folded = true;
      p.foldRound = round_;
      return;
    }
    if (rest == "checks") {
      if (p.street != level_) fault(fault::AMOUNT, p.name + " checks facing a bet of " + money(level_ - p.street));
      return;
    }
    if (startsWith(rest, "calls ")) {
      if (!amountAfter("calls ")) return;
      // A call is limited by the stack: facing 100 with 40 already in and 30 behind, the right
      // call is 30, not 60.
      const int64_t owed = std::min(level_ - p.street, p.stack);
      if (owed <= 0) fault(fault::AMOUNT, p.name + " calls with nothing to call");
      else if (v != owed) fault(fault::AMOUNT, p.name + " calls " + money(v) + " where the call is " + money(owed));
      put(p, v, allIn, true);
      return;
    }
    const bool bet = startsWith(rest, "bets ");
    if (bet || startsWith(rest, "raises ")) {
      if (bet) {
        if (!amountAfter("bets ")) return;
        to = v;
        if (level_ != 0) fault(fault::AMOUNT, p.name + " bets into a bet");
        if (v < std::min(bigBlind_, p.stack)) fault(fault::AMOUNT, p.name + " bets less than the big blind");
      } else {
        // The text gives both the increase and the new total: over a bet of 200, a raise to 500
        // must read "raises 300 to 500".
        const size_t t = rest.find(" to ");
        if (t == std::string::npos || !amount(rest.substr(7, t - 7), v) || !amount(rest.substr(t + 4), to))
          return fault(fault::UNREADABLE, "the raise \"" + rest + "\" is not readable");
        if (to <= level_) fault(fault::AMOUNT, p.name + " raises to " + money(to) + ", not above the bet of " + money(level_));
        if (v != to - level_) fault(fault::AMOUNT, p.name + " raises by " + money(v) + " to " + money(to) + ": the numbers disagree");
      }
      const bool othersCanAnswer = std::any_of(players_.begin(), players_.end(),
                                               [&](const Player& q) { return &q != &p && !q.folded && q.stack > 0; });
      if (!othersCanAnswer) fault(fault::UNANSWERABLE, p.name + (bet ? " bets" : " raises") + " where nobody left can answer");
      // Short all-ins do not reopen the betting to a player who has acted,
      // unless together they come to a full raise.
      if (actedBefore && level_ - actedLevel < fullRaise_)
        fault(fault::AMOUNT, p.name + " raises though only short all-ins came since he acted");
      // to is the player's total for the street, so only the difference is paid: with 50 already
      // in, a raise to 300 costs 250.
      put(p, to - p.street, allIn, true);
      // Measured before level_ moves. A short all-in leaves fullRaise_ as it was, so the next
      // raiser still has to meet the last full increase; a larger raise sets a new minimum.
      const int64_t increment = to - level_;
      if (increment < fullRaise_ && p.stack != 0) fault(fault::AMOUNT, p.name + " raises by less than a full raise without going all-in");
      if (increment >= fullRaise_) fullRaise_ = increment;
      // Taking the larger value stops a faulty raise to a lower total from reducing what the
      // others must match.
      level_ = std::max(level_, to);
      p.actedAt = level_;
      return;
    }
    fault(fault::UNREADABLE, "not understood: \"" + p.name + ": " + rest + "\"");
  }

  void uncalled(const std::string& l) {
    const size_t close = l.find(") returned to ");
    int64_t v = 0;
    // The 14 characters skipped are ") returned to "; the rest of the line must be exactly a
    // seated name.
    Player* p = close == std::string::npos ? nullptr : byName(l.substr(close + 14));
    if (p == nullptr || !amount(l.substr(14, close - 14), v)) return fault(fault::UNREADABLE, "the uncalled bet is not readable");
    // Only the part of this street's bet that nobody matched comes back;
    // chips nobody can match from earlier (an ante) stay in a pot of their own.
    int64_t others = 0;
    for (const Player& q : players_) {
      if (&q != p) others = std::max(others, q.street);
    }
    // With 300 in on the street and 120 as the most anyone else put in, 180 must come back.
    if (v <= 0 || v != p->street - others)
      fault(fault::POT, money(v) + " returned to " + p->name + " is not the unmatched part of the bet (" + money(std::max<int64_t>(0, p->street - others)) + ")");
    v = std::min(v, p->total);
    // Taking the chips out of total as well keeps the returned part out of the pots that finish
    // builds.
    p->stack += v;
    p->street -= v;
    p->total -= v;
  }

  void collect(Player& p, const std::string& rest) {
    const size_t from = rest.find(" from ");
    int64_t v = 0;
    if (from == std::string::npos || !amount(rest.substr(0, from), v)) return fault(fault::UNREADABLE, "the collected amount is not readable");
    const std::string pot = rest.substr(from + 6);
    // "pot" and "main pot" both end up as index 0 and "side pot-1" as index 1, the same numbering
    // finish gives its layers. A player may collect from several pots, or more than once from one,
    // so the amounts add up.
    int index = -1;
    if (pot == "main pot") {
      index = 0;
    } else if (startsWith(pot, "side pot-")) {
      index = std::atoi(pot.c_str() + 9);
      if (index <= 0) return fault(fault::UNREADABLE, "the side pot is not readable");
    } else if (pot != "pot") {
      return fault(fault::UNREADABLE, "the pot is not readable");
    }
    if (v <= 0) fault(fault::POT, p.name + " collects nothing");
    p.collected += v;
    paid_[index < 0 ? 0 : index][p.name] += v;
    collectedTotal_ += v;
    collectLine_[p.name] = i_;
  }

  // --- the summary ---------------------------------------------------------

  void summary() {
    std::string l;
    if (!line(l) || !startsWith(l, "Total pot ") || l.find(" | Rake ") == std::string::npos) {
      fault(fault::UNREADABLE, "the total pot is not readable");
      return;
    }
    totalLine_ = i_;
    // After "Total pot X" the pots come as groups of three words, such as "Main pot 200." and
    // "Side pot-1 330.", so the amounts sit at words 5, 8 and so on, each ending in a full stop.
    std::istringstream words(l.substr(0, l.find(" | Rake ")));
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.size() < 3 || !amount(w[2], totalPot_)) return fault(fault::UNREADABLE, "the total pot is not readable");
    for (size_t k = 3; k + 2 < w.size(); k += 3) {
      std::string value = w[k + 2];
      int64_t v = 0;
      if (value.empty() || value.back() != '.' || !amount(value.substr(0, value.size() - 1), v))
        return fault(fault::UNREADABLE, "a side pot is not readable");
      summaryPots_.push_back(v);
    }
    std::set<std::string> listed;
    for (++i_; line(l); ++i_) {
      if (startsWith(l, "Board [")) {
        if (cardList(l.substr(6)) != board_) fault(fault::SUMMARY, "the summary's board is not the board dealt");
        continue;
      }
      if (!startsWith(l, "Seat ")) {
        fault(fault::UNREADABLE, "the summary has a line it does not expect");
        continue;
      }
      const int seat = std::atoi(l.c_str() + 5);
      const size_t colon = l.find(": ");
      // The empty separator makes speaker match a name at the very start, choosing the longest,
      // because the labels that follow it vary.
      Player* p = colon == std::string::npos ? nullptr : speaker(l.substr(colon + 2), "");
      if (p == nullptr || p->seat != seat || !listed.insert(p->name).second) {
        fault(fault::SUMMARY, "the summary's seat line names nobody in that seat");
        continue;
      }
      seatSummary(*p, l.substr(colon + 2 + p->name.size()));
    }
    for (const Player& p : players_) {
      if (listed.count(p.name) == 0) fault(fault::SUMMARY, "the summary leaves out " + p.name);
    }
    // A blank line must follow the last seat line. If the text ends there or another header comes,
    // the hand counts as cut short and finish does not run.
    whole_ = i_ < L_.size() && L_[i_].empty();
    if (!whole_) fault(fault::UNREADABLE, "the hand is cut short in its summary");
  }

  // Compares one player's summary line with what the re-played hand recorded. Each label is
  // removed from the front of the text as it is checked, so the three calls must keep the order
  // button, small blind, big blind.
  void seatSummary(const Player& p, std::string rest) {
    const auto label = [&](const std::string& tag, bool want, const std::string& what) {
      const bool has = startsWith(rest, tag);
      if (has) rest.erase(0, tag.size());
      if (has != want) fault(fault::SUMMARY, p.name + (want ? " is not marked as " : " is marked as ") + what);
    };
    label(" (button)", p.seat == button_, "the button");
    label(" (small blind)", p.seat == sb_, "the small blind");
    label(" (big blind)", p.seat == bb_, "the big blind");
    // -1 means the line names no amount and -2 that the amount could not be read. A line without
    // an amount counts as 0 and is right only if the player collected nothing.
    int64_t won = -1;
    const auto wonAmount = [&](size_t open) {
      const size_t close = rest.find(')', open);
      if (close == std::string::npos || !amount(rest.substr(open + 1, close - open - 1), won)) won = -2;
    };
    if (rest == " folded before Flop") {
      if (p.foldRound != PREFLOP) fault(fault::SUMMARY, p.name + " did not fold before the flop");
    } else if (startsWith(rest, " folded on the ")) {
      const std::string r = rest.substr(15);
      // -2 matches no foldRound, not even the -1 of a player who stayed in, so an unknown street
      // name is reported.
      const int want = r == "Flop" ? FLOP : r == "Turn" ? TURN : r == "River" ? RIVER : -2;
      if (p.foldRound != want) fault(fault::SUMMARY, p.name + " did not fold on the " + r);
    } else if (startsWith(rest, " showed [")) {
      const size_t close = rest.find(']');
      if (!p.shown || close == std::string::npos || cardList(rest.substr(8, close - 7)) != p.cards)
        fault(fault::SUMMARY, p.name + " did not show those cards");
      const size_t w = rest.find(" and won (");
      if (w != std::string::npos) wonAmount(w + 9);
      else if (rest.find(" and lost with ") == std::string::npos) fault(fault::UNREADABLE, "a showdown line is not readable");
    } else if (startsWith(rest, " collected (")) {
      wonAmount(11);
    } else if (!rest.empty()) {
      fault(fault::UNREADABLE, "the summary's line for " + p.name + " is not readable");
    }
    if (p.foldRound >= 0 && !startsWith(rest, " folded")) fault(fault::SUMMARY, p.name + " folded, which the summary does not say");
    if (won == -2) fault(fault::UNREADABLE, "the summary's amount for " + p.name + " is not readable");
    else if (std::max<int64_t>(won, 0) != p.collected)
      fault(fault::SUMMARY, "the summary gives " + p.name + " " + money(std::max<int64_t>(won, 0)) + " where the hand's lines pay " + money(p.collected));
  }

  // --- the pots and the end --------------------------------------------------

  void finish() {
    const size_t at = totalLine_;
    // One layer per all-in level of the players still in; every chip put in,
    // folded or not, goes into the layer it reaches.
    std::vector<int64_t> levels;
    for (const Player& p : players_) {
      if (!p.folded && p.total > 0) levels.push_back(p.total);
    }
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    struct Pot {
      int64_t chips = 0;
      std::vector<const Player*> eligible;
    };
    std::vector<Pot> pots;
    int64_t lower = 0;
    // With 50, 200 and 200 from players still in and 80 from one who folded, the levels are 50 and
    // 200. The first layer takes 4 x 50 = 200, the second 150 + 150 + 30 = 330, and together they
    // make the 530 put in.
    for (size_t k = 0; k < levels.size(); ++k) {
      Pot pot;
      const bool last = k + 1 == levels.size();
      for (const Player& p : players_) {
        // The last layer has no upper limit, so chips from a folded player who put in more than
        // anyone still in are counted too.
        const int64_t upTo = last ? std::max(p.total, levels[k]) : levels[k];
        pot.chips += std::clamp(std::min(p.total, upTo) - lower, int64_t{0}, upTo - lower);
        if (!p.folded && p.total >= levels[k]) pot.eligible.push_back(&p);
      }
      lower = levels[k];
      if (!pots.empty() && pots.back().eligible == pot.eligible) pots.back().chips += pot.chips;
      else pots.push_back(pot);
    }
    int64_t total = 0;
    for (const Pot& p : pots) total += p.chips;
    if (total != totalPot_) fault(fault::POT, "the total pot is " + money(totalPot_) + " but the bets make " + money(total), at);
    if (collectedTotal_ != totalPot_) fault(fault::SUMMARY, "the total pot is " + money(totalPot_) + " but the collected lines pay " + money(collectedTotal_), at);
    // A single pot is already covered by the total, so the list is compared only when either side
    // has more than one.
    if (summaryPots_.size() > 1 || pots.size() > 1) {
      if (summaryPots_.size() != pots.size()) {
        fault(fault::POT, "the summary has " + std::to_string(summaryPots_.size()) + " pots where the bets make " + std::to_string(pots.size()), at);
      } else {
        for (size_t k = 0; k < pots.size(); ++k) {
          if (summaryPots_[k] != pots[k].chips)
            fault(fault::POT, (k == 0 ? std::string("the main pot") : "side pot-" + std::to_string(k)) + " is " + money(summaryPots_[k]) + " but the bets make " + money(pots[k].chips), at);
        }
      }
    }
    // Who wins each pot, paid in shares that differ by no more than a chip.
    for (size_t k = 0; k < pots.size(); ++k) {
      const Pot& pot = pots[k];
      std::vector<std::string> winners;
      // A player alone in a pot wins it without showing and without a full board.
      if (pot.eligible.size() == 1) {
        winners = {pot.eligible[0]->name};
      } else if (board_.size() != 5) {
        fault(fault::WINNER, "a pot is contested without a full board", at);
        continue;
      } else {
        long long best = -1;
        bool allShown = true;
        for (const Player* p : pot.eligible) {
          if (!p->shown) {
            fault(fault::WINNER, p->name + " is in a contested pot but never shows", at);
            allShown = false;
            continue;
          }
          std::vector<std::string> seven = board_;
          seven.insert(seven.end(), p->cards.begin(), p->cards.end());
          const long long v = JudgeBestHand(seven);
          if (v > best) {
            best = v;
            winners = {p->name};
          } else if (v == best) {
            winners.push_back(p->name);
          }
        }
        // The missing hand might have been the best one, so the winners of this pot are unknown
        // and its payments are not judged.
        if (!allShown) continue;
      }
      // Indexing creates an empty entry when nobody was paid from this pot; the sum then comes to
      // 0 and is reported. The entry does not upset the later check for pots that do not exist,
      // since k is a real pot.
      const auto& got = paid_[static_cast<int>(k)];
      int64_t sum = 0;
      for (const auto& [name, chips] : got) {
        if (std::find(winners.begin(), winners.end(), name) == winners.end())
          fault(fault::WINNER, name + " collects from pot " + std::to_string(k) + " without the best hand", collectLine_[name]);
        sum += chips;
      }
      if (sum != pot.chips) fault(fault::POT, "pot " + std::to_string(k) + " of " + money(pot.chips) + " is paid " + money(sum), at);
      // Shares differ by at most the odd chip, the smallest unit the hand uses.
      const int64_t unit = std::max<int64_t>(unit_, 1);
      // The share is rounded down to whole units: 105 between two with a unit of 5 gives 52, then
      // 50, so each winner may receive 50 to 55.
      const int64_t share = pot.chips / static_cast<int64_t>(winners.size()) / unit * unit;
      for (const std::string& name : winners) {
        const auto f = got.find(name);
        const int64_t chips = f == got.end() ? 0 : f->second;
        if (chips < share || chips > share + unit) fault(fault::WINNER, name + " should have a share of pot " + std::to_string(k) + " but gets " + money(chips), at);
      }
    }
    for (const auto& [index, got] : paid_) {
      if (index >= static_cast<int>(pots.size())) fault(fault::POT, "a pot is paid that the bets never made", at);
    }
    // Independent of how the pots were split: remaining stacks plus winnings must equal the
    // starting stacks.
    int64_t before = 0, after = 0;
    for (const Player& p : players_) {
      before += p.start;
      after += p.stack + p.collected;
    }
    if (after != before) fault(fault::CHIPS, "the chips at the table go from " + money(before) + " to " + money(after), at);

    // Each stack against the last hand at this table.
    if (replay_) return;
    // For the first hand at a table this creates an empty memory. Its seats match nobody, so
    // nothing is compared below.
    TableMemory& m = tables_[tableKey()];
    // Followed only while nobody has sat down since (a player returning to a
    // table of the same name, or the game's hero sitting down again, starts
    // a new table).
    const bool sameTable = std::all_of(players_.begin(), players_.end(), [&](const Player& p) {
      const auto seat = m.seats.find(p.name);
      return seat != m.seats.end() && seat->second == p.seat;
    });
    for (const Player& p : sameTable ? players_ : std::vector<Player>{}) {
      const auto e = m.ends.find(p.name);
      // A player who ended on 0 may come back with any stack; someone who ended on 1500 must start
      // with 1500.
      if (e != m.ends.end() && e->second > 0 && e->second != p.start)
        fault(fault::CARRY, p.name + " starts with " + money(p.start) + " after ending the last hand at " + table_ + " with " + money(e->second), seatLine_[p.name]);
    }
    // Built afresh so that players who left are forgotten. It is stored even if the hand had
    // faults, so the next hand is compared with what this one really showed.
    TableMemory next;
    for (const Player& p : players_) {
      next.ends[p.name] = p.stack + p.collected;
      next.seats[p.name] = p.seat;
    }
    next.bigBlindSeat = bb_;
    next.smallBlindSeat = sbPosition_;
    m = next;
  }

  const std::vector<std::string>& L_;
  size_t& i_;
  FileCheck& out_;
  std::map<std::string, TableMemory>& tables_;
  // Index of this hand's header. line and run need it to tell that header from the next one.
  size_t first_ = 0;
  int64_t number_ = -1;
  bool cash_ = true, tournament_ = false, replay_ = false, whole_ = false;
  std::string tournamentId_, table_, hero_;
  std::vector<std::string> heroCards_, board_;
  // ante_ is 0 until an ante is read and -1 when its size cannot be known.
  int64_t smallBlind_ = 0, bigBlind_ = 0, ante_ = 0;
  int button_ = 0;
  std::vector<Player> players_;
  std::map<std::string, size_t> seatLine_, collectLine_;
  // Each card that has come out in this hand: the hero's, the board's and those shown.
  std::set<std::string> seen_;
  int round_ = PREFLOP;
  bool roundChecked_ = false, blindsChecked_ = false;
  // level_ is the street total a player must reach to stay in, and fullRaise_ the smallest
  // increase that counts as a full raise.
  int64_t level_ = 0, fullRaise_ = 0;
  int from_ = 1;
  // Seats of the posted blinds, 0 while not posted. sbPosition_ may name an empty seat when the
  // small blind is dead.
  int sb_ = 0, bb_ = 0, sbPosition_ = 0;
  size_t sbLine_ = 0, bbLine_ = 0, totalLine_ = 0;
  // Chips paid out, by pot index and then by player name.
  std::map<int, std::map<std::string, int64_t>> paid_;
  int64_t collectedTotal_ = 0, totalPot_ = 0;
  int64_t unit_ = 0;  // the greatest common divisor of the hand's amounts
  std::vector<int64_t> summaryPots_;
};

}  // namespace

// Scores the best five of the given cards; a higher value wins and equal values split the pot. One
// malformed card, or fewer than five cards, gives -1, which is below any real hand. Duplicates are
// not looked for here.
long long JudgeBestHand(const std::vector<std::string>& cards) {
  std::vector<int> ranks, suits;
  for (const std::string& c : cards) {
    if (c.size() != 2 || rankOf(c[0]) < 0 || suitOf(c[1]) < 0) return -1;
    ranks.push_back(rankOf(c[0]));
    suits.push_back(suitOf(c[1]));
  }
  const size_t n = cards.size();
  if (n < 5) return -1;
  long long best = -1;
  // Every five of the n (at most 21 for seven cards).
  for (size_t a = 0; a < n; ++a)
    for (size_t b = a + 1; b < n; ++b)
      for (size_t c = b + 1; c < n; ++c)
        for (size_t d = c + 1; d < n; ++d)
          for (size_t e = d + 1; e < n; ++e) {
            const std::array<int, 5> r{ranks[a], ranks[b], ranks[c], ranks[d], ranks[e]};
            const std::array<int, 5> s{suits[a], suits[b], suits[c], suits[d], suits[e]};
            best = std::max(best, fiveValue(r, s));
          }
  return best;
}


// Checks a whole text of hands. The table memories live for this one call, so stacks and blinds
// are followed within a text and not from one text to another.
FileCheck CheckText(const std::string& text) {
  FileCheck out;
  std::vector<std::string> lines;
  {
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
      // Removing the carriage return lets blank lines from Windows files count as empty, which is
      // what separates the hands.
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
  }
  std::map<std::string, TableMemory> tables;
  size_t i = 0;
  while (i < lines.size()) {
    if (lines[i].empty()) {
      ++i;
      continue;
    }
    if (!startsWith(lines[i], HEAD)) {
      // When the first line with text does not start a hand, the whole text is taken to be another
      // format, and one fault is reported instead of one for each line.
      if (out.hands == 0) {
        out.otherFormat = true;
        out.faults.push_back({-1, static_cast<int>(i) + 1, fault::UNREADABLE, "not a hand history (no hand starts here)"});
        ++out.byKind[fault::UNREADABLE];
        return out;
      }
      // After at least one hand, stray lines are reported once per block, and reading resumes at
      // the next blank line or header.
      out.faults.push_back({-1, static_cast<int>(i) + 1, fault::UNREADABLE, "a line outside any hand"});
      ++out.byKind[fault::UNREADABLE];
      while (i < lines.size() && !lines[i].empty() && !startsWith(lines[i], HEAD)) ++i;
      continue;
    }
    // run moves i past at least the header, even when that cannot be read, so this loop always
    // makes progress.
    HandCheck(lines, i, out, tables).run();
  }
  return out;
}

}  // namespace lumi::history
