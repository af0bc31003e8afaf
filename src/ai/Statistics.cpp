/*
 * Estimates how often a hole hand beats its opponents. With an empty board determineOdds reads a
 * value loaded from the resources, and with any board card it runs simulateOdds and keeps the
 * result in the session's cache. The loaded tables, the cache and the two load flags share one
 * StatisticsState per session, so Init must run before the first preflop question, while a
 * simulation also works without it. determineOddsWithRanges stands apart: it neither reads nor
 * fills the cache and deals card codes from a Deck.
 */
#include "ai/Statistics.h"

#include <stdexcept>
#include <string>

#include "ai/DealSource.h"
#include "ai/Range.h"
#include "engine/Bits.h"
#include "engine/Deck.h"
#include "engine/Game.h"
#include "engine/HandRanking.h"
#include "platform/Session.h"
#include "platform/Util.h"
#include "util/Log.h"

namespace lumi {

namespace {

// Key card1 * 256 + card2 to pair index, -1 where there is none: the same
// for every session, built once.
std::vector<int16_t> makePairIndices() {
  std::vector<int16_t> indices(256 * 256, -1);
  int16_t next = 0;
  for (int card1 : Deck::deck0) {
    for (int card2 : Deck::deck0) {
      if (card1 == card2) continue;
      const auto key = static_cast<size_t>(card1 * 256 + card2);
      const auto reverse = static_cast<size_t>(card2 * 256 + card1);
      // The second order of a pair is met later and skipped, so numbers run in deck order: first
      // and second card 0, first and last 50, second and third 51.
      if (indices[key] >= 0 || indices[reverse] >= 0) continue;
      indices[key] = indices[reverse] = next++;
    }
  }
  return indices;
}

const std::vector<int16_t>& pairIndices() {
  static const std::vector<int16_t> indices = makePairIndices();
  return indices;
}

// The tables and the memo of one session. A background load (AIData) fills
// them on its own thread while the main thread waits for it.
struct StatisticsState {
  Statistics::OddsTables holeCardOdds;
  std::unique_ptr<Statistics::OddsCache> oddsCache;
  bool initialized = false;
  bool loaded = false;
};

StatisticsState& tables() { return Session::Current().state<StatisticsState>(); }

}  // namespace

const Statistics::OddsTables& Statistics::holeCardOdds() { return tables().holeCardOdds; }
Statistics::OddsCache* Statistics::oddsCache() { return tables().oddsCache.get(); }
bool Statistics::initialized() { return tables().initialized; }

// The flag is set last, so an exception from the load leaves it false and the next Init starts
// over.
void Statistics::Init() {
  StatisticsState& t = tables();
  if (t.initialized) return;
  Util::Log("Statistics.Init");
  t.oddsCache = std::make_unique<OddsCache>(ODDS_CACHE_CAPACITY);
  for (auto& table : t.holeCardOdds) table.assign(NUM_PAIRS, std::nullopt);
  loadHoleCardOdds();
  t.initialized = true;
}

void Statistics::Reset() { tables() = StatisticsState(); }

// Records may come in any order. Exactly NUM_PAIRS of them are read, with each index in range and
// none repeated, so a table that is returned has every slot filled. A stored win of 8523 becomes
// 0.8523.
std::vector<std::optional<Statistics::Odds>> Statistics::readHoleCardOdds(Message& message, const std::string& name) {
  std::vector<std::optional<Odds>> table(NUM_PAIRS);
  for (int i = 0; i < NUM_PAIRS; ++i) {
    const int key = message.read4Bytes();
    const int win = message.read4Bytes();
    const int second = message.read4Bytes();
    if (key < 0 || key >= NUM_PAIRS) {
      throw std::runtime_error("\"" + name + "\": record " + std::to_string(i) + " has the pair index " +
                               std::to_string(key) + ", outside 0 to 1325");
    }
    auto& entry = table[static_cast<size_t>(key)];
    if (entry) throw std::runtime_error("\"" + name + "\": the pair index " + std::to_string(key) + " appears twice");
    entry = Odds{win / 10000.0, second / 10000.0};
  }
  return table;
}

void Statistics::loadHoleCardOdds() {
  StatisticsState& t = tables();
  if (t.loaded) return;
  for (int k = 1; k <= MAX_TABLE_OPPONENTS; ++k) {
    const std::string name = RESOURCE_PREFIX + std::to_string(k);
    auto bytes = Util::LoadResourceBytes(name);
    if (!bytes) throw std::runtime_error("the hole-card odds \"" + name + "\" are missing");
    Message message(std::move(*bytes));
    t.holeCardOdds[static_cast<size_t>(k - 1)] = readHoleCardOdds(message, name);
  }
  // Reached only after all five tables were read; a failure on the third leaves the flag false and
  // the next call reads from the first again.
  t.loaded = true;
}

int Statistics::getPairIndex(int card1, int card2) {
  const std::vector<int16_t>& indices = pairIndices();
  // The range test comes first because it keeps the key inside the table: the largest one allowed,
  // 255 * 256 + 255, is 65535, the last slot.
  if (card1 <= 0 || card2 <= 0 || card1 > 255 || card2 > 255 || indices[static_cast<size_t>(card1 * 256 + card2)] < 0) {
    throw std::out_of_range("no pair index for the cards " + std::to_string(card1) + " and " + std::to_string(card2));
  }
  return indices[static_cast<size_t>(card1 * 256 + card2)];
}

// An empty board slot is a zero byte. The deuce of clubs is 0x30 and the ace of spades 0xF3, so
// holding them in that order before the flop gives 0xF330.
uint64_t Statistics::cacheKey(const std::array<int, 2>& hole, const std::array<int, 5>& board) {
  uint64_t key = static_cast<uint64_t>(hole[0] & 0xFF) | static_cast<uint64_t>(hole[1] & 0xFF) << 8;
  for (size_t i = 0; i < 5; ++i) key |= static_cast<uint64_t>(board[i] & 0xFF) << (16 + 8 * i);
  return key;
}

Statistics::Odds Statistics::determineOdds(int n, const std::array<int, 2>& hole, const std::array<int, 5>& board,
                                           int numOpponents) {
  StatisticsState& t = tables();
  if (!t.oddsCache) t.oddsCache = std::make_unique<OddsCache>(ODDS_CACHE_CAPACITY);
  const uint64_t key = cacheKey(hole, board);
  Odds odds;
  if (t.oddsCache->TryGetValue(key, odds)) return odds;
  if (board[0] != 0 || board[1] != 0 || board[2] != 0 || board[3] != 0 || board[4] != 0) {
    odds = determineOdds0(n, hole, board, numOpponents);
    t.oddsCache->Put(key, odds);
    return odds;
  }
  if (numOpponents < 1 || numOpponents > MAX_TABLE_OPPONENTS) {
    throw std::invalid_argument("preflop odds exist against 1 to 5 opponents, not " + std::to_string(numOpponents));
  }
  const auto& table = t.holeCardOdds[static_cast<size_t>(numOpponents - 1)];
  const int index = getPairIndex(hole[0], hole[1]);
  if (table.empty() || !table[static_cast<size_t>(index)]) {
    throw std::logic_error("the hole-card odds are not loaded (Statistics::Init)");
  }
  return *table[static_cast<size_t>(index)];
}

Statistics::Odds Statistics::determineOdds0(int n, const std::array<int, 2>& hole, const std::array<int, 5>& board,
                                            int numOpponents) {
  return determineOdds0(n, hole, board, numOpponents, Game::random());
}

Statistics::Odds Statistics::determineOdds0(int n, const std::array<int, 2>& hole, const std::array<int, 5>& board,
                                            int numOpponents, Bits& source) {
  return simulateOdds(n, hole, board, numOpponents, source).odds();
}

// Both divisions are guarded, so no trials, or no opponent beaten, gives 0. With 1000 trials
// against two opponents, 600 wins, 1400 beaten and a marginSum of 2100 give win 0.6 and second
// 1.5.
Statistics::Odds Statistics::OddsTally::odds() const {
  Odds odds;
  odds.win = trials > 0 ? static_cast<double>(wins) / static_cast<double>(trials) : 0.0;
  odds.second = beaten > 0 ? static_cast<double>(marginSum) / static_cast<double>(beaten) : 0.0;
  return odds;
}

Statistics::OddsTally Statistics::simulateOdds(int n, const std::array<int, 2>& hole, const std::array<int, 5>& board,
                                               int numOpponents, Bits& source) {
  if (n < 0) throw std::invalid_argument("a simulation needs zero or more trials, not " + std::to_string(n));
  // Every card is dealt uniformly from those neither known nor dealt yet in
  // the trial: the same deal as shuffling a full deck and taking the known
  // cards out, without touching a deck.
  uint64_t known = 0;
  int numKnown = 0;
  // EMPTY_HAND enters each sum once, through boardKnown; the hole cards and the opponents' pairs
  // are bare card keys added on top.
  HandKey boardKnown = HandRanking::EMPTY_HAND;
  for (int card : hole) known |= uint64_t{1} << deckPosition(card);
  int numEmpty = 0;
  for (int b : board) {
    if (b == 0) {
      ++numEmpty;
    } else {
      known |= uint64_t{1} << deckPosition(b);
      boardKnown += HandRanking::cardKey(b);
    }
  }
  numKnown = __builtin_popcountll(known);
  // On the flop with one opponent 5 cards are known and 47 are left, of which a trial needs 2 for
  // the board and 2 for the opponent.
  if (numOpponents < 0 || numEmpty + 2 * numOpponents > Deck::NUM_CARDS - numKnown) {
    throw std::invalid_argument("not enough cards for that many opponents");
  }
  // The unknown cards' keys; each trial shuffles only as many of them to the
  // front as it deals (a partial Fisher-Yates shuffle, which leaves the array
  // a permutation of the same cards for the next trial).
  HandKey unknown[Deck::NUM_CARDS];
  int count = 0;
  for (int p = 0; p < Deck::NUM_CARDS; ++p) {
    if ((known >> p & 1) == 0) unknown[count++] = HandRanking::cardKey(Deck::deck0[static_cast<size_t>(p)]);
  }
  const HandKey heroCards = HandRanking::cardKey(hole[0]) + HandRanking::cardKey(hole[1]);
  const int needed = numEmpty + 2 * numOpponents;

  DealSource deal(source);
  int64_t wins = 0, beaten = 0, marginSum = 0;
  for (int trial = 0; trial < n; ++trial) {
    // The front of the array is then used in a fixed order: missing board cards first, then two
    // per opponent.
    deal.dealFront(unknown, count, needed);
    HandKey boardKey = boardKnown;
    int next = 0;
    for (int e = 0; e < numEmpty; ++e) boardKey += unknown[next++];
    const int heroRank = HandRanking::evaluate7(boardKey + heroCards);
    const int heroCategory = HandRanking::getRankValue(heroRank);
    // Without branches: who wins a showdown is a coin the predictor cannot call.
    int beatenAll = 1;
    // A higher rank is the better hand, and a tie leaves beats at 0 and so clears beatenAll. With
    // no opponents the loop is empty and the trial counts as won.
    for (int o = 0; o < numOpponents; ++o) {
      const int rank = HandRanking::evaluate7(boardKey + (unknown[next] + unknown[next + 1]));
      next += 2;
      const int beats = rank < heroRank;
      // Counts opponents, not trials, and includes those beaten in a trial that another opponent
      // wins. Beating a hand of the same category adds 0 to marginSum.
      beaten += beats;
      marginSum += beats * (heroCategory - HandRanking::getRankValue(rank));
      beatenAll &= beats;
    }
    wins += beatenAll;
  }
  return OddsTally{n, wins, beaten, marginSum};
}

double Statistics::determineOddsWithRanges(const std::array<int, 2>& hole, const std::array<int, 5>& board,
                                           const std::vector<Range*>& opponentRanges) {
  const Deck prepared;
  Deck deck = prepared;
  int hero[7];
  int villain[7];
  int trialBoard[5];
  int wins = 0;
  for (int trial = 0; trial < RANGE_TRIALS; ++trial) {
    deck.copyDeck(prepared);
    deck.removeCard(hole[0]);
    deck.removeCard(hole[1]);
    for (int b : board) deck.removeCard(b);
    // Opponents first, then the board, as the hands would be dealt.
    int opponentCards[2 * 22];
    int numOpponentCards = 0;
    for (Range* range : opponentRanges) {
      const int a = Bits::random(Range::MEMORY_LIMIT - 1);
      std::optional<Range::HoleCards> pair;
      if (range != nullptr && range != &Range::NO_RANGE && static_cast<size_t>(a) < range->size()) {
        // The deck passed in already lacks the hero's cards, the board and the earlier opponents'
        // cards. When no pair comes back, this opponent gets two random cards in the branch below.
        pair = range->returnRandomPairInRange(deck);
      }
      // The array has room for 22 opponents, 44 cards; further ones are left out of the
      // comparison.
      if (pair && numOpponentCards + 2 <= 2 * 22) {
        deck.removeCard(pair->x);
        deck.removeCard(pair->y);
        opponentCards[numOpponentCards++] = pair->x;
        opponentCards[numOpponentCards++] = pair->y;
      } else if (numOpponentCards + 2 <= 2 * 22 && deck.possibleCards.size() >= 2) {
        opponentCards[numOpponentCards++] = deck.pullRandomCard();
        opponentCards[numOpponentCards++] = deck.pullRandomCard();
      }
    }
    for (size_t i = 0; i < 5; ++i) trialBoard[i] = board[i] != 0 ? board[i] : deck.pullRandomCard();
    hero[0] = hole[0];
    hero[1] = hole[1];
    // Places 2 to 6 hold the shared board for both hands, so below only the first two places
    // change from one opponent to the next.
    for (int i = 0; i < 5; ++i) hero[2 + i] = villain[2 + i] = trialBoard[i];
    const int heroRank = HandRanking::evaluate7(hero);
    bool won = true;
    for (int o = 0; o + 1 < numOpponentCards && won; o += 2) {
      villain[0] = opponentCards[o];
      villain[1] = opponentCards[o + 1];
      if (HandRanking::evaluate7(villain) >= heroRank) won = false;
    }
    if (won) ++wins;
  }
  return static_cast<double>(wins) / RANGE_TRIALS;
}

}  // namespace lumi
