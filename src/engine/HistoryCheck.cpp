/*
 * Judges one hand in passes that share a local map of players. CheckHand loads the starting
 * stacks, registers the known cards, then applies the actions in order, moving chips from stacks
 * into street and hand totals. Out of those totals it builds the pots, asks JudgeBestHand who wins
 * the contested ones, and compares the result with the recorded payments and the closing chip
 * count. The first mismatch returns a sentence, so later passes may rely on what earlier ones have
 * established. CheckHands runs this over a list, and nothing carries over from one hand to the
 * next.
 */
#include "engine/HistoryCheck.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace lumi::history {
namespace {

// The position in the string plus 2 is the rank, so '2' gives 2, 'T' gives 10 and 'A' gives 14.
// The match is case-sensitive, and a character outside the string gives -1.
int rankOf(char c) {
  const std::string ranks = "23456789TJQKA";
  const size_t i = ranks.find(c);
  return i == std::string::npos ? -1 : static_cast<int>(i) + 2;
}

// The number serves to tell suits apart; no suit ranks above another.
int suitOf(char c) {
  const std::string suits = "cdhs";
  const size_t i = suits.find(c);
  return i == std::string::npos ? -1 : static_cast<int>(i);
}

// Five cards' value: category, then the ranks that decide within it.
long long fiveValue(const std::array<int, 5>& ranks, const std::array<int, 5>& suits) {
  // Fifteen slots let a rank from 2 to 14 index the array directly. The caller must have ruled out
  // rankOf's -1, which would index far outside it.
  std::array<int, 15> count{};
  for (int r : ranks) ++count[static_cast<size_t>(r)];
  const bool flush = std::all_of(suits.begin(), suits.end(), [&](int s) { return s == suits[0]; });
  std::array<int, 5> sorted = ranks;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  int straightHigh = 0;
  // No equal neighbours after sorting means five different ranks, and then a span of exactly 4 can
  // only be a run: 9 8 7 6 5 gives 9 - 5 = 4.
  if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
    if (sorted[0] - sorted[4] == 4) straightHigh = sorted[0];
    // With five different ranks, an ace followed by a 5 leaves room for 4, 3 and 2 alone. The high
    // card is set to 5, not 14, so that this straight loses to a six-high one.
    if (sorted[0] == 14 && sorted[1] == 5) straightHigh = 5;  // the wheel
  }
  // Ranks ordered by how often they appear, then by rank.
  std::vector<std::pair<int, int>> groups;
  for (int r = 14; r >= 2; --r) {
    if (count[static_cast<size_t>(r)] > 0) groups.emplace_back(count[static_cast<size_t>(r)], r);
  }
  // The groups arrive from the highest rank down, and a stable sort keeps that order among equal
  // counts. K K 9 9 4 becomes (2,13), (2,9), (1,4), which is the order in which ties are decided.
  std::stable_sort(groups.begin(), groups.end(), [](auto a, auto b) { return a.first > b.first; });
  int category = 0;
  // The tests run from the strongest category down, so the first match is the right one. groups[1]
  // is read just when the first group holds three or two cards, which leaves cards over for a
  // second group.
  if (straightHigh && flush) category = 8;
  else if (groups[0].first == 4) category = 7;
  else if (groups[0].first == 3 && groups[1].first == 2) category = 6;
  else if (flush) category = 5;
  else if (straightHigh) category = 4;
  else if (groups[0].first == 3) category = 3;
  else if (groups[0].first == 2 && groups[1].first == 2) category = 2;
  else if (groups[0].first == 2) category = 1;
  // The value is a number in base 15 with the category as its leading digit, and ranks up to 14
  // fit in one digit. Kings with A 7 2 give the digits 1, 13, 14, 7, 2, 0, so any two pair,
  // starting with 2, beats it.
  long long value = category;
  if (straightHigh) {
    value = value * 15 + straightHigh;
    // A straight is decided by its top card, so the remaining four digits are zero. The
    // ace-to-five straight becomes (4 * 15 + 5) * 15^4 = 3290625.
    for (int i = 1; i < 5; ++i) value *= 15;
    return value;
  }
  size_t n = 0;
  for (const auto& g : groups) {
    value = value * 15 + g.second;
    ++n;
  }
  // Hands with pairs have fewer than five groups; the padding keeps the category at the same digit
  // in every value, without which categories could not be compared.
  for (; n < 5; ++n) value *= 15;
  return value;
}

// One player's running account during the replay. Chips put in leave stack and are added to total,
// and to street as well unless they are an ante; total later decides which pots the player
// reaches.
struct Player {
  int64_t stack = 0;
  int64_t street = 0;  // put in on this street
  int64_t total = 0;   // put in in the whole hand
  bool folded = false;
  bool shown = false;
  std::vector<std::string> cards;
  // Kept apart from stack; the two are added together in the closing chip count.
  int64_t collected = 0;
};

std::string money(const Hand& h, int64_t chips) { return h.money(chips); }

}  // namespace

// Fewer than five cards also give -1. Repeated cards are not looked for here, so the caller has to
// pass distinct ones.
long long JudgeBestHand(const std::vector<std::string>& cards) {
  std::vector<int> ranks, suits;
  for (const std::string& c : cards) {
    // The length is tested first, so that both characters exist when they are read.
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

std::string CheckHand(const Hand& h) {
  using K = Action::Kind;
  // Keyed by name because the actions identify a player by name and not by seat number, which is
  // also why two seats may not share one.
  std::map<std::string, Player> players;
  int64_t before = 0;
  for (const Seat& s : h.seats) {
    if (s.stack < 0) return "seat " + std::to_string(s.number) + " starts with a negative stack";
    Player p;
    p.stack = s.stack;
    if (!players.emplace(s.name, p).second) return "the name " + s.name + " sits twice";
    before += s.stack;
  }
  bool buttonSeated = false;
  for (const Seat& s : h.seats) buttonSeated = buttonSeated || s.number == h.button;
  if (!buttonSeated) return "the button is on an empty seat";

  // Every card at most once.
  std::set<std::string> seen;
  // A text of the wrong length is replaced by '?', whose rank is -1, so the chain stops before
  // c[1] is read. The insertion comes last, which means an unreadable card never enters seen.
  const auto fresh = [&](const std::string& c) { return rankOf(c.size() == 2 ? c[0] : '?') >= 0 && suitOf(c[1]) >= 0 && seen.insert(c).second; };
  for (const std::string& c : h.board) {
    if (!fresh(c)) return "the board card " + c + " is not a card or comes twice";
  }
  // The hero's cards may be missing from a hand; an empty first card skips both.
  if (!h.heroCards[0].empty()) {
    for (const std::string& c : h.heroCards) {
      if (!fresh(c)) return "the hole card " + c + " is not a card or comes twice";
    }
  }

  Street street = Street::Preflop;
  int64_t level = 0;     // the bet to match on this street
  int64_t fullRaise = h.bigBlind;  // the smallest raise increment that is a full raise
  // Set by the first Collect. From then on the betting is closed, and further collects, shown
  // cards and returned bets are all that is accepted.
  bool collecting = false;
  // 0 means not known yet, a positive number is the ante to compare with, and -1 means it cannot
  // be told.
  int64_t ante = h.ante;
  for (const Action& a : h.actions) {
    auto it = players.find(a.player);
    if (it == players.end()) return a.player + " acts without a seat";
    Player& p = it->second;
    const std::string who = a.player;
    // Showdown actions leave the street, the level and the street amounts as they were, so a bet
    // returned there can still be measured against what the others put in.
    if (a.street != street && a.street != Street::Showdown) {
      if (a.street < street) return who + " acts on a street already over";
      street = a.street;
      level = 0;
      fullRaise = h.bigBlind;
      // Amounts on a street start over, while total goes on growing through the hand.
      for (auto& [name, q] : players) q.street = 0;
    }
    if (collecting && a.kind != K::Collect && a.kind != K::Show && a.kind != K::Uncalled)
      return who + " acts after the pot was paid";
    // The one way chips leave a stack, shared by antes, blinds, calls, bets and raises. An empty
    // answer means success. Antes pass false, since they do not count towards matching a bet.
    const auto put = [&](int64_t chips, bool countsForLevel) -> std::string {
      if (chips < 0) return who + " puts in a negative amount";
      if (chips > p.stack) return who + " puts in " + money(h, chips) + " with only " + money(h, p.stack);
      p.stack -= chips;
      p.total += chips;
      if (countsForLevel) p.street += chips;
      // The all-in mark must agree with the stack in both directions: putting in 500 of 500 needs
      // the mark, 400 of 500 must not have it.
      if (a.allIn != (p.stack == 0 && chips > 0)) {
        return who + (a.allIn ? " is called all-in with chips behind" : " goes all-in without saying so");
      }
      return {};
    };
    // Antes, blinds, shows, collects and returned bets are left out, because a player who is
    // all-in may still show, collect or get chips back.
    const bool acting = a.kind == K::Fold || a.kind == K::Check || a.kind == K::Call || a.kind == K::Bet || a.kind == K::Raise;
    if (acting && p.folded) return who + " acts after folding";
    if (acting && p.stack == 0) return who + " acts while all-in";
    std::string bad;
    switch (a.kind) {
      case K::Ante:
        // The header does not carry the ante: the first full one sets it.
        if (ante == 0 && a.amount < p.stack) ante = a.amount;
        // An ante that takes the whole stack may be a short one, so it does not tell the real
        // size. The comparison below needs a positive ante and is then skipped for the hand.
        if (ante == 0 && a.amount == p.stack) ante = -1;
        if (ante > 0 && a.amount != std::min(ante, p.stack)) return who + " posts an ante of " + money(h, a.amount) + " where the others post " + money(h, ante);
        bad = put(a.amount, false);
        break;
      case K::SmallBlind:
      case K::BigBlind: {
        const int64_t blind = a.kind == K::SmallBlind ? h.smallBlind : h.bigBlind;
        // A short stack posts what it has: with 60 chips and a blind of 100 the amount must be 60.
        if (a.amount != std::min(blind, p.stack)) return who + " posts " + money(h, a.amount) + " for a blind of " + money(h, blind);
        bad = put(a.amount, true);
        level = std::max(level, p.street);
        // A short big blind still sets the price of a call.
        if (a.kind == K::BigBlind) level = std::max(level, h.bigBlind);
        break;
      }
      case K::Fold:
        p.folded = true;
        break;
      case K::Check:
        // The big blind may check before the flop when nobody raised, as its post already equals
        // the level.
        if (p.street != level) return who + " checks facing a bet of " + money(h, level - p.street);
        break;
      case K::Call: {
        // The price is capped by the stack: at a level of 400 with 100 already in and 250 left,
        // the call is 250 and all-in.
        const int64_t owed = std::min(level - p.street, p.stack);
        if (owed <= 0) return who + " calls with nothing to call";
        if (a.amount != owed) return who + " calls " + money(h, a.amount) + " where the call is " + money(h, owed);
        bad = put(a.amount, true);
        break;
      }
      case K::Bet:
        if (level != 0) return who + " bets into a bet";
        // A bet below the big blind passes if it is the player's whole stack. fullRaise then stays
        // at the big blind or more, because it takes the larger of the two.
        if (a.amount < std::min(h.bigBlind, p.stack)) return who + " bets less than the big blind";
        bad = put(a.amount, true);
        level = p.street;
        fullRaise = std::max(fullRaise, a.amount);
        break;
      case K::Raise: {
        if (a.to <= level) return who + " raises to " + money(h, a.to) + ", not above the bet of " + money(h, level);
        // a.to is the player's new total for the street and a.amount the increase over the level.
        // From a level of 300, with 100 already in, a raise to 700 has an amount of 400 and moves
        // 600 chips.
        if (a.amount != a.to - level) return who + " raises by " + money(h, a.amount) + " to " + money(h, a.to) + ": the numbers disagree";
        bad = put(a.to - p.street, true);
        // p.stack is read after put, so zero means this raise was all-in. An earlier complaint
        // from put has to win, hence the test of bad.
        if (bad.empty() && a.amount < fullRaise && p.stack != 0) return who + " raises by less than a full raise without going all-in";
        // A short all-in lifts the level but leaves the size of the next full raise unchanged.
        if (a.amount >= fullRaise) fullRaise = a.amount;
        level = a.to;
        break;
      }
      case K::Uncalled: {
        int64_t others = 0;
        for (const auto& [name, q] : players) {
          if (name != who) others = std::max(others, q.street);
        }
        // What comes back is the part nobody matched: 800 in against a best of 500 returns 300.
        // Taking it out of total keeps it out of the pots built below.
        if (a.amount != p.street - others || a.amount <= 0) return money(h, a.amount) + " returned to " + who + " is not the uncalled part of the bet";
        p.stack += a.amount;
        p.street -= a.amount;
        p.total -= a.amount;
        level = others;
        break;
      }
      case K::Show:
        if (p.folded) return who + " shows after folding";
        for (const std::string& c : a.cards) {
          // The hero's own hole cards were entered in seen before the first action, so showing
          // them is not a repeat.
          if (!(who == h.hero && (c == h.heroCards[0] || c == h.heroCards[1])) && !fresh(c))
            return who + " shows " + c + ", which is not a card or is already out";
        }
        p.shown = true;
        p.cards = {a.cards[0], a.cards[1]};
        break;
      case K::Collect:
        if (a.amount <= 0) return who + " collects nothing";
        collecting = true;
        p.collected += a.amount;
        break;
    }
    // put reports through bad so that a case can finish its bookkeeping; this one test then ends
    // the replay.
    if (!bad.empty()) return bad;
  }

  // The pots: one layer per all-in level of the players still in, every
  // chip put in by anyone (folded or not) going into the layer it reaches.
  std::vector<int64_t> levels;
  for (const auto& [name, p] : players) {
    if (!p.folded && p.total > 0) levels.push_back(p.total);
  }
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  // This also catches a hand where no remaining player put in a chip. The layers below need at
  // least one level.
  if (levels.empty()) return "nobody is left in the hand";
  struct Pot {
    int64_t chips = 0;
    std::vector<std::string> eligible;
  };
  std::vector<Pot> pots;
  int64_t lower = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    Pot pot;
    const bool last = i + 1 == levels.size();
    for (const auto& [name, p] : players) {
      // The top layer has no ceiling, so chips a folded player put in above the last level still
      // land in a pot.
      const int64_t upTo = last ? std::max(p.total, levels[i]) : levels[i];
      // The clamp keeps a player who never reached this layer from counting negatively. With live
      // totals of 100 and 300 and a folded 50, the layers are 100 + 100 + 50 = 250 and then 200.
      pot.chips += std::clamp(std::min(p.total, upTo) - lower, int64_t{0}, upTo - lower);
      if (!p.folded && p.total >= levels[i]) pot.eligible.push_back(name);
    }
    lower = levels[i];
    if (!pots.empty() && pots.back().eligible == pot.eligible) {
      pots.back().chips += pot.chips;
    } else {
      pots.push_back(pot);
    }
  }
  int64_t total = 0;
  for (const Pot& p : pots) total += p.chips;
  if (total != h.totalPot) return "the total pot is " + money(h, h.totalPot) + " but the bets make " + money(h, total);
  // A summary with one pot or none is held to the total alone; from two pots on, the number and
  // each amount must agree.
  if (h.pots.size() > 1 && h.pots.size() != pots.size()) {
    return "the summary has " + std::to_string(h.pots.size()) + " pots where the bets make " + std::to_string(pots.size());
  }
  for (size_t i = 0; i < h.pots.size() && h.pots.size() > 1; ++i) {
    if (h.pots[i] != pots[i].chips)
      return "pot " + std::to_string(i) + " is " + money(h, h.pots[i]) + " but the bets make " + money(h, pots[i].chips);
  }

  // Who wins each pot, and that each was paid to them, in shares that differ
  // by no more than a chip.
  std::map<int, std::map<std::string, int64_t>> paid;
  // The actions are read again because a player's collected sum does not say which pot it came
  // from. A negative pot number counts as pot 0.
  for (const Action& a : h.actions) {
    if (a.kind == K::Collect) paid[a.pot < 0 ? 0 : a.pot][a.player] += a.amount;
  }
  for (size_t i = 0; i < pots.size(); ++i) {
    const Pot& pot = pots[i];
    std::vector<std::string> winners;
    // A sole contender wins without showing and without a full board.
    if (pot.eligible.size() == 1) {
      winners = pot.eligible;
    } else {
      if (h.board.size() != 5) return "a pot is contested without a full board";
      long long best = -1;
      for (const std::string& name : pot.eligible) {
        const Player& p = players[name];
        if (!p.shown) return name + " is in a contested pot but never shows";
        std::vector<std::string> seven = h.board;
        seven.insert(seven.end(), p.cards.begin(), p.cards.end());
        const long long v = JudgeBestHand(seven);
        if (v > best) {
          best = v;
          winners = {name};
        } else if (v == best) {
          winners.push_back(name);
        }
      }
    }
    // Indexing creates an empty entry when nobody was paid, so the sum below is 0 and does not
    // match a pot that holds chips.
    const auto& got = paid[static_cast<int>(i)];
    int64_t sum = 0;
    for (const auto& [name, chips] : got) {
      if (std::find(winners.begin(), winners.end(), name) == winners.end())
        return name + " collects from pot " + std::to_string(i) + " without the best hand";
      sum += chips;
    }
    if (sum != pot.chips) return "pot " + std::to_string(i) + " of " + money(h, pot.chips) + " is paid " + money(h, sum);
    // The division rounds down: 101 chips between two winners give a share of 50, and 50 or 51 is
    // accepted. Together with the sum test, this makes the split 50 and 51.
    const int64_t share = pot.chips / static_cast<int64_t>(winners.size());
    for (const std::string& name : winners) {
      const auto f = got.find(name);
      const int64_t chips = f == got.end() ? 0 : f->second;
      if (chips < share || chips > share + 1) return name + " should have a share of pot " + std::to_string(i) + " but gets " + money(h, chips);
    }
  }
  // Pots within range were compared above, so what is left to find is a payment with too high a
  // number.
  for (const auto& [index, got] : paid) {
    if (index >= static_cast<int>(pots.size())) return "a pot is paid that the bets never made";
  }

  // Bets have already left the stacks and winnings sit in collected, so the two together must
  // restore the starting sum.
  int64_t after = 0;
  for (const auto& [name, p] : players) after += p.stack + p.collected;
  if (after != before) return "the chips at the table go from " + money(h, before) + " to " + money(h, after);
  return {};
}

CheckReport CheckHands(const std::vector<Hand>& hands) {
  CheckReport report;
  for (const Hand& h : hands) {
    const std::string problem = CheckHand(h);
    if (!problem.empty()) {
      report.badHand = h.number;
      report.problem = problem;
      return report;
    }
    // Counted after the hand has passed, so on a failure checked is also the position of the bad
    // hand in the list, from zero.
    ++report.checked;
  }
  return report;
}

}  // namespace lumi::history
