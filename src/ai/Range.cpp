/*
 * Keeps lists of hole-card pairs seen in different betting situations and hands back a random one
 * from the list that fits. Situations map to positions in two tables, one preflop and one
 * postflop, and the resource stores its records in that same order. init or read must fill the
 * tables before a look-up. Remembering, drawing and sizing lock the range's mutex, but reading
 * does not, so it must not overlap with them.
 */
#include "ai/Range.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/Bits.h"
#include "engine/Deck.h"
#include "platform/Util.h"

namespace lumi {

Range Range::NO_RANGE(0);
std::vector<Range> Range::preflopRanges;
std::vector<Range> Range::postflopRanges;

namespace {

std::vector<Range> makeRanges(int count) {
  std::vector<Range> ranges(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) ranges[static_cast<size_t>(i)].rangeIndex = i;
  return ranges;
}

void readRecord(Message& message, Range& range) {
  const int count = message.read2Bytes();
  // Each pair is eight bytes: a count beyond the data is damage, not zeros.
  if (static_cast<int64_t>(count) * 8 > std::max(message.remaining(), 0)) {
    throw std::out_of_range("a range record counts " + std::to_string(count) + " pairs, more than the data left");
  }
  // Cleared after the size check, so a damaged count leaves this range as it was, though ranges
  // read earlier are already replaced.
  range.seenHoleCards.clear();
  range.seenHoleCards.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int first = message.read4Bytes();
    const int second = message.read4Bytes();
    range.seenHoleCards.emplace_back(first, second);
  }
}

}  // namespace

void Range::init() {
  preflopRanges = makeRanges(NUM_PREFLOP);
  postflopRanges = makeRanges(NUM_POSTFLOP);
  auto message = Util::LoadResourceMessage(RESOURCE);
  if (!message) throw std::runtime_error(std::string("the hand ranges \"") + RESOURCE + "\" are missing");
  read(*message);
}

void Range::read(Message& message) {
  if (preflopRanges.size() != NUM_PREFLOP) preflopRanges = makeRanges(NUM_PREFLOP);
  if (postflopRanges.size() != NUM_POSTFLOP) postflopRanges = makeRanges(NUM_POSTFLOP);
  // Records carry no key: their order alone ties them to a range, preflop first.
  for (auto& range : preflopRanges) readRecord(message, range);
  for (auto& range : postflopRanges) readRecord(message, range);
}

int Range::rangeBucket(double r) {
  if (r > 4) return 22;
  if (r > 2) return 21;
  // Adding half a step rounds to the nearest 0.05: 0.12 becomes 2.9 and falls in bucket 2, around
  // 0.10.
  return static_cast<int>((r + 0.025) / 0.05);
}

int Range::preflopRangeIndex(int actionTaken, int position, int numPlayers, double r) {
  // Five player counts times six positions make 30 groups per action. Action 1, position 3 and 4
  // players give 30 + 10 + 2 = group 42.
  return RATIO_BUCKETS * (30 * actionTaken + 5 * (position - 1) + (numPlayers - 2)) + rangeBucket(r);
}

int Range::postflopRangeIndex(int stage, int actionTaken, int isLate, double r) {
  // Six actions times two for isLate make 12 groups per stage: stage 2, action 3, late gives 12 +
  // 6 + 1 = 19.
  return RATIO_BUCKETS * (12 * (stage - 1) + 2 * actionTaken + isLate) + rangeBucket(r);
}

Range& Range::preflopRange(int actionTaken, int position, int numPlayers, double r) {
  // Clamping each part keeps an odd value from spilling into another situation's group.
  const int index = preflopRangeIndex(std::clamp(actionTaken, 0, 4), std::clamp(position, 1, 6),
                                      std::clamp(numPlayers, 2, 6), std::max(r, 0.0));
  return preflopRanges.at(static_cast<size_t>(index));
}

Range& Range::postflopRange(int stage, int actionTaken, int isLate, double r) {
  const int index =
      postflopRangeIndex(std::clamp(stage, 1, 3), std::clamp(actionTaken, 0, 5), isLate != 0 ? 1 : 0, std::max(r, 0.0));
  return postflopRanges.at(static_cast<size_t>(index));
}

void Range::rememberHoleCards(HoleCards holeCards) {
  std::lock_guard<std::mutex> lock(mutex_);
  seenHoleCards.push_back(holeCards);
  // The oldest pairs go first. A longer list from the resource is cut to the limit at the first
  // new pair.
  if (seenHoleCards.size() > MEMORY_LIMIT) {
    seenHoleCards.erase(seenHoleCards.begin(),
                        seenHoleCards.begin() + static_cast<std::ptrdiff_t>(seenHoleCards.size() - MEMORY_LIMIT));
  }
}

std::optional<Range::HoleCards> Range::returnRandomPairInRange(const Deck& deck) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (seenHoleCards.empty()) return std::nullopt;
  const int pick = Bits::random(static_cast<int>(seenHoleCards.size()) - 1);
  const HoleCards pair = seenHoleCards[static_cast<size_t>(pick)];
  // There is one draw and no retry, so an empty result can also mean that this pair clashes with
  // the deck while others would fit.
  if (!deck.cardIsPossible(pair.x) || !deck.cardIsPossible(pair.y)) return std::nullopt;
  return pair;
}

size_t Range::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seenHoleCards.size();
}

}  // namespace lumi
