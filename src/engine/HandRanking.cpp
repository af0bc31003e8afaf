/*
 * Values five cards by direct rules, finds the best five of seven by trying them all, and turns a
 * finished value back into words. determineHandRank sorts the cards, then determineHandRank0 packs
 * category and ranks into one integer; bestHandRankBySubsets keeps the largest result. The naming
 * functions unpack that same integer, so the field a rank is packed into and the field getRankName
 * reads must change together. No state is kept between calls.
 */
#include "engine/HandRanking.h"

#include "engine/Deck.h"

namespace lumi {

namespace {

int rankOf(int code) { return Deck::returnCardRank(code); }

}  // namespace

std::array<int, 5> HandRanking::sort5Hand(const int* cards) {
  std::array<int, 5> sorted{cards[0], cards[1], cards[2], cards[3], cards[4]};
  // Insertion sort: stable, and five cards need nothing cleverer.
  for (size_t i = 1; i < 5; ++i) {
    const int card = sorted[i];
    size_t j = i;
    // The strict comparison is what keeps cards of equal rank in input order.
    while (j > 0 && rankOf(sorted[j - 1]) > rankOf(card)) {
      sorted[j] = sorted[j - 1];
      --j;
    }
    sorted[j] = card;
  }
  return sorted;
}

bool HandRanking::isFlushed(const int* cards) {
  const int suit = Deck::returnSuit(cards[0]);
  for (int i = 1; i < 5; ++i) {
    if (Deck::returnSuit(cards[i]) != suit) return false;
  }
  return true;
}

// Tests run from the strongest category down and the first match returns, so their order matters.
// The straight test compares neighbours, so unsorted cards would miss it.
int HandRanking::determineHandRank0(const int* c, bool includeFlush) {
  const int r0 = rankOf(c[0]), r1 = rankOf(c[1]), r2 = rankOf(c[2]), r3 = rankOf(c[3]), r4 = rankOf(c[4]);
  bool straight = false;
  int high = 0;
  if (r1 == r0 + 1 && r2 == r1 + 1 && r3 == r2 + 1 && r4 == r3 + 1) {
    straight = true;
    high = r4;
  } else if (r0 == 2 && r1 == 3 && r2 == 4 && r3 == 5 && r4 == 14) {
    straight = true;
    // The ace plays low here: 2-3-4-5-A gets high 5 and so loses to 2-3-4-5-6 with high 6.
    high = 5;
  }
  const bool flushed = includeFlush && isFlushed(c);
  if (straight && flushed) return STRAIGHT_FLUSH + (high << 16);

  int counts[15] = {};
  for (int i = 0; i < 5; ++i) {
    const int r = rankOf(c[i]);
    if (r >= 0 && r < 15) ++counts[r];
  }
  for (int r = 14; r >= 2; --r) {
    if (counts[r] != 4) continue;
    int kicker = 0;
    for (int k = 14; k >= 2; --k) {
      if (counts[k] == 1) kicker = k;
    }
    // Four eights with a king give 0x88D000.
    return FOUR_OF_A_KIND + (r << 16) + (kicker << 12);
  }
  int three = 0, pair = 0;
  for (int r = 14; r >= 2 && three == 0; --r) {
    if (counts[r] == 3) three = r;
  }
  for (int r = 14; r >= 2 && pair == 0; --r) {
    if (counts[r] == 2) pair = r;
  }
  if (three != 0 && pair != 0) return FULL_HOUSE + (three << 16) + (pair << 12);
  // A flush compares all five ranks, highest first: A K 9 5 2 gives 0x6ED952.
  if (flushed) return FLUSH + (r4 << 16) + (r3 << 12) + (r2 << 8) + (r1 << 4) + r0;
  if (straight) return STRAIGHT + (high << 16);
  if (three != 0) {
    int t = three;
    for (int k = 14; k >= 2; --k) {
      // Each kicker shifts the earlier ranks up one field, so the trips end in field 2: three
      // sevens with K and 4 give 0x4007D4.
      if (counts[k] == 1) t = t * 16 + k;
    }
    return THREE_OF_A_KIND + t;
  }
  if (pair != 0) {
    int low = 0;
    for (int r = pair - 1; r >= 2 && low == 0; --r) {
      if (counts[r] == 2) low = r;
    }
    // The number of kickers decides where the pair lands. K K 9 9 4 gives 0x300D94, the high pair
    // in field 2; K K A 9 4 gives 0x20DE94, the pair in field 3.
    int t = low != 0 ? pair * 16 + low : pair;
    for (int k = 14; k >= 2; --k) {
      if (counts[k] == 1) t = t * 16 + k;
    }
    return (low != 0 ? TWO_PAIR : PAIR) + t;
  }
  return HIGH_CARD + (r4 << 16) + (r3 << 12) + (r2 << 8) + (r1 << 4) + r0;
}

int HandRanking::determineHandRank(const int* cards) {
  const auto sorted = sort5Hand(cards);
  return determineHandRank0(sorted.data(), isFlushed(sorted.data()));
}

std::array<std::array<int, 5>, 21> HandRanking::createPermutations(const int* seven) {
  std::array<std::array<int, 5>, 21> subsets{};
  size_t n = 0;
  for (int i = 0; i < 7; ++i) {
    for (int j = i + 1; j < 7; ++j) {
      size_t k = 0;
      for (int c = 0; c < 7; ++c) {
        if (c != i && c != j) subsets[n][k++] = seven[c];
      }
      ++n;
    }
  }
  return subsets;
}

std::array<std::array<int, 5>, 21> HandRanking::createPermutations(const int* hole, const int* board) {
  const int seven[7] = {hole[0], hole[1], board[0], board[1], board[2], board[3], board[4]};
  return createPermutations(seven);
}

int HandRanking::bestHandRankBySubsets(const int* seven) {
  // Zero is below every real value, since the lowest category already starts at 1 << 20.
  int best = 0;
  for (const auto& subset : createPermutations(seven)) {
    const int v = determineHandRank(subset.data());
    if (v > best) best = v;
  }
  return best;
}

std::string HandRanking::cardNameInRank(int value, int field) {
  // Field 0 is the lowest four bits and field 4 the leading rank just under the category.
  return Deck::longNameFromRank((value >> (4 * field)) & 15);
}

std::string HandRanking::pluralNameInRank(int value, int field) {
  return Deck::pluralCardNameFromRank((value >> (4 * field)) & 15);
}

std::string HandRanking::getRankName(int value) {
  switch (getRankValue(value)) {
    case 1:
      return "the High Card, " + cardNameInRank(value, 4);
    case 2:
      return "A Pair of " + pluralNameInRank(value, 3);
    case 3:
      return "Two Pair, " + pluralNameInRank(value, 2) + " and " + pluralNameInRank(value, 1);
    case 4:
      return "Three " + pluralNameInRank(value, 2);
    case 5:
      return "a Straight, " + cardNameInRank(value, 4) + " high";
    case 6:
      return "a Flush, " + cardNameInRank(value, 4) + " high";
    case 7:
      return "a Full House, " + pluralNameInRank(value, 4) + " over " + pluralNameInRank(value, 3);
    case 8:
      return "Four " + pluralNameInRank(value, 4);
    case 9: {
      const std::string high = cardNameInRank(value, 4);
      // An ace-high straight flush has its own name but no category of its own.
      return high == "Ace" ? "a Royal Flush" : "a Straight Flush, " + high + " high";
    }
    default:
      return "";
  }
}

std::string HandRanking::KickerString(int winnerValue, int runnerUpValue) {
  // Hands with different names need no kicker to tell them apart.
  if (getRankName(winnerValue) != getRankName(runnerUpValue)) return "";
  for (int field = 4; field >= 0; --field) {
    const int w = (winnerValue >> (4 * field)) & 15;
    const int r = (runnerUpValue >> (4 * field)) & 15;
    // The highest differing field decides: kings with an ace against kings with a queen give "Ace
    // Kicker", whichever hand is passed first. Equal values fall through to an empty string.
    if (w != r) return "\n" + Deck::longNameFromRank(w > r ? w : r) + " Kicker";
  }
  return "";
}

const char* HandRanking::categoryName(int category) {
  static const char* const NAMES[] = {"None",     "High Card", "Pair",       "Two Pair",       "Three of a Kind",
                                      "Straight", "Flush",     "Full House", "Four of a Kind", "Straight Flush"};
  return category >= 0 && category <= 9 ? NAMES[category] : "None";
}

}  // namespace lumi
