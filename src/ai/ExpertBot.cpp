#include "ai/ExpertBot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "ai/BotLevels.h"
#include "ai/BotTurn.h"
#include "ai/ExpertData.h"
#include "engine/Bits.h"
#include "engine/Deck.h"
#include "engine/HandRanking.h"
#include "platform/Prefs.h"

namespace lumi {

namespace {

double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }
// Near 1 when x is well below limit, near 0 well above, in a band of width.
double below(double x, double limit, double width) { return sigmoid((limit - x) / width); }

// Typical players, before a seat has shown anything.
constexpr double PRIOR_OPEN = 0.22, PRIOR_CONTINUE = 0.30, PRIOR_RERAISE = 0.07;
constexpr double PRIOR_BET = 0.40, PRIOR_FOLD = 0.45, PRIOR_RAISE = 0.10;

int rankOf(int card) { return (card >> 4) - 3; }

int stackOf(const HandState& hand, int seat) { return hand.stacks[static_cast<size_t>(seat)]; }

}  // namespace

// The levels live in BotLevels; these stay for the callers that ask the expert bot.
int ExpertBot::preferredLevel() { return BotLevels::preferred(); }

std::unique_ptr<OpponentBot> ExpertBot::make(int level) { return BotLevels::make(level); }

std::unique_ptr<OpponentBot> ExpertBot::makeForPreferences() { return make(preferredLevel()); }

void ExpertBot::handStarting(const HandState& /*hand*/) {
  reads_.fill(Read{});
  preflopRaises_ = 0;
  lastAggressor_ = -1;
  limpers_ = 0;
  streetBets_ = {};
}

Action ExpertBot::decide(const HandState& hand, const SeatView& me) { return move(hand, me).action(hand, me.seat); }

void ExpertBot::seatActing(const HandState& hand, int seat, int kind, int raiseBy) {
  if (seat < 0 || seat >= HandState::SEATS) return;
  const auto s = static_cast<size_t>(seat);
  const int stage = std::clamp(hand.street, 0, 3);
  const int owed = hand.callLevel - hand.bets[s];
  const bool folds = kind == 0 && owed > 0;
  const bool raises = kind >= 2 && raiseBy > 0 && stackOf(hand, seat) > owed;
  SeatStats& st = stats_[s];
  Read& r = reads_[s];
  if (stage == HandState::PRE_FLOP) {
    if (preflopRaises_ == 0) {
      // A blind checking its option has not chosen anything.
      if (owed > 0 || raises) {
        // Heads-up the first player in opens far wider.
        const double rate = st.open.value(hand.numInHand() == 2 ? 0.6 : PRIOR_OPEN);
        st.open.see(raises);
        if (raises) {
          r.share *= rate;
        } else if (!folds) {
          ++limpers_;
          r.cap = rate;
        }
      } else {
        r.cap = st.open.value(PRIOR_OPEN) * 0.6;
      }
    } else {
      const double cont = st.continueRaise.value(PRIOR_CONTINUE);
      const double re = std::min(st.reraise.value(PRIOR_RERAISE), cont);
      st.continueRaise.see(!folds);
      st.reraise.see(raises);
      if (raises) {
        r.share *= std::max(re, 0.01);
        r.cap = 0;
      } else if (!folds) {
        r.cap = r.share * re;
        r.share *= std::max(cont, 0.02);
      }
    }
  } else if (streetBets_[static_cast<size_t>(stage)] == 0) {
    const double rate = st.bet[static_cast<size_t>(stage)].value(PRIOR_BET);
    st.bet[static_cast<size_t>(stage)].see(raises);
    if (raises) r.betRate[static_cast<size_t>(stage)] = rate;
  } else {
    const auto i = static_cast<size_t>(stage);
    const double fold = st.foldToBet[i].value(PRIOR_FOLD);
    const double raise = st.raiseBet[i].value(PRIOR_RAISE);
    st.foldToBet[i].see(folds);
    st.raiseBet[i].see(raises);
    if (raises) {
      r.betRate[i] = std::max(raise, 0.02);
    } else if (!folds) {
      r.callRate[i] = std::max(1 - fold, 0.02);
    }
  }
  if (raises) {
    if (stage == HandState::PRE_FLOP) ++preflopRaises_;
    ++streetBets_[static_cast<size_t>(stage)];
    lastAggressor_ = seat;
  }
}

namespace {

// A board of 3 to 5 cards as madeHandPlace reads it, worked out once for
// every hand placed on it.
struct PlaceBoard {
  const int* board = nullptr;
  int count = 0;
  int maxBoard = -1;
  int ranks[5] = {};
  int rankCount[13] = {};
  int suitCount[16] = {};
  HandKey key = HandRanking::EMPTY_HAND;

  PlaceBoard(const int* cards, int n) : board(cards), count(n) {
    for (int i = 0; i < n; ++i) {
      ranks[i] = rankOf(cards[i]);
      maxBoard = std::max(maxBoard, ranks[i]);
      ++rankCount[ranks[i]];
      ++suitCount[cards[i] & 15];
      key += HandRanking::cardKey(cards[i]);
    }
  }
};

double placeOn(const PlaceBoard& b, int c1, int c2) {
  const HandKey hand = b.key + HandRanking::cardKey(c1) + HandRanking::cardKey(c2);
  const int value = b.count == 5 ? HandRanking::evaluate7(hand) : HandRanking::evaluateFewer(hand);
  const int category = HandRanking::getRankValue(value);
  const int r1 = rankOf(c1), r2 = rankOf(c2);
  const int count = b.count, maxBoard = b.maxBoard;
  auto onBoard = [&](int rank) { return b.rankCount[rank]; };
  auto highCard = [&] {
    double place = 0.08 + 0.22 * std::max(r1, r2) / 12.0;
    if (count < 5) {
      // Four to a flush with a hole card in it.
      for (int suit = 0; suit < 4; ++suit) {
        int n = ((c1 & 15) == suit) + ((c2 & 15) == suit);
        if (n == 0) continue;
        n += b.suitCount[suit];
        if (n >= 4) place += 0.3;
      }
    }
    return place;
  };
  auto pairPlace = [&](int rank, int kicker) {
    if (rank > maxBoard) return 0.80 + 0.01 * (rank - maxBoard);
    if (rank == maxBoard) return 0.70 + 0.08 * kicker / 12.0;
    int above = 0;
    for (int i = 0; i < count; ++i) above += b.ranks[i] > rank;
    return std::max(0.42, 0.62 - 0.08 * above);
  };
  switch (category) {
    case 1:
      return highCard();
    case 2:
      if (r1 == r2) return pairPlace(r1, 0);
      if (onBoard(r1) > 0) return pairPlace(r1, r2);
      if (onBoard(r2) > 0) return pairPlace(r2, r1);
      return highCard();
    case 3: {
      const bool both = (r1 != r2 && onBoard(r1) > 0 && onBoard(r2) > 0) || (r1 == r2 && r1 > maxBoard);
      if (both) return 0.88;
      if (r1 == r2) return pairPlace(r1, 0) - 0.05;
      if (onBoard(r1) > 0) return pairPlace(r1, r2);
      if (onBoard(r2) > 0) return pairPlace(r2, r1);
      return highCard();
    }
    case 4:
      return r1 == r2 || onBoard(r1) >= 2 || onBoard(r2) >= 2 ? 0.93 : highCard();
    default:
      return std::min(0.995, 0.95 + 0.01 * (category - 5));
  }
}

// What a street's bet and call say about a hand follows its place alone,
// and a board gives few places: each is weighed once a decision. A slot
// whose place is NaN is empty.
struct StreetWeights {
  static constexpr int SLOTS = 64;
  double bet, call;
  double places[SLOTS];
  double betFactor[SLOTS];
  double callFactor[SLOTS];

  void start(double betRate, double callRate) {
    bet = betRate;
    call = callRate;
    std::fill(std::begin(places), std::end(places), std::numeric_limits<double>::quiet_NaN());
  }
  // w times the bet's factor, then the call's, in the order they were
  // always applied.
  double apply(double w, double place) {
    uint64_t bits;
    std::memcpy(&bits, &place, sizeof bits);
    const auto slot = static_cast<size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 58);
    if (!(places[slot] == place)) {
      places[slot] = place;
      betFactor[slot] = bet > 0 ? 0.04 + 0.96 * sigmoid((place - (1 - bet)) / 0.08) : 1;
      callFactor[slot] = call > 0 ? 0.10 + 0.90 * sigmoid((place - (1 - call)) / 0.12) : 1;
    }
    if (bet > 0) w *= betFactor[slot];
    if (call > 0) w *= callFactor[slot];
    return w;
  }
};

}  // namespace

double ExpertBot::madeHandPlace(int c1, int c2, const int* board, int count) {
  return placeOn(PlaceBoard(board, count), c1, c2);
}

SeatMove ExpertBot::move(const HandState& hand, const SeatView& me) {
  if (!ExpertData::available()) {
    // Never reached through make(); a bot built directly without its data
    // still acts, as a cautious caller.
    lastEquity_ = 0;
    return SeatMove::call();
  }
  return hand.street == HandState::PRE_FLOP ? preflop(hand, me) : postflop(hand, me);
}

SeatMove ExpertBot::preflop(const HandState& hand, const SeatView& me) {
  const int seat = me.seat;
  const auto s = static_cast<size_t>(seat);
  const int bb = std::max(hand.bigBlind, 1);
  const int owed = std::min(hand.callLevel - hand.bets[s], stackOf(hand, seat));
  const int pot = hand.pot;
  const int cls = ExpertData::classOf(me.cards[0], me.cards[1]);
  const double t = ExpertData::topShare(cls);
  int players = 0;
  for (int other = 0; other < HandState::SEATS; ++other) {
    if (hand.live(other) && (stackOf(hand, other) > 0 || hand.committed[static_cast<size_t>(other)] > 0)) ++players;
  }
  const bool headsUp = players == 2 && hand.numInHand() == 2 && preflopRaises_ == 0 && limpers_ == 0;
  const double u = Bits::random();
  const double u2 = Bits::random();
  const int stackTotal = stackOf(hand, seat) + hand.bets[s];

  if (preflopRaises_ == 0) {
    lastEquity_ = ExpertData::equityAgainstTop(cls, 1.0);
    const int after = hand.playersAfter(HandState::PRE_FLOP, seat);
    double frac;
    if (headsUp || hand.numInHand() == 2) {
      frac = owed > 0 ? 0.78 : 0.32;
    } else if (owed == 0) {
      frac = 0.13;
    } else {
      static constexpr double BY_AFTER[6] = {0.34, 0.34, 0.37, 0.25, 0.19, 0.15};
      frac = BY_AFTER[std::clamp(after, 0, 5)];
      if (limpers_ > 0) frac *= 0.65;
    }
    if (owed > 0) {
      // Steal wider from seats that give up against a raise, less wide from
      // those that fight back.
      double folds = 0;
      int others = 0;
      for (int other = 0; other < HandState::SEATS; ++other) {
        if (other == seat || !hand.live(other)) continue;
        folds += 1 - stats_[static_cast<size_t>(other)].continueRaise.value(PRIOR_CONTINUE);
        ++others;
      }
      if (others > 0) frac = std::min(0.95, frac * (1 + std::clamp((folds / others - 0.68) * 1.5, -0.25, 0.6)));
    }
    const double pRaise = below(t, frac, 0.025);
    if (u < pRaise) {
      const double size = (owed == 0 ? 3.5 : u2 < 0.5 ? 2.5 : 3.0) + limpers_;
      return SeatMove::raise(hand, seat, size * bb - hand.callLevel);
    }
    if (owed == 0) return SeatMove::call();
    // Completing from the small blind, and over-limping behind limpers, with
    // hands that play well in a cheap pot.
    const bool smallBlind = owed * 2 <= bb;
    const double pLimp = smallBlind ? 0.2 * below(t, frac + 0.2, 0.04) : limpers_ > 0 ? 0.5 * below(t, frac + 0.2, 0.04) : 0;
    if (u2 < pLimp) return SeatMove::call();
    return SeatMove::fold();
  }

  // Facing a raise: the chance against each opponent who has put chips in
  // voluntarily, the raiser's range narrowed by its rates.
  double equity = 1;
  int against = 0;
  const auto& aggressor = reads_[static_cast<size_t>(std::max(lastAggressor_, 0))];
  for (int other = 0; other < HandState::SEATS; ++other) {
    const auto o = static_cast<size_t>(other);
    if (other == seat || !hand.live(other)) continue;
    const Read& r = reads_[o];
    if (r.share >= 0.999 && other != lastAggressor_) continue;
    double e = ExpertData::equityAgainstTop(cls, r.share);
    if (r.cap > 0.005 && r.cap < r.share) {
      // A capped range: the chance against the share below the cap.
      const double eTop = ExpertData::equityAgainstTop(cls, r.cap);
      e = (e * r.share - eTop * r.cap) / (r.share - r.cap);
    }
    equity *= std::clamp(e, 0.0, 1.0);
    ++against;
  }
  if (against == 0) equity = ExpertData::equityAgainstTop(cls, aggressor.share);
  if (against > 1) equity = std::pow(equity, 0.9);
  lastEquity_ = equity;

  const double price = static_cast<double>(owed) / (pot + owed);
  const int behind = stackOf(hand, seat) - owed;
  const bool committed = behind <= 0 || behind < 0.3 * (pot + owed);
  const bool inPosition = hand.playersAfter(HandState::PRE_FLOP, seat) == 0 || seat == hand.button;
  double realize = committed ? 1.0 : inPosition ? 0.96 : 0.91;
  double implied = 0;
  const int r1 = rankOf(me.cards[0]), r2 = rankOf(me.cards[1]);
  const bool suited = (me.cards[0] & 15) == (me.cards[1] & 15);
  if (!committed && behind > 8 * owed) implied = r1 == r2 ? 0.045 : suited && std::abs(r1 - r2) <= 2 ? 0.03 : 0;
  // Away from heads-up the other seats behind make a call dearer than its price.
  const double margin = equity * realize + implied - price - (hand.numInHand() > 2 ? 0.07 : 0.0);
  const double pCall = below(-margin, 0, committed ? 0.012 : 0.025);

  double pRaise = 0;
  if (behind > 0 && hand.raiseOptions(seat).open) {
    if (preflopRaises_ == 1) {
      pRaise = below(-equity, -0.60, 0.025);
      // Some re-raises with hands just outside the calling core, so that a
      // re-raise is not always the top of the range.
      if (t > 0.05 && t < 0.30 && (suited || r1 == 12 || r2 == 12)) pRaise = std::max(pRaise, 0.22);
    } else {
      pRaise = below(-equity, -0.62, 0.02);
    }
  }
  if (u < pRaise) {
    const int level = hand.callLevel;
    const double factor = preflopRaises_ == 1 ? (inPosition ? 3.0 : 3.6) : 2.3;
    const double total = factor * level + (against > 1 ? level * (against - 1) : 0);
    if (total > 0.38 * stackTotal) return SeatMove::allIn(hand, seat);
    return SeatMove::raise(hand, seat, total - level);
  }
  if (u2 < pCall) return SeatMove::call();
  return owed > 0 ? SeatMove::fold() : SeatMove::call();
}

double ExpertBot::postflopEquity(const HandState& hand, const SeatView& me, int trials) {
  const int seat = me.seat;
  const int stage = hand.street;
  const int known = stage == HandState::FLOP ? 3 : stage == HandState::TURN ? 4 : 5;
  const int hero0 = me.cards[0], hero1 = me.cards[1];
  int board[5];
  for (int i = 0; i < 5; ++i) board[i] = hand.board[static_cast<size_t>(i)];
  std::array<int, 52> deck{};
  int deckSize = 0;
  for (int c : Deck::deck0) {
    bool used = c == hero0 || c == hero1;
    for (int i = 0; i < known; ++i) used = used || c == board[i];
    if (!used) deck[static_cast<size_t>(deckSize++)] = c;
  }
  std::array<int, 5> opponents{};
  int k = 0;
  for (int other = 0; other < HandState::SEATS && k < 5; ++other) {
    if (other != seat && hand.live(other)) opponents[static_cast<size_t>(k++)] = other;
  }
  if (k == 0) return 1.0;
  // What depends on the decision alone is worked out before the trials.
  struct Weigh {
    double shareShrink = 0, capShrink = 0;
    bool capped = false;
    std::array<bool, 4> streetRead{};
  };
  std::array<Weigh, 5> weigh{};
  std::array<std::array<StreetWeights, 3>, 5> streets;
  const PlaceBoard boards[3] = {PlaceBoard(board, 3), PlaceBoard(board, std::min(known, 4)), PlaceBoard(board, known)};
  for (int i = 0; i < k; ++i) {
    const Read& r = reads_[static_cast<size_t>(opponents[static_cast<size_t>(i)])];
    Weigh& h = weigh[static_cast<size_t>(i)];
    h.shareShrink = std::exp(-r.share / ExpertData::SHARE_WIDTH);
    h.capped = r.cap > 0;
    h.capShrink = std::exp(-r.cap / ExpertData::CAP_WIDTH);
    for (int street = 1; street <= stage; ++street) {
      const double bet = r.betRate[static_cast<size_t>(street)], call = r.callRate[static_cast<size_t>(street)];
      h.streetRead[static_cast<size_t>(street)] = bet > 0 || call > 0;
      if (h.streetRead[static_cast<size_t>(street)]) streets[static_cast<size_t>(i)][static_cast<size_t>(street - 1)].start(bet, call);
    }
  }
  // The game's source seeds a small local generator: one draw a decision.
  uint64_t state = static_cast<uint64_t>(Bits::random() * 9.0e15) * 2 + 1;
  auto uniform = [&state] {
    state = Bits::step(state);
    return static_cast<double>(state >> 11) * 0x1.0p-53;
  };
  double weightSum = 0, winSum = 0;
  int cards[7];
  // On the river the board is whole: the seat's own hand is the same every trial.
  int riverMine = 0;
  if (known == 5) {
    const int whole[7] = {hero0, hero1, board[0], board[1], board[2], board[3], board[4]};
    riverMine = HandRanking::evaluate7(whole);
  }
  for (int trial = 0; trial < trials; ++trial) {
    int n = deckSize;
    auto draw = [&] {
      const int j = static_cast<int>(uniform() * n);
      const int c = deck[static_cast<size_t>(j)];
      std::swap(deck[static_cast<size_t>(j)], deck[static_cast<size_t>(n - 1)]);
      --n;
      return c;
    };
    int opp[5][2];
    double weight = 1;
    for (int i = 0; i < k; ++i) {
      opp[i][0] = draw();
      opp[i][1] = draw();
      const Weigh& h = weigh[static_cast<size_t>(i)];
      // below(t, share, width) with exp((t - share) / width) taken apart.
      const int cls = ExpertData::classOf(opp[i][0], opp[i][1]);
      double w = 1 / (1 + ExpertData::shareGrowth(cls) * h.shareShrink);
      if (h.capped) w *= 1 - 0.8 / (1 + ExpertData::capGrowth(cls) * h.capShrink);
      for (int street = 1; street <= stage; ++street) {
        if (!h.streetRead[static_cast<size_t>(street)]) continue;
        const auto sv = static_cast<size_t>(street - 1);
        w = streets[static_cast<size_t>(i)][sv].apply(w, placeOn(boards[sv], opp[i][0], opp[i][1]));
      }
      weight *= w;
    }
    int full[5];
    for (int i = 0; i < 5; ++i) full[i] = i < known ? board[i] : draw();
    cards[0] = hero0;
    cards[1] = hero1;
    std::copy(full, full + 5, cards + 2);
    const int mine = known == 5 ? riverMine : HandRanking::evaluate7(cards);
    double share = 1;
    int ties = 0;
    for (int i = 0; i < k && share > 0; ++i) {
      cards[0] = opp[i][0];
      cards[1] = opp[i][1];
      const int theirs = HandRanking::evaluate7(cards);
      if (theirs > mine) share = 0;
      if (theirs == mine) ++ties;
    }
    if (share > 0 && ties > 0) share = 1.0 / (ties + 1);
    weightSum += weight;
    winSum += weight * share;
  }
  return weightSum > 0 ? winSum / weightSum : 0.5;
}

SeatMove ExpertBot::postflop(const HandState& hand, const SeatView& me) {
  const int seat = me.seat;
  const auto s = static_cast<size_t>(seat);
  const int stage = hand.street;
  const int pot = std::max(hand.pot, 1);
  const int owed = std::min(hand.callLevel - hand.bets[s], stackOf(hand, seat));
  int k = 0;
  double foldRate = 0;
  for (int other = 0; other < HandState::SEATS; ++other) {
    if (other == seat || !hand.live(other)) continue;
    ++k;
    foldRate += stats_[static_cast<size_t>(other)].foldToBet[static_cast<size_t>(stage)].value(PRIOR_FOLD);
  }
  foldRate = k > 0 ? foldRate / k : 0;
  // Enough for a mixed choice, few enough for a decision well inside 100 us
  // even with cold caches.
  const int trials = std::clamp(200 / std::max(k, 1), 80, 200);
  const double equity = postflopEquity(hand, me, trials);
  lastEquity_ = equity;
  const double u = Bits::random(), u2 = Bits::random(), u3 = Bits::random();
  const bool inPosition = (hand.playersAfter(stage, seat) == 0);
  const bool canRaise = hand.raiseOptions(seat).open;
  const int stack = stackOf(hand, seat);

  auto betSize = [&] {
    static constexpr double SIZES[3] = {0.33, 0.55, 0.8};
    static constexpr double MIX[4][3] = {{0, 0, 0}, {0.40, 0.40, 0.20}, {0.25, 0.45, 0.30}, {0.15, 0.45, 0.40}};
    const auto& mix = MIX[static_cast<size_t>(stage)];
    const double x = u3 < mix[0] ? SIZES[0] : u3 < mix[0] + mix[1] ? SIZES[1] : SIZES[2];
    return x * pot;
  };

  if (owed <= 0) {
    const double valueLine = 0.56 + 0.05 * (k - 1) + (inPosition ? -0.02 : 0.02);
    double pBet = below(-equity, -valueLine, 0.04);
    // Bluffs where they work: against players who give up, heads-up or
    // against two, with the hands that cannot win by checking.
    if (k <= 2 && equity < 0.4) {
      const double street = stage == HandState::RIVER ? 0.45 : stage == HandState::TURN ? 0.35 : 0.45;
      pBet = std::max(pBet, street * std::clamp((foldRate - 0.25) * 2.0, 0.0, 1.0) * (k == 1 ? 1.0 : 0.5));
    }
    if (u < pBet && canRaise) {
      if (stack < 1.3 * pot && equity > 0.7) return SeatMove::allIn(hand, seat);
      return SeatMove::raise(hand, seat, betSize());
    }
    return SeatMove::call();
  }

  const double price = static_cast<double>(owed) / (pot + owed);
  const bool committed = stack - owed < 0.25 * (pot + owed);
  const double realize = stage == HandState::RIVER || committed ? 1.0 : inPosition ? 0.97 : 0.92;
  const double pCall = below(price, equity * realize, 0.03);
  double pRaise = 0;
  if (canRaise && stack > owed) {
    pRaise = below(-equity, -(0.74 + 0.04 * (k - 1)), 0.04);
    if (stage < HandState::RIVER && k == 1 && equity > 0.3 && equity < 0.5) pRaise = std::max(pRaise, 0.12 * foldRate);
  }
  if (u < pRaise) {
    const double increment = (u3 < 0.5 ? 0.75 : 1.0) * (pot + owed);
    if (owed + increment > 0.45 * stack) return SeatMove::allIn(hand, seat);
    return SeatMove::raise(hand, seat, increment);
  }
  if (u2 < pCall) return SeatMove::call();
  return SeatMove::fold();
}

}  // namespace lumi
