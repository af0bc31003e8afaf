// The expert level: its table file and what happens when it is damaged, the
// preference that picks the level, whole seeded hands against every simple
// strategy, and the reads it takes of the other seats.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AiFixture.h"
#include "ai/BotTurn.h"
#include "ai/ExpertBot.h"
#include "ai/ExpertReads.h"
#include "ai/HandRange.h"
#include "ai/ExpertData.h"
#include "ai/SelfPlay.h"
#include "ai/SimplePlayers.h"
#include "engine/HandRanking.h"
#include "platform/Prefs.h"
#include "platform/Util.h"
#include "util/Log.h"

namespace lumi::test {
namespace {

int card(char rank, char suit) {
  const std::string ranks = "23456789TJQKA", suits = "cdhs";
  return (static_cast<int>(ranks.find(rank)) + 3) * 16 + static_cast<int>(suits.find(suit));
}

std::string shippedBytes() {
  const auto b = Util::LoadResourceBytes(ExpertData::RESOURCE);
  return b ? std::string(b->begin(), b->end()) : std::string();
}

class ExpertTest : public AiTest {};

TEST_F(ExpertTest, ShippedTableReadsBackAndOrdersTheHands) {
  const std::string bytes = shippedBytes();
  ASSERT_FALSE(bytes.empty());
  ExpertData::Table t;
  ASSERT_EQ(ExpertData::decode(bytes, t), "");
  EXPECT_EQ(ExpertData::encode(t), bytes);
  const int aces = ExpertData::classOf(card('A', 'h'), card('A', 's'));
  const int akSuited = ExpertData::classOf(card('A', 'h'), card('K', 'h'));
  const int akOff = ExpertData::classOf(card('K', 'd'), card('A', 'h'));
  const int sevenTwo = ExpertData::classOf(card('7', 'c'), card('2', 'd'));
  EXPECT_EQ(aces, 12 * 13 + 12);
  EXPECT_EQ(akSuited, 12 * 13 + 11);
  EXPECT_EQ(akOff, 11 * 13 + 12);
  ASSERT_TRUE(ExpertData::ensureLoaded());
  EXPECT_LT(ExpertData::topShare(aces), ExpertData::topShare(akSuited));
  EXPECT_LT(ExpertData::topShare(akSuited), ExpertData::topShare(akOff));
  EXPECT_LT(ExpertData::topShare(akOff), ExpertData::topShare(sevenTwo));
  // Against a narrower range every hand but the best does worse.
  EXPECT_GT(ExpertData::equityAgainstTop(akOff, 1.0), ExpertData::equityAgainstTop(akOff, 0.05) + 0.1);
  EXPECT_NEAR(ExpertData::equityAgainstTop(aces, 1.0), 0.85, 0.01);
  EXPECT_NEAR(ExpertData::equityAgainstTop(sevenTwo, 1.0), 0.35, 0.02);
}

TEST_F(ExpertTest, DamagedOrMissingTableFallsBackToTheClassicLevel) {
  const std::string good = shippedBytes();
  ASSERT_FALSE(good.empty());
  std::string flipped = good;
  flipped[100] = static_cast<char>(flipped[100] ^ 1);
  std::string wrongMagic = good;
  wrongMagic[0] = 'X';
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file at all
    const char* reason;
  };
  const std::vector<Case> cases = {{"missing", "", "the file is missing"},
                                   {"short", good.substr(0, good.size() / 2), "bytes instead of"},
                                   {"flipped byte", flipped, "checksum"},
                                   {"another file", wrongMagic, "not an expert table"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines;
    auto previous = logging::setSink([&](logging::Level, std::string_view text) { lines.emplace_back(text); });
    {
      ScratchResources scratch;
      if (!c.bytes.empty()) scratch.write(std::string(ExpertData::RESOURCE) + ".bytes", c.bytes);
      ExpertData::reset();
      Prefs::Current().SetInt(ExpertBot::LEVEL_PREF, ExpertBot::LEVEL_EXPERT);
      EXPECT_EQ(ExpertBot::preferredLevel(), ExpertBot::LEVEL_EXPERT);
      auto bot = ExpertBot::makeForPreferences();
      EXPECT_NE(dynamic_cast<BotTurn*>(bot.get()), nullptr);
      EXPECT_FALSE(ExpertData::available());
      EXPECT_NE(ExpertData::status().find(c.reason), std::string::npos) << ExpertData::status();
      // Asked again, it does not log again.
      ExpertBot::makeForPreferences();
    }
    logging::setSink(previous);
    int mentions = 0;
    for (const auto& l : lines) mentions += l.find(ExpertData::RESOURCE) != std::string::npos;
    EXPECT_EQ(mentions, 1);
    ExpertData::reset();
  }
  EXPECT_TRUE(ExpertData::available());
  EXPECT_EQ(ExpertData::status(), "");
}

// A decision weighs hands by factors kept beside the table: they must follow
// whichever table is in use, installed, loaded or reset.
TEST_F(ExpertTest, WeighingFactorsFollowTheTableInUse) {
  ASSERT_TRUE(ExpertData::ensureLoaded());
  ExpertData::Table t = ExpertData::table();
  const int aces = ExpertData::classOf(card('A', 'h'), card('A', 's'));
  t.topShare[static_cast<size_t>(aces)] = 0.5f;
  auto follows = [](int hand) {
    const double share = ExpertData::topShare(hand);
    EXPECT_DOUBLE_EQ(ExpertData::shareGrowth(hand), std::exp(share / ExpertData::SHARE_WIDTH)) << hand;
    EXPECT_DOUBLE_EQ(ExpertData::capGrowth(hand), std::exp(share / ExpertData::CAP_WIDTH)) << hand;
  };
  ExpertData::install(t);
  EXPECT_DOUBLE_EQ(ExpertData::topShare(aces), 0.5);
  follows(aces);
  follows(0);
  ExpertData::reset();
  ASSERT_TRUE(ExpertData::ensureLoaded());
  EXPECT_LT(ExpertData::topShare(aces), 0.01);
  follows(aces);
  follows(ExpertData::CLASSES - 1);
}

TEST_F(ExpertTest, PreferencePicksTheLevel) {
  struct Case {
    int pref;
    bool expert;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
    Prefs::Current().SetInt(ExpertBot::LEVEL_PREF, c.pref);
    auto bot = ExpertBot::makeForPreferences();
    EXPECT_EQ(dynamic_cast<ExpertBot*>(bot.get()) != nullptr, c.expert) << c.pref;
  }
}

// The board's values are the evaluator's: on a paired board trips and full
// houses stand above any pair, on a monotone board a flush above a set.
TEST_F(ExpertTest, BoardValuesOrderHandsAsTheEvaluatorDoes) {
  struct Case {
    const char* what;
    std::array<int, 3> flop;
    std::vector<std::array<int, 2>> weakestFirst;
  };
  const Case cases[] = {
      {"paired", {card('8', 'h'), card('8', 'd'), card('K', 'c')},
       {{card('7', 'h'), card('6', 'c')}, {card('A', 'h'), card('K', 'd')}, {card('8', 'c'), card('5', 'c')},
        {card('K', 'd'), card('8', 's')}, {card('K', 'h'), card('K', 's')}}},
      {"monotone", {card('9', 'h'), card('5', 'h'), card('2', 'h')},
       {{card('A', 'c'), card('K', 'd')}, {card('9', 'c'), card('9', 'd')}, {card('4', 'h'), card('3', 'h')},
        {card('7', 'h'), card('6', 'h')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardValues values;
    values.compute(c.flop.data(), 3);
    HandRange range;
    double last = -1;
    for (const auto& h : c.weakestFirst) {
      const double place = range.placeOf(values, Combos::indexOf(h[0], h[1]));
      EXPECT_GT(place, last);
      last = place;
    }
  }
}

// A range read through an action keeps every hand possible, and a large bet
// on the river leaves the range polarised: the top and the bottom weigh more
// than the middle, which a check would have kept.
TEST_F(ExpertTest, ABigRiverBetPolarisesTheRange) {
  const int board[5] = {card('K', 'h'), card('8', 'd'), card('3', 'c'), card('2', 's'), card('J', 'd')};
  BoardValues values;
  values.compute(board, 5);
  ExpertBot bot;
  HandState hand;
  hand.street = HandState::RIVER;
  hand.board = {board[0], board[1], board[2], board[3], board[4]};
  hand.stacks = {5000, 5000, 5000, 5000, 5000, 5000};
  hand.pot = 400;
  hand.bigBlind = 20;
  bot.handStarting(hand);
  bot.seatActing(hand, 1, 2, 400);
  const HandRange& r = bot.range(1);
  auto weightOf = [&](char r1, char s1, char r2, char s2) { return r.weight(Combos::indexOf(card(r1, s1), card(r2, s2))); };
  const double set = weightOf('K', 'c', 'K', 's');
  const double middle = weightOf('8', 'h', '7', 'c');
  const double air = weightOf('6', 'h', '4', 'c');
  EXPECT_GT(set, 3 * middle);
  EXPECT_GT(air, middle);
  EXPECT_GT(middle, 0);
}

// Every simple strategy, heads-up and six-handed, against the expert seats:
// no fault of the referee, chips kept, and a seeded run repeats.
TEST(ExpertTable, SeededHandsAgainstEverySimpleStrategy) {
  loadShippedData();
  for (const SimplePlayer::Kind kind : SimplePlayer::all()) {
    for (int opponents : {1, 5}) {
      SCOPED_TRACE(SimplePlayer::name(kind) + " against " + std::to_string(opponents));
      std::array<int64_t, 6> first{};
      for (int run = 0; run < 2; ++run) {
        SelfPlay::Options o;
        o.seed = 17;
        o.opponents = opponents;
        o.players.fill(SelfPlay::Player::Expert);
        o.players[0] = SelfPlay::Player::Simple;
        o.simple[0] = kind;
        // A bot seat plays a strategy too, through the engine's side.
        if (opponents == 5) {
          o.players[2] = SelfPlay::Player::Simple;
          o.simple[2] = kind;
        }
        SelfPlay play(o);
        for (int h = 0; h < 120; ++h) ASSERT_TRUE(play.playHand()) << play.why();
        EXPECT_EQ(play.audit().faultCount(), 0);
        const auto net = play.net();
        int64_t sum = 0;
        for (auto v : net) sum += v;
        EXPECT_EQ(sum, 0);
        if (run == 0) first = net;
        EXPECT_EQ(net, first) << "a seeded run repeats";
      }
    }
  }
}

// The reads follow what a seat does: a seat that raises every hand is read
// as raising nearly anything, one that only ever calls as never raising.
TEST(ExpertTable, ReadsFollowTheSeats) {
  loadShippedData();
  struct Case {
    SimplePlayer::Kind kind;
    double openAtLeast, openAtMost, foldAtMost;
  };
  const Case cases[] = {{SimplePlayer::Kind::RaisePot, 0.85, 1.0, 0.1},
                        {SimplePlayer::Kind::AlwaysCall, 0.0, 0.1, 0.1},
                        {SimplePlayer::Kind::Tight, 0.05, 0.45, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(SimplePlayer::name(c.kind));
    SelfPlay::Options o;
    o.seed = 5;
    o.opponents = 1;
    o.players.fill(SelfPlay::Player::Expert);
    o.players[0] = SelfPlay::Player::Simple;
    o.simple[0] = c.kind;
    SelfPlay play(o);
    for (int h = 0; h < 300; ++h) ASSERT_TRUE(play.playHand()) << play.why();
    const auto& st = play.expert().stats(0);
    EXPECT_GT(st.open.chances, 50);
    EXPECT_GE(st.open.value(0.22), c.openAtLeast);
    EXPECT_LE(st.open.value(0.22), c.openAtMost);
    // Folds seen facing a flop bet, as they happened.
    const auto& folds = st.foldToBet[1];
    if (c.foldAtMost < 1) {
      EXPECT_GT(folds.chances, 10);
      EXPECT_LE(folds.hits / folds.chances, c.foldAtMost);
    }
  }
}

}  // namespace
}  // namespace lumi::test

namespace lumi::test {
namespace {

// Facing a flop bet, how often the expert goes on follows the size of the
// bet smoothly: just under and just over the pot are answered alike, while
// a small bet is called far more often than one of twice the pot.
TEST(ExpertTable, ContinuingFollowsTheBetSizeWithoutACliff) {
  loadShippedData();
  SelfPlay::Options o;
  o.seed = 3;
  o.opponents = 1;
  SelfPlay play(o);
  ASSERT_TRUE(play.playHand());
  // The table's last hand, set out as the case needs.
  HandState hand = play.game().hand();
  hand.folded = {false, true, true, false, true, true};
  hand.street = Game::FLOP;
  hand.stacks[0] = 5000;
  hand.stacks[3] = 5000;
  // Bottom pair on a dry board, against a bet: a hand whose answer depends
  // on the price.
  const std::array<int, 2> bottomPair{card('4', 'h'), card('8', 'c')};
  hand.board = {card('K', 's'), card('9', 'd'), card('4', 'c'), 0, 0};
  auto continuing = [&](double potsBet) {
    const int pot = 400;
    const int bet = static_cast<int>(potsBet * pot);
    int goesOn = 0;
    for (int i = 0; i < 400; ++i) {
      // A bot that has seen this bet only: its read of the bettor stays
      // the typical player's.
      ExpertBot bot;
      bot.handStarting(hand);
      hand.callLevel = 0;
      hand.bets = {};
      bot.seatActing(hand, 0, 2, bet);
      hand.callLevel = bet;
      hand.bets = {bet, 0, 0, 0, 0, 0};
      hand.pot = pot + bet;
      goesOn += bot.move(hand, SeatView{3, bottomPair, false}).kind != SeatMove::Fold;
    }
    return goesOn / 400.0;
  };
  const double small = continuing(0.33), under = continuing(0.95), over = continuing(1.05), huge = continuing(2.1);
  EXPECT_NEAR(under, over, 0.1);
  EXPECT_GT(small, huge + 0.3);
  EXPECT_GE(small, under - 0.05);
  EXPECT_GE(over, huge - 0.05);
}

}  // namespace
}  // namespace lumi::test

namespace lumi::test {
namespace {

// The shove pattern puts in exactly what the other player has: facing a
// raise it raises to the other's whole stack, and it does not shove when
// nothing but the blind is asked of it.
TEST(SimpleStrategies, ShoveCoversExactlyTheOtherStack) {
  loadShippedData();
  SelfPlay::Options o;
  o.seed = 8;
  o.opponents = 1;
  SelfPlay play(o);
  ASSERT_TRUE(play.playHand());
  HandState hand = play.game().hand();
  const std::array<int, 2> heroCards = play.game().holeCards[0];
  hand.folded = {false, true, true, false, true, true};
  hand.street = Game::PRE_FLOP;
  const int bb = play.game().currentBigBlind();
  hand.stacks[0] = 1500;
  hand.stacks[3] = 700;
  hand.bets = {bb, 0, 0, 3 * bb, 0, 0};
  hand.callLevel = 3 * bb;
  hand.lastRaise = 2 * bb;
  const SeatView hero{0, heroCards, false};
  const SeatMove m = SimplePlayer::decide(SimplePlayer::Kind::Shove, hand, hero);
  ASSERT_EQ(m.kind, SeatMove::Raise);
  EXPECT_EQ(hand.callLevel + m.raiseBy, 700 + 3 * bb);
  hand.bets = {bb, 0, 0, bb, 0, 0};
  hand.callLevel = bb;
  EXPECT_EQ(SimplePlayer::decide(SimplePlayer::Kind::Shove, hand, hero).kind, SeatMove::Call);
}

}  // namespace
}  // namespace lumi::test

namespace lumi::test {
namespace {

// The reads of the hero outlive a table: a new table given the session's
// memory starts from what the last one saw, and its own reads of the other
// seats start afresh.
TEST(ExpertTable, ReadsOfTheHeroCarryToTheNextTable) {
  loadShippedData();
  auto memory = std::make_shared<ExpertMemory>();
  SelfPlay::Options o;
  o.seed = 12;
  o.opponents = 1;
  o.players.fill(SelfPlay::Player::Expert);
  o.players[0] = SelfPlay::Player::Simple;
  o.simple[0] = SimplePlayer::Kind::RaisePot;
  o.expertMemory = memory;
  double seen = 0;
  {
    SelfPlay play(o);
    for (int h = 0; h < 100; ++h) ASSERT_TRUE(play.playHand()) << play.why();
    seen = play.expert().stats(0).open.chances;
    EXPECT_GT(seen, 30);
  }
  o.seed = 13;
  {
    SelfPlay next(o);
    EXPECT_EQ(next.expert().stats(0).open.chances, seen);
    EXPECT_GT(next.expert().stats(0).open.value(ExpertPrior::OPEN), 0.6);
    EXPECT_EQ(next.expert().stats(3).open.chances, 0);
  }
  // Without the session's memory a table starts from the prior. (One
  // self-play world at a time: each starts the scenes afresh.)
  o.expertMemory = nullptr;
  SelfPlay fresh(o);
  EXPECT_EQ(fresh.expert().stats(0).open.chances, 0);
}

}  // namespace
}  // namespace lumi::test
