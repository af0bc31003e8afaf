// pokertool eval: the value and name of a five- or seven-card hand.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "engine/Deck.h"
#include "engine/HandRanking.h"

namespace lumi::tool {
namespace {

// Reads the cards of one hand; on a bad card returns false with the reason,
// naming the word by its position.
bool readHand(const std::vector<std::string>& words, std::vector<int>& cards, std::string& why) {
  cards.clear();
  for (size_t i = 0; i < words.size(); ++i) {
    // A result of 0 is taken to mean the word is no card, so it never enters cards.
    const int code = Deck::parseCard(words[i]);
    if (code == 0) {
      why = "argument " + std::to_string(i + 1) + " '" + words[i] +
            "' is not a card (a rank 2-9, T, J, Q, K or A, then a suit c, h, d or s)";
      return false;
    }
    // Every earlier word was accepted, so cards[j] came from words[j] and j + 1 is the position to
    // report. For "As Ks As" the third word matches j = 0 and the message says argument 3 repeats
    // argument 1.
    for (size_t j = 0; j < cards.size(); ++j) {
      if (cards[j] == code) {
        why = "argument " + std::to_string(i + 1) + " '" + words[i] + "' repeats argument " + std::to_string(j + 1);
        return false;
      }
    }
    cards.push_back(code);
  }
  // The count is tested last, so a bad or repeated card is reported ahead of a wrong number of
  // cards. An empty list ends here with "got 0".
  if (cards.size() != 5 && cards.size() != 7) {
    why = "expected 5 or 7 cards, got " + std::to_string(cards.size());
    return false;
  }
  return true;
}

// Expects 5 or 7 cards, as readHand ensures; any other size would take the seven-card path and
// could read past the end. That path passes the first two cards and the remaining five as separate
// arrays.
int valueOf(const std::vector<int>& cards) {
  if (cards.size() == 5) return HandRanking::determineHandRank(cards.data());
  return HandRanking::findBestHandRank(cards.data(), cards.data() + 2);
}

void print(int value) { std::printf("%d %s\n", value, HandRanking::getRankName(value).c_str()); }

int runEval(const std::vector<std::string>& args) {
  // --stdin counts only when it stands alone; next to other arguments it reaches the loop below
  // and is refused as an unknown option.
  if (args.size() == 1 && args[0] == "--stdin") {
    std::string line;
    int lineNumber = 0;
    int bad = 0;
    std::vector<int> cards;
    while (std::getline(std::cin, line)) {
      // Counted before blank lines are skipped, so the number in an error matches the line of the
      // input.
      ++lineNumber;
      for (char& c : line) {
        if (c == ',') c = ' ';
      }
      std::istringstream in(line);
      std::vector<std::string> words;
      for (std::string w; in >> w;) words.push_back(w);
      if (words.empty()) continue;
      std::string why;
      if (!readHand(words, cards, why)) {
        std::fprintf(stderr, "pokertool: line %d: %s\n", lineNumber, why.c_str());
        ++bad;
        continue;
      }
      print(valueOf(cards));
    }
    // A bad line doesn't stop the run: the other hands are still printed, and the exit code 2
    // tells a script that at least one was rejected.
    return bad == 0 ? 0 : 2;
  }
  // Runs before readHand so that a mistyped option is named as an option and not as a bad card.
  for (const auto& a : args) {
    if (!a.empty() && a[0] == '-') return usageError("eval", "unknown option " + a);
  }
  std::vector<int> cards;
  std::string why;
  if (!readHand(args, cards, why)) return usageError("eval", why);
  print(valueOf(cards));
  return 0;
}

const Registrar registrar({"eval", "CARD... | --stdin",
                           "print '<value> <name>' of a five- or seven-card hand (As Ks Qs Js Ts); --stdin reads one "
                           "hand per line",
                           &runEval});

}  // namespace
}  // namespace lumi::tool
