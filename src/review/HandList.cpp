/*
 * Reads recorded hands back from the day files and works out what a list of them shows: net chips,
 * who won, whether cards were shown, and the text for amounts and cards. ReadHands gathers hands
 * and read errors side by side, so one damaged file does not stop the others. The remaining
 * functions work from their arguments alone.
 */
#include "review/HandList.h"

#include <algorithm>
#include <map>

#include "platform/DataFolder.h"
#include "util/Files.h"

namespace lumi::review {

namespace fs = std::filesystem;
using Kind = history::Action::Kind;

fs::path HistoryFolder() { return DataFolder::Path() / "hand_history"; }

HandList ReadHands(const fs::path& folder, size_t count) {
  HandList out;
  std::error_code ec;
  std::vector<fs::path> files;
  // A missing folder sets ec instead of throwing, and the result is then an empty list.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("hands-", 0) == 0 && it->path().extension() == ".txt") files.push_back(it->path());
  }
  // The day is in the name: newest day first.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return a.filename() > b.filename(); });
  for (const fs::path& file : files) {
    // Read whole without blocking: something else in a day file's place is
    // one more file that stopped at its first line.
    std::string why;
    const auto text = files::readWholeText(file, &why);
    if (!text) {
      if (!why.empty()) out.problems.push_back(file.filename().string() + " stopped at line 1: " + why);
      continue;
    }
    history::ReadResult read = history::Read(*text);
    if (!read.error.empty()) {
      out.problems.push_back(file.filename().string() + " stopped at line " + std::to_string(read.errorLine) + ": " +
                             read.error);
    }
    // Walked from the back, so the hand written last in a file comes first.
    for (auto h = read.hands.rbegin(); h != read.hands.rend(); ++h) {
      if (count > 0 && out.hands.size() >= count) return out;
      out.hands.push_back(std::move(*h));
    }
  }
  return out;
}

// Big blind 10, raise to 30, then a flop bet of 40 that comes back and a pot of 65 collected: put
// is 30, inStreet 40, back 105, so the result is +35.
int64_t HeroResult(const history::Hand& hand) {
  int64_t put = 0, back = 0, inStreet = 0;
  history::Street street = history::Street::Preflop;
  for (const history::Action& a : hand.actions) {
    if (a.player != hand.hero) continue;
    if (a.street != street && a.kind != Kind::Uncalled && a.kind != Kind::Collect && a.kind != Kind::Show) {
      put += inStreet;
      inStreet = 0;
      street = a.street;
    }
    switch (a.kind) {
      // Antes skip inStreet, because a raise overwrites it.
      case Kind::Ante: put += a.amount; break;
      case Kind::SmallBlind:
      case Kind::BigBlind:
      case Kind::Call:
      case Kind::Bet: inStreet += a.amount; break;
      // A raise's `to` is the street's total, so it replaces the earlier bets instead of adding to
      // them.
      case Kind::Raise: inStreet = a.to; break;
      case Kind::Uncalled:
      case Kind::Collect: back += a.amount; break;
      default: break;
    }
  }
  return back - put - inStreet;
}

bool HeroWon(const history::Hand& hand) {
  return std::any_of(hand.actions.begin(), hand.actions.end(),
                     [&](const history::Action& a) { return a.kind == Kind::Collect && a.player == hand.hero; });
}

bool WentToShowdown(const history::Hand& hand) {
  return std::any_of(hand.actions.begin(), hand.actions.end(), [](const history::Action& a) { return a.kind == Kind::Show; });
}

std::string SignedMoney(const history::Hand& hand, int64_t chips) {
  if (chips > 0) return "+" + hand.money(chips);
  if (chips < 0) return "-" + hand.money(-chips);
  return hand.money(0);
}

std::string CardsText(const std::array<std::string, 2>& cards) {
  static const std::map<char, std::string> SUITS = {{'s', "♠"}, {'h', "♥"}, {'d', "♦"}, {'c', "♣"}};
  std::string out;
  for (const std::string& c : cards) {
    // Only two-character cards are written ("Td" becomes "10♦"); an empty entry leaves no gap.
    if (c.size() != 2) continue;
    if (!out.empty()) out += " ";
    out += c[0] == 'T' ? std::string("10") : std::string(1, c[0]);
    auto it = SUITS.find(c[1]);
    out += it != SUITS.end() ? it->second : std::string(1, c[1]);
  }
  return out;
}

}  // namespace lumi::review
