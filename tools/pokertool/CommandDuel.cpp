// pokertool duel: one line of the opponents' report card. A simple strategy
// (or the other level, or nobody: "self") sits in the hero's seat against a
// level of the computer opponents, heads-up or six-handed, over several
// seeds; it prints the strategy's result in big blinds per 100 hands with a
// 95% interval by batch means, and the style of the opponents' seats.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "ai/BotLevels.h"
#include "ai/ExpertData.h"
#include "ai/ExpertReads.h"
#include "ai/SelfPlay.h"
#include "ai/SimplePlayers.h"
#include "engine/Deck.h"
#include "engine/Game.h"
#include "engine/HandRanking.h"

namespace lumi::tool {
namespace {

// Measures how a player in seat 0 fares against a chosen level of the computer opponents, and how
// that level plays. runDuel reads the arguments into the struct below and plays each seed's share
// of the hands on SelfPlay tables. A listener sees the decisions as they are made, keeps flags for
// the current hand and adds to the style totals; after the hand, the flags are turned into counts
// per seat. Seat 0's winnings are cut into batches, whose spread gives the interval. The flags
// must be cleared before each hand, as the listener and the loop share them.
struct Options {
  std::string strategy = "self";
  int level = BotLevels::CLASSIC;
  int opponents = 5;
  // The total over all seeds, not per seed; it is rounded up to a multiple of the number of seeds.
  long hands = 200000;
  int seeds = 4;
  int64_t seed = 1;
  long batch = 2000;
  int table = 2;
  // A new table every this many hands (0: one table a seed), the expert
  // level's memory of the hero carried over as within a session.
  long resit = 0;
  int stack = 0;  // buy-ins in big blinds (0: the table's)
};

// The river chance against one random hand, by counting every hand.
double riverChance(const std::array<int, 2>& hole, const std::array<int, 5>& board) {
  int cards[7] = {hole[0], hole[1], board[0], board[1], board[2], board[3], board[4]};
  const int mine = HandRanking::evaluate7(cards);
  double score = 0;
  int n = 0;
  for (size_t i = 0; i < Deck::deck0.size(); ++i) {
    for (size_t j = i + 1; j < Deck::deck0.size(); ++j) {
      const int a = Deck::deck0[i], b = Deck::deck0[j];
      bool used = false;
      for (int c : cards) used = used || c == a || c == b;
      for (int c : hole) used = used || c == a || c == b;
      if (used) continue;
      int theirs[7] = {a, b, board[0], board[1], board[2], board[3], board[4]};
      const int v = HandRanking::evaluate7(theirs);
      score += mine > v ? 1 : mine == v ? 0.5 : 0;
      ++n;
    }
  }
  return n > 0 ? score / n : 0;
}

// Totals over all seeds for the seats that play the measured level. Some count hands, at most one
// per seat and hand (vpip, pfr, flops, showdowns); others count decisions, such as riverBets, so
// the percentages must be taken against the matching total.
struct Style {
  long seatHands = 0, vpip = 0, pfr = 0, threeBetChances = 0, threeBets = 0, openFaced = 0, openFolds = 0;
  long flops = 0, riverBets = 0, riverBluffs = 0, limps = 0;
  long cbetsFaced = 0, cbetFolds = 0, showdowns = 0;
  // Aces or kings folded first in or to one raise; a river fold of a hand nothing beats.
  long premiumFolds = 0, premiumFoldsAfterFlop = 0, nutFolds = 0;
};

bool acesOrKings(const std::array<int, 2>& hole) {
  // The rank is above the low four bits: an ace, 0xF0, gives 15 - 3 = 12 and a king 11, so a pair
  // of rank 11 or higher is kings or aces.
  const int r = (hole[0] >> 4) - 3;
  return r == (hole[1] >> 4) - 3 && r >= 11;
}

// An empty denominator gives 0 instead of a division by zero, as when no open raise was ever
// faced.
double pct(long a, long b) { return b > 0 ? 100.0 * static_cast<double>(a) / static_cast<double>(b) : 0.0; }

int runDuel(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    int64_t v = 0;
    if (a == "--strategy" && i + 1 < args.size()) {
      o.strategy = args[++i];
      SimplePlayer::Kind k;
      // Level names are looked up before the simple strategies. The seats test comes first of all
      // for them, since the name is later handed to forLevel.
      const BotLevel* hero = BotLevels::find(std::string_view(o.strategy));
      if (hero != nullptr && !SelfPlay::seats(hero->id)) return usageError("duel", "self-play cannot seat the level " + o.strategy);
      if (o.strategy != "self" && hero == nullptr &&
          !SimplePlayer::parse(o.strategy, k)) {
        return usageError("duel", "unknown strategy '" + o.strategy + "'");
      }
    } else if (a == "--bots" && i + 1 < args.size() && BotLevels::find(std::string_view(args[i + 1])) != nullptr &&
               SelfPlay::seats(BotLevels::find(std::string_view(args[i + 1]))->id)) {
      o.level = BotLevels::find(std::string_view(args[++i]))->id;
    } else if (a == "--opponents") {
      // The range admits 1 to 5, and the second test then leaves only heads-up and six-handed.
      if (!optionNumber(args, i, 1, 5, v) || (v != 1 && v != 5)) return usageError("duel", "--opponents wants 1 or 5");
      o.opponents = static_cast<int>(v);
    } else if (a == "--hands") {
      if (!optionNumber(args, i, 1, 100000000, v)) return usageError("duel", "--hands wants a count");
      o.hands = v;
    } else if (a == "--seeds") {
      if (!optionNumber(args, i, 1, 64, v)) return usageError("duel", "--seeds wants 1 to 64");
      o.seeds = static_cast<int>(v);
    } else if (a == "--seed") {
      if (!optionNumber(args, i, INT64_MIN, INT64_MAX, v)) return usageError("duel", "--seed wants a number");
      o.seed = v;
    } else if (a == "--stack") {
      if (!optionNumber(args, i, 1, 1000, v)) return usageError("duel", "--stack wants 1 to 1000 big blinds");
      o.stack = static_cast<int>(v);
    } else if (a == "--resit") {
      if (!optionNumber(args, i, 0, 100000000, v)) return usageError("duel", "--resit wants a count of hands");
      o.resit = v;
    } else if (a == "--batch") {
      if (!optionNumber(args, i, 10, 1000000, v)) return usageError("duel", "--batch wants 10 or more hands");
      o.batch = v;
    } else {
      return usageError("duel", "unexpected argument '" + a + "'");
    }
  }
  // When another level would play in place of the one asked for, the command stops before the
  // first hand, so the result is not printed under the wrong name.
  if (BotLevels::played(o.level) != o.level) {
    std::fprintf(stderr, "pokertool duel: %s\n", ExpertData::status().c_str());
    return 1;
  }
  const SelfPlay::Player level = SelfPlay::forLevel(o.level);
  const char* levelName = BotLevels::find(o.level)->name;
  std::vector<double> batches;
  Style style;
  long played = 0;
  // Rounded up: 10 hands over 4 seeds are 3 each, 12 in all. The report prints the number really
  // played.
  const long perSeed = (o.hands + o.seeds - 1) / o.seeds;
  for (int k = 0; k < o.seeds; ++k) {
    SelfPlay::Options options;
    options.seed = o.seed + 7919 * k;
    options.table = o.table;
    options.opponents = o.opponents;
    options.stackBigBlinds = o.stack;
    // Every seat gets the level first and the hero then replaces seat 0. With "self" neither
    // lookup below matches, and seat 0 stays a seat of the level.
    options.players.fill(level);
    if (const BotLevel* hero = BotLevels::find(std::string_view(o.strategy))) options.players[0] = SelfPlay::forLevel(hero->id);
    SimplePlayer::Kind kind{};
    if (SimplePlayer::parse(o.strategy, kind)) {
      options.players[0] = SelfPlay::Player::Simple;
      options.simple[0] = kind;
    }
    // One memory per seed, held by the options: a table opened later in the same seed gets the
    // same one, while the next seed starts afresh.
    options.expertMemory = std::make_shared<ExpertMemory>();
    auto table = std::make_unique<SelfPlay>(options);
    // Per hand and seat: put chips in voluntarily, raised, saw the flop.
    std::array<bool, 6> vp{}, pr{}, flop{};
    int raises = 0;
    // The continuation bet: the last raiser before the flop bets it first.
    int preflopRaiser = -1;
    bool flopBet = false, cbet = false, cbetRaised = false;
    // Bets and raises of the street so far (after the flop), and its street.
    int streetBets = 0, streetOf = 0;
    const auto listener = [&](const Game& g, const BotTurn::Situation& b, int action) {
      const auto s = static_cast<size_t>(b.seat);
      // Compares players, not names: when the hero is the same level as the opponents, its
      // decisions count towards the style like those of the other seats.
      if (b.seat == 0 && options.players[0] != level) {
        // The hero's style is not the level's, but its raises are what the
        // level's seats face.
        if (b.stage == Game::PRE_FLOP) {
          // Relies on the order of the action codes: the raises are those from PRE_RAISE_3X
          // upwards. After the flop POST_RAISE_1_4_POT plays the same part.
          if (action >= Game::PRE_RAISE_3X) {
            ++raises;
            preflopRaiser = b.seat;
          }
        } else {
          // The street's count is restarted by whichever seat acts first on it, so this step
          // appears here and again in the branch for the level's seats.
          if (b.stage != streetOf) {
            streetOf = b.stage;
            streetBets = 0;
          }
          if (action >= Game::POST_RAISE_1_4_POT) ++streetBets;
        }
        return;
      }
      if (b.stage == Game::PRE_FLOP) {
        const bool raised = action >= Game::PRE_RAISE_3X;
        // A fold counts only when there is something to call. The same test keeps a big blind that
        // checks, with its investment equal to the call level, out of VPIP.
        const bool folded = action == Game::PRE_FOLD && b.callLevel > b.investment;
        if (raised || (action == Game::PRE_CALL && b.callLevel > b.investment)) vp[s] = true;
        if (action == Game::PRE_CALL && raises == 0 && b.callLevel > b.investment) ++style.limps;
        if (raised) pr[s] = true;
        // Exactly one raise before this decision. The seat's own raise is added further down;
        // counted earlier, an opener would seem to face its own raise.
        if (raises == 1) {
          ++style.threeBetChances;
          ++style.openFaced;
          if (raised) ++style.threeBets;
          if (folded) ++style.openFolds;
        }
        if (folded && acesOrKings(g.holeCards[s]) && raises <= 1) ++style.premiumFolds;
        if (raised) {
          ++raises;
          preflopRaiser = b.seat;
        }
      } else {
        flop[s] = true;
        const bool bets = action >= Game::POST_RAISE_1_4_POT;
        if (b.stage != streetOf) {
          streetOf = b.stage;
          streetBets = 0;
        }
        // streetBets does not yet include this action, so this means a fold to at most one bet on
        // the current street, be it flop, turn or river.
        if (action == Game::POST_FOLD && b.callLevel > b.investment && streetBets <= 1 && acesOrKings(g.holeCards[s])) {
          ++style.premiumFoldsAfterFlop;
        }
        if (bets) ++streetBets;
        if (b.stage == Game::FLOP) {
          // Tested before the flags below change, so that a seat is judged by what it faced and
          // not by its own action.
          if (cbet && !cbetRaised && b.callLevel > b.investment && b.seat != preflopRaiser) {
            ++style.cbetsFaced;
            if (action == Game::POST_FOLD) ++style.cbetFolds;
          }
          // The first bet recorded on the flop settles whether it is a continuation bet. flopBet
          // must be set last: set sooner, that first bet would be taken for a raise and cbet would
          // stay false.
          if (bets && !flopBet) cbet = b.seat == preflopRaiser;
          if (bets && flopBet) cbetRaised = true;
          if (bets) flopBet = true;
        }
        // riverChance stands last because it evaluates some 990 hands; the cheap tests spare that
        // work for other decisions. One tie already gives 989.5/990, below the 1.0 asked for.
        if (b.stage == Game::RIVER && action == Game::POST_FOLD && b.callLevel > b.investment &&
            riverChance(g.holeCards[s], g.publicCards) >= 1.0) {
          ++style.nutFolds;
        }
        if (b.stage == Game::RIVER && action >= Game::POST_RAISE_1_4_POT) {
          ++style.riverBets;
          if (riverChance(g.holeCards[s], g.publicCards) < 0.4) ++style.riverBluffs;
        }
      }
    };
    table->setListener(listener);
    std::array<int64_t, 6> startNet = table->net();
    int64_t carried = 0;  // the hero's winnings at the tables left
    // Starts at 0 for each seed, so a batch never spans two seeds. Hands after the last full batch
    // count in the style and in the number played, but not in the mean.
    long inBatch = 0;
    for (long h = 0; h < perSeed; ++h) {
      if (o.resit > 0 && h > 0 && h % o.resit == 0) {
        // The winnings must be saved before the table is destroyed, as the new one keeps its own
        // net.
        carried += table->net()[0];
        options.seed += 104729;
        // One table's world at a time: the old one goes before the new one opens.
        table.reset();
        table = std::make_unique<SelfPlay>(options);
        table->setListener(listener);
      }
      SelfPlay& play = *table;
      // Cleared before playHand, during which the listener fills them again.
      vp = pr = flop = {};
      raises = 0;
      preflopRaiser = -1;
      flopBet = cbet = cbetRaised = false;
      streetBets = streetOf = 0;
      // A hand that breaks an invariant ends the whole run without a result, since the winnings
      // could no longer be relied on.
      if (!play.playHand()) {
        std::fprintf(stderr, "pokertool duel: invariant broken: %s\n", play.why().c_str());
        return 1;
      }
      const Game& g = play.game();
      for (int seat = 0; seat < 6; ++seat) {
        const auto s = static_cast<size_t>(seat);
        // A seat that began the hand without chips took no part, as with the empty seats of a
        // heads-up table; a hero of another kind is left out too.
        if (play.startingStacks()[s] == 0 || (seat == 0 && options.players[0] != level)) continue;
        ++style.seatHands;
        style.vpip += vp[s];
        style.pfr += pr[s];
        // The flag covers seats that acted after the flop, even if they folded later. The second
        // half adds those all-in before it, who saw the board without another decision.
        const bool sawFlop = flop[s] || (!g.folded[s] && g.publicCards[0] != 0);
        if (sawFlop) ++style.flops;
        if (sawFlop && g.showdownSeen && !g.folded[s]) ++style.showdowns;
      }
      if (++inBatch == o.batch) {
        auto net = play.net();
        net[0] += carried;
        // Chips to big blinds per 100 hands: 4000 chips won in a batch of 2000 hands at a big
        // blind of 20 are 100 * 4000 / 2000 / 20 = 10. startNet also includes the carried
        // winnings, so a batch may run across a change of table.
        batches.push_back(100.0 * static_cast<double>(net[0] - startNet[0]) / o.batch / Game::shared().bigBlind0);
        startNet = net;
        inBatch = 0;
      }
      ++played;
    }
  }
  double mean = 0, var = 0;
  for (double b : batches) mean += b;
  mean /= batches.empty() ? 1 : static_cast<double>(batches.size());
  for (double b : batches) var += (b - mean) * (b - mean);
  const double n = static_cast<double>(batches.size());
  // The standard error of the mean times 1.96. Batches of 10, -10, 10 and -10 have a squared sum
  // of 400, so sqrt(400 / 3 / 4) = 5.77 and the half width is 11.3. With fewer than two batches
  // there is no spread, and the interval shrinks to the mean.
  const double half = n > 1 ? 1.96 * std::sqrt(var / (n - 1) / n) : 0;
  const char* format = o.opponents == 1 ? "heads-up" : "six-handed";
  std::printf("%-10s vs %-7s %-10s %8ld hands %2d seeds  hero %+8.2f bb/100  [%+8.2f, %+8.2f]\n", o.strategy.c_str(),
              levelName, format, played, o.seeds, mean, mean - half, mean + half);
  std::printf("  style of the %s seats: VPIP %.1f%%  PFR %.1f%%  3-bet %.1f%%  fold to open %.1f%%  flop seen %.1f%%  "
              "open limps %.2f%% of hands  river bets %ld, %.1f%% with chance < 0.4\n",
              levelName, pct(style.vpip, style.seatHands), pct(style.pfr, style.seatHands),
              pct(style.threeBets, style.threeBetChances), pct(style.openFolds, style.openFaced),
              pct(style.flops, style.seatHands), pct(style.limps, style.seatHands), style.riverBets,
              pct(style.riverBluffs, style.riverBets));
  std::printf("  fold to a continuation bet %.1f%% of %ld  went to showdown %.1f%% of flops seen  "
              "aces or kings folded first in or to one raise %ld, to one bet after the flop %ld, of %ld seat-hands  "
              "nut folds on the river %ld\n",
              pct(style.cbetFolds, style.cbetsFaced), style.cbetsFaced, pct(style.showdowns, style.flops),
              style.premiumFolds, style.premiumFoldsAfterFlop, style.seatHands, style.nutFolds);
  return 0;
}

// A namespace-scope object, so the command is registered while the program starts, without a call
// from elsewhere in this code.
const Registrar registrar(
    {"duel", "[--strategy NAME] [--bots classic|expert] [--opponents 1|5] [--hands N] [--seeds K] [--seed S] [--batch B] [--resit R] [--stack BB]",
     "one line of the opponents' report: the strategy NAME (call, raise-pot, raise-min, random, tight, pot-odds, "
     "overbet, shove, shove-preflop, check-raise, barrel, min-bet, river-overbet, float, limp-call, three-bet, "
     "station-value, nit-shove, stab, small-cbet, push-fold; classic or expert for the other level; self for none) in the hero's seat against a level of "
     "the computer opponents over N hands split across K seeds, its big blinds per 100 hands with a 95% interval "
     "by batch means (with --resit R at a new table every R hands, the expert's reads of the hero kept; with --stack every seat buys in for BB big blinds), and the opponents' style (VPIP, PFR, 3-bets, folds to an open raise, flops seen, river bluffs, "
     "folds to a continuation bet, showdowns of flops seen, aces or kings folded, river folds of the nuts)",
     &runDuel});

}  // namespace
}  // namespace lumi::tool
